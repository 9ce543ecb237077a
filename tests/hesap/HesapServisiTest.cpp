/*
 * Drives the account service against a local portal stub, PortalAraci, with a clock and timer the
 * test moves by hand, so token expiry and refresh timing are set exactly. Each test builds a fresh
 * service over the same data folder with yeni() and signs in through girisYap, which queues a
 * login answer with a token expiring a chosen number of seconds ahead and waits until the lists
 * have loaded. The tests then read the requests the stub recorded, with method, path, body and
 * headers, and the files kept through DpapiDepo, to check sign-in, errors, refresh rules,
 * concurrent callers, sign-out and what survives a restart.
 */
#include "HesapTestDestegi.h"
#include "PortalAraci.h"
#include "cekirdek/DpapiDepo.h"
#include "dil/Dil.h"
#include "hesap/HesapServisi.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

const QByteArray girisYolu = "/api/portal/giris";

class HesapServisiTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ElleSaat saat;
  ElleZamanlayici zaman{saat};
  PortalAraci portal;
  QString veri = ortam.yol("veri");

  void SetUp() override {
    Dil::yukleHemen(QString("tr"));
    QDir().mkpath(veri);
    listeleriHazirla();
  }

  std::unique_ptr<HesapServisi> yeni() {
    // The trailing "//" lets the first test check that the service strips trailing slashes from
    // the server address.
    auto h = std::make_unique<HesapServisi>(portal.adres() + "//", DpapiDepo(veri));
    // With the clock and timer injected, expiry checks and scheduled refreshes follow saat and
    // zaman instead of real time.
    h->saatAyarla(&saat);
    h->zamanlayiciAyarla(&zaman);
    return h;
  }
  // Queues the first answers for the four list endpoints: one device, one address entry with id 7,
  // one past session and plan "Pro", so later tests can tell a kept list from a replaced one.
  void listeleriHazirla() {
    portal.cevapla("GET", "/api/portal/cihazlar", 200,
                   PortalAraci::zarf(true, R"([{"cihazNo":"111222333","ad":"Ev","platform":5,"cevrimici":true}])"));
    portal.cevapla("GET", "/api/portal/adres-defteri", 200,
                   PortalAraci::zarf(true, R"([{"id":7,"cihazNo":"444555666","cihazAd":"Ofis","takmaAd":"Patron",)"
                                           R"("grup":"İş","not":"not","favori":true,"platform":1}])"));
    portal.cevapla("GET", "/api/portal/oturumlarim", 200,
                   PortalAraci::zarf(true, R"([{"hostCihazNo":"444555666","istekTarihi":"2026-12-13T09:00:00"}])"));
    portal.cevapla("GET", "/api/portal/planim", 200, PortalAraci::zarf(true, R"({"plan":{"ad":"Pro"}})"));
  }
  // Signs in with a token that expires `sn` seconds from now.
  QString girisYap(HesapServisi& h, qint64 sn = 900, std::optional<QString> yenileme = std::nullopt,
                   bool hatirla = true) {
    // The default 900 s token, refreshed 300 s before expiry, puts the first scheduled refresh 600
    // s ahead, which tests read as 600000 ms.
    const QString token = testJwt(saat.simdi().addSecs(sn));
    portal.cevapla("POST", girisYolu, 200, PortalAraci::zarf(true, oturumJson(token, "ayse@ornek.com", yenileme)));
    // The e-mail is padded with spaces; the checked request body carries it trimmed.
    const std::optional<QString> sonuc = bitir(h.girisYap("  ayse@ornek.com ", "gizli parola", hatirla));
    EXPECT_FALSE(sonuc.has_value()) << sonuc.value_or("").toStdString();
    // planAd is set once the lists have loaded, so waiting on it makes later request counts
    // include the list requests.
    EXPECT_TRUE(bekle([&] { return !h.yukleniyor && h.planAd.has_value(); }, 5000));
    return token;
  }
  // Path of a named stored file, used to check whether the service wrote or deleted it.
  QString dosya(const char* ad) const { return DpapiDepo(veri).dosyaYolu(ad); }
};

TEST_F(HesapServisiTest, EpostaIleGirisVeIstekBasliklari) {
  auto h = yeni();
  int bildirim = 0;
  QObject::connect(h.get(), &HesapServisi::degisti, [&] { ++bildirim; });
  EXPECT_EQ(h->sunucu, portal.adres());  // trailing slashes removed
  const QString token = girisYap(*h);
  ASSERT_TRUE(h->oturum);
  EXPECT_EQ(h->oturum->token, token);
  EXPECT_EQ(h->oturum->gorunenAd(), "Ayşe Yılmaz");
  EXPECT_GT(bildirim, 0);

  // One login request plus four list requests.
  ASSERT_GE(portal.istekler.size(), 5);
  const PortalAraci::Istek& giris = portal.istekler[0];
  EXPECT_EQ(giris.yontem, "POST");
  EXPECT_EQ(giris.yol, girisYolu);
  EXPECT_EQ(giris.govde, R"({"email":"ayse@ornek.com","sifre":"gizli parola","uygulama":true})");
  EXPECT_EQ(giris.baslik("Content-Type"), "application/json");
  EXPECT_EQ(giris.baslik("Accept-Language"), Dil::kod().toUtf8());
  // The login itself carries no Authorization header; the list requests after it send "Bearer"
  // with the new token.
  EXPECT_TRUE(giris.baslik("Authorization").isEmpty());
  // The lists are loaded right after the sign-in, with the token.
  for (const char* yol : {"/api/portal/cihazlar", "/api/portal/adres-defteri", "/api/portal/oturumlarim", "/api/portal/planim"})
    EXPECT_EQ(portal.sayi(yol), 1) << yol;
  EXPECT_EQ(portal.istekler[1].baslik("Authorization"), "Bearer " + token.toUtf8());
  EXPECT_EQ(h->cihazlar.size(), 1);
  EXPECT_EQ(h->adresDefteri.size(), 1);
  EXPECT_EQ(h->oturumlarim.size(), 1);
  EXPECT_EQ(h->planAd, QString("Pro"));
}

TEST_F(HesapServisiTest, GirisHatalari) {
  struct Durum {
    const char* ad;
    int durum;
    QByteArray govde;
    QString beklenen;
  } durumlar[] = {
      {"portal mesaji", 400, PortalAraci::zarf(false, "null", "E-posta veya şifre hatalı."), "E-posta veya şifre hatalı."},
      {"mesajsiz ret", 400, PortalAraci::zarf(false), t("Giriş yapılamadı.")},
      {"json degil", 502, "<html>", t("Sunucu hatası (HTTP {0}). Biraz sonra yeniden deneyin.", {502})},
      {"okunamayan oturum", 200, PortalAraci::zarf(true, R"({"token":"opak"})"), QString()},
  };
  for (const Durum& d : durumlar) {
    auto h = yeni();
    portal.cevapla("POST", girisYolu, d.durum, d.govde);
    const std::optional<QString> sonuc = bitir(h->girisYap("a@b.c", "yanlis", true));
    ASSERT_TRUE(sonuc.has_value()) << d.ad;
    if (!d.beklenen.isNull())
      EXPECT_EQ(*sonuc, d.beklenen) << d.ad;
    else
      EXPECT_TRUE(sonuc->contains("expiration")) << d.ad << ": " << sonuc->toStdString();
    EXPECT_FALSE(h->oturum.has_value()) << d.ad;
    // A failed sign-in leaves no session and writes no session file.
    EXPECT_FALSE(QFile::exists(dosya("portal-oturumu"))) << d.ad;
  }
  // No server at all.
  QTcpServer kapali;
  // Listening on port 0 takes a free port, and closing it at once leaves an address that refuses
  // connections, so the error comes from the network and not from an HTTP status.
  kapali.listen(QHostAddress::LocalHost, 0);
  const QString adres = QStringLiteral("http://127.0.0.1:%1").arg(kapali.serverPort());
  kapali.close();
  HesapServisi h(adres, DpapiDepo(veri));
  EXPECT_EQ(bitir(h.girisYap("a@b.c", "x", true)), std::optional<QString>(t("Sunucuya ulaşılamadı.")));
}

TEST_F(HesapServisiTest, YenilemeSinirlari) {
  // (seconds left or past expiry, refresh token?, expected request path or none, signed in afterwards)
  struct Durum {
    qint64 kalanSn;
    bool yenilemeBelirteci;
    const char* istek;
    bool oturumKalir;
  } durumlar[] = {
      {301, true, nullptr, true},
      {300, true, "/api/portal/uygulama-yenile", true},
      {301, false, nullptr, true},
      {300, false, "/api/portal/yenile", true},
      {-59 * 60, false, "/api/portal/yenile", true},
      {-61 * 60, false, nullptr, false},
      {-61 * 60, true, "/api/portal/uygulama-yenile", true},
  };
  // Each case signs in with a 900 s token, queues new sessions on both refresh paths, moves the
  // clock so kalanSn seconds remain (negative means past expiry) and asks for a token. The table
  // shows that a refresh starts at 300 s left but not at 301; a refresh token uses
  // uygulama-yenile, otherwise yenile with the old token; without one, a token 59 minutes past
  // expiry still refreshes while 61 minutes signs out without a request; with one, even 61 minutes
  // past refreshes.
  for (const Durum& d : durumlar) {
    const std::string ad = std::to_string(d.kalanSn) + (d.yenilemeBelirteci ? " yb" : "");
    portal.istekler.clear();
    // Each service starts from the same clock reading, so the expiry offsets mean the same in
    // every case.
    saat.ms = 0;
    auto h = yeni();
    const std::optional<QString> yb =
        d.yenilemeBelirteci ? std::optional<QString>(QStringLiteral("yb-1")) : std::nullopt;
    const QString eski = girisYap(*h, 900, yb);
    const QString yeniToken = testJwt(saat.simdi().addSecs(3600));
    const QByteArray yeniOturum = PortalAraci::zarf(true, oturumJson(yeniToken, "ayse@ornek.com", yb ? std::optional<QString>("yb-2") : std::nullopt));
    portal.cevapla("POST", "/api/portal/uygulama-yenile", 200, yeniOturum);
    portal.cevapla("POST", "/api/portal/yenile", 200, yeniOturum);
    // Cleared again after queueing, so the only recorded request can be the one belirtec makes.
    portal.istekler.clear();

    // The clock goes to expiry minus kalanSn: for 300 it sits 300 s before expiry, for −3540 it
    // sits 59 minutes after.
    saat.ayarla(h->oturum->expiration.addSecs(-d.kalanSn));
    const std::optional<QString> b = bitir(h->belirtec());
    EXPECT_EQ(portal.istekler.size(), d.istek ? 1 : 0) << ad;
    if (d.istek) {
      ASSERT_EQ(portal.istekler.size(), 1) << ad;
      EXPECT_EQ(portal.istekler[0].yol, d.istek) << ad;
      const QByteArray beklenenGovde =
          "{\"belirtec\":\"" + (d.yenilemeBelirteci ? QByteArray("yb-1") : eski.toUtf8()) + "\"}";
      EXPECT_EQ(portal.istekler[0].govde, beklenenGovde) << ad;
      EXPECT_TRUE(portal.istekler[0].baslik("Authorization").isEmpty()) << ad;
      EXPECT_EQ(b, std::optional<QString>(yeniToken)) << ad;
    } else if (d.oturumKalir) {
      EXPECT_EQ(b, std::optional<QString>(eski)) << ad;
    }
    EXPECT_EQ(h->oturum.has_value(), d.oturumKalir) << ad;
    if (!d.oturumKalir) {
      EXPECT_FALSE(b.has_value()) << ad;
      EXPECT_FALSE(QFile::exists(dosya("portal-oturumu"))) << ad;
    }
  }
}

TEST_F(HesapServisiTest, OnEszamanliCagriTekYenileme) {
  auto h = yeni();
  girisYap(*h, 900, QStringLiteral("yb-1"));
  const QString yeniToken = testJwt(saat.simdi().addSecs(3600));
  portal.cevapla("POST", "/api/portal/uygulama-yenile", 200,
                 PortalAraci::zarf(true, oturumJson(yeniToken, "ayse@ornek.com", QStringLiteral("yb-2"))));
  // 200 s before expiry is inside the 300 s refresh window, so each of the ten callers needs a new
  // token.
  saat.ayarla(h->oturum->expiration.addSecs(-200));
  // Sized before the tasks start, so the element pointers handed to them stay valid while they
  // run.
  std::vector<std::optional<QString>> sonuclar(10);
  int biten = 0;
  std::vector<QCoro::Task<void>> gorevler;
  for (int i = 0; i < 10; ++i)
    gorevler.push_back([](HesapServisi* h, std::optional<QString>* s, int* biten) -> QCoro::Task<void> {
      *s = co_await h->belirtec();
      ++*biten;
    }(h.get(), &sonuclar[i], &biten));
  ASSERT_TRUE(bekle([&] { return biten == 10; }, 5000));
  // Ten callers at once share one refresh request and all receive its token.
  EXPECT_EQ(portal.sayi("/api/portal/uygulama-yenile"), 1);
  for (const auto& s : sonuclar) EXPECT_EQ(s, std::optional<QString>(yeniToken));
  // The rotated refresh token is used next time.
  EXPECT_EQ(h->oturum->yenilemeBelirteci, QString("yb-2"));
  // Once the refresh is over, a later one can start again.
  saat.ayarla(h->oturum->expiration.addSecs(-10));
  bitir(h->belirtec());
  EXPECT_EQ(portal.sayi("/api/portal/uygulama-yenile"), 2);
  EXPECT_EQ(portal.istekler.last().govde, R"({"belirtec":"yb-2"})");
}

// Signing out while a refresh is on its way: its late answer does not sign back in.
TEST_F(HesapServisiTest, CikistanSonraGelenYenilemeOturumAcmaz) {
  auto h = yeni();
  girisYap(*h, 900, QStringLiteral("yb-1"));
  portal.cevapla("POST", "/api/portal/uygulama-yenile", 200,
                 PortalAraci::zarf(true, oturumJson(testJwt(saat.simdi().addSecs(3600)), "ayse@ornek.com",
                                                    QStringLiteral("yb-2"))),
                 300);
  portal.cevapla("POST", "/api/portal/uygulama-cikis", 200, PortalAraci::zarf(true));
  saat.ayarla(h->oturum->expiration.addSecs(-200));
  // The outer optional tells whether belirtec has returned, the inner one holds the token it gave.
  std::optional<std::optional<QString>> sonuc;
  auto gorev = [](HesapServisi* h, std::optional<std::optional<QString>>* s) -> QCoro::Task<void> {
    *s = co_await h->belirtec();
  }(h.get(), &sonuc);
  // Sign-out is sent only after the stub has seen the refresh request, so the refresh is in flight
  // when the session ends.
  ASSERT_TRUE(bekle([&] { return portal.sayi("/api/portal/uygulama-yenile") == 1; }, 5000));
  bitir(h->cikisYap());
  ASSERT_TRUE(bekle([&] { return sonuc.has_value(); }, 5000));
  // The refresh that started before sign-out ends with no token.
  EXPECT_EQ(*sonuc, std::nullopt);
  EXPECT_FALSE(h->oturum.has_value());
  // A further 200 ms must not see the session come back.
  EXPECT_FALSE(bekle([&] { return h->oturum.has_value(); }, 200));  // nor a moment later
}

TEST_F(HesapServisiTest, YenilemeReddiCikarirAsiriYukVeSunucuHatasiTutar) {
  struct Durum {
    const char* ad;
    int durum;
    QByteArray govde;
    bool oturumKalir;
  } durumlar[] = {
      {"ret 400", 400, PortalAraci::zarf(false, "null", "Geçersiz belirteç"), false},
      {"ret 401", 401, PortalAraci::zarf(false), false},
      {"basarisiz 200", 200, PortalAraci::zarf(false), false},
      {"429", 429, PortalAraci::zarf(false, "null", "Yavaş"), true},
      {"500", 500, PortalAraci::zarf(false), true},
      {"503 json degil", 503, "<html>bakim</html>", true},
      {"okunamayan oturum", 200, PortalAraci::zarf(true, "{}"), true},
  };
  // 400, 401 and a 200 whose envelope reports failure sign out, delete the stored session and
  // clear the lists; 429, 500, a non-JSON 503 and an unreadable session keep both. In every case
  // the authorised call fails with the session-ended text and its pairing-code request is never
  // sent.
  for (const Durum& d : durumlar) {
    saat.ms = 0;
    auto h = yeni();
    girisYap(*h, 900, QStringLiteral("yb"));
    portal.cevapla("POST", "/api/portal/uygulama-yenile", d.durum, d.govde);
    // 60 s before expiry, inside the 300 s window, so eslemeKoduAl has to refresh before its own
    // request.
    saat.ayarla(h->oturum->expiration.addSecs(-60));
    // An authorised request whose token cannot be refreshed fails with the session text.
    const HesapServisi::EslemeKodu e = bitir(h->eslemeKoduAl());
    EXPECT_EQ(e.hata, std::optional<QString>(t("Oturumunuz sona erdi; yeniden giriş yapın."))) << d.ad;
    EXPECT_FALSE(e.kod.has_value()) << d.ad;
    EXPECT_EQ(portal.sayi("/api/portal/cihaz-esleme-kodu"), 0) << d.ad;
    EXPECT_EQ(h->oturum.has_value(), d.oturumKalir) << d.ad;
    EXPECT_EQ(QFile::exists(dosya("portal-oturumu")), d.oturumKalir) << d.ad;
    if (!d.oturumKalir) {
      EXPECT_TRUE(h->cihazlar.isEmpty()) << d.ad;
      EXPECT_FALSE(h->planAd.has_value()) << d.ad;
    }
  }
}

TEST_F(HesapServisiTest, YetkisizYanitOturumuKapatir) {
  auto h = yeni();
  girisYap(*h);
  portal.cevapla("POST", "/api/portal/cihaz-esleme-kodu", 200, PortalAraci::zarf(true, R"({"kod":"K7M2P9"})"));
  HesapServisi::EslemeKodu e = bitir(h->eslemeKoduAl());
  EXPECT_EQ(e.kod, std::optional<QString>("K7M2P9"));
  EXPECT_FALSE(e.hata.has_value());
  // The pairing-code POST goes out with an empty body.
  EXPECT_TRUE(portal.istekler.last().govde.isEmpty());

  portal.cevapla("POST", "/api/portal/cihaz-esleme-kodu", 401, PortalAraci::zarf(false, "null", "yetkisiz"));
  e = bitir(h->eslemeKoduAl());
  EXPECT_EQ(e.hata, std::optional<QString>(t("Oturumunuz sona erdi; yeniden giriş yapın.")));
  // A 401 on an authorised request signs out, clears all three lists and deletes the stored
  // session.
  EXPECT_FALSE(h->oturum.has_value());
  EXPECT_TRUE(h->cihazlar.isEmpty() && h->adresDefteri.isEmpty() && h->oturumlarim.isEmpty());
  EXPECT_FALSE(QFile::exists(dosya("portal-oturumu")));
  // Signed out: no request at all.
  const qsizetype once = portal.istekler.size();
  e = bitir(h->eslemeKoduAl());
  EXPECT_EQ(e.hata, std::optional<QString>(t("Oturumunuz sona erdi; yeniden giriş yapın.")));
  EXPECT_EQ(portal.istekler.size(), once);
  // A portal failure without a message.
  girisYap(*h);
  portal.cevapla("POST", "/api/portal/cihaz-esleme-kodu", 400, PortalAraci::zarf(false));
  EXPECT_EQ(bitir(h->eslemeKoduAl()).hata, std::optional<QString>(t("İşlem yapılamadı.")));
  EXPECT_TRUE(h->oturum.has_value());
}

TEST_F(HesapServisiTest, TazeleKismiHatalar) {
  struct Durum {
    const char* ad;
    QByteArray yontem, yol;
    int durum;
    QByteArray govde;
    bool cihazlarYeni, adreslerYeni, oturumlarBos;
    std::optional<QString> hata;
  } durumlar[] = {
      {"oturumlarim tek basina", "GET", "/api/portal/oturumlarim", 500, PortalAraci::zarf(false), true, true, true,
       std::nullopt},
      {"cihazlar", "GET", "/api/portal/cihazlar", 400, PortalAraci::zarf(false, "null", "Cihazlar alınamadı"), false,
       false, false, QString("Cihazlar alınamadı")},
      {"bozuk adres kaydi", "GET", "/api/portal/adres-defteri", 200, PortalAraci::zarf(true, R"([{"id":1}])"), true,
       false, false, QString()},
      {"bos adres defteri", "GET", "/api/portal/adres-defteri", 200, PortalAraci::zarf(true, "null"), true, true, false,
       std::nullopt},
  };
  // Each case signs in with the first answers, changes every list answer and then overrides one
  // endpoint. A failing sessions list alone empties that list and sets no error; a failing device
  // list keeps the earlier devices, address book, sessions and plan and shows the portal text; a
  // broken address entry keeps the earlier book and plan while the devices update; a null address
  // book gives an empty book with no error.
  for (const Durum& d : durumlar) {
    // Restores the first answers, since the previous case replaced them.
    listeleriHazirla();
    auto h = yeni();
    girisYap(*h);
    // Change every answer so a replaced list can be told from a kept one.
    portal.cevapla("GET", "/api/portal/cihazlar", 200,
                   PortalAraci::zarf(true, R"([{"cihazNo":"1"},{"cihazNo":"2"}])"));
    portal.cevapla("GET", "/api/portal/adres-defteri", 200,
                   PortalAraci::zarf(true, R"([{"id":1,"cihazNo":"1"},{"id":2,"cihazNo":"2"}])"));
    portal.cevapla("GET", "/api/portal/planim", 200, PortalAraci::zarf(true, R"({"plan":{"ad":"Kurumsal"}})"));
    portal.cevapla(d.yontem, d.yol, d.durum, d.govde);
    bitir(h->tazele());
    EXPECT_FALSE(h->yukleniyor) << d.ad;
    EXPECT_EQ(h->cihazlar.size(), d.cihazlarYeni ? 2 : 1) << d.ad;
    // A null address book gives an empty list, so it is counted apart from the replaced-or-kept
    // rule.
    const bool bosDefter = d.yol == "/api/portal/adres-defteri" && d.durum == 200 && d.govde.contains("\"data\":null");
    EXPECT_EQ(h->adresDefteri.size(), bosDefter ? 0 : (d.adreslerYeni ? 2 : 1)) << d.ad;
    EXPECT_EQ(h->oturumlarim.isEmpty(), d.oturumlarBos) << d.ad;
    if (!d.hata) {
      EXPECT_FALSE(h->hata.has_value()) << d.ad << ": " << h->hata.value_or("").toStdString();
      EXPECT_EQ(h->planAd, QString("Kurumsal")) << d.ad;
    } else {
      ASSERT_TRUE(h->hata.has_value()) << d.ad;
      // An empty expected text accepts any error message.
      if (!d.hata->isEmpty()) {
        EXPECT_EQ(*h->hata, *d.hata) << d.ad;
      }
      EXPECT_EQ(h->planAd, QString("Pro")) << d.ad;
    }
  }
}

TEST_F(HesapServisiTest, AdresDefteriYazmaVeSilme) {
  auto h = yeni();
  girisYap(*h);
  portal.cevapla("POST", "/api/portal/adres-defteri", 200, PortalAraci::zarf(true));
  portal.cevapla("DELETE", "/api/portal/adres-defteri/7", 200, PortalAraci::zarf(true));
  const auto sonPost = [&]() -> QByteArray {
    for (qsizetype i = portal.istekler.size() - 1; i >= 0; --i)
      if (portal.istekler[i].yontem == "POST" && portal.istekler[i].yol == "/api/portal/adres-defteri")
        return portal.istekler[i].govde;
    return {};
  };
  ASSERT_TRUE(h->adresKaydi("444555666").has_value());
  // Entries are found by the exact number; a spaced form is not matched.
  EXPECT_FALSE(h->adresKaydi("444 555 666").has_value());

  // A new favourite: id 0, null texts.
  int getOnce = portal.sayi("/api/portal/adres-defteri");
  EXPECT_EQ(bitir(h->favoriAyarla("123456789", true)), std::nullopt);
  EXPECT_EQ(sonPost(), R"({"id":0,"cihazNo":"123456789","takmaAd":null,"grup":null,"not":null,"favori":true})");
  // The save POST and the reload GET share one path, so the count for that path grows by 2.
  EXPECT_EQ(portal.sayi("/api/portal/adres-defteri"), getOnce + 2);  // the POST and the reload
  // Un-marking keeps the entry's texts.
  EXPECT_EQ(bitir(h->favoriAyarla("444555666", false)), std::nullopt);
  // Un-marking an existing entry sends its id 7 and all of its texts unchanged.
  EXPECT_EQ(sonPost(), R"({"id":7,"cihazNo":"444555666","takmaAd":"Patron","grup":"İş","not":"not","favori":false})");
  // Texts go as given (not trimmed).
  EXPECT_EQ(bitir(h->adresKaydet("987654321", false, 0, QString(" Ev "), std::nullopt, QString(""))), std::nullopt);
  // An empty QString goes out as "" while std::nullopt goes out as null.
  EXPECT_EQ(sonPost(), R"({"id":0,"cihazNo":"987654321","takmaAd":" Ev ","grup":null,"not":"","favori":false})");

  // Deleting reloads the lists.
  getOnce = portal.sayi("/api/portal/cihazlar");
  EXPECT_EQ(bitir(h->adresSil(7)), std::nullopt);
  EXPECT_EQ(portal.sayi("/api/portal/adres-defteri/7"), 1);
  // The reload after deleting is seen through one more device-list request.
  EXPECT_EQ(portal.sayi("/api/portal/cihazlar"), getOnce + 1);

  // A failed save: its text, nothing reloaded, the book unchanged.
  portal.cevapla("POST", "/api/portal/adres-defteri", 400, PortalAraci::zarf(false, "null", "Geçersiz cihaz numarası."));
  const QList<AdresKaydi> once = h->adresDefteri;
  getOnce = portal.sayi("/api/portal/cihazlar");
  EXPECT_EQ(bitir(h->adresKaydet("1", true)), std::optional<QString>("Geçersiz cihaz numarası."));
  // A failed save sends no reload request and leaves the book's size as it was.
  EXPECT_EQ(portal.sayi("/api/portal/cihazlar"), getOnce);
  EXPECT_EQ(h->adresDefteri.size(), once.size());
  portal.cevapla("DELETE", "/api/portal/adres-defteri/7", 404, PortalAraci::zarf(false, "null", "Kayıt bulunamadı."));
  EXPECT_EQ(bitir(h->adresSil(7)), std::optional<QString>("Kayıt bulunamadı."));
}

TEST_F(HesapServisiTest, BeniHatirlaVeDiskteKalanlar) {
  for (const bool hatirla : {true, false}) {
    const std::string ad = hatirla ? "acik" : "kapali";
    // Each pass starts from an empty data folder so the two choices do not see each other's files.
    QDir(veri).removeRecursively();
    QDir().mkpath(veri);
    saat.ms = 0;
    QString token;
    {
      auto h = yeni();
      bitir(h->baslat());
      EXPECT_TRUE(h->hazir);
      token = girisYap(*h, 900, QStringLiteral("yenileme-belirteci-123"), hatirla);
      EXPECT_EQ(h->beniHatirla, hatirla) << ad;
      EXPECT_EQ(h->sonEposta, hatirla ? std::optional<QString>("ayse@ornek.com") : std::nullopt) << ad;
      EXPECT_EQ(QFile::exists(dosya("portal-oturumu")), hatirla) << ad;
      EXPECT_EQ(QFile::exists(dosya("son-eposta")), hatirla) << ad;
      if (hatirla) {
        // The stored file is protected: neither token nor e-mail can be read from it.
        const QByteArray baytlar = dosyaBaytlari(dosya("portal-oturumu"));
        EXPECT_GT(baytlar.size(), 40);
        // Neither the first 20 characters of the token, the refresh token nor the e-mail appear in
        // the stored bytes.
        EXPECT_FALSE(baytlar.contains(token.toUtf8().left(20))) << ad;
        EXPECT_FALSE(baytlar.contains("yenileme-belirteci")) << ad;
        EXPECT_FALSE(dosyaBaytlari(dosya("son-eposta")).contains("ayse")) << ad;
      }
    }
    // A restart.
    portal.istekler.clear();
    auto h = yeni();
    bitir(h->baslat());
    EXPECT_TRUE(h->hazir);
    EXPECT_EQ(h->oturum.has_value(), hatirla) << ad;
    EXPECT_EQ(h->sonEposta, hatirla ? std::optional<QString>("ayse@ornek.com") : std::nullopt) << ad;
    // After a restart the checkbox defaults to on, whichever choice was made before.
    EXPECT_TRUE(h->beniHatirla) << ad;  // the default for the next sign-in
    if (hatirla) {
      EXPECT_EQ(h->oturum->token, token);
      EXPECT_EQ(h->oturum->yenilemeBelirteci, QString("yenileme-belirteci-123"));
      EXPECT_EQ(h->planAd, QString("Pro"));  // baslat reloads the lists
      // The restored 900 s token gets its refresh scheduled 600000 ms ahead, as after a fresh
      // sign-in.
      EXPECT_EQ(zaman.sonraki(), std::optional<qint64>(600'000));
    } else {
      // With nothing remembered, starting sends no request at all.
      EXPECT_TRUE(portal.istekler.isEmpty());
    }
  }
}

TEST_F(HesapServisiTest, BaslatBirKezVeBozukKayit) {
  QFile f(dosya("portal-oturumu"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("bozuk");
  f.close();
  auto h = yeni();
  int bildirim = 0;
  QObject::connect(h.get(), &HesapServisi::degisti, [&] { ++bildirim; });
  bitir(h->baslat());
  // The second baslat changes nothing, so only one change notification is counted.
  bitir(h->baslat());
  EXPECT_TRUE(h->hazir);
  EXPECT_FALSE(h->oturum.has_value());
  // An unreadable stored session is deleted, not kept.
  EXPECT_FALSE(QFile::exists(dosya("portal-oturumu")));
  EXPECT_EQ(bildirim, 1);

  // A stored session whose token has long expired (no refresh token) is signed out without a request.
  HesapOturumu o;
  // The expiry comes from the token, two hours past, beyond the 60-minute grace seen in
  // YenilemeSinirlari, and there is no refresh token to try.
  o.token = testJwt(saat.simdi().addSecs(-2 * 3600));
  o.email = "a@b.c";
  bitir(DpapiDepo(veri).yaz("portal-oturumu", QByteArray::fromStdString(o.json().dump())));
  auto h2 = yeni();
  bitir(h2->baslat());
  EXPECT_FALSE(h2->oturum.has_value());
  EXPECT_TRUE(portal.istekler.isEmpty());
  EXPECT_FALSE(QFile::exists(dosya("portal-oturumu")));
}

TEST_F(HesapServisiTest, CikisYenilemeBelirteciyleBildirilir) {
  for (const bool yb : {true, false}) {
    portal.istekler.clear();
    auto h = yeni();
    girisYap(*h, 900, yb ? std::optional<QString>("yb-cikis") : std::nullopt);
    // The portal answers sign-out with 500, yet the local sign-out still completes.
    portal.cevapla("POST", "/api/portal/uygulama-cikis", 500, PortalAraci::zarf(false));
    bitir(h->cikisYap());
    EXPECT_FALSE(h->oturum.has_value());
    EXPECT_FALSE(h->planAd.has_value());
    EXPECT_TRUE(h->cihazlar.isEmpty() && h->adresDefteri.isEmpty() && h->oturumlarim.isEmpty());
    EXPECT_FALSE(QFile::exists(dosya("portal-oturumu")));
    EXPECT_TRUE(QFile::exists(dosya("son-eposta")));  // kept for the sign-in form
    EXPECT_EQ(h->sonEposta, std::optional<QString>("ayse@ornek.com"));
    // No refresh stays scheduled after sign-out.
    EXPECT_EQ(zaman.bekleyen(), 0);
    if (yb) {
      ASSERT_TRUE(bekle([&] { return portal.sayi("/api/portal/uygulama-cikis") == 1; }, 5000));
      EXPECT_EQ(portal.istekler.last().govde, R"({"belirtec":"yb-cikis"})");
    } else {
      // Without a refresh token no sign-out request is sent; the 100 ms wait gives a stray request
      // time to arrive.
      dinlen(100);
      EXPECT_EQ(portal.sayi("/api/portal/uygulama-cikis"), 0);
    }
  }
}

TEST_F(HesapServisiTest, YenilemeZamanlamasi) {
  auto h = yeni();
  girisYap(*h, 900, QStringLiteral("yb-1"));
  // The refresh is due 300 seconds before expiry.
  EXPECT_EQ(zaman.sonraki(), std::optional<qint64>(600'000));
  const QString yeniToken = testJwt(saat.simdi().addSecs(1800));
  portal.cevapla("POST", "/api/portal/uygulama-yenile", 200,
                 PortalAraci::zarf(true, oturumJson(yeniToken, "ayse@ornek.com", QStringLiteral("yb-2"))));
  // One millisecond short of the 600000 ms due time nothing is sent; the next millisecond starts
  // the refresh.
  zaman.ilerle(599'999);
  dinlen(50);
  EXPECT_EQ(portal.sayi("/api/portal/uygulama-yenile"), 0);
  zaman.ilerle(1);
  ASSERT_TRUE(bekle([&] { return h->oturum && h->oturum->token == yeniToken; }, 5000));
  EXPECT_EQ(portal.sayi("/api/portal/uygulama-yenile"), 1);
  // The next one follows the new token: 1800 - 600 - 300 seconds from now.
  EXPECT_EQ(zaman.sonraki(), std::optional<qint64>(900'000));
  // The stored copy follows too.
  const std::optional<QByteArray> kayit = bitir(DpapiDepo(veri).oku("portal-oturumu"));
  ASSERT_TRUE(kayit.has_value());
  // Read back through DpapiDepo, the stored session holds the new token even though its raw bytes
  // do not show it.
  EXPECT_TRUE(kayit->contains(yeniToken.toUtf8()));
}

}  // namespace
