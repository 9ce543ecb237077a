/*
 * Tests the device-card helpers and widgets with Turkish texts loaded. gecenSure turns an optional
 * instant into a relative phrase or a date. _ton, numaraRengi and numaraRenkleri give a device
 * number fixed colours. CihazKarti builds its title, second line, status dot, star and menu from a
 * Girdiler value and calls back into it. BuCihazKarti and KimlikKutusu read the host service and
 * redraw when it notifies, which the KartTesti fixture supplies through ArayuzTesti.
 */
#include "KabukOrtami.h"
#include "arayuz/Bildirim.h"
#include "arayuz/BuCihazKarti.h"
#include "arayuz/CihazKarti.h"
#include "arayuz/Rozet.h"
#include "arayuz/SiganDeger.h"
#include "arayuz/kabuk/KimlikKutusu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace {

TEST(GecenSure, Tablo) {
  // The expected strings are Turkish, so the language is loaded before any phrase is built.
  Dil::yukleHemen(QStringLiteral("tr"));
  // A fixed "now" keeps every expected phrase the same from run to run.
  const QDateTime simdi(QDate(2026, 4, 19), QTime(12, 0, 0));
  struct Durum {
    std::optional<QDateTime> an;
    QString beklenen;
  };
  // Each pair sits on a boundary. A missing instant gives an empty string, and 59 s is still "az
  // önce" while 60 s is the first minute. 59 min 59 s floors to 59 minutes and 61 min to 1 hour,
  // 23 h 59 min 59 s floors to 23 hours, and a whole day gives days. 29 days is still a day count,
  // while 45 days switches to a day.month.year date.
  const QList<Durum> durumlar = {
      {std::nullopt, QString()},
      {simdi.addSecs(-59), QStringLiteral("az önce")},
      {simdi.addSecs(-60), QStringLiteral("1 dk önce")},
      {simdi.addSecs(-59 * 60 - 59), QStringLiteral("59 dk önce")},
      {simdi.addSecs(-61 * 60), QStringLiteral("1 sa önce")},
      {simdi.addSecs(-23 * 3600 - 3599), QStringLiteral("23 sa önce")},
      {simdi.addDays(-1), QStringLiteral("1 gün önce")},
      {simdi.addDays(-29), QStringLiteral("29 gün önce")},
      {simdi.addDays(-45), QStringLiteral("05.03.2026")},
  };
  // The streamed text names the failing row by its ISO instant, or "yok" for the missing one.
  for (const Durum& d : durumlar)
    EXPECT_EQ(gecenSure(d.an, simdi), d.beklenen) << (d.an ? d.an->toString(Qt::ISODate).toStdString() : "yok");
}

TEST(NumaraRengi, SabitVeNumarayaGore) {
  // h = (h * 31 + c) & 0x7FFFFFFF over "123456789" gives 173 modulo 360.
  EXPECT_EQ(_ton(QStringLiteral("123456789")), 173);
  EXPECT_EQ(_ton(QStringLiteral("987654321")), 53);
  // An empty number gives hue 0.
  EXPECT_EQ(_ton(QString()), 0);
  // The single colour keeps the number's hue with saturation about 0.55 and lightness 0.5.
  const QColor c = numaraRengi(QStringLiteral("123456789"));
  EXPECT_EQ(c.hslHue(), 173);
  EXPECT_NEAR(c.hslSaturationF(), 0.55, 0.01);
  EXPECT_NEAR(c.lightnessF(), 0.5, 0.01);
  // The pair is a darker tone of the same hue (lightness 0.32) and a second tone 40 degrees
  // further round (213 against 173) at lightness 0.18.
  const auto [a, b] = numaraRenkleri(QStringLiteral("123456789"));
  EXPECT_EQ(a.hslHue(), 173);
  EXPECT_NEAR(a.lightnessF(), 0.32, 0.01);
  EXPECT_EQ(b.hslHue(), 213);
  EXPECT_NEAR(b.hslSaturationF(), 0.55, 0.01);
  EXPECT_NEAR(b.lightnessF(), 0.18, 0.01);
  EXPECT_NE(numaraRengi(QStringLiteral("123456789")), numaraRengi(QStringLiteral("987654321")));
}

class KartTesti : public ArayuzTesti {};

TEST_F(KartTesti, BaslikVeIkinciSatir) {
  CihazKarti::Girdiler g;
  g.cihazNo = QStringLiteral("123456789");
  // With only a number set, the title is the number in groups of three. The second line is empty,
  // and with no state, callbacks or actions there is no dot, star or menu button.
  CihazKarti adsiz(g);
  EXPECT_EQ(adsiz.baslik(), QStringLiteral("123 456 789"));
  EXPECT_EQ(adsiz.ikinciSatir(), QString());
  EXPECT_EQ(adsiz.durumNoktasi(), nullptr) << "unknown online state shows no dot";
  EXPECT_EQ(adsiz.yildizDugmesi(), nullptr);
  EXPECT_EQ(adsiz.menuDugmesi(), nullptr);

  // A sub-line alone becomes the whole second line.
  g.altBilgi = QStringLiteral("5 dk önce");
  EXPECT_EQ(CihazKarti(g).ikinciSatir(), QStringLiteral("5 dk önce"));
  // The name is trimmed for the title, and the grouped number then moves onto the second line
  // before the sub-line, joined by " · ".
  g.ad = QStringLiteral("  Ofis  ");
  g.cevrimici = false;
  g.favori = true;
  int yildiz = 0, dokunma = 0, eylem = 0;
  g.favoriDegistir = [&] { ++yildiz; };
  g.dokunma = [&] { ++dokunma; };
  // Two actions give two menu entries; only the first has a callback, so triggering it counts
  // once.
  g.eylemler = {KartEylemi{QStringLiteral("Bir"), Simge::ileri, [&] { ++eylem; }, false},
                KartEylemi{QStringLiteral("Sil"), Simge::cop, {}, true}};
  CihazKarti kart(g);
  kart.resize(240, 154);
  kart.show();
  EXPECT_EQ(kart.baslik(), QStringLiteral("Ofis"));
  EXPECT_EQ(kart.ikinciSatir(), QStringLiteral("123 456 789 · 5 dk önce"));
  ASSERT_NE(kart.durumNoktasi(), nullptr);
  EXPECT_EQ(kart.durumNoktasi()->toolTip(), QStringLiteral("Çevrimdışı"));
  EXPECT_EQ(kart.yildizDugmesi()->toolTip(), QStringLiteral("Favorilerden çıkar"));
  EXPECT_EQ(kart.menuDugmesi()->toolTip(), QStringLiteral("Diğer"));
  kart.yildizDugmesi()->click();
  // The point lies inside the 240×154 card, away from its buttons, so it counts as a tap on the
  // card.
  QTest::mouseClick(&kart, Qt::LeftButton, {}, QPoint(100, 60));
  ASSERT_EQ(kart.menu()->actions().size(), 2);
  kart.menu()->actions().first()->trigger();
  EXPECT_EQ(yildiz, 1);
  EXPECT_EQ(dokunma, 1);
  EXPECT_EQ(eylem, 1);
  // With a tap callback set, the card shows the pointing-hand cursor.
  EXPECT_EQ(kart.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(KartTesti, BuCihazKartiDurumlari) {
  // A long notice time keeps each copy notice visible while it is checked.
  Bildirim::varsayilanSureMs = 4000;
  BuCihazKarti kart(*host);
  kart.resize(900, 220);
  kart.show();
  olaylariIsle();
  // No identity yet: dashes and disabled copy buttons.
  EXPECT_EQ(kart.numara()->text(), QStringLiteral("––– ––– –––"));
  EXPECT_FALSE(kart.numaraKopyala()->isEnabled());
  EXPECT_FALSE(kart.parolaKopyala()->isEnabled());
  // Before the host has a number, the card shows dashes, its copy buttons are disabled and the
  // status says it is connecting.
  EXPECT_EQ(kart.durumMetni()->text(), QStringLiteral("Bağlanılıyor…"));
  EXPECT_TRUE(kart.yanYana());

  host->cihazNo = QStringLiteral("123456789");
  host->parola = QStringLiteral("ab12cd");
  host->durum = HostDurum::cevrimici;
  // The card redraws on notifyListeners itself, so it is checked at once without processing
  // events.
  host->notifyListeners();
  EXPECT_EQ(kart.numara()->text(), QStringLiteral("123 456 789"));
  EXPECT_EQ(kart.durumMetni()->text(), QStringLiteral("Bağlantıya hazır"));
  kart.numaraKopyala()->click();
  // The clipboard gets the bare digits, not the grouped form shown.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123456789"));
  ASSERT_NE(Bildirim::gorunen(&kart), nullptr);
  EXPECT_EQ(Bildirim::gorunen(&kart)->text(), QStringLiteral("Cihaz numarası kopyalandı"));
  kart.parolaKopyala()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab12cd"));
  EXPECT_EQ(Bildirim::gorunen(&kart)->text(), QStringLiteral("Parola kopyalandı"));

  // Any active session, even an empty one, changes the status and disables making a new password.
  host->aktifOturum = AktifOturum{};
  host->notifyListeners();
  EXPECT_EQ(kart.durumMetni()->text(), QStringLiteral("Oturum açık"));
  EXPECT_FALSE(kart.yeniParola()->isEnabled());

  // 500 is below the 560 width at which the card stops laying out side by side.
  kart.resize(500, 300);
  olaylariIsle();
  EXPECT_FALSE(kart.yanYana()) << "stacked below 560";
}

TEST_F(KartTesti, KimlikKutusuGenisVeDar) {
  KimlikKutusu kutu(*host, true);
  kutu.resize(560, 200);
  kutu.show();
  EXPECT_EQ(kutu.baslik(), QStringLiteral("Bağlantı bilgileri"));
  EXPECT_EQ(kutu.numaraEtiketi()->text(), QStringLiteral("––– ––– –––"));
  EXPECT_FALSE(kutu.numaraKopyalaDugmesi()->isEnabled());
  host->cihazNo = QStringLiteral("123456789");
  host->parola = QStringLiteral("ab12cd");
  host->aktifOturum = AktifOturum{};
  host->notifyListeners();
  EXPECT_EQ(kutu.numaraEtiketi()->text(), QStringLiteral("123 456 789"));
  EXPECT_EQ(kutu.parolaEtiketi()->text(), QStringLiteral("ab12cd"));
  EXPECT_TRUE(kutu.numaraKopyalaDugmesi()->isEnabled());
  EXPECT_FALSE(kutu.yeniParolaDugmesi()->isEnabled());
  // Narrowing keeps the same grouped number text.
  kutu.genisAyarla(false);
  olaylariIsle();
  EXPECT_FALSE(kutu.genis());
  EXPECT_EQ(kutu.numaraEtiketi()->text(), QStringLiteral("123 456 789"));
}

// The page shows three cards and two badges for a screenshot. The cards are online, offline and of
// unknown state on platforms 1 to 3, with and without a name and a star.
TEST_F(KartTesti, KartlarEkranGoruntusu) {
  QWidget sayfa;
  sayfa.setObjectName(QStringLiteral("kok"));
  sayfa.setAttribute(Qt::WA_StyledBackground, true);
  auto* d = new QVBoxLayout(&sayfa);
  d->setContentsMargins(20, 20, 20, 20);
  auto* satir = new QHBoxLayout;
  satir->setSpacing(16);
  const auto kart = [](const QString& no, const QString& ad, int platform, std::optional<bool> c, bool f) {
    CihazKarti::Girdiler g;
    g.cihazNo = no;
    g.ad = ad;
    g.platform = platform;
    g.cevrimici = c;
    g.favori = f;
    g.altBilgi = QStringLiteral("3 sa önce");
    g.favoriDegistir = [] {};
    g.eylemler = {KartEylemi{QStringLiteral("Bağlan"), Simge::ileri, {}, false}};
    auto* k = new CihazKarti(g);
    k->setFixedSize(240, 154);
    return k;
  };
  satir->addWidget(kart(QStringLiteral("123456789"), QStringLiteral("Ofis bilgisayarı"), 1, true, true));
  satir->addWidget(kart(QStringLiteral("987654321"), QString(), 2, false, false));
  satir->addWidget(kart(QStringLiteral("555000111"), QStringLiteral("Telefon"), 3, std::nullopt, false));
  d->addLayout(satir);
  auto* rozetler = new QHBoxLayout;
  rozetler->addWidget(new Rozet(QStringLiteral("Bağlantıya hazır"), QColor(0xFF0ACF97)));
  rozetler->addWidget(new Rozet(QStringLiteral("Oturum açık"), QColor(0xFFF1556C), Simge::engel));
  rozetler->addStretch(1);
  d->addLayout(rozetler);
  sayfa.resize(820, 250);
  sayfa.show();
  olaylariIsle();
  kabukEkranKaydet(sayfa, QStringLiteral("cihaz-kartlari"));
  // Only the three cards added are CihazKarti children; badges are not counted.
  EXPECT_EQ(sayfa.findChildren<CihazKarti*>().size(), 3);
}

}  // namespace
