// The server program as a subprocess: its first output line, the admin
// command against a running server, and a clean stop on SIGTERM.

#include "destek/SunucuTestOrtami.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Runs the server binary on port 0 with a data folder plus any extra arguments. If input is given,
// it is written once and the write channel is closed, so the program sees end of input after it.
class SunucuSureci
{
public:
    explicit SunucuSureci(const QString& veri, const QStringList& ek = {}, const QByteArray& girdi = {})
    {
        _p.setProgram(QStringLiteral(ZELVANO_SUNUCU_YOLU));
        _p.setArguments(QStringList{"--port", "0", "--veri", veri} + ek);
        _p.start();
        if (!girdi.isEmpty()) {
            _p.write(girdi);
            _p.closeWriteChannel();
        }
    }
    // A server still running is killed so a failed assertion does not leave it holding the data
    // folder for the next test.
    ~SunucuSureci()
    {
        if (_p.state() != QProcess::NotRunning) {
            _p.kill();
            _p.waitForFinished(5000);
        }
    }
    // The first line of standard output.
    QString ilkSatir()
    {
        // Waits up to 10 seconds for a whole line or for the process to exit. If it exits without
        // output, the result is an empty string, which the IPv6 test uses to skip.
        bekle([&] { return _p.canReadLine() || _p.state() == QProcess::NotRunning; }, 10000);
        return QString::fromUtf8(_p.readLine()).trimmed();
    }
    QProcess& surec() { return _p; }

private:
    QProcess _p;
};

// Runs the yonet subcommand and returns its exit code, or -1 if it does not finish within 15
// seconds. Standard output is captured only when a buffer is passed.
int yonet(const QStringList& a, QByteArray* cikti = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(ZELVANO_SUNUCU_YOLU), QStringList{"yonet"} + a);
    if (!p.waitForFinished(15000))
        return -1;
    if (cikti)
        *cikti = p.readAllStandardOutput();
    return p.exitCode();
}

}  // namespace

TEST(Program, IlkSatirAdresiVerirVeSigtermOturumlariBitirir)
{
    QTemporaryDir dizin;
    SunucuSureci s(dizin.path());
    // With port 0 the operating system picks the port, and the first output line is the only way
    // to learn it.
    const QString satir = s.ilkSatir();
    const QRegularExpression bicim("^dinleniyor http://127\\.0\\.0\\.1:([0-9]+)$");
    const auto eslesme = bicim.match(satir);
    ASSERT_TRUE(eslesme.hasMatch()) << satir.toStdString();
    const QString taban = QStringLiteral("http://127.0.0.1:") + eslesme.captured(1);

    const TestCihazi h = TestCihazi::kayitli(taban), v = TestCihazi::kayitli(taban);
    HubIstemcisi host(taban), izleyici(taban);
    ASSERT_TRUE(host.baglan() && izleyici.baglan());
    ASSERT_EQ(host.kimlikKanitla(h)["basarili"], true);
    ASSERT_EQ(izleyici.kimlikKanitla(v, false)["basarili"], true);
    const json y = izleyici.cagir(Yontem::BaglantiIste, json::array({h.no.toStdString()}));
    ASSERT_EQ(y["basarili"], true);
    const std::string id = y["oturumKimligi"];

    ::kill(static_cast<pid_t>(s.surec().processId()), SIGTERM);
    const auto hb = host.olay(Olay::OturumBitti, 10000);
    const auto ib = izleyici.olay(Olay::OturumBitti, 10000);
    ASSERT_TRUE(hb && ib);
    EXPECT_EQ(*hb, json::array({id, Kod::SunucuYenidenBasladi}));
    EXPECT_EQ(*ib, json::array({id, Kod::SunucuYenidenBasladi}));
    EXPECT_TRUE(host.kapanmaBekle());
    ASSERT_TRUE(s.surec().waitForFinished(10000));
    EXPECT_EQ(s.surec().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(s.surec().exitCode(), 0);
}

TEST(Program, HataliSeceneklerdeKullanimGosterir)
{
    QTemporaryDir dizin;
    // Each argument set is missing the port or data folder, has a bad port or address, or has an
    // unknown option. Every one must exit with code 2 and print nothing to standard output.
    for (const QStringList& a : {QStringList{"--port", "0"}, QStringList{"--veri", dizin.path()},
                                 QStringList{"--port", "x", "--veri", dizin.path()},
                                 QStringList{"--port", "0", "--veri", dizin.path(), "--adres", "yok"},
                                 QStringList{"--port", "0", "--veri", dizin.path(), "--bilinmeyen"}}) {
        QProcess p;
        p.start(QStringLiteral(ZELVANO_SUNUCU_YOLU), a);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << a.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

TEST(Program, YonetimKomutlari)
{
    QTemporaryDir dizin;
    const QString veri = dizin.filePath("veri");
    // Works on the data folder while no server runs.
    QFile icerik(dizin.filePath("metin.txt"));
    ASSERT_TRUE(icerik.open(QIODevice::WriteOnly));
    icerik.write("Kişisel verileriniz…");
    icerik.close();
    QByteArray cikti;
    // kvkk-yayinla works on the data folder with no server running and prints the new text id,
    // which is used later to withdraw it.
    ASSERT_EQ(yonet({"kvkk-yayinla", "--veri", veri, "--tur", "1", "--baslik", "Aydınlatma", "--icerik-dosyasi",
                     icerik.fileName()},
                    &cikti),
              0);
    const QString id = QString::fromUtf8(cikti).trimmed();
    // Exit code 1 means no running server was found for this data folder.
    EXPECT_EQ(yonet({"cevrimici", "--veri", veri}), 1);  // nothing running

    SunucuSureci s(veri);
    // The first line is "dinleniyor <url>", so the second space-separated field is the base
    // address.
    const QString taban = s.ilkSatir().section(' ', 1);
    HttpSonucu k = httpIstek("GET", taban + "/api/kvkk/guncel");
    ASSERT_EQ(k.zarf["data"].size(), 1u);
    EXPECT_EQ(k.zarf["data"][0]["baslik"], "Aydınlatma");
    EXPECT_EQ(k.zarf["data"][0]["icerik"], "Kişisel verileriniz…");

    const TestCihazi h = TestCihazi::kayitli(taban);
    HubIstemcisi host(taban);
    ASSERT_TRUE(host.baglan());
    ASSERT_EQ(host.kimlikKanitla(h)["basarili"], true);
    ASSERT_EQ(yonet({"cevrimici", "--veri", veri}, &cikti), 0);
    // With allow_exceptions false, malformed output parses to a discarded value. The is_object
    // check then fails the test instead of throwing.
    const json liste = json::parse(cikti.toStdString(), nullptr, false);
    ASSERT_TRUE(liste.is_object());
    ASSERT_EQ(liste["veri"].size(), 1u);
    EXPECT_EQ(liste["veri"][0]["cihazNo"], h.no.toStdString());

    {
        // Sessions: listed, and ended by the administrator.
        const TestCihazi vc = TestCihazi::kayitli(taban);
        HubIstemcisi izleyici(taban);
        ASSERT_TRUE(izleyici.baglan());
        ASSERT_EQ(izleyici.kimlikKanitla(vc, false)["basarili"], true);
        const std::string oid = izleyici.cagir(Yontem::BaglantiIste, json::array({h.no.toStdString()}))["oturumKimligi"];
        ASSERT_EQ(yonet({"oturumlar", "--veri", veri}, &cikti), 0);
        const json oturumlar = json::parse(cikti.toStdString(), nullptr, false);
        ASSERT_TRUE(oturumlar.is_object());
        ASSERT_EQ(oturumlar["veri"].size(), 1u);
        EXPECT_EQ(oturumlar["veri"][0]["oturumKimligi"], oid);
        // A request not yet accepted is listed with the state "bekliyor".
        EXPECT_EQ(oturumlar["veri"][0]["durum"], "bekliyor");
        ASSERT_EQ(yonet({"oturum-bitir", QString::fromStdString(oid), "--veri", veri}), 0);
        EXPECT_EQ(*izleyici.olay(Olay::OturumBitti, 10000), json::array({oid, Kod::YoneticiSonlandirdi}));
        EXPECT_EQ(*host.olay(Olay::OturumBitti, 10000), json::array({oid, Kod::YoneticiSonlandirdi}));
    }

    // Blocking revokes the connected device's identity, and registering again with the same public
    // key is answered with HTTP 403.
    ASSERT_EQ(yonet({"engelle", h.no, "--veri", veri}), 0);
    EXPECT_TRUE(host.olay(Olay::KimlikIptal, 10000));
    EXPECT_EQ(httpIstek("POST", taban + "/api/cihaz/kayit",
                        QByteArray::fromStdString(json({{"acikAnahtar", h.acikAnahtar.toBase64().toStdString()},
                                                        {"ad", "a"}, {"platform", 5}, {"isletimSistemi", "b"},
                                                        {"istemciSurumu", "c"}})
                                                      .dump()))
                  .durum,
              403);
    // After the block is lifted, the same device can prove its identity again on a new connection.
    ASSERT_EQ(yonet({"engeli-kaldir", h.no, "--veri", veri}), 0);
    HubIstemcisi tekrar(taban);
    ASSERT_TRUE(tekrar.baglan());
    EXPECT_EQ(tekrar.kimlikKanitla(h)["basarili"], true);

    {
        // A second server on the same data folder refuses to start.
        QProcess ikinci;
        // A second server on the same data folder exits with code 1 and prints nothing. The first
        // server keeps answering.
        ikinci.start(QStringLiteral(ZELVANO_SUNUCU_YOLU), {"--port", "0", "--veri", veri});
        ASSERT_TRUE(ikinci.waitForFinished(10000));
        EXPECT_EQ(ikinci.exitCode(), 1);
        EXPECT_TRUE(ikinci.readAllStandardOutput().isEmpty());
    }
    ASSERT_EQ(yonet({"cevrimici", "--veri", veri}), 0);  // the first one still answers

    ASSERT_EQ(yonet({"kvkk-geri-cek", id, "--veri", veri}), 0);
    k = httpIstek("GET", taban + "/api/kvkk/guncel");
    EXPECT_EQ(k.zarf["data"].size(), 0u);
    // An unknown session id exits with 1, and an unknown command with 2, the usage code.
    EXPECT_EQ(yonet({"oturum-bitir", "abc", "--veri", veri}), 1);
    EXPECT_EQ(yonet({"bilinmeyen", "--veri", veri}), 2);
}

TEST(Program, Ipv6DongusuVeStdindenGelenTurnSirri)
{
    QTemporaryDir dizin;
    {
        // The server is bound to the IPv6 loopback. An empty first line means it did not start
        // there, and the test is skipped.
        SunucuSureci s(dizin.filePath("v6"), {"--adres", "::1"});
        const QString satir = s.ilkSatir();
        if (satir.isEmpty())
            GTEST_SKIP() << "no IPv6 loopback here";
        EXPECT_TRUE(QRegularExpression("^dinleniyor http://\\[::1\\]:[0-9]+$").match(satir).hasMatch())
            << satir.toStdString();
    }
    QFile ayar(dizin.filePath("ayar.json"));
    ASSERT_TRUE(ayar.open(QIODevice::WriteOnly));
    // This single TURN entry is marked for REST-style credentials with a 600-second lifetime. The
    // secret arrives on standard input rather than in the file.
    ayar.write(R"({"iceSunuculari": [{"urls": "turn:127.0.0.1:3478", "turnRest": true}], "turnOmruSn": 600})");
    ayar.close();
    SunucuSureci s(dizin.filePath("v4"), {"--ayar", ayar.fileName(), "--turn-sirri-stdin"}, "stdin-sirri\n");
    const QString taban = s.ilkSatir().section(' ', 1);
    ASSERT_FALSE(taban.isEmpty());
    const TestCihazi h = TestCihazi::kayitli(taban), v = TestCihazi::kayitli(taban);
    HubIstemcisi host(taban), izleyici(taban);
    ASSERT_TRUE(host.baglan() && izleyici.baglan());
    ASSERT_EQ(host.kimlikKanitla(h)["basarili"], true);
    ASSERT_EQ(izleyici.kimlikKanitla(v, false)["basarili"], true);
    const std::string id = izleyici.cagir(Yontem::BaglantiIste, json::array({h.no.toStdString()}))["oturumKimligi"];
    ASSERT_TRUE(host.olay(Olay::BaglantiIstegi));
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({id}))["basarili"], true);
    const auto kabul = izleyici.olay(Olay::BaglantiKabulEdildi);
    ASSERT_TRUE(kabul);
    // The first ICE entry in the viewer's acceptance event is the TURN server with generated
    // credentials.
    const json& turn = (*kabul)[1][0];
    const QString kullanici = QString::fromStdString(turn["username"].get<std::string>());
    EXPECT_TRUE(kullanici.endsWith(":" + v.no));
    // The username is "<expiry seconds>:<viewer number>", with the expiry about 600 seconds from
    // now. A 30-second tolerance allows for clock and process delays.
    const qint64 son = kullanici.section(':', 0, 0).toLongLong();
    EXPECT_NEAR(static_cast<double>(son), QDateTime::currentSecsSinceEpoch() + 600.0, 30.0);
    // The credential is the Base64 of HMAC-SHA1 over the username, keyed with the secret read from
    // standard input.
    const QByteArray beklenen =
        QMessageAuthenticationCode::hash(kullanici.toUtf8(), "stdin-sirri", QCryptographicHash::Sha1).toBase64();
    EXPECT_EQ(turn["credential"], beklenen.toStdString());
}
