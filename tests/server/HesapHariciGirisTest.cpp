// Browser sign-in through an outside OpenID Connect provider. The provider's
// token endpoint is a small HTTP server of the test on loopback; its
// authorization page is never visited (the test plays the browser).

#include "destek/HesapTestOrtami.h"

#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <sodium.h>

namespace {

// Answers every POST with `yanit` and keeps the last request body.
class BelirtecUcu
{
public:
    // Listens on loopback port 0 so the system picks a free port, which url then reports.
    BelirtecUcu()
    {
        _s.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_s, &QTcpServer::newConnection, &_s, [this]() {
            while (QTcpSocket* k = _s.nextPendingConnection()) {
                QObject::connect(k, &QTcpSocket::readyRead, k, [this, k]() {
                    // Bytes are gathered per socket because a request can arrive over several
                    // reads. The answer waits for the blank line after the headers and then for
                    // the full body.
                    QByteArray& tampon = _tamponlar[k];
                    tampon += k->readAll();
                    const qsizetype son = tampon.indexOf("\r\n\r\n");
                    if (son < 0)
                        return;
                    qsizetype uzunluk = 0;
                    // Header names are matched in lower case, and mid(15) skips the 15 characters
                    // of "content-length:".
                    for (const QByteArray& satir : tampon.left(son).split('\n')) {
                        if (satir.toLower().startsWith("content-length:"))
                            uzunluk = satir.mid(15).trimmed().toLongLong();
                    }
                    // For example, headers ending at index 100 with Content-Length 40 need 144
                    // bytes in the buffer (100 + 4 + 40) before an answer is sent.
                    if (tampon.size() < son + 4 + uzunluk)
                        return;
                    sonGovde = tampon.mid(son + 4, uzunluk);
                    // Counts only complete requests, which lets a test prove the provider was
                    // never contacted.
                    ++istekSayisi;
                    // yanit is read at answer time, so a test must set it before the request that
                    // triggers the token exchange.
                    const QByteArray g = QByteArray::fromStdString(yanit.dump());
                    k->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(g.size()) + "\r\n\r\n" + g);
                    k->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/token").arg(_s.serverPort()); }

    json yanit;
    QByteArray sonGovde;
    int istekSayisi = 0;

private:
    QTcpServer _s;
    QHash<QTcpSocket*, QByteArray> _tamponlar;
};

// Computes the PKCE S256 challenge for a verifier: its SHA-256 digest encoded with base64Url.
std::string s256(const std::string& v)
{
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(v.data()), v.size());
    return base64Url(QByteArray(reinterpret_cast<const char*>(h), sizeof h));
}

}  // namespace

// ucu is declared before sunucu, so it is constructed first and its port is ready when the
// settings lambda calls ucu.url().
class HesapHariciGirisTest : public ::testing::Test
{
protected:
    HesapHariciGirisTest()
        : sunucu([this](SunucuAyarlari& a) {
              hesapAyarlari(a);
              a.oidcYetkilendirme = QStringLiteral("https://saglayici.example/auth");
              a.oidcBelirtec = ucu.url();
              a.oidcIstemci = QStringLiteral("istemci-1");
              a.oidcSir = "sir-degeri-1";
              a.oidcDonus = QStringLiteral("https://portal.example/uygulama-giris/harici-donus");
              a.oidcYayinci = QStringLiteral("https://saglayici.example");
          })
    {
        hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1", "Ali Veli");
        // 48 random bytes give a 64-character base64url verifier for the app's side of PKCE.
        QByteArray b(48, Qt::Uninitialized);
        randombytes_buf(b.data(), 48);
        dogrulayici = base64Url(b);
    }
    // Starts at the provider; returns the provider address the browser is sent to.
    QUrl baslat()
    {
        QUrlQuery q;
        q.addQueryItem("durum", "uygulama-durumu");
        q.addQueryItem("meydan", QString::fromStdString(s256(dogrulayici)));
        q.addQueryItem("port", "41234");
        const HttpYaniti y = httpGonder("POST", sunucu.taban() + "/uygulama-giris/harici?" + q.toString(QUrl::FullyEncoded));
        EXPECT_EQ(y.durum, 303);
        return QUrl(QString::fromUtf8(y.baslik("Location")));
    }
    // Builds claims that pass every check: issuer and audience match the settings, the nonce is
    // copied from the provider address, and exp lies 300 s past the server clock. The mixed-case
    // e-mail must still match the stored lower-case account.
    json kimlik(const QUrl& saglayici)
    {
        const QUrlQuery q(saglayici);
        return {{"iss", "https://saglayici.example"}, {"aud", "istemci-1"}, {"sub", "g-1"},
                {"email", "Ali@Ornek.com"}, {"email_verified", true},
                {"nonce", q.queryItemValue("nonce").toStdString()},
                {"exp", sunucu.saat().takvim().toSecsSinceEpoch() + 300}};
    }
    HttpYaniti geriDon(const QUrl& saglayici, const json& iddialar)
    {
        // The token endpoint's reply is set before the callback, because the server fetches the ID
        // token while handling that callback.
        ucu.yanit = {{"access_token", "x"}, {"id_token", jwtImzala({{"alg", "RS256"}}, iddialar, "saglayici-anahtari")}};
        // The callback carries the state the server put in the provider address, not the app's
        // durum.
        const QString state = QUrlQuery(saglayici).queryItemValue("state");
        return httpGonder("GET", sunucu.taban() + "/uygulama-giris/harici-donus?code=saglayici-kodu&state=" + state);
    }

    BelirtecUcu ucu;
    TestSunucusu sunucu;
    std::string dogrulayici;
};

TEST_F(HesapHariciGirisTest, SaglayiciylaGirisUygulamayaKodVerir)
{
    QUrlQuery q;
    q.addQueryItem("durum", "d");
    q.addQueryItem("meydan", QString::fromStdString(s256(dogrulayici)));
    q.addQueryItem("port", "41234");
    // yontem=google makes the page show the provider button, whose form posts to the external
    // start path.
    q.addQueryItem("yontem", "google");
    const HttpYaniti sayfa = httpGonder("GET", sunucu.taban() + "/uygulama-giris?" + q.toString(QUrl::FullyEncoded));
    EXPECT_NE(sayfa.govde.toStdString().find("Google ile giriş yap"), std::string::npos);
    EXPECT_NE(sayfa.govde.toStdString().find("action=\"/uygulama-giris/harici?"), std::string::npos);

    const QUrl saglayici = baslat();
    EXPECT_EQ(saglayici.host(), "saglayici.example");
    const QUrlQuery sq(saglayici);
    EXPECT_EQ(sq.queryItemValue("client_id"), "istemci-1");
    EXPECT_EQ(sq.queryItemValue("redirect_uri", QUrl::FullyDecoded), "https://portal.example/uygulama-giris/harici-donus");
    EXPECT_EQ(sq.queryItemValue("response_type"), "code");
    EXPECT_EQ(sq.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(sq.queryItemValue("scope", QUrl::FullyDecoded), "openid email");

    const HttpYaniti y = geriDon(saglayici, kimlik(saglayici));
    ASSERT_EQ(y.durum, 303) << y.govde.toStdString();
    // The server exchanged the provider's code with its own PKCE verifier and secret.
    const QUrlQuery govde(QString::fromLatin1(ucu.sonGovde));
    EXPECT_EQ(govde.queryItemValue("grant_type"), "authorization_code");
    EXPECT_EQ(govde.queryItemValue("code"), "saglayici-kodu");
    EXPECT_EQ(govde.queryItemValue("client_secret"), "sir-degeri-1");
    // The verifier the server sent to the provider hashes to the challenge in the provider
    // address. This shows the server used its own PKCE pair and not the app's.
    EXPECT_EQ(s256(govde.queryItemValue("code_verifier").toStdString()), sq.queryItemValue("code_challenge").toStdString());

    // The browser is sent back to the app's loopback port with the app's original state and a
    // one-time code.
    const QUrl donus(QString::fromUtf8(y.baslik("Location")));
    EXPECT_EQ(donus.host(), "127.0.0.1");
    EXPECT_EQ(donus.port(), 41234);
    EXPECT_EQ(QUrlQuery(donus).queryItemValue("durum"), "uygulama-durumu");
    // The app trades that code, together with its own verifier, for a session tied to the stored
    // account.
    const HttpYaniti t = httpGonder(
        "POST", sunucu.taban() + "/api/portal/uygulama-oturumu",
        QByteArray::fromStdString(json({{"kod", QUrlQuery(donus).queryItemValue("kod").toStdString()},
                                        {"dogrulayici", dogrulayici}})
                                      .dump()));
    ASSERT_EQ(t.durum, 200);
    EXPECT_EQ(t.zarf["data"]["email"], "ali@ornek.com");

    // The provider's state is single use.
    EXPECT_EQ(geriDon(saglayici, kimlik(saglayici)).durum, 400);
}

TEST_F(HesapHariciGirisTest, UygunsuzKimlikBelirteciReddedilir)
{
    // ad labels a failing case in the test output, and bozan spoils one claim.
    struct Durum
    {
        const char* ad;
        std::function<void(json&)> bozan;
    };
    const std::vector<Durum> durumlar = {
        {"başka nonce", [](json& c) { c["nonce"] = "baska"; }},
        {"başka istemci", [](json& c) { c["aud"] = "istemci-2"; }},
        {"başka yayıncı", [](json& c) { c["iss"] = "https://baska.example"; }},
        {"doğrulanmamış e-posta", [](json& c) { c["email_verified"] = false; }},
        {"süresi dolmuş", [this](json& c) { c["exp"] = sunucu.saat().takvim().toSecsSinceEpoch() - 1; }},
        {"hesabı olmayan e-posta", [](json& c) { c["email"] = "kimse@ornek.com"; }},
    };
    // Each case starts a new flow so no state is reused. A rejected token must give 403 with no
    // redirect.
    for (const Durum& d : durumlar) {
        const QUrl saglayici = baslat();
        json c = kimlik(saglayici);
        d.bozan(c);
        const HttpYaniti y = geriDon(saglayici, c);
        EXPECT_EQ(y.durum, 403) << d.ad;
        EXPECT_TRUE(y.baslik("Location").isEmpty()) << d.ad;
    }
    // An empty claims object must not lead to a redirect either.
    EXPECT_NE(geriDon(baslat(), [&] {
                  json c;
                  return c;
              }())
                  .durum,
              303);
    // An unknown state is refused without asking the provider.
    const int once = ucu.istekSayisi;
    // A made-up state gets 400, and the token endpoint's request count does not change.
    EXPECT_EQ(httpGonder("GET", sunucu.taban() + "/uygulama-giris/harici-donus?code=x&state=uydurma").durum, 400);
    EXPECT_EQ(ucu.istekSayisi, once);
}
