// Browser sign-in: the server's own page, the loopback return with "durum"
// and "kod", and the PKCE code exchange.

#include "destek/HesapTestOrtami.h"

#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <sodium.h>

namespace {

// A PKCE pair: the verifier kept by the client and the challenge sent to the sign-in page.
struct Pkce
{
    std::string dogrulayici;
    std::string meydan;
};

// Builds a new random verifier on each call and derives the challenge as the base64url form of the
// 32-byte SHA-256 digest of the verifier's text.
Pkce pkce()
{
    QByteArray b(48, Qt::Uninitialized);
    randombytes_buf(b.data(), static_cast<size_t>(b.size()));
    Pkce p;
    p.dogrulayici = base64Url(b);
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(p.dogrulayici.data()), p.dogrulayici.size());
    p.meydan = base64Url(QByteArray(reinterpret_cast<const char*>(h), sizeof h));
    return p;
}

// URL-encodes each name and value and joins the pairs with "&". For example, {"a","b c"} and
// {"d","e"} give "a=b%20c&d=e".
QByteArray form(const std::vector<std::pair<QString, QString>>& alanlar)
{
    QByteArray g;
    for (const auto& [a, d] : alanlar) {
        if (!g.isEmpty())
            g += '&';
        g += QUrl::toPercentEncoding(a) + '=' + QUrl::toPercentEncoding(d);
    }
    return g;
}

}  // namespace

class HesapTarayiciTest : public ::testing::Test
{
protected:
    HesapTarayiciTest() : sunucu(hesapAyarlari)
    {
        ali = hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1", "Ali Veli");
    }
    HttpYaniti formGonder(const std::vector<std::pair<QString, QString>>& alanlar)
    {
        return httpGonder("POST", sunucu.taban() + "/uygulama-giris", form(alanlar),
                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    }
    // Signs in through the page; returns the "kod" of the redirect.
    QString kodAl(const Pkce& p, const QString& durum = QStringLiteral("durum-1"))
    {
        const HttpYaniti y = formGonder({{"durum", durum}, {"meydan", QString::fromStdString(p.meydan)}, {"port", "41234"},
                                         {"yontem", "google"}, {"eposta", "ali@ornek.com"}, {"sifre", "dogru-parola-1"}});
        return QUrlQuery(QUrl(QString::fromUtf8(y.baslik("Location")))).queryItemValue("kod");
    }
    // Posts the code and verifier to the exchange endpoint as a JSON body.
    HttpYaniti takas(const QString& kod, const std::string& dogrulayici)
    {
        return httpGonder("POST", sunucu.taban() + "/api/portal/uygulama-oturumu",
                          QByteArray::fromStdString(json({{"kod", kod.toStdString()}, {"dogrulayici", dogrulayici}}).dump()));
    }

    TestSunucusu sunucu;
    TestHesabi ali;
};

TEST_F(HesapTarayiciTest, SayfaFormGosterirYanlisParoladaYenidenDogrudaLoopbackaYonlendirir)
{
    const Pkce p = pkce();
    // A state value full of HTML and quote characters. The page must show it only in escaped form.
    const QString durum = QStringLiteral("<script>alert(1)</script>&\"'");
    QUrlQuery q;
    q.addQueryItem("port", "41234");
    q.addQueryItem("durum", QString::fromLatin1(QUrl::toPercentEncoding(durum)));
    q.addQueryItem("meydan", QString::fromStdString(p.meydan));
    q.addQueryItem("yontem", "google");
    const HttpYaniti sayfa = httpGonder("GET", sunucu.taban() + "/uygulama-giris?" + q.toString(QUrl::FullyEncoded));
    ASSERT_EQ(sayfa.durum, 200);
    EXPECT_TRUE(sayfa.baslik("Content-Type").startsWith("text/html"));
    EXPECT_EQ(sayfa.baslik("Referrer-Policy"), "no-referrer");
    const std::string html = sayfa.govde.toStdString();
    EXPECT_NE(html.find("<form method=\"post\" action=\"/uygulama-giris\">"), std::string::npos);
    EXPECT_NE(html.find("type=\"password\""), std::string::npos);
    // No "<script>" may appear at all, so the echoed state is escaped and the page itself has no
    // script tag.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;"), std::string::npos);
    // Nothing is loaded from elsewhere.
    for (const char* dis : {"src=", "href=", "url(", "@import"})
        EXPECT_EQ(html.find(dis), std::string::npos) << dis;
    // No outside provider configured: only the server's own form, and a note saying so.
    EXPECT_NE(html.find("Bu sunucuda Google ile giriş yok"), std::string::npos);
    // With no outside provider, there is no link to the external sign-in path even though yontem
    // asks for google.
    EXPECT_EQ(html.find("/uygulama-giris/harici"), std::string::npos);

    const std::vector<std::pair<QString, QString>> temel = {
        {"durum", durum}, {"meydan", QString::fromStdString(p.meydan)}, {"port", "41234"}, {"yontem", "google"}};
    auto alanlar = temel;
    alanlar.push_back({"eposta", "ali@ornek.com"});
    alanlar.push_back({"sifre", "yanlis parola"});
    const HttpYaniti yanlis = formGonder(alanlar);
    // A wrong password shows the page again with status 200 and no redirect. The e-mail is kept in
    // the field and the password field is empty.
    EXPECT_EQ(yanlis.durum, 200);
    EXPECT_TRUE(yanlis.baslik("Location").isEmpty());
    EXPECT_NE(yanlis.govde.toStdString().find("E-posta ya da parola hatalı."), std::string::npos);
    EXPECT_NE(yanlis.govde.toStdString().find("value=\"ali@ornek.com\""), std::string::npos);
    EXPECT_NE(yanlis.govde.toStdString().find("type=\"password\""), std::string::npos);

    alanlar = temel;
    alanlar.push_back({"eposta", "ali@ornek.com"});
    alanlar.push_back({"sifre", "dogru-parola-1"});
    const HttpYaniti dogru = formGonder(alanlar);
    // A correct sign-in redirects with 303 to the loopback port from the request, path /tamam. The
    // state is returned unchanged and the code is at least 40 characters long.
    ASSERT_EQ(dogru.durum, 303);
    const QUrl donus(QString::fromUtf8(dogru.baslik("Location")));
    EXPECT_EQ(donus.scheme(), "http");
    EXPECT_EQ(donus.host(), "127.0.0.1");
    EXPECT_EQ(donus.port(), 41234);
    EXPECT_EQ(donus.path(), "/tamam");
    const QUrlQuery dq(donus);
    EXPECT_EQ(dq.queryItemValue("durum", QUrl::FullyDecoded), durum);
    EXPECT_GE(dq.queryItemValue("kod").size(), 40);
}

TEST_F(HesapTarayiciTest, SayfaIstemcininDilindeVeArapcadaSagdanSola)
{
    const Pkce p = pkce();
    QUrlQuery q;
    q.addQueryItem("port", "41234");
    q.addQueryItem("durum", "d");
    q.addQueryItem("meydan", QString::fromStdString(p.meydan));
    const QString adres = sunucu.taban() + "/uygulama-giris?" + q.toString(QUrl::FullyEncoded);
    // Each Accept-Language maps to a page language. de-DE becomes "de", pt-BR keeps its region,
    // Arabic also gets dir="rtl", and Japanese falls back to English.
    const std::pair<QByteArray, std::string> durumlar[] = {
        {"de-DE,de;q=0.9", "<html lang=\"de\">"},
        {"pt-BR", "<html lang=\"pt-BR\">"},
        {"ru", "<html lang=\"ru\">"},
        {"ar-EG", "<html lang=\"ar\" dir=\"rtl\">"},
        {"ja-JP", "<html lang=\"en\">"},
    };
    for (const auto& [dil, beklenen] : durumlar) {
        const HttpYaniti sayfa = httpGonder("GET", adres, {}, {{"Accept-Language", dil}});
        ASSERT_EQ(sayfa.durum, 200) << dil.toStdString();
        EXPECT_NE(sayfa.govde.toStdString().find(beklenen), std::string::npos) << dil.toStdString();
    }
}

TEST_F(HesapTarayiciTest, LoopbackOlmayanDonusAdresiReddedilir)
{
    const Pkce p = pkce();
    struct Durum
    {
        const char* donus;
        bool kabul;
    };
    // Only strings the server must turn down; nothing here is ever contacted.
    for (const Durum& k : {Durum{"http://127.0.0.1:5000/tamam", true}, Durum{"http://localhost:5000/tamam", true},
                           Durum{"http://[::1]:5000/tamam", true}, Durum{"http://example.org:5000/tamam", false},
                           Durum{"https://127.0.0.1:5000/tamam", false}, Durum{"http://127.0.0.1.example.org:5000/", false},
                           Durum{"http://kisi@127.0.0.1:5000/tamam", false}, Durum{"http://127.0.0.1/tamam", false},
                           Durum{"http://10.0.0.1:5000/tamam", false}, Durum{"javascript:alert(1)", false}}) {
        QUrlQuery q;
        q.addQueryItem("donus", QString::fromLatin1(QUrl::toPercentEncoding(k.donus)));
        q.addQueryItem("durum", "d");
        q.addQueryItem("meydan", QString::fromStdString(p.meydan));
        const HttpYaniti y = httpGonder("GET", sunucu.taban() + "/uygulama-giris?" + q.toString(QUrl::FullyEncoded));
        EXPECT_EQ(y.durum, k.kabul ? 200 : 400) << k.donus;
        // A refused address gets a 400 page with the explanation and no form to fill in.
        if (!k.kabul) {
            EXPECT_NE(y.govde.toStdString().find("Dönüş adresi bu bilgisayarın kendisi olmalı"), std::string::npos);
            EXPECT_EQ(y.govde.toStdString().find("<form"), std::string::npos);
        }
        // Posting the form with such an address does not sign in either.
        const HttpYaniti f = formGonder({{"donus", k.donus}, {"durum", "d"}, {"meydan", QString::fromStdString(p.meydan)},
                                         {"eposta", "ali@ornek.com"}, {"sifre", "dogru-parola-1"}});
        EXPECT_EQ(f.durum, k.kabul ? 303 : 400) << k.donus;
    }
    // Other broken requests: port out of range, missing state, a challenge that is not S256-sized.
    for (const QString& sorgu : {QStringLiteral("port=0&durum=d&meydan=") + QString::fromStdString(p.meydan),
                                 QStringLiteral("port=70000&durum=d&meydan=") + QString::fromStdString(p.meydan),
                                 QStringLiteral("port=5000&meydan=") + QString::fromStdString(p.meydan),
                                 QStringLiteral("port=5000&durum=d&meydan=kisa")}) {
        const HttpYaniti y = httpGonder("GET", sunucu.taban() + "/uygulama-giris?" + sorgu);
        EXPECT_EQ(y.durum, 400) << sorgu.toStdString();
    }
}

TEST_F(HesapTarayiciTest, KodDogruDogrulayicidaOturumaDonerTekKullanimliktir)
{
    const Pkce p = pkce();
    const Pkce baska = pkce();

    // Wrong verifier: refused, and the code is used up by the attempt.
    const QString k1 = kodAl(p);
    ASSERT_FALSE(k1.isEmpty());
    // The wrong verifier gets 400 with the generic message. The failed attempt uses the code up,
    // so the correct verifier fails afterwards too.
    HttpYaniti y = takas(k1, baska.dogrulayici);
    EXPECT_EQ(y.durum, 400);
    EXPECT_EQ(y.zarf["message"], "Kod geçersiz ya da süresi dolmuş.");
    EXPECT_EQ(takas(k1, p.dogrulayici).durum, 400);

    const QString k2 = kodAl(p);
    y = takas(k2, p.dogrulayici);
    ASSERT_EQ(y.durum, 200) << y.govde.toStdString();
    // A good exchange returns the account e-mail and a working access token. The refresh token is
    // then accepted by the refresh endpoint.
    EXPECT_EQ(y.zarf["data"]["email"], "ali@ornek.com");
    ASSERT_TRUE(y.zarf["data"]["yenilemeBelirteci"].is_string());
    EXPECT_EQ(httpGonder("GET", sunucu.taban() + "/api/portal/cihazlar", {}, yetki(y.zarf["data"]["token"])).durum, 200);
    EXPECT_EQ(httpGonder("POST", sunucu.taban() + "/api/portal/uygulama-yenile",
                         QByteArray::fromStdString(json({{"belirtec", y.zarf["data"]["yenilemeBelirteci"]}}).dump()))
                  .durum,
              200);
    EXPECT_EQ(takas(k2, p.dogrulayici).durum, 400);  // second use

    const QString k3 = kodAl(p);
    // The test clock moves 120001 ms, one past two minutes, and an unused code has then expired.
    sunucu.saat().ilerle(120'001);
    EXPECT_EQ(takas(k3, p.dogrulayici).durum, 400);  // expired
    EXPECT_EQ(takas("uydurma", p.dogrulayici).durum, 400);
}
