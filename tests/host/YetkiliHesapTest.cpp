// Accounts authorised on a host: the protected store, and admission without
// password or question against the real reference server — only for a
// viewer whose token the server accepts for an account that is both linked
// to the device on the server and in the host's own store.
#include "GeciciOrtam.h"
#include "PortalIstemcisi.h"
#include "ReferansSunucu.h"
#include "TestIzleyici.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/DpapiDepo.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"
#include "host/YetkiliHesaplar.h"
#include "signalr/HubConnection.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using signalr::json;

namespace {

TEST(YetkiliHesaplarTest, KaydetYukleBudaVeBozukOge) {
  GeciciOrtam ortam;
  QDir().mkpath(ortam.yol("veri"));
  auto depo = std::make_shared<DpapiDepo>(ortam.yol("veri"));
  // Items of older versions go at load.
  bitir(depo->yaz("katilimsiz", "1"));
  YetkiliHesaplar y = bitir(YetkiliHesaplar::yukle(depo));
  EXPECT_FALSE(bitir(depo->oku("katilimsiz")).has_value());
  EXPECT_TRUE(y.liste().isEmpty());
  EXPECT_FALSE(y.iceriyor(std::nullopt));

  bitir(y.ekle(7, "a@ornek.com"));
  bitir(y.ekle(9, "b@ornek.com"));
  bitir(y.ekle(7, "yeni@ornek.com"));  // same id: replaced, moved to the end
  YetkiliHesaplar y2 = bitir(YetkiliHesaplar::yukle(depo));
  EXPECT_EQ(y2.liste(), (QList<YetkiliHesap>{{9, "b@ornek.com"}, {7, "yeni@ornek.com"}}));
  EXPECT_TRUE(y2.iceriyor(7));
  EXPECT_FALSE(y2.iceriyor(8));
  // The stored text is protected, not the plain list.
  QFile f(depo->dosyaYolu(YetkiliHesaplar::ogeAdi));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("ornek.com"));

  EXPECT_FALSE(bitir(y2.sunucuylaBudama({7, 9, 11})));
  EXPECT_TRUE(bitir(y2.sunucuylaBudama({9})));
  EXPECT_EQ(bitir(YetkiliHesaplar::yukle(depo)).liste(), (QList<YetkiliHesap>{{9, "b@ornek.com"}}));
  // The last one removed leaves no item behind.
  bitir(y2.kaldir(9));
  EXPECT_FALSE(bitir(depo->oku(YetkiliHesaplar::ogeAdi)).has_value());

  // What is not the stored form gives an empty list and stays on disk.
  for (const char* bozuk : {"{", "{}", "[1]", "[{\"eposta\":\"x\"}]", "[{\"id\":\"7\"}]", "[{\"id\":7,\"eposta\":5}]"}) {
    bitir(depo->yaz(YetkiliHesaplar::ogeAdi, bozuk));
    EXPECT_TRUE(bitir(YetkiliHesaplar::yukle(depo)).liste().isEmpty()) << bozuk;
    EXPECT_TRUE(bitir(depo->oku(YetkiliHesaplar::ogeAdi)).has_value()) << bozuk;
  }
}

class YetkiliHesapTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  std::unique_ptr<Ayarlar> ayarlar;
  std::unique_ptr<HostServisi> h;
  PortalIstemcisi portal{sunucu.adres()};

  void SetUp() override {
    Dil::yukleHemen(QString("tr"));
    for (const char* e : {"ali@ornek.com", "ayse@ornek.com"}) {
      QByteArray cikti;
      ASSERT_EQ(sunucu.yonet({"hesap-ekle", "--eposta", e, "--ad", "Deneme"}, "Parola-123\n", &cikti), 0) << cikti.toStdString();
    }
    ayarlar = bitir(Ayarlar::yukle({"--veri=" + ortam.yol("host"), "--sunucu=" + sunucu.adres() + "/"}));
    h = std::make_unique<HostServisi>(*ayarlar);
    HataKancalari::arkaplanda(h->baslat());
    ASSERT_TRUE(bekle([&] { return h->durum == HostDurum::cevrimici; }, 15000));
  }

  QString girisYap(const QString& eposta) {
    const QString b = portal.girisYap(eposta, "Parola-123");
    EXPECT_FALSE(b.isEmpty()) << eposta.toStdString();
    return b;
  }
  static qint64 hesapNo(const QString& belirtec) { return PortalIstemcisi::hesapNo(belirtec); }
  // How the host treated a request from a viewer with this token (none: no account).
  enum class Sonuc { kabul, soru, ret };
  Sonuc iste(const std::optional<QString>& belirtec, const QString& klasor) {
    TestIzleyici v(sunucu.adres(), ortam.yol(klasor), belirtec);
    v.iste(*h->cihazNo);
    for (int i = 0; i < 80; ++i) {
      if (v.olay("BaglantiKabulEdildi", 100)) {
        bitir(h->oturumuBitir());
        return Sonuc::kabul;
      }
      if (v.olay("DogrulamaMesaji", 0)) {
        bitir(h->reddet());
        return Sonuc::soru;
      }
      if (v.olay("BaglantiReddedildi", 0)) return Sonuc::ret;
    }
    ADD_FAILURE() << "no answer";
    return Sonuc::ret;
  }
};

TEST_F(YetkiliHesapTest, KodlaBaglananHesapParolasizGirerDigerleriSoruAlir) {
  const QString ali = girisYap("ali@ornek.com");
  const QString ayse = girisYap("ayse@ornek.com");
  const qint64 aliNo = hesapNo(ali);
  ASSERT_GT(aliNo, 0);

  // Linked with a pairing code made on the portal.
  const auto [tamam, metin] = bitir(h->hesabaBagla(portal.eslemeKodu(ali)));
  ASSERT_TRUE(tamam) << metin.toStdString();
  EXPECT_EQ(h->yetkiliHesaplar(), (QList<YetkiliHesap>{{aliNo, "ali@ornek.com"}}));
  EXPECT_EQ(h->hesaplar.size(), 1);
  EXPECT_TRUE(h->onayBekleyenHesaplar().isEmpty());
  EXPECT_TRUE(h->plan.has_value());

  QString bozuk = ali;
  bozuk.chop(2);
  const struct {
    const char* ad;
    std::optional<QString> belirtec;
    Sonuc beklenen;
  } durumlar[] = {
      {"authorised account", ali, Sonuc::kabul},
      {"no token", std::nullopt, Sonuc::soru},
      {"forged token", bozuk + "xx", Sonuc::soru},
      {"another account", ayse, Sonuc::soru},
  };
  int i = 0;
  for (const auto& d : durumlar) {
    EXPECT_EQ(iste(d.belirtec, QString("v%1").arg(i++)), d.beklenen) << d.ad;
    ASSERT_TRUE(bekle([&] { return !h->aktifOturum && !h->istek; }, 5000)) << d.ad;
  }
  // A viewer without account that claims one in its request is not taken at its word.
  {
    TestIzleyici v(sunucu.adres(), ortam.yol("iddia"));
    bool sunucuReddetti = false;
    try {
      const json y = bitir(v.hub->invoke(
          "BaglantiIste", json::array({h->cihazNo->toStdString(), {{"hesapId", aliNo}, {"ayniHesap", true}}})));
      sunucuReddetti = !y.value("basarili", false);
    } catch (const std::exception&) {
      sunucuReddetti = true;
    }
    // Refused outright, or asked for the password like anyone without an account.
    if (!sunucuReddetti) {
      EXPECT_TRUE(v.olay("DogrulamaMesaji", 5000).has_value());
    }
    EXPECT_FALSE(v.olay("BaglantiKabulEdildi", 500).has_value());
    EXPECT_FALSE(h->aktifOturum.has_value());
  }

  // Removed on this device: the next attempt gets the password question.
  ASSERT_EQ(bitir(h->hesapYetkisiniKaldir(aliNo)), std::nullopt);
  EXPECT_TRUE(h->yetkiliHesaplar().isEmpty());
  EXPECT_TRUE(h->hesaplar.isEmpty());
  EXPECT_EQ(iste(ali, "sonra"), Sonuc::soru);
}

TEST_F(YetkiliHesapTest, SunucununBilmedigiYerelYetkiBudanirVeKabulEtmez) {
  const QString ali = girisYap("ali@ornek.com");
  const qint64 aliNo = hesapNo(ali);
  // Only in the local store (the server's link was removed meanwhile).
  bitir(h->_yetkiliYukle());
  bitir(h->yetkililer->ekle(aliNo, "ali@ornek.com"));
  h->yetkililer.reset();
  bitir(h->_yetkiliYukle());
  ASSERT_TRUE(h->yetkililer->iceriyor(aliNo));
  EXPECT_EQ(iste(ali, "v"), Sonuc::soru);
  bitir(h->_hesapDurumuAl());
  EXPECT_TRUE(h->yetkiliHesaplar().isEmpty());

  // Linked on the server but not approved here: waits for approval, then admitted.
  QByteArray cikti;
  ASSERT_EQ(sunucu.yonet({"cihaz-bagla", "--eposta", "ali@ornek.com", "--numara", *h->cihazNo}, {}, &cikti), 0) << cikti.toStdString();
  bitir(h->_hesapDurumuAl());
  ASSERT_EQ(h->onayBekleyenHesaplar(), (QList<YetkiliHesap>{{aliNo, "ali@ornek.com"}}));
  EXPECT_EQ(iste(ali, "v2"), Sonuc::soru);
  EXPECT_EQ(bitir(h->hesabiOnayla(h->onayBekleyenHesaplar().front())), "ali@ornek.com onaylandı.");
  EXPECT_TRUE(h->onayBekleyenHesaplar().isEmpty());
  EXPECT_EQ(iste(ali, "v3"), Sonuc::kabul);
}

TEST_F(YetkiliHesapTest, CevrimdisiBaglanamazAmaYerelKaldirir) {
  auto a = bitir(Ayarlar::yukle({"--veri=" + ortam.yol("cevrimdisi"), "--sunucu=" + sunucu.adres() + "/"}));
  HostServisi c(*a);  // never started: offline
  const auto [tamam, metin] = bitir(c.hesabaBagla("ABCD-EFGH"));
  EXPECT_FALSE(tamam);
  EXPECT_EQ(metin, "Sunucuya bağlı değil.");
  EXPECT_EQ(bitir(c.hesapKoduSorgula("ABCD-EFGH")).mesaj, "Sunucuya bağlı değil.");
  bitir(c._yetkiVer(5, "x@ornek.com"));
  EXPECT_EQ(bitir(c.hesapYetkisiniKaldir(5)), std::nullopt);
  EXPECT_TRUE(c.yetkiliHesaplar().isEmpty());
}

}  // namespace
