/*
 * Runs the viewer service against a reference signalling server and real host services started in
 * a temporary folder. Each test drives one or more connection attempts through the viewer and
 * waits on polled state, since the work runs as background tasks. The cases cover a wrong
 * password, a password prompt followed by acceptance on a host with no screen to share, a refusal,
 * a viewer that gives up, and unreachable targets. Two plain tests check the reason-code texts and
 * the viewer's error report.
 */
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "host/HostServisi.h"
#include "platform/Platform.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The fixture owns every Ayarlar it loads, not the hosts built from them, so each host's settings
// live until the test ends.
class GoruntuleyiciTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  std::vector<std::unique_ptr<Ayarlar>> ayarlar;
  // Collects the viewer's trace lines, passed in through the callback given in izleyici.
  QStringList iz;

  void SetUp() override { Dil::yukleHemen(QString("tr")); }

  // The extra arguments come first, followed by the data folder and the server address. The host
  // is started in the background and waited on for up to 15 s; if it never comes online, a failed
  // expectation is recorded but the host is still returned.
  std::unique_ptr<HostServisi> host(QStringList ek = {}) {
    ayarlar.push_back(bitir(Ayarlar::yukle(ek + QStringList{"--veri=" + ortam.yol("host"), "--sunucu=" + sunucu.adres()})));
    auto h = std::make_unique<HostServisi>(*ayarlar.back());
    HataKancalari::arkaplanda(h->baslat());
    EXPECT_TRUE(bekle([&] { return h->durum == HostDurum::cevrimici; }, 15000));
    return h;
  }
  // Each name gets its own folder, so two viewers prepare separate device identities.
  std::unique_ptr<GoruntuleyiciServisi> izleyici(const QString& ad = "izleyici") {
    QDir().mkpath(ortam.yol(ad));
    const CihazKimligi k = bitir(CihazKimligi::hazirla(ortam.yol(ad), sunucu.adres(), "1.0"));
    return std::make_unique<GoruntuleyiciServisi>(k, sunucu.adres() + "//", "1.0",
                                                  [this](const QString& s) { iz << s; });
  }
  // True once the viewer reaches either end state, bitti or hata, within ms.
  static bool sonda(GoruntuleyiciServisi& g, int ms = 15000) {
    return bekle([&] { return g.durum == GoruntuleyiciDurum::bitti || g.durum == GoruntuleyiciDurum::hata; }, ms);
  }
};

TEST_F(GoruntuleyiciTest, YanlisParolaHataylaBiter) {
  auto h = host({"--otomatik-kabul"});
  auto g = izleyici();
  // The device number is sent with a blank after its third digit; the check on cihazNo below shows
  // the blank is removed.
  HataKancalari::arkaplanda(g->baglan(h->cihazNo->left(3) + " " + h->cihazNo->mid(3), "YANLIS"));
  ASSERT_TRUE(sonda(*g));
  EXPECT_EQ(g->durum, GoruntuleyiciDurum::hata);
  EXPECT_EQ(g->mesaj, QString::fromUtf8("Parola hatalı."));
  EXPECT_EQ(g->cihazNo, *h->cihazNo);  // blanks removed
  // A wrong password still means a password was asked for, and the trace shows the hub start, the
  // identity and the sent request.
  EXPECT_TRUE(g->parolaSoruldu);
  EXPECT_TRUE(iz.contains("hub başlatılıyor"));
  EXPECT_TRUE(iz.contains("kimlik: tamam"));
  EXPECT_TRUE(std::any_of(iz.begin(), iz.end(), [](const QString& s) { return s.startsWith("istek gönderildi: "); }));
}

TEST_F(GoruntuleyiciTest, ParolaSorulurSonraKabulVeHostPaylasamazsa) {
  // The test process has no screen: the host accepts, cannot share, and ends the session.
  auto h = host({"--otomatik-kabul"});
  auto g = izleyici();
  HataKancalari::arkaplanda(g->baglan(*h->cihazNo, ""));
  // An empty password makes the viewer ask for one, with no message shown.
  ASSERT_TRUE(bekle([&] { return g->durum == GoruntuleyiciDurum::parolaGerekli; }, 10000));
  EXPECT_FALSE(g->mesaj.has_value());
  // A password of blanks only leaves the viewer still waiting for a password.
  bitir(g->parolaGonder("   "));
  EXPECT_EQ(g->durum, GoruntuleyiciDurum::parolaGerekli);
  const QString p = h->parola;
  // The password is sent in lower case with a blank inserted and is still accepted, so the
  // comparison ignores case and blanks.
  bitir(g->parolaGonder(p.left(2).toLower() + " " + p.mid(2).toLower()));
  ASSERT_TRUE(sonda(*g));
  EXPECT_EQ(g->durum, GoruntuleyiciDurum::hata);
  EXPECT_EQ(g->mesaj, QString::fromUtf8("Karşı taraf bağlantıyı kesti."));
  ASSERT_TRUE(bekle([&] { return !h->aktifOturum.has_value(); }, 5000));
  EXPECT_EQ(h->hata, QString::fromUtf8("Ekran paylaşımı başlatılamadı: Paylaşılacak ekran bulunamadı."));
  // After the session ends, the host has a new password.
  EXPECT_NE(h->parola, p);
}

TEST_F(GoruntuleyiciTest, RedVeKullaniciVazgecer) {
  auto h = host();
  auto g = izleyici();
  HataKancalari::arkaplanda(g->baglan(*h->cihazNo, h->parola));
  // The host has verified the request before the viewer is checked to be waiting for approval.
  ASSERT_TRUE(bekle([&] { return h->istek && h->istek->dogrulandi; }, 10000));
  EXPECT_EQ(g->durum, GoruntuleyiciDurum::onayBekleniyor);
  EXPECT_EQ(g->mesaj, QString::fromUtf8("Karşı tarafın onayı bekleniyor…"));
  bitir(h->reddet());
  ASSERT_TRUE(sonda(*g));
  EXPECT_EQ(g->mesaj, QString::fromUtf8("Karşı taraf bağlantıyı reddetti."));

  // Giving up while waiting: the host's card goes away, the viewer ends as closed.
  auto g2 = izleyici("izleyici2");
  HataKancalari::arkaplanda(g2->baglan(*h->cihazNo, h->parola));
  ASSERT_TRUE(bekle([&] { return h->istek && h->istek->dogrulandi; }, 10000));
  // The viewer gives up while waiting; its end is reported as closed, and the host's pending
  // request disappears.
  bitir(g2->bitir());
  EXPECT_EQ(g2->durum, GoruntuleyiciDurum::bitti);
  EXPECT_EQ(g2->mesaj, QString::fromUtf8("Oturum kapatıldı."));
  EXPECT_TRUE(bekle([&] { return !h->istek.has_value(); }, 5000));
}

TEST_F(GoruntuleyiciTest, CevrimdisiVeBilinmeyenCihaz) {
  // A registered device without a presence connection is offline.
  QDir().mkpath(ortam.yol("kapali"));
  // This identity is registered but no host service runs for it, so it has no presence connection.
  const CihazKimligi kapali = bitir(CihazKimligi::hazirla(ortam.yol("kapali"), sunucu.adres(), "1.0"));
  auto g = izleyici();
  HataKancalari::arkaplanda(g->baglan(kapali.cihazNo, "ABCDEF"));
  ASSERT_TRUE(sonda(*g));
  EXPECT_EQ(g->durum, GoruntuleyiciDurum::hata);
  ASSERT_TRUE(g->mesaj.has_value());
  EXPECT_FALSE(g->mesaj->isEmpty());

  auto g2 = izleyici("izleyici2");
  // A device number no one has registered also ends in hata.
  HataKancalari::arkaplanda(g2->baglan("000000001", "ABCDEF"));
  ASSERT_TRUE(sonda(*g2));
  EXPECT_EQ(g2->durum, GoruntuleyiciDurum::hata);

  // No server at all: the hub failure text.
  auto g3 = std::make_unique<GoruntuleyiciServisi>(kapali, "http://127.0.0.1:9", "1.0");
  HataKancalari::arkaplanda(g3->baglan("123456789", ""));
  ASSERT_TRUE(sonda(*g3));
  EXPECT_TRUE(g3->mesaj->startsWith(QString::fromUtf8("Sinyal sunucusuna bağlanılamadı: "))) << g3->mesaj->toStdString();
}

TEST(GoruntuleyiciMetinleri, SebepKodlari) {
  Dil::yukleHemen(QString("tr"));
  // Known codes map to fixed texts; any other code is shown in parentheses. Matching is exact, so
  // "parolahatali" counts as unknown.
  const std::pair<const char*, const char*> durumlar[] = {
      {"ParolaHatali", "Parola hatalı."},
      {"HostBaglantisiKoptu", "Karşı tarafın bağlantısı koptu."},
      {"BaglantiKoptu", "Karşı tarafın bağlantısı koptu."},
      {"IstemciBaglantisiKoptu", "Sinyal sunucusuyla bağlantı koptu."},
      {"KotuyeKullanimBildirildi", "Karşı taraf bağlantıyı kesti."},
      {"BaglantiKurulamadi", "Görüntü bağlantısı kurulamadı (ağ / TURN)."},
      {"YeniBirKod", "Oturum sona erdi (YeniBirKod)."},
      {"parolahatali", "Oturum sona erdi (parolahatali)."},  // compared exactly
  };
  for (const auto& [kod, metin] : durumlar) EXPECT_EQ(GoruntuleyiciServisi::_sebepMetni(kod), QString::fromUtf8(metin)) << kod;
}

// A viewer's error report names the platform it runs on, as the host's reports do.
TEST(GoruntuleyiciHataRaporu, CalistigiPlatformuAdlandirir) {
  const auto r = GoruntuleyiciServisi::hataRaporu(QStringLiteral("Baglanti"), QStringLiteral("m"),
                                                  QStringLiteral("ayrıntı"), QStringLiteral("1.0"), std::nullopt);
  // A viewer report carries kaynak 2, the running platform's number, and the platform name added
  // to the detail text.
  EXPECT_EQ(r["kaynak"], 2);
  EXPECT_EQ(r["platform"], Platform::numara());
  EXPECT_EQ(QString::fromStdString(r["ayrinti"].get<std::string>()),
            QString::fromUtf8("ayrıntı\nUygulama içi görüntüleyici (") + Platform::adi() + QLatin1Char(')'));
#ifdef Q_OS_LINUX
  // On Linux the platform number is 5.
  EXPECT_EQ(r["platform"], 5);
#endif
}

}  // namespace
