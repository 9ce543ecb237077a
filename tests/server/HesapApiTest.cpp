// The account portal over real loopback HTTP: sign-in, lockouts, access
// tokens, refresh rotation, sign-out, the protected lists and the address book.

#include "destek/HesapTestOrtami.h"

#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace {

// Serializes a JSON value into a request body.
QByteArray govde(const json& j) { return QByteArray::fromStdString(j.dump()); }

}  // namespace

class HesapApiTest : public ::testing::Test
{
protected:
    HesapApiTest()
        : sunucu([](SunucuAyarlari& a) {
              hesapAyarlari(a);
              // An address threshold of 8 lets HataliGirislerEpostayiVeAdresiKilitler lock one
              // e-mail (5 failures) first and reach the address lock with 3 more.
              a.girisAdresEsigi = 8;
          })
    {
        ali = hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1", "Ali Veli");
        // Ayşe has an empty name, which the web sign-in check expects back as a null adSoyad.
        ayse = hesapOlustur(sunucu.depo(), "ayse@ornek.com", "baska-parola-2", "");
    }
    QString url(const QString& yol) const { return sunucu.taban() + "/api/portal/" + yol; }
    // Accept-Language chooses the message language; uygulama = true asks for an app sign-in, which
    // is the kind that receives a refresh token.
    HttpYaniti giris(const QString& eposta, const QByteArray& sifre, bool uygulama = true, const QByteArray& dil = "tr")
    {
        return httpGonder("POST", url("giris"), govde({{"email", eposta.toStdString()}, {"sifre", sifre.toStdString()},
                                                        {"uygulama", uygulama}}),
                          {{"Accept-Language", dil}});
    }
    // A protected GET used throughout as the probe for whether a token is accepted.
    HttpYaniti cihazlar(const std::string& belirtec) { return httpGonder("GET", url("cihazlar"), {}, yetki(belirtec)); }

    TestSunucusu sunucu;
    TestHesabi ali, ayse;
};

TEST_F(HesapApiTest, DogruParolaOturumVerirYanlisiReddedilir)
{
    // Surrounding spaces and capitals in the e-mail still find Ali; the answer gives the stored
    // lowercase address.
    const HttpYaniti y = giris("  ALI@Ornek.com ", "dogru-parola-1");
    ASSERT_EQ(y.durum, 200) << y.govde.toStdString();
    const json& d = y.zarf["data"];
    // Keys are collected in iteration order, so the comparison checks the field order of the data
    // object as well as its contents.
    std::vector<std::string> anahtarlar;
    for (auto it = d.begin(); it != d.end(); ++it)
        anahtarlar.push_back(it.key());
    EXPECT_EQ(anahtarlar, (std::vector<std::string>{"token", "expiration", "adSoyad", "email", "yenilemeBelirteci"}));
    EXPECT_EQ(d["adSoyad"], "Ali Veli");
    EXPECT_EQ(d["email"], "ali@ornek.com");
    EXPECT_EQ(cihazlar(d["token"]).durum, 200);

    // A web sign-in carries no refresh token; an account without a name has adSoyad null.
    const HttpYaniti web = giris("ayse@ornek.com", "baska-parola-2", false);
    ASSERT_EQ(web.durum, 200);
    EXPECT_FALSE(web.zarf["data"].contains("yenilemeBelirteci"));
    EXPECT_TRUE(web.zarf["data"]["adSoyad"].is_null());

    struct Durum
    {
        const char* eposta;
        const char* sifre;
        QByteArray dil;
        const char* mesaj;
    };
    // Wrong password, empty password, unknown e-mail and a case-changed password all get the same
    // 401 text, so the answer does not tell which part was wrong; an English Accept-Language gives
    // the English text.
    for (const Durum& k : {Durum{"ali@ornek.com", "dogru-parola-2", "tr", "E-posta ya da parola hatalı."},
                           Durum{"ali@ornek.com", "", "tr", "E-posta ya da parola hatalı."},
                           Durum{"kimse@ornek.com", "dogru-parola-1", "tr", "E-posta ya da parola hatalı."},
                           Durum{"ali@ornek.com", "DOGRU-PAROLA-1", "en-US,en;q=0.8", "Wrong e-mail or password."}}) {
        const HttpYaniti h = giris(k.eposta, k.sifre, true, k.dil);
        EXPECT_EQ(h.durum, 401) << k.eposta << " " << k.sifre;
        EXPECT_EQ(h.zarf["success"], false);
        EXPECT_TRUE(h.zarf["data"].is_null());
        EXPECT_EQ(h.zarf["message"], k.mesaj);
    }
    // A body without "sifre" is a 400 whose message names the missing field.
    const HttpYaniti eksik = httpGonder("POST", url("giris"), govde({{"email", "ali@ornek.com"}}));
    EXPECT_EQ(eksik.durum, 400);
    EXPECT_NE(eksik.zarf["message"].get<std::string>().find("sifre"), std::string::npos);
}

TEST_F(HesapApiTest, HataliGirislerEpostayiVeAdresiKilitler)
{
    // Five failures lock the e-mail.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(giris("ali@ornek.com", "yanlis").durum, 401);
    // Locked: even the right password is refused, with the time to wait.
    HttpYaniti kilitli = giris("ali@ornek.com", "dogru-parola-1");
    EXPECT_EQ(kilitli.durum, 429);
    EXPECT_EQ(kilitli.zarf["message"], "Çok fazla hatalı giriş denemesi. 60 saniye sonra yeniden deneyin.");
    // Another e-mail is not locked by it (address count is 5 of 8).
    EXPECT_EQ(giris("ayse@ornek.com", "baska-parola-2").durum, 200);
    // 61 s moves past the 60-second lock.
    sunucu.saat().ilerle(61'000);
    // This success does not clear the address's five failures, which the next step relies on.
    EXPECT_EQ(giris("ali@ornek.com", "dogru-parola-1").durum, 200);

    // Failures on any e-mail count for the address: 3 more reach its threshold of 8.
    for (const char* e : {"x1@ornek.com", "x2@ornek.com", "x3@ornek.com"})
        EXPECT_EQ(giris(e, "yanlis").durum, 401);
    // 5 + 3 = 8 failures from one address reach its threshold, so even Ayşe's correct password is
    // refused.
    EXPECT_EQ(giris("ayse@ornek.com", "baska-parola-2").durum, 429);
}

TEST_F(HesapApiTest, ErisimBelirteciImzaliJwtVeSuresiSaatleDolar)
{
    const json oturum = girisYap(sunucu.taban(), ali.eposta, ali.parola);
    ASSERT_TRUE(oturum.is_object());
    const std::string token = oturum["token"];
    const QList<QByteArray> p = QByteArray::fromStdString(token).split('.');
    ASSERT_EQ(p.size(), 3);
    // The header must decode to exactly HS256/JWT; the loop below checks that each part is
    // unpadded base64url.
    const QByteArray baslik = QByteArray::fromBase64(p[0], QByteArray::Base64UrlEncoding);
    EXPECT_EQ(json::parse(baslik.toStdString()), json({{"alg", "HS256"}, {"typ", "JWT"}}));
    for (const QByteArray& parca : p)
        EXPECT_FALSE(parca.contains('=') || parca.contains('+') || parca.contains('/'));
    const json c = jwtIddialari(token);
    // "sub" is the account id as a string, "musteriId" the same id as a number.
    EXPECT_EQ(c["sub"], std::to_string(ali.id));
    EXPECT_EQ(c["musteriId"], ali.id);
    EXPECT_EQ(c["email"], "ali@ornek.com");
    EXPECT_EQ(c["name"], "Ali Veli");
    const qint64 simdi = sunucu.saat().takvim().toSecsSinceEpoch();
    EXPECT_EQ(c["iat"], simdi);
    // Access tokens last 900 s from the server clock, and "expiration" gives the same moment as an
    // ISO date.
    EXPECT_EQ(c["exp"], simdi + 900);
    EXPECT_EQ(QDateTime::fromString(QString::fromStdString(oturum["expiration"]), Qt::ISODate).toSecsSinceEpoch(),
              simdi + 900);

    // The signature is HMAC-SHA-256 with the server's key over header.payload.
    json baslikJ = json::parse(baslik.toStdString());
    // Re-signing the decoded header and payload with the test key must rebuild the token byte for
    // byte.
    EXPECT_EQ(jwtImzala(baslikJ, json::parse(QByteArray::fromBase64(p[1], QByteArray::Base64UrlEncoding).toStdString()),
                        testAnahtari()),
              token);

    // Forgeries: changed claims under the old signature, "none", another key.
    json sahte = c;
    sahte["musteriId"] = ayse.id;
    // The old signature over a payload whose musteriId is Ayşe's.
    const std::string degismis = base64Url(p[0]) + "." + base64Url(QByteArray::fromStdString(sahte.dump())) + "."
                                 + p[2].toStdString();
    EXPECT_EQ(cihazlar(degismis).durum, 401);
    // An "alg":"none" header with an empty signature.
    const std::string hicbiri = base64Url(R"({"alg":"none","typ":"JWT"})") + "." + p[1].toStdString() + ".";
    EXPECT_EQ(cihazlar(hicbiri).durum, 401);
    EXPECT_EQ(cihazlar(jwtImzala(baslikJ, c, "baska-bir-anahtar-baska-bir-anahtar")).durum, 401);

    // At 899 s the token still works; one more second reaches exp and it is refused with the
    // expired-session text.
    sunucu.saat().ilerle(899'000);
    EXPECT_EQ(cihazlar(token).durum, 200);
    sunucu.saat().ilerle(1'000);
    const HttpYaniti dolmus = cihazlar(token);
    EXPECT_EQ(dolmus.durum, 401);
    EXPECT_EQ(dolmus.zarf["message"], "Oturumunuz sona erdi; yeniden giriş yapın.");
}

TEST_F(HesapApiTest, YenilemeBelirteciHerKullanimdaDegisirEskisiReddedilir)
{
    const json o1 = girisYap(sunucu.taban(), ali.eposta, ali.parola);
    const std::string r1 = o1["yenilemeBelirteci"];
    // 600 s on, the new token's exp is 900 s from this later time, not from the sign-in.
    sunucu.saat().ilerle(600'000);
    const HttpYaniti y2 = httpGonder("POST", url("uygulama-yenile"), govde({{"belirtec", r1}}));
    ASSERT_EQ(y2.durum, 200) << y2.govde.toStdString();
    const std::string r2 = y2.zarf["data"]["yenilemeBelirteci"];
    const std::string t2 = y2.zarf["data"]["token"];
    EXPECT_NE(r2, r1);
    EXPECT_NE(t2, o1["token"].get<std::string>());
    EXPECT_EQ(jwtIddialari(t2)["exp"], sunucu.saat().takvim().toSecsSinceEpoch() + 900);
    EXPECT_EQ(cihazlar(t2).durum, 200);

    // The rotated-away token is refused, and its reuse ends the whole sign-in.
    const HttpYaniti eski = httpGonder("POST", url("uygulama-yenile"), govde({{"belirtec", r1}}));
    EXPECT_EQ(eski.durum, 401);
    EXPECT_EQ(eski.zarf["success"], false);
    EXPECT_EQ(httpGonder("POST", url("uygulama-yenile"), govde({{"belirtec", r2}})).durum, 401);
    EXPECT_EQ(cihazlar(t2).durum, 401);
    // A token the server never issued is a plain 401.
    EXPECT_EQ(httpGonder("POST", url("uygulama-yenile"), govde({{"belirtec", "uydurma"}})).durum, 401);
}

TEST_F(HesapApiTest, CikisYenilemeyiVeErisimiBitirir)
{
    const json o = girisYap(sunucu.taban(), ali.eposta, ali.parola);
    const json baska = girisYap(sunucu.taban(), ali.eposta, ali.parola);
    // Two sign-ins of one account; only the first is signed out.
    const HttpYaniti c = httpGonder("POST", url("uygulama-cikis"), govde({{"belirtec", o["yenilemeBelirteci"]}}));
    EXPECT_EQ(c.durum, 200);
    EXPECT_EQ(c.zarf["success"], true);
    EXPECT_EQ(httpGonder("POST", url("uygulama-yenile"), govde({{"belirtec", o["yenilemeBelirteci"]}})).durum, 401);
    // Its access token is refused at once, well before its 900 s are up.
    EXPECT_EQ(cihazlar(o["token"]).durum, 401);
    // Another sign-in of the same account goes on.
    EXPECT_EQ(cihazlar(baska["token"]).durum, 200);
    EXPECT_EQ(httpGonder("POST", url("uygulama-yenile"), govde({{"belirtec", baska["yenilemeBelirteci"]}})).durum, 200);
}

TEST_F(HesapApiTest, YenileYalnizGecerliErisimBelirteciniKabulEder)
{
    // A web sign-in has no refresh token; "yenile" takes the access token itself.
    const json web = girisYap(sunucu.taban(), ali.eposta, ali.parola, false);
    // 840 s in, 60 s before expiry, renewal works and again gives no refresh token.
    sunucu.saat().ilerle((900 - 60) * 1000LL);
    const HttpYaniti y = httpGonder("POST", url("yenile"), govde({{"belirtec", web["token"]}}));
    ASSERT_EQ(y.durum, 200) << y.govde.toStdString();
    EXPECT_FALSE(y.zarf["data"].contains("yenilemeBelirteci"));
    const std::string yeni = y.zarf["data"]["token"];
    EXPECT_EQ(cihazlar(yeni).durum, 200);
    // 901 s after its issue the renewed token has expired and cannot be renewed.
    sunucu.saat().ilerle((900 + 1) * 1000LL);
    EXPECT_EQ(httpGonder("POST", url("yenile"), govde({{"belirtec", yeni}})).durum, 401);
    EXPECT_EQ(httpGonder("POST", url("yenile"), govde({{"belirtec", "a.b.c"}})).durum, 401);
}

TEST_F(HesapApiTest, KorunanUclarGecersizBelirtecte401Verir)
{
    const json o = girisYap(sunucu.taban(), ali.eposta, ali.parola);
    const std::string gecerli = o["token"];
    json c = jwtIddialari(gecerli);
    // Correctly signed with the test key but one second past exp.
    c["exp"] = sunucu.saat().takvim().toSecsSinceEpoch() - 1;
    const std::string dolmus = jwtImzala({{"alg", "HS256"}, {"typ", "JWT"}}, c, testAnahtari());
    struct Uc
    {
        QByteArray yontem;
        QString yol;
        QByteArray govde;
    };
    // Every protected endpoint, each with a body it could accept, so only the token decides the
    // 401.
    const std::vector<Uc> uclar = {
        {"GET", "cihazlar", {}},
        {"GET", "adres-defteri", {}},
        {"POST", "adres-defteri", R"({"id":0,"cihazNo":"123456789","takmaAd":null,"grup":null,"not":null,"favori":true})"},
        {"DELETE", "adres-defteri/1", {}},
        {"GET", "oturumlarim", {}},
        {"GET", "planim", {}},
        {"POST", "cihaz-esleme-kodu", {}},
    };
    // No header, a malformed token, the token without the Bearer scheme, an expired token and one
    // signed with another key.
    const std::vector<std::pair<const char*, QList<QPair<QByteArray, QByteArray>>>> yetkiler = {
        {"yok", {}},
        {"bozuk", yetki("bozuk")},
        {"Bearer olmadan", {{"Authorization", QByteArray::fromStdString(gecerli)}}},
        {"süresi dolmuş", yetki(dolmus)},
        {"başka anahtar", yetki(jwtImzala({{"alg", "HS256"}, {"typ", "JWT"}}, jwtIddialari(gecerli),
                                          "baska-bir-anahtar-baska-bir-anahtar"))},
    };
    for (const Uc& u : uclar) {
        for (const auto& [ad, basliklar] : yetkiler) {
            const HttpYaniti y = httpGonder(u.yontem, url(u.yol), u.govde, basliklar);
            EXPECT_EQ(y.durum, 401) << u.yontem.toStdString() << " " << u.yol.toStdString() << " " << ad;
            EXPECT_EQ(y.zarf["success"], false);
            EXPECT_EQ(y.zarf["message"], "Oturumunuz sona erdi; yeniden giriş yapın.");
        }
        // The same call with the valid token is not refused for its token.
        EXPECT_NE(httpGonder(u.yontem, url(u.yol), u.govde, yetki(gecerli)).durum, 401) << u.yol.toStdString();
    }
}

TEST_F(HesapApiTest, AdresDefteriKaydetOkuSilVeBaskaHesapDokunamaz)
{
    const TestCihazi pc = TestCihazi::kayitli(sunucu.taban(), "muhasebe-pc");
    const std::string a = girisYap(sunucu.taban(), ali.eposta, ali.parola)["token"];
    const std::string b = girisYap(sunucu.taban(), ayse.eposta, ayse.parola)["token"];
    const std::string no = pc.no.toStdString();
    // Example: "123456789" becomes "123 456 789"; the entry is stored and returned without the
    // spaces.
    const std::string bosluklu = no.substr(0, 3) + " " + no.substr(3, 3) + " " + no.substr(6);

    // " Ofis " keeps its spaces, as the read-back shows, while the number's spaces are removed.
    HttpYaniti y = httpGonder("POST", url("adres-defteri"),
                              govde({{"id", 0}, {"cihazNo", bosluklu}, {"takmaAd", "Muhasebe"}, {"grup", " Ofis "},
                                     {"not", nullptr}, {"favori", true}}),
                              yetki(a));
    ASSERT_EQ(y.durum, 200) << y.govde.toStdString();
    const qint64 id = y.zarf["data"]["id"];
    y = httpGonder("GET", url("adres-defteri"), {}, yetki(a));
    ASSERT_EQ(y.zarf["data"].size(), 1u);
    const json e = y.zarf["data"][0];
    // A device the account has no tie to: only what the user typed.
    EXPECT_EQ(e, json({{"id", id}, {"cihazNo", no}, {"cihazAd", ""}, {"takmaAd", "Muhasebe"},
                       {"grup", " Ofis "}, {"not", nullptr}, {"cevrimici", false}, {"favori", true},
                       {"platform", 0}, {"kendiCihazim", false}}));

    // Changing the entry (un-marking keeps it); saving the number with id 0 again updates the same entry.
    ASSERT_EQ(httpGonder("POST", url("adres-defteri"),
                         govde({{"id", id}, {"cihazNo", no}, {"takmaAd", "Muhasebe 2"}, {"grup", nullptr},
                                {"not", "kasa"}, {"favori", false}}),
                         yetki(a))
                  .durum,
              200);
    // Saving the same number with id 0 updates the existing entry and returns its id, so one
    // number never gives two entries.
    ASSERT_EQ(httpGonder("POST", url("adres-defteri"),
                         govde({{"id", 0}, {"cihazNo", no}, {"takmaAd", "Muhasebe 3"}, {"grup", nullptr},
                                {"not", "kasa"}, {"favori", false}}),
                         yetki(a))
                  .zarf["data"]["id"],
              id);
    y = httpGonder("GET", url("adres-defteri"), {}, yetki(a));
    ASSERT_EQ(y.zarf["data"].size(), 1u);
    EXPECT_EQ(y.zarf["data"][0]["takmaAd"], "Muhasebe 3");
    EXPECT_TRUE(y.zarf["data"][0]["grup"].is_null());
    EXPECT_EQ(y.zarf["data"][0]["not"], "kasa");
    EXPECT_EQ(y.zarf["data"][0]["favori"], false);

    // The other account sees nothing and can neither change nor delete it.
    EXPECT_EQ(httpGonder("GET", url("adres-defteri"), {}, yetki(b)).zarf["data"], json::array());
    // Ayşe sending Ali's entry id gets 404 "Kayıt bulunamadı." rather than a change, and Ali's
    // entry is unchanged afterwards.
    y = httpGonder("POST", url("adres-defteri"),
                   govde({{"id", id}, {"cihazNo", no}, {"takmaAd", "ele geçirildi"}, {"grup", nullptr}, {"not", nullptr},
                          {"favori", true}}),
                   yetki(b));
    EXPECT_EQ(y.durum, 404);
    EXPECT_EQ(y.zarf["message"], "Kayıt bulunamadı.");
    EXPECT_EQ(httpGonder("DELETE", url("adres-defteri/" + QString::number(id)), {}, yetki(b)).durum, 404);
    EXPECT_EQ(httpGonder("GET", url("adres-defteri"), {}, yetki(a)).zarf["data"][0]["takmaAd"], "Muhasebe 3");

    // Bad entries.
    for (const json& k : {json({{"id", 0}, {"cihazNo", "12345"}}), json({{"id", 0}, {"cihazNo", 123456789}}),
                          json({{"id", -1}, {"cihazNo", no}}), json({{"id", 0}, {"cihazNo", no}, {"favori", "evet"}}),
                          json({{"id", 0}, {"cihazNo", no}, {"takmaAd", std::string(101, 'x')}})}) {
        // Rejected with 400: a 5-digit number, the number as a JSON integer, a negative id, a
        // string "favori", and a 101-character takmaAd.
        EXPECT_EQ(httpGonder("POST", url("adres-defteri"), govde(k), yetki(a)).durum, 400) << k.dump();
    }

    // After deletion the list is empty, a second delete is 404, and a non-numeric id is 404.
    EXPECT_EQ(httpGonder("DELETE", url("adres-defteri/" + QString::number(id)), {}, yetki(a)).durum, 200);
    EXPECT_EQ(httpGonder("GET", url("adres-defteri"), {}, yetki(a)).zarf["data"], json::array());
    EXPECT_EQ(httpGonder("DELETE", url("adres-defteri/" + QString::number(id)), {}, yetki(a)).durum, 404);
    EXPECT_EQ(httpGonder("DELETE", url("adres-defteri/abc"), {}, yetki(a)).durum, 404);
}

TEST_F(HesapApiTest, PlanimVeCihazlarHesabinKendisini)
{
    const TestCihazi pc = TestCihazi::kayitli(sunucu.taban(), "ev-pc");
    // The device is tied to Ali and Ali moved to the "pro" plan; Ayşe stays on the free plan.
    ASSERT_TRUE(sunucu.depo().hesabaCihazBagla(ali.id, pc.no, QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(sunucu.depo().planAta(ali.id, "pro"));
    const std::string a = girisYap(sunucu.taban(), ali.eposta, ali.parola)["token"];
    const std::string b = girisYap(sunucu.taban(), ayse.eposta, ayse.parola)["token"];
    EXPECT_EQ(httpGonder("GET", url("planim"), {}, yetki(a)).zarf["data"]["plan"]["ad"], "Pro");
    EXPECT_EQ(httpGonder("GET", url("planim"), {}, yetki(b)).zarf["data"]["plan"]["ad"], "Ücretsiz");
    EXPECT_EQ(cihazlar(a).zarf["data"], json::array({{{"cihazNo", pc.no.toStdString()}, {"ad", "ev-pc"}, {"platform", 5},
                                                      {"cevrimici", false}}}));
    // Once the device proves its identity over a hub connection, Ali's list shows it online; Ayşe,
    // with no tie to it, sees an empty list.
    HubIstemcisi host(sunucu.taban());
    ASSERT_TRUE(host.baglan());
    ASSERT_EQ(host.kimlikKanitla(pc)["basarili"], true);
    EXPECT_EQ(cihazlar(a).zarf["data"][0]["cevrimici"], true);
    EXPECT_EQ(cihazlar(b).zarf["data"], json::array());
}
