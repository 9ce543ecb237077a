// A wrong password typed on the card is no dead end: the same viewer, on the
// same hub connection, asks the host again with the next password; and when
// the server holds guessing back, the card knows for how long.
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/Saat.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "host/HostServisi.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using D = GoruntuleyiciDurum;

class ElleSaat : public Saat {
 public:
  qint64 us = 1'000'000'000;
  qint64 simdiUs() const override { return us; }
};

class ParolaYenidenDenemeTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  std::unique_ptr<ReferansSunucu> sunucu;
  std::unique_ptr<Ayarlar> ayarlar;
  std::unique_ptr<HostServisi> host;
  QStringList iz;

  void SetUp() override { Dil::yukleHemen(QString("tr")); }
  void TearDown() override {
    host.reset();
    sunucu.reset();
  }
  void kur(const QByteArray& sunucuAyari = {}) {
    sunucu = std::make_unique<ReferansSunucu>(sunucuAyari);
    ayarlar = bitir(Ayarlar::yukle({"--veri=" + ortam.yol("host"), "--sunucu=" + sunucu->adres(), "--kvkk-otomatik"}));
    host = std::make_unique<HostServisi>(*ayarlar);
    HataKancalari::arkaplanda(host->baslat());
    ASSERT_TRUE(bekle([&] { return host->durum == HostDurum::cevrimici; }, 15000));
  }
  std::unique_ptr<GoruntuleyiciServisi> izleyici() {
    QDir().mkpath(ortam.yol("izleyici"));
    const CihazKimligi k = bitir(CihazKimligi::hazirla(ortam.yol("izleyici"), sunucu->adres(), "1.0"));
    return std::make_unique<GoruntuleyiciServisi>(k, sunucu->adres(), "1.0", [this](const QString& s) { iz << s; });
  }
  // The card asks for the password: the first time, or again after a refusal.
  static bool kartta(GoruntuleyiciServisi& g, bool hatali) {
    return bekle(
        [&] { return g.durum == D::parolaGerekli && g.parolaHatasi.has_value() == hatali; }, 10000);
  }
};

TEST_F(ParolaYenidenDenemeTest, YanlisSonraDogruParolaBastanBaslamadanKabulEdilir) {
  kur();
  auto g = izleyici();
  HataKancalari::arkaplanda(g->baglan(*host->cihazNo, QString()));
  ASSERT_TRUE(kartta(*g, false));
  const signalr::HubConnection* hub = g->hub();
  ASSERT_NE(hub, nullptr);
  const QString ilkIstek = *g->oturumKimligi;

  bitir(g->parolaGonder(QStringLiteral("oooo oo")));
  // Refused: the same card again, with its error line; the viewer did not end.
  ASSERT_TRUE(kartta(*g, true)) << goruntuleyiciDurumAdi(g->durum).toStdString();
  EXPECT_EQ(*g->parolaHatasi, QString::fromUtf8("Parola hatalı."));
  EXPECT_FALSE(g->mesaj.has_value());
  EXPECT_FALSE(g->oturumKimligi.has_value());  // the refused request is gone
  EXPECT_EQ(g->cihazNo, *host->cihazNo);
  EXPECT_FALSE(host->istek.has_value());  // nothing waits on the host while the user types

  // Blank input does nothing; the right password, typed as a user might, goes
  // out as a new request on the same hub connection.
  bitir(g->parolaGonder(QStringLiteral("   ")));
  EXPECT_EQ(g->durum, D::parolaGerekli);
  const QString p = host->parola;
  bitir(g->parolaGonder(p.left(3).toLower() + QLatin1Char(' ') + p.mid(3)));
  EXPECT_FALSE(g->parolaHatasi.has_value());
  ASSERT_TRUE(bekle([&] { return host->istek && host->istek->dogrulandi; }, 10000))
      << goruntuleyiciDurumAdi(g->durum).toStdString() << " " << g->mesaj.value_or("").toStdString();
  EXPECT_EQ(g->durum, D::onayBekleniyor);
  EXPECT_EQ(g->hub(), hub);
  ASSERT_TRUE(g->oturumKimligi.has_value());
  EXPECT_NE(*g->oturumKimligi, ilkIstek);
  EXPECT_EQ(host->istek->oturumKimligi, *g->oturumKimligi);
  EXPECT_EQ(std::count_if(iz.begin(), iz.end(), [](const QString& s) { return s.startsWith("hub başlatılıyor"); }), 1);

  // The user accepts: the viewer goes on to the picture.
  bitir(host->kabulEt());
  EXPECT_TRUE(bekle([&] { return g->durum != D::onayBekleniyor; }, 10000));
  EXPECT_NE(g->mesaj, QString::fromUtf8("Parola hatalı."));
  bitir(g->bitir());
}

// A password given in advance (command line) that is wrong still ends the attempt.
TEST_F(ParolaYenidenDenemeTest, OncedenVerilenYanlisParolaBitirir) {
  kur();
  auto g = izleyici();
  HataKancalari::arkaplanda(g->baglan(*host->cihazNo, QStringLiteral("OOOOOO")));
  ASSERT_TRUE(bekle([&] { return g->durum == D::hata; }, 10000));
  EXPECT_EQ(g->mesaj, QString::fromUtf8("Parola hatalı."));
  EXPECT_FALSE(g->parolaHatasi.has_value());
}

TEST_F(ParolaYenidenDenemeTest, KilitSuresiKartaGelirVeBitmedenIstekGitmez) {
  // One wrong proof locks this viewer out.
  kur(R"({"kimlikEsigi": 1, "adresEsigi": 100, "hedefEsigi": 100})");
  auto g = izleyici();
  ElleSaat saat;
  g->saatAyarla(&saat);
  HataKancalari::arkaplanda(g->baglan(*host->cihazNo, QString()));
  ASSERT_TRUE(kartta(*g, false));
  bitir(g->parolaGonder(QStringLiteral("OOOOOO")));
  ASSERT_TRUE(kartta(*g, true));

  // The next try meets the lock-out: still the card, now with its end.
  bitir(g->parolaGonder(host->parola));
  ASSERT_TRUE(bekle([&] { return g->kilitBitisi.has_value() && g->durum == D::parolaGerekli; }, 10000))
      << goruntuleyiciDurumAdi(g->durum).toStdString() << " " << g->mesaj.value_or("").toStdString();
  EXPECT_EQ(g->kilitKalanSaniye(), 60);
  EXPECT_FALSE(host->istek.has_value());
  saat.us += 20'500'000;
  EXPECT_EQ(g->kilitKalanSaniye(), 40);

  // While it runs, typing again sends nothing.
  bitir(g->parolaGonder(host->parola));
  EXPECT_EQ(g->durum, D::parolaGerekli);
  bekle([] { return false; }, 300);
  EXPECT_FALSE(host->istek.has_value());

  saat.us += 40'000'000;
  EXPECT_EQ(g->kilitKalanSaniye(), 0);
  bitir(g->bitir());
}

}  // namespace
