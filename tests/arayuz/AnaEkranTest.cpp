#include "ArayuzOrtami.h"
#include "ZelvanoUygulamasi.h"
#include "arayuz/AnaEkran.h"
#include "arayuz/BaglantiSorunu.h"
#include "arayuz/IstekKarti.h"
#include "arayuz/Kutu.h"
#include "arayuz/KvkkEkrani.h"
#include "cekirdek/JsonDosya.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

BaglantiIstegi istek(const QString& oturum, bool dogrulandi) {
  BaglantiIstegi i;
  i.oturumKimligi = oturum;
  i.istemciAdi = QStringLiteral("Zeynep Kaya");
  i.istemciCihazNo = QStringLiteral("555666777");
  i.dogrulandi = dogrulandi;
  return i;
}

class AnaEkranTesti : public ArayuzTesti {
 protected:
  void SetUp() override {
    ArayuzTesti::SetUp();
    ekran = std::make_unique<ZelvanoUygulamasi>(servisler->servisler());
    ekran->resize(1120, 740);
    ekran->show();
    olaylariIsle();
  }
  void TearDown() override {
    AnaEkran::bildirimSuresiMs = 6000;
    ekran.reset();
    ArayuzTesti::TearDown();
  }
  AnaEkran* ana() const { return ekran->findChild<AnaEkran*>(); }
  void degisti() {
    host->notifyListeners();
    olaylariIsle();
  }
  std::unique_ptr<ZelvanoUygulamasi> ekran;
};

TEST_F(AnaEkranTesti, OnayEkraniHerSeyinOnunde) {
  // A verified request, a connection problem and a message wait too: only the
  // consent screen shows, and the message stays for later.
  host->kvkkBekleyenler = {kvkkMetni(1, 1)};
  host->istek = istek(QStringLiteral("o1"), true);
  host->durum = HostDurum::hata;
  host->hata = QStringLiteral("Sunucu yok");
  host->mesaj = QStringLiteral("Bekleyen mesaj");
  degisti();
  QPointer<KvkkEkrani> kvkk = ana()->kvkkEkrani();
  ASSERT_TRUE(kvkk);
  EXPECT_TRUE(kvkk->isVisible());
  EXPECT_EQ(ana()->evIcerigi(), nullptr);
  EXPECT_EQ(ana()->istekKarti(), nullptr);
  EXPECT_EQ(ana()->baglantiSorunu(), nullptr);
  EXPECT_TRUE(host->mesaj.has_value());
  EXPECT_EQ(ana()->bildirim(), nullptr);
  // Its own title bar carries the language picker; the home top bar is hidden.
  EXPECT_NE(kvkk->findChild<QWidget*>(QStringLiteral("dilSecici")), nullptr);

  // A further change keeps the same screen (and what was checked on it).
  kvkk->isaretKutulari()[0]->click();
  degisti();
  ekranKaydet(*ekran, "ana-ekran-kvkk");
  EXPECT_EQ(ana()->kvkkEkrani(), kvkk.data());
  EXPECT_TRUE(kvkk->isaretKutulari()[0]->isChecked());

  // Answered: the home content returns with the problem strip, the request
  // card and the message.
  host->kvkkBekleyenler.clear();
  degisti();
  EXPECT_TRUE(kvkk.isNull());
  EXPECT_EQ(ana()->kvkkEkrani(), nullptr);
  EXPECT_TRUE(ana()->evIcerigi()->isVisible());
  ASSERT_NE(ana()->istekKarti(), nullptr);
  EXPECT_TRUE(ana()->istekKarti()->isVisible());
  ASSERT_NE(ana()->baglantiSorunu(), nullptr);
  EXPECT_FALSE(host->mesaj.has_value());
  ASSERT_NE(ana()->bildirim(), nullptr);
  EXPECT_EQ(ana()->bildirim()->text(), QStringLiteral("Bekleyen mesaj"));

  // New notices bring the consent screen back.
  host->kvkkBekleyenler = {kvkkMetni(2, 2)};
  degisti();
  ASSERT_NE(ana()->kvkkEkrani(), nullptr);
  EXPECT_TRUE(ana()->kvkkEkrani()->isVisible());
  EXPECT_EQ(ana()->evIcerigi(), nullptr);
}

TEST_F(AnaEkranTesti, DevamdanSonraEvEkraninaDoner) {
  host->kvkkBekleyenler = {kvkkMetni(5, 1, QStringLiteral("Aydınlatma"), QStringLiteral("Metin"))};
  degisti();
  KvkkEkrani* kvkk = ana()->kvkkEkrani();
  ASSERT_NE(kvkk, nullptr);
  kvkk->isaretKutulari()[0]->click();
  kvkk->devamDugmesi()->click();
  olaylariIsle();
  EXPECT_EQ(ana()->kvkkEkrani(), nullptr);
  EXPECT_TRUE(ana()->evIcerigi()->isVisible());
  const auto j = JsonDosya::oku(kvkkDosyasi());
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ((*j)["yanitlar"]["5"]["kabul"], true);
  // The failed start shows the problem strip with the host's error text.
  ASSERT_TRUE(baslatmaBasarisiz());
  olaylariIsle();
  ASSERT_NE(ana()->baglantiSorunu(), nullptr);
  // The host's error in plain words (the banner's own wording is tested with the banner).
  EXPECT_TRUE(ana()->baglantiSorunu()->metin().contains(QString::fromUtf8("Sunucuya bağlanılamıyor.")));
  EXPECT_EQ(ana()->baglantiSorunu()->metin(), BaglantiSorunu::metinHtml(*host));
}

TEST_F(AnaEkranTesti, BaglantiSorunuSeridi) {
  struct Durum {
    HostDurum durum;
    bool serit;
  };
  const Durum durumlar[] = {{HostDurum::baslatiliyor, false},
                            {HostDurum::hata, true},
                            {HostDurum::cevrimici, false},
                            {HostDurum::baglantiYok, true}};
  for (const auto& d : durumlar) {
    host->durum = d.durum;
    host->hata = QStringLiteral("Ayrıntı <%1>").arg(int(d.durum));
    degisti();
    EXPECT_EQ(ana()->baglantiSorunu() != nullptr, d.serit) << int(d.durum);
    if (!ana()->baglantiSorunu()) continue;
    EXPECT_TRUE(ana()->baglantiSorunu()->isVisible());
    const QString html = ana()->baglantiSorunu()->metin();
    EXPECT_TRUE(html.contains(QString::fromUtf8("Sunucuya bağlanılamıyor.")));
    EXPECT_TRUE(html.contains(QStringLiteral("Ayrıntı &lt;%1&gt;").arg(int(d.durum))));  // shown as text, not markup
    EXPECT_EQ(ana()->baglantiSorunu()->dugme()->text(), QStringLiteral("Yeniden dene"));
  }

  // "Yeniden dene" starts the host again.
  std::vector<HostDurum> gorulen;
  QObject::connect(host, &HostServisi::degisti, [&] { gorulen.push_back(host->durum); });
  ana()->baglantiSorunu()->dugme()->click();
  ASSERT_FALSE(gorulen.empty());
  EXPECT_EQ(gorulen.front(), HostDurum::baslatiliyor);
  ASSERT_TRUE(baslatmaBasarisiz());
  olaylariIsle();
  ASSERT_NE(ana()->baglantiSorunu(), nullptr);
  ekranKaydet(*ekran, "ana-ekran-sorun");
}

TEST_F(AnaEkranTesti, MesajBirKezBildirimOlarakGorunur) {
  EXPECT_EQ(AnaEkran::bildirimSuresiMs, 6000);
  AnaEkran::bildirimSuresiMs = 150;
  host->mesaj = QStringLiteral("Yönetici izni verilmedi.");
  host->notifyListeners();
  EXPECT_FALSE(host->mesaj.has_value());  // taken at once
  EXPECT_EQ(ana()->bildirim(), nullptr);  // shown after this change is drawn
  olaylariIsle();
  QLabel* b = ana()->bildirim();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text(), QStringLiteral("Yönetici izni verilmedi."));
  EXPECT_EQ(b->width(), 340);
  EXPECT_NEAR(b->geometry().center().x(), ana()->width() / 2, 1);
  ekranKaydet(*ekran, "ana-ekran-bildirim");
  // Another change does not show it again; the notice goes by itself.
  degisti();
  EXPECT_TRUE(bekle([&] { return !b->isVisible(); }, 3000));
}

TEST_F(AnaEkranTesti, IstekKartiYalnizDogrulanmisIstekte) {
  host->durum = HostDurum::cevrimici;
  host->cihazNo = QStringLiteral("123456789");
  host->istek = istek(QStringLiteral("o1"), false);
  degisti();
  EXPECT_EQ(ana()->istekKarti(), nullptr);  // password proof still pending

  host->istek->dogrulandi = true;
  degisti();
  QPointer<IstekKarti> ilk = ana()->istekKarti();
  ASSERT_TRUE(ilk);
  EXPECT_EQ(ilk->oturumKimligi(), QStringLiteral("o1"));
  ekranKaydet(*ekran, "ana-ekran-istek");

  // Another request replaces the card.
  host->istek = istek(QStringLiteral("o2"), true);
  degisti();
  EXPECT_TRUE(ilk.isNull());
  ASSERT_NE(ana()->istekKarti(), nullptr);
  EXPECT_EQ(ana()->istekKarti()->oturumKimligi(), QStringLiteral("o2"));

  // Refusing on the card removes it.
  ana()->istekKarti()->reddetDugmesi()->click();
  olaylariIsle();
  EXPECT_FALSE(host->istek.has_value());
  EXPECT_EQ(ana()->istekKarti(), nullptr);

  // Accepting: the card goes and the session (then its clean-up) follows.
  host->istek = istek(QStringLiteral("o3"), true);
  degisti();
  std::vector<bool> oturumVar;
  QObject::connect(host, &HostServisi::degisti, [&] { oturumVar.push_back(host->aktifOturum.has_value()); });
  ana()->istekKarti()->izinVerDugmesi()->click();
  olaylariIsle();
  ASSERT_FALSE(oturumVar.empty());
  EXPECT_TRUE(oturumVar.front());
  EXPECT_EQ(ana()->istekKarti(), nullptr);
}

}  // namespace
