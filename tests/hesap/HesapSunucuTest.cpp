// The account service against the real reference server.
#include "HesapTestDestegi.h"
#include "PortalAraci.h"
#include "ReferansSunucu.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/DpapiDepo.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "hesap/HesapServisi.h"
#include "hesap/YerelFavoriler.h"
#include "UygulamaServisleri.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "hesap/YerelFavoriler.h"
#include "host/HostServisi.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class HesapSunucuTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  ElleSaat saat;
  // The timer keeps a reference to saat, so it must be declared after saat. Moving saat also moves
  // what the timer treats as due.
  ElleZamanlayici zaman{saat};
  // Every loaded Ayarlar is kept alive here until the fixture ends, because each
  // UygulamaServisleri is built from a reference to one of them.
  std::vector<std::unique_ptr<Ayarlar>> ayarlar;

  void SetUp() override {
    // Loads the Turkish texts at once, so messages compared through t(...) below are the same
    // strings the services produce.
    Dil::yukleHemen(QString("tr"));
    // Starts the hand clock at the real current time instead of the fixed default, so the
    // service's "now" agrees with the real expiry times the reference server writes into its
    // tokens.
    saat.baslangic = QDateTime::currentDateTime();
  }
  void hesapEkle(const QString& eposta, const QString& parola) {
    QByteArray cikti;
    // Creates the account with the server's admin command, feeding the password on standard input
    // followed by a newline. A nonzero exit fails with the command's output; as a gtest ASSERT
    // inside a void helper, it only returns from this helper.
    ASSERT_EQ(sunucu.yonet({"hesap-ekle", "--eposta", eposta, "--ad", "Deneme Kullanıcı"}, parola.toUtf8() + "\n", &cikti), 0)
        << cikti.toStdString();
  }
  // Every service built with the same klasor reads and writes the same stored session, which the
  // restart check in the first test relies on.
  std::unique_ptr<HesapServisi> yeni(const QString& adres, const QString& klasor = "veri") {
    QDir().mkpath(ortam.yol(klasor));
    auto h = std::make_unique<HesapServisi>(adres, DpapiDepo(ortam.yol(klasor)));
    h->saatAyarla(&saat);
    h->zamanlayiciAyarla(&zaman);
    return h;
  }
  std::unique_ptr<UygulamaServisleri> host(const QString& klasor) {
    ayarlar.push_back(bitir(Ayarlar::yukle(QStringList{"--veri=" + ortam.yol(klasor), "--sunucu=" + sunucu.adres()})));
    auto h = std::make_unique<UygulamaServisleri>(*ayarlar.back());
    // Starts the host in the background and waits up to 15 s for it to come online. The check is
    // an EXPECT, so a slow start is reported but the services are still returned.
    HataKancalari::arkaplanda(h->host.baslat());
    EXPECT_TRUE(bekle([&] { return h->host.durum == HostDurum::cevrimici; }, 15000));
    return h;
  }
};

TEST_F(HesapSunucuTest, GirisDogruVeYanlisParola) {
  hesapEkle("ayse@ornek.com", "Dogru-Parola-1");
  auto h = yeni(sunucu.adres());
  // A wrong password gives back a non-empty error text and leaves no session. A successful sign-in
  // gives back nullopt instead.
  const std::optional<QString> yanlis = bitir(h->girisYap("ayse@ornek.com", "yanlis", true));
  ASSERT_TRUE(yanlis.has_value());
  EXPECT_FALSE(yanlis->isEmpty());
  EXPECT_FALSE(h->oturum.has_value());

  // Upper-case letters and surrounding spaces in the address still sign in, and the session keeps
  // the trimmed lower-case form.
  EXPECT_EQ(bitir(h->girisYap("  AYSE@ornek.com ", "Dogru-Parola-1", true)), std::nullopt);
  ASSERT_TRUE(h->oturum.has_value());
  EXPECT_EQ(h->oturum->email, "ayse@ornek.com");
  EXPECT_EQ(h->oturum->gorunenAd(), "Deneme Kullanıcı");
  // The expiry comes from the token itself.
  const std::optional<QDateTime> bitis = jwtBitisi(h->oturum->token);
  ASSERT_TRUE(bitis.has_value());
  EXPECT_EQ(h->oturum->expiration, *bitis);
  // Holds only because saat started at the real time: the server issues the token with an expiry
  // more than 60 s past the real now.
  EXPECT_GT(QDateTime::currentDateTime().secsTo(*bitis), 60);
  EXPECT_TRUE(h->oturum->yenilemeBelirteci.has_value());

  // After sign-in the service loads account data by itself. The failure message shows the
  // service's error text if the plan name never arrives.
  ASSERT_TRUE(bekle([&] { return !h->yukleniyor && h->planAd.has_value(); }, 10000)) << h->hata.value_or("").toStdString();
  EXPECT_FALSE(h->hata.has_value());
  const HesapServisi::EslemeKodu k = bitir(h->eslemeKoduAl());
  EXPECT_FALSE(k.hata.has_value()) << k.hata.value_or("").toStdString();
  ASSERT_TRUE(k.kod.has_value());
  EXPECT_FALSE(k.kod->isEmpty());

  // Restart with the stored session: signed in without a password.
  auto h2 = yeni(sunucu.adres());
  // h2 shares the "veri" folder with h, which signed in with the third argument true. baslat
  // therefore finds the stored session and is signed in without a password.
  bitir(h2->baslat());
  ASSERT_TRUE(h2->oturum.has_value());
  EXPECT_EQ(h2->sonEposta, std::optional<QString>("ayse@ornek.com"));
  EXPECT_TRUE(bekle([&] { return h2->planAd.has_value(); }, 10000));
}

TEST_F(HesapSunucuTest, OnEszamanliCagriTekYenilemeVeRet) {
  hesapEkle("ali@ornek.com", "Parola-2");
  // The proxy forwards everything to the real server but records each request, so refresh calls
  // can be counted.
  PortalAraci araci(sunucu.adres());
  auto h = yeni(araci.adres());
  ASSERT_EQ(bitir(h->girisYap("ali@ornek.com", "Parola-2", false)), std::nullopt);
  const QString eskiYb = h->oturum->yenilemeBelirteci.value_or("");
  ASSERT_FALSE(eskiYb.isEmpty());
  // Puts the clock 200 s before expiry; the single refresh counted below shows this is close
  // enough for belirtec to refresh.
  saat.ayarla(h->oturum->expiration.addSecs(-200));
  // Sized before the coroutines start and never resized, so the pointers into it stay valid while
  // they run.
  std::vector<std::optional<QString>> sonuclar(10);
  int biten = 0;
  // All ten coroutines ask for the token before any refresh answers. Exactly one refresh reaching
  // the proxy shows they share it, and all ten receive the new token.
  for (int i = 0; i < 10; ++i)
    HataKancalari::arkaplanda([](HesapServisi* h, std::optional<QString>* s, int* biten) -> QCoro::Task<void> {
      *s = co_await h->belirtec();
      ++*biten;
    }(h.get(), &sonuclar[i], &biten));
  ASSERT_TRUE(bekle([&] { return biten == 10; }, 10000));
  EXPECT_EQ(araci.sayi("/api/portal/uygulama-yenile"), 1);
  for (const auto& s : sonuclar) {
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, h->oturum->token);
  }
  // value_or(eskiYb) makes a missing refresh token count as unchanged, so that case also fails.
  EXPECT_NE(h->oturum->yenilemeBelirteci.value_or(eskiYb), eskiYb);  // rotated

  // The server refuses an unknown refresh token: signed out.
  saat.ayarla(h->oturum->expiration.addSecs(-100));
  // The spent token is refused by the server; belirtec then returns nullopt and drops the session,
  // and the proxy count rises to 2.
  h->oturum->yenilemeBelirteci = eskiYb;  // already used once
  EXPECT_EQ(bitir(h->belirtec()), std::nullopt);
  EXPECT_FALSE(h->oturum.has_value());
  EXPECT_EQ(araci.sayi("/api/portal/uygulama-yenile"), 2);

  // A token the server does not accept: 401 on the first list, signed out.
  ASSERT_EQ(bitir(h->girisYap("ali@ornek.com", "Parola-2", false)), std::nullopt);
  // Resets the clock to real now with no offset, so the fresh token is far from expiry and no
  // refresh happens before the list call.
  saat.baslangic = QDateTime::currentDateTime();
  saat.ms = 0;
  // An extra character invalidates the token for the server, which answers 401; the service turns
  // that into the session-ended text and signs out.
  h->oturum->token += "x";
  const HesapServisi::EslemeKodu k = bitir(h->eslemeKoduAl());
  EXPECT_EQ(k.hata, std::optional<QString>(t("Oturumunuz sona erdi; yeniden giriş yapın.")));
  EXPECT_FALSE(h->oturum.has_value());
}

TEST_F(HesapSunucuTest, AdresDefteriYazmaVeSilme) {
  hesapEkle("defter@ornek.com", "Parola-3");
  auto h = yeni(sunucu.adres());
  ASSERT_EQ(bitir(h->girisYap("defter@ornek.com", "Parola-3", false)), std::nullopt);
  // Marking a number as a favourite creates an address-book entry with a server id above 0 and no
  // nickname yet.
  EXPECT_EQ(bitir(h->favoriAyarla("123456789", true)), std::nullopt);
  std::optional<AdresKaydi> k = h->adresKaydi("123456789");
  ASSERT_TRUE(k.has_value());
  EXPECT_TRUE(k->favori);
  EXPECT_GT(k->id, 0);
  EXPECT_FALSE(k->takmaAd.has_value());

  // Saving with the existing id updates that entry, so the book still holds one entry, and
  // gorunenAd returns the nickname.
  EXPECT_EQ(bitir(h->adresKaydet("123456789", true, k->id, QString("Ofis"), QString("İş"), QString("3. kat"))),
            std::nullopt);
  k = h->adresKaydi("123456789");
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->gorunenAd(), "Ofis");
  EXPECT_EQ(k->grup, QString("İş"));
  EXPECT_EQ(k->not_, QString("3. kat"));
  EXPECT_EQ(h->adresDefteri.size(), 1);

  // Un-marking keeps the entry and its texts.
  EXPECT_EQ(bitir(h->favoriAyarla("123456789", false)), std::nullopt);
  k = h->adresKaydi("123456789");
  ASSERT_TRUE(k.has_value());
  EXPECT_FALSE(k->favori);
  EXPECT_EQ(k->takmaAd, QString("Ofis"));

  EXPECT_EQ(bitir(h->adresSil(k->id)), std::nullopt);
  EXPECT_FALSE(h->adresKaydi("123456789").has_value());
  // Deleting it again fails with the portal's text; the book stays as it is.
  const std::optional<QString> ikinci = bitir(h->adresSil(k->id));
  ASSERT_TRUE(ikinci.has_value());
  EXPECT_FALSE(ikinci->isEmpty());
}

TEST_F(HesapSunucuTest, HesapliGoruntuleyiciAyniHesabiBildirir) {
  hesapEkle("sahip@ornek.com", "Parola-4");
  hesapEkle("baska@ornek.com", "Parola-5");
  // The admin command binds the target host to sahip's account, so a viewer signed in as sahip
  // counts as the same account and one signed in as baska does not.
  auto hedef = host("hedef");
  ASSERT_TRUE(hedef->host.cihazNo.has_value());
  QByteArray cikti;
  ASSERT_EQ(sunucu.yonet({"cihaz-bagla", "--eposta", "sahip@ornek.com", "--numara", *hedef->host.cihazNo}, {}, &cikti), 0)
      << cikti.toStdString();

  struct Durum {
    const char* eposta;
    const char* parola;
    bool ayniHesap;
  } durumlar[] = {{"sahip@ornek.com", "Parola-4", true}, {"baska@ornek.com", "Parola-5", false}};
  int n = 0;
  for (const Durum& d : durumlar) {
    // Each viewer gets its own data folder (izleyen0, izleyen1), so stored sessions and local
    // favourites of the two cases never mix.
    auto izleyen = host(QString("izleyen%1").arg(n++));
    // Created on first use, once, for the server and the data folder of the settings.
    HesapServisi& hesap = izleyen->hesap;
    // Reading the member twice and comparing addresses checks that repeated access yields one
    // object. The path checks tie the session file and the local favourites file to the settings'
    // data folder.
    EXPECT_EQ(&hesap, &izleyen->hesap);
    EXPECT_EQ(hesap.sunucu, sunucu.adres());
    EXPECT_EQ(hesap.depo.dosyaYolu("portal-oturumu"),
              QDir(izleyen->ayarlar.veriKlasoru).filePath("portal-oturumu.bin"));
    EXPECT_EQ(&izleyen->favoriler, &izleyen->favoriler);
    EXPECT_EQ(izleyen->favoriler.dosya(), QDir(izleyen->ayarlar.veriKlasoru).filePath("yerel-favoriler.json"));
    EXPECT_EQ(bitir(izleyen->hesap.girisYap(d.eposta, d.parola, false)), std::nullopt) << d.eposta;
    HataKancalari::arkaplanda(izleyen->goruntuleyici.uzakBaglan(*hedef->host.cihazNo, hedef->host.parola));
    ASSERT_TRUE(bekle([&] { return hedef->host.istek.has_value(); }, 15000)) << d.eposta;
    EXPECT_TRUE(hedef->host.istek->hesapMi) << d.eposta;
    EXPECT_EQ(hedef->host.istek->ayniHesap, d.ayniHesap) << d.eposta;
    ASSERT_TRUE(izleyen->goruntuleyici.goruntuleyici);
    EXPECT_TRUE(izleyen->goruntuleyici.goruntuleyici->hesapli);
    // The host's request must clear after the viewer closes; otherwise the next case's wait would
    // see the stale request from this one.
    bitir(izleyen->goruntuleyici.kapat());
    EXPECT_TRUE(bekle([&] { return !hedef->host.istek.has_value(); }, 10000));
  }

  // Signed out: the viewer proves the device identity instead, no account in the request.
  auto izleyen = host("izleyen-hesapsiz");
  HataKancalari::arkaplanda(izleyen->goruntuleyici.uzakBaglan(*hedef->host.cihazNo, hedef->host.parola));
  ASSERT_TRUE(bekle([&] { return hedef->host.istek.has_value(); }, 15000));
  EXPECT_FALSE(hedef->host.istek->hesapMi);
  EXPECT_FALSE(izleyen->goruntuleyici.goruntuleyici->hesapli);
  bitir(izleyen->goruntuleyici.kapat());
}

}  // namespace
