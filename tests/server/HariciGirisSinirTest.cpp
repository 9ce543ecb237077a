// Pending outside sign-ins are bounded: per address, in all, and in time. A
// flood of starts cannot grow the server's memory without end, and a
// legitimate sign-in started after the flood still goes through.

#include "destek/HamHttp.h"
#include "destek/HesapTestOrtami.h"

#include "HariciGiris.h"
#include "HesapHizmeti.h"
#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>

#include <sodium.h>

namespace {

// The provider's token endpoint: answers every POST with `yanit`.
class SaglayiciUcu
{
public:
    // Listens on a loopback port chosen by the system (port 0), so each fixture gets its own
    // endpoint; url() reads the real port back through serverPort().
    SaglayiciUcu()
    {
        _s.listen(QHostAddress::LocalHost, 0);
        // One newConnection signal can announce several sockets, so the loop drains every pending
        // connection.
        QObject::connect(&_s, &QTcpServer::newConnection, &_s, [this]() {
            while (QTcpSocket* k = _s.nextPendingConnection()) {
                // Bytes pile up per socket in _tampon until a whole request has arrived; a request
                // split over several reads is answered once, after its last part.
                QObject::connect(k, &QTcpSocket::readyRead, k, [this, k]() {
                    _tampon[k] += k->readAll();
                    const QByteArray& t = _tampon[k];
                    // The blank line ends the headers; until it is seen the handler returns and
                    // waits for the next read.
                    const qsizetype son = t.indexOf("\r\n\r\n");
                    if (son < 0)
                        return;
                    // The header name is matched case-insensitively and mid(15) skips the 15
                    // characters of "content-length:"; with no such header the length stays 0, so
                    // a bodiless request is answered as soon as its headers end.
                    qsizetype uzunluk = 0;
                    for (const QByteArray& satir : t.left(son).split('\n'))
                        if (satir.toLower().startsWith("content-length:"))
                            uzunluk = satir.mid(15).trimmed().toLongLong();
                    // Example: headers ending at son = 100 with a 30-byte body need at least 100 +
                    // 4 + 30 = 134 bytes before the reply is written.
                    if (t.size() < son + 4 + uzunluk)
                        return;
                    // yanit is read when the reply is built, so geriDon can set it just before the
                    // server calls this endpoint.
                    const QByteArray g = QByteArray::fromStdString(yanit.dump());
                    k->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(g.size()) + "\r\n\r\n" + g);
                    // The reply carries its own Content-Length and Connection: close, and the
                    // socket is closed right after it.
                    k->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/token").arg(_s.serverPort()); }
    json yanit;

private:
    QTcpServer _s;
    QHash<QTcpSocket*, QByteArray> _tampon;
};

// SHA-256 of the verifier, base64url-encoded; baslat sends it as "meydan", and girisTamamlanir
// later sends the plain verifier that must hash to it.
std::string s256(const std::string& v)
{
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(v.data()), v.size());
    return base64Url(QByteArray(reinterpret_cast<const char*>(h), sizeof h));
}

const char* const yogunMetni = "Sunucu şu an çok yoğun. Biraz sonra yeniden deneyin.";

// Resident memory of this process in KiB, read from the VmRSS line of /proc/self/status; -1 if the
// file cannot be opened or the line is missing.
long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& satir : f.readAll().split('\n'))
        if (satir.startsWith("VmRSS:"))
            return satir.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Only the token endpoint differs between tests: the fixture passes its own SaglayiciUcu, while
// the flood test, which only calls baslat, passes a fixed loopback address.
void saglayiciAyarla(SunucuAyarlari& a, const QString& belirtecUcu)
{
    hesapAyarlari(a);
    a.oidcYetkilendirme = QStringLiteral("https://saglayici.example/auth");
    a.oidcBelirtec = belirtecUcu;
    a.oidcIstemci = QStringLiteral("istemci-1");
    a.oidcSir = "sir-degeri-1";
    a.oidcDonus = QStringLiteral("https://portal.example/uygulama-giris/harici-donus");
    // geriDon's ID token uses this issuer and oidcIstemci as "iss" and "aud".
    a.oidcYayinci = QStringLiteral("https://saglayici.example");
}

}  // namespace

class HariciGirisSinirTest : public ::testing::Test
{
protected:
    // ek runs after the common provider settings, so a derived fixture such as HariciGirisKuresel
    // can override limits; ucu is declared before sunucu, so it is already built and listening
    // when this callback reads ucu.url().
    explicit HariciGirisSinirTest(const std::function<void(SunucuAyarlari&)>& ek = {})
        : sunucu([this, ek](SunucuAyarlari& a) {
              saglayiciAyarla(a, ucu.url());
              if (ek)
                  ek(a);
          })
    {
        // Ali is the account geriDon's ID token names by e-mail.
        hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1", "Ali Veli");
        // A fresh random verifier per fixture, base64url-encoded.
        QByteArray b(48, Qt::Uninitialized);
        randombytes_buf(b.data(), 48);
        dogrulayici = base64Url(b);
    }
    // A start at the provider from the given source address.
    std::unique_ptr<HamHttp> baslat(const QHostAddress& kaynak = QHostAddress::LocalHost)
    {
        // The final redirect must reach port 41234, which girisTamamlanir checks.
        QUrlQuery q;
        q.addQueryItem("durum", "uygulama-durumu");
        q.addQueryItem("meydan", QString::fromStdString(s256(dogrulayici)));
        q.addQueryItem("port", "41234");
        auto h = std::make_unique<HamHttp>(sunucu.taban(), "POST", "/uygulama-giris/harici?" + q.toString(QUrl::FullyEncoded),
                                           QByteArray(), kaynak);
        // EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(h->bekle());
        return h;
    }
    static QString durumAnahtari(const HamHttp& h)
    {
        return QUrlQuery(QUrl(QString::fromUtf8(h.baslik("Location")))).queryItemValue("state");
    }
    // The provider sends the browser back with a good ID token for Ali.
    HttpYaniti geriDon(const HamHttp& baslangic)
    {
        // The provider redirect carries the state and nonce the server chose; the nonce goes into
        // the ID token and the state back into the callback.
        const QUrlQuery q(QUrl(QString::fromUtf8(baslangic.baslik("Location"))));
        // "exp" is 300 s past the server's own manual clock, so it stays valid however far a test
        // has moved that clock.
        const json c = {{"iss", "https://saglayici.example"}, {"aud", "istemci-1"}, {"sub", "g-1"},
                        {"email", "ali@ornek.com"}, {"email_verified", true},
                        {"nonce", q.queryItemValue("nonce").toStdString()},
                        {"exp", sunucu.saat().takvim().toSecsSinceEpoch() + 300}};
        // Set before the callback request, since the server fetches the tokens from ucu while
        // handling it.
        ucu.yanit = {{"access_token", "x"}, {"id_token", jwtImzala({{"alg", "RS256"}}, c, "saglayici-anahtari")}};
        return httpGonder("GET", sunucu.taban() + "/uygulama-giris/harici-donus?code=saglayici-kodu&state="
                                     + q.queryItemValue("state"));
    }
    // The whole way to an app session.
    void girisTamamlanir(const HamHttp& baslangic)
    {
        ASSERT_EQ(baslangic.durum(), 303);
        const HttpYaniti d = geriDon(baslangic);
        ASSERT_EQ(d.durum, 303) << d.govde.toStdString();
        const QUrl donus(QString::fromUtf8(d.baslik("Location")));
        ASSERT_EQ(donus.port(), 41234);
        // Exchanges the one-time code together with the verifier whose S256 hash was sent as the
        // challenge at the start.
        const HttpYaniti t = httpGonder(
            "POST", sunucu.taban() + "/api/portal/uygulama-oturumu",
            QByteArray::fromStdString(json({{"kod", QUrlQuery(donus).queryItemValue("kod").toStdString()},
                                            {"dogrulayici", dogrulayici}})
                                          .dump()));
        ASSERT_EQ(t.durum, 200) << t.govde.toStdString();
        EXPECT_EQ(t.zarf["data"]["email"], "ali@ornek.com");
    }
    // A refused start: status 429, an HTML page with the busy text, and no redirect to the
    // provider.
    static void yogunSayfasi(const HamHttp& h)
    {
        EXPECT_EQ(h.durum(), 429);
        EXPECT_TRUE(h.baslik("Location").isEmpty());
        EXPECT_TRUE(h.baslik("Content-Type").startsWith("text/html"));
        EXPECT_TRUE(h.govde().contains(yogunMetni)) << h.govde().toStdString();
    }

    SaglayiciUcu ucu;
    TestSunucusu sunucu;
    std::string dogrulayici;
};

TEST_F(HariciGirisSinirTest, TekAdrestenSelSinirdaKalir)
{
    std::vector<std::unique_ptr<HamHttp>> sel;
    for (int i = 0; i < 30; ++i)
        sel.push_back(baslat());
    int yonlendirilen = 0;
    for (const auto& h : sel) {
        if (h->durum() == 303)
            ++yonlendirilen;
        else
            yogunSayfasi(*h);
    }
    // Example: with a limit of 10, 10 of the 30 starts redirect and 20 get the busy page.
    EXPECT_EQ(yonlendirilen, sunucu.ayarlar().oidcAdresBekleyen);
    // Another address starts and finishes its sign-in as usual.
    girisTamamlanir(*baslat(HamHttp::kaynak(7)));
    // So do the flooded address's own waiting sign-ins (the first of them here).
    girisTamamlanir(*sel.front());
}

TEST_F(HariciGirisSinirTest, SuresiDolanlarDuserVeYerAcar)
{
    const int sinir = sunucu.ayarlar().oidcAdresBekleyen;
    std::vector<std::unique_ptr<HamHttp>> ilkler;
    for (int i = 0; i < sinir; ++i) {
        ilkler.push_back(baslat());
        ASSERT_EQ(ilkler.back()->durum(), 303);
    }
    yogunSayfasi(*baslat());
    // One millisecond before the lifetime ends the address is still full.
    sunucu.saat().ilerle(sunucu.ayarlar().oidcOmruMs - 1);
    yogunSayfasi(*baslat());
    // At exactly oidcOmruMs after they began the first states expire.
    sunucu.saat().ilerle(1);
    // Expired: the old states are gone and the address may start again.
    EXPECT_EQ(geriDon(*ilkler.back()).durum, 400);
    const auto yeni = baslat();
    girisTamamlanir(*yeni);
}

class HariciGirisKuresel : public HariciGirisSinirTest
{
protected:
    HariciGirisKuresel()
        : HariciGirisSinirTest([](SunucuAyarlari& a) {
              // 8 addresses × 5 starts = 40, twice this global cap, while no address passes its
              // own limit of 5.
              a.oidcAzamiBekleyen = 20;
              a.oidcAdresBekleyen = 5;
          })
    {
    }
};

TEST_F(HariciGirisKuresel, DoluykenEnEskisiYerVerir)
{
    // Eight addresses, five each: twice what the server keeps. Every start is
    // taken; the oldest waiting ones make room.
    std::vector<std::unique_ptr<HamHttp>> sel;
    for (int a = 0; a < 8; ++a)
        for (int i = 0; i < 5; ++i) {
            sel.push_back(baslat(HamHttp::kaynak(a)));
            ASSERT_EQ(sel.back()->durum(), 303);
        }
    // With 40 started and 20 kept, sel[0] through sel[19] were pushed out; the start from address
    // 50 then drops sel[20], leaving sel.back() (sel[39]) still waiting.
    EXPECT_EQ(geriDon(*sel.front()).durum, 400);
    EXPECT_EQ(geriDon(*sel[19]).durum, 400);
    // A legitimate sign-in started after the flood goes through, and so does
    // the newest of the flood.
    girisTamamlanir(*baslat(HamHttp::kaynak(50)));
    girisTamamlanir(*sel.back());
}

TEST(HariciGirisSel, BinlerceBaslangicSinirliTutulur)
{
    QTemporaryDir dizin;
    SqliteDepo depo(dizin.path());
    ElleSaat saat;
    SunucuAyarlari a;
    // Port 9 on loopback as token endpoint; this test only starts sign-ins.
    saglayiciAyarla(a, QStringLiteral("http://127.0.0.1:9/token"));
    HesapHizmeti hesaplar(depo, saat, a);
    HariciGiris harici(hesaplar, depo, saat, a);
    // As in the measured attack: 65 000 starts in 40 s, each from a fresh
    // address, with the longest state the page accepts.
    const QString durum(256, u'd');
    const QString meydan(43, u'A');
    const long once = rssKiB();
    QElapsedTimer t;
    t.start();
    qint64 onceki = 0;
    for (int i = 1; i <= 65'000; ++i) {
        const HttpYanit y = harici.baslat(durum, meydan, QStringLiteral("http://127.0.0.1:41234/tamam"),
                                          QHostAddress(quint32(0x0A000000u + static_cast<quint32>(i))), Dil::tr);
        ASSERT_EQ(y.durum, 303);
        ASSERT_LE(harici.bekleyenSayisi(), a.oidcAzamiBekleyen);
        // The clock moves 1 ms every 13 starts: 65 000 / 13 = 5 000 ms in all.
        saat.ilerle(i % 13 == 0 ? 1 : 0);
        // Every 13 000 starts, prints the time those starts took, the pending count and RSS
        // against the starting value.
        if (i % 13'000 == 0) {
            std::printf("[ ölçüm ] %d başlangıç: son 13000'i %lld ms, bekleyen %lld, RSS %ld → %ld KiB\n", i,
                        static_cast<long long>(t.elapsed() - onceki), static_cast<long long>(harici.bekleyenSayisi()),
                        once, rssKiB());
            onceki = t.elapsed();
        }
    }
    EXPECT_EQ(harici.bekleyenSayisi(), a.oidcAzamiBekleyen);
    // Time ends them all; the next request clears them from the front.
    saat.ilerle(a.oidcOmruMs);
    harici.baslat(durum, meydan, QStringLiteral("http://127.0.0.1:41234/tamam"), QHostAddress("10.9.9.9"), Dil::tr);
    // The one start made after the expiry is all that remains.
    EXPECT_EQ(harici.bekleyenSayisi(), 1);
}
