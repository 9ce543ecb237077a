// The program as a subprocess with accounts: the admin commands (password
// from standard input), the signing key file, and a log free of secrets.

#include "destek/HesapTestOrtami.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <sodium.h>

#include <csignal>

namespace {

// Runs the server program with "yonet" and the given arguments, writes the input to its standard
// input, then closes it. Returns -1 if the program does not start within 10 s or finish within 30
// s, otherwise its exit code. Standard output is copied only when cikti is given.
int yonet(const QStringList& a, const QByteArray& girdi = {}, QByteArray* cikti = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(ZELVANO_SUNUCU_YOLU), QStringList{"yonet"} + a);
    if (!p.waitForStarted(10000))
        return -1;
    p.write(girdi);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return -1;
    if (cikti)
        *cikti = p.readAllStandardOutput();
    return p.exitCode();
}

class Sunucu
{
public:
    explicit Sunucu(const QString& veri)
    {
        _p.start(QStringLiteral(ZELVANO_SUNUCU_YOLU), {"--port", "0", "--veri", veri});
        // Waits up to 15 s for a line or for the process to exit. If it exited, taban ends up
        // empty and the startsWith check fails.
        bekle([&] { return _p.canReadLine() || _p.state() == QProcess::NotRunning; }, 15000);
        taban = QString::fromUtf8(_p.readLine()).trimmed().section(' ', 1);
    }
    ~Sunucu()
    {
        if (_p.state() != QProcess::NotRunning) {
            _p.kill();
            _p.waitForFinished(5000);
        }
    }
    // Stops with SIGTERM and returns everything the server logged.
    QByteArray durVeGunlukAl()
    {
        ::kill(static_cast<pid_t>(_p.processId()), SIGTERM);
        _p.waitForFinished(10000);
        return _p.readAllStandardError();
    }
    QString taban;

private:
    QProcess _p;
};

}  // namespace

TEST(HesapProgrami, YonetimKomutlariVeGunlukteSirYok)
{
    QTemporaryDir dizin;
    const QString veri = dizin.filePath("veri");
    const QByteArray parola = "Gizli-Parola-99";
    const QByteArray yanlis = "Yanlis-Parola-77";
    QByteArray cikti;

    ASSERT_EQ(yonet({"hesap-ekle", "--eposta", " Ali@Ornek.com", "--ad", "Ali Veli", "--veri", veri}, parola + "\n", &cikti), 0);
    EXPECT_EQ(cikti.trimmed(), "1");
    EXPECT_EQ(yonet({"hesap-ekle", "--eposta", "ali@ornek.com", "--veri", veri}, "baska-parola-1\n"), 1);  // taken
    // A short password and the unknown plan "altin" exit with 1, while a missing e-mail exits with
    // 2.
    EXPECT_EQ(yonet({"hesap-ekle", "--eposta", "kisa@ornek.com", "--veri", veri}, "kisa\n"), 1);
    EXPECT_EQ(yonet({"hesap-ekle", "--eposta", "plan@ornek.com", "--plan", "altin", "--veri", veri}, "uzun-parola-1\n"), 1);
    EXPECT_EQ(yonet({"hesap-ekle", "--veri", veri}, "uzun-parola-1\n"), 2);
    ASSERT_EQ(yonet({"plan-ata", "--eposta", "ali@ornek.com", "--plan", "pro", "--veri", veri}), 0);
    EXPECT_EQ(yonet({"plan-ata", "--eposta", "ali@ornek.com", "--plan", "altin", "--veri", veri}), 1);
    EXPECT_EQ(yonet({"plan-ata", "--eposta", "yok@ornek.com", "--plan", "pro", "--veri", veri}), 1);

    // Collects every string that must never appear in the log, starting with both passwords.
    std::vector<std::string> sirlar = {parola.toStdString(), yanlis.toStdString()};
    {
        Sunucu s(veri);
        ASSERT_TRUE(s.taban.startsWith("http://127.0.0.1:")) << s.taban.toStdString();
        // The signing key file may carry no permission bits beyond the owner's read and write, and
        // must be readable by its owner.
        const QFile::Permissions izin = QFile::permissions(veri + "/jwt-anahtari");
        EXPECT_EQ(izin & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner), QFile::Permissions());
        EXPECT_TRUE(izin & QFile::ReadOwner);

        EXPECT_TRUE(girisYap(s.taban, "ali@ornek.com", yanlis).is_null());
        const json o1 = girisYap(s.taban, "ali@ornek.com", parola);
        ASSERT_TRUE(o1.is_object());
        EXPECT_EQ(httpGonder("GET", s.taban + "/api/portal/planim", {}, yetki(o1["token"])).zarf["data"]["plan"]["ad"], "Pro");
        // Exchanges the refresh token for a second session, o2. This session is kept for the
        // restart check at the end.
        const HttpYaniti y = httpGonder("POST", s.taban + "/api/portal/uygulama-yenile",
                                        QByteArray::fromStdString(json({{"belirtec", o1["yenilemeBelirteci"]}}).dump()));
        ASSERT_EQ(y.durum, 200);
        const json o2 = y.zarf["data"];

        // Browser sign-in and the code exchange.
        QByteArray b(48, Qt::Uninitialized);
        randombytes_buf(b.data(), 48);
        const std::string dogrulayici = base64Url(b);
        unsigned char h[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(dogrulayici.data()), dogrulayici.size());
        const std::string meydan = base64Url(QByteArray(reinterpret_cast<const char*>(h), sizeof h));
        const HttpYaniti f = httpGonder(
            "POST", s.taban + "/uygulama-giris",
            "durum=durum-degeri&port=40000&meydan=" + QByteArray::fromStdString(meydan) + "&eposta=ali%40ornek.com&sifre="
                + QUrl::toPercentEncoding(parola),
            {{"Content-Type", "application/x-www-form-urlencoded"}});
        ASSERT_EQ(f.durum, 303);
        const QString kod = QUrlQuery(QUrl(QString::fromUtf8(f.baslik("Location")))).queryItemValue("kod");
        const HttpYaniti t = httpGonder("POST", s.taban + "/api/portal/uygulama-oturumu",
                                        QByteArray::fromStdString(json({{"kod", kod.toStdString()}, {"dogrulayici", dogrulayici}}).dump()));
        ASSERT_EQ(t.durum, 200);
        const json o3 = t.zarf["data"];
        // A pairing code is issued with the browser session's token. That session's refresh token
        // is then signed out.
        const HttpYaniti e = httpGonder("POST", s.taban + "/api/portal/cihaz-esleme-kodu", {}, yetki(o3["token"]));
        const std::string esleme = e.zarf["data"]["kod"];
        httpGonder("POST", s.taban + "/api/portal/uygulama-cikis",
                   QByteArray::fromStdString(json({{"belirtec", o3["yenilemeBelirteci"]}}).dump()));

        const TestCihazi c = TestCihazi::kayitli(s.taban);
        ASSERT_EQ(yonet({"cihaz-bagla", "--eposta", "ali@ornek.com", "--numara", c.no, "--veri", veri}), 0);
        // A device number that is not registered exits with 1.
        EXPECT_EQ(yonet({"cihaz-bagla", "--eposta", "ali@ornek.com", "--numara", "999999999", "--veri", veri}), 1);
        const HttpYaniti cl = httpGonder("GET", s.taban + "/api/portal/cihazlar", {}, yetki(o2["token"]));
        ASSERT_EQ(cl.zarf["data"].size(), 1u);
        EXPECT_EQ(cl.zarf["data"][0]["cihazNo"], c.no.toStdString());

        // Each session's access token, refresh token and token signature are added to the secrets.
        for (const json* o : {&o1, &o2, &o3}) {
            sirlar.push_back((*o)["token"]);
            sirlar.push_back((*o)["yenilemeBelirteci"]);
            // The signature alone must not show up either.
            sirlar.push_back(QByteArray::fromStdString((*o)["token"]).split('.').last().toStdString());
        }
        sirlar.push_back(kod.toStdString());
        sirlar.push_back(dogrulayici);
        sirlar.push_back(esleme);
        // The pairing code is also checked without its separator at index 4, the way it may be
        // typed.
        sirlar.push_back(esleme.substr(0, 4) + esleme.substr(5));

        const QByteArray gunluk = s.durVeGunlukAl();
        // "hesap 1" matches the id the first command printed for ali.
        EXPECT_NE(gunluk.indexOf("hesap 1: oturum"), -1) << gunluk.toStdString();
        EXPECT_NE(gunluk.indexOf("giriş başarısız: ali@ornek.com"), -1);
        EXPECT_NE(gunluk.indexOf("tarayıcıyla giriş"), -1);
        EXPECT_NE(gunluk.indexOf("eşleme kodu verildi"), -1);
        QFile anahtar(veri + "/jwt-anahtari");
        ASSERT_TRUE(anahtar.open(QIODevice::ReadOnly));
        // The key file's contents are read once the server has stopped and are checked like any
        // other secret.
        sirlar.push_back(anahtar.readAll().trimmed().toStdString());
        for (const std::string& sir : sirlar) {
            // Each secret must be at least 8 bytes long, so that no entry is short enough to match
            // the log by chance.
            ASSERT_GE(sir.size(), 8u);
            EXPECT_EQ(gunluk.indexOf(QByteArray::fromStdString(sir)), -1) << "günlükte sır: " << sir;
        }
        // Keeps only o2's token, which was never signed out, for the check after restarting.
        sirlar.clear();
        sirlar.push_back(o2["token"]);
    }
    ASSERT_EQ(yonet({"hesaplar", "--veri", veri}, {}, &cikti), 0);
    const json liste = json::parse(cikti.toStdString(), nullptr, false);
    ASSERT_TRUE(liste.is_array());
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0]["eposta"], "ali@ornek.com");
    EXPECT_EQ(liste[0]["ad"], "Ali Veli");
    EXPECT_EQ(liste[0]["plan"], "pro");
    EXPECT_EQ(liste[0]["cihazlar"].size(), 1u);
    // The listing must not contain "argon2", so it includes no password hash.
    EXPECT_EQ(cikti.indexOf("argon2"), -1);  // no password hash in the listing

    // The key stays in the data folder: a token from before the restart still works.
    Sunucu s2(veri);
    EXPECT_EQ(httpGonder("GET", s2.taban + "/api/portal/cihazlar", {}, yetki(sirlar[0])).durum, 200);
}
