// The main screen's choice of content, the session strip, the session box,
// the compact host panel and the report dialog, on the offscreen platform.
#include "ArayuzOrtami.h"
#include "ZelvanoUygulamasi.h"
#include "arayuz/AnaEkran.h"
#include "arayuz/BildirDiyalogu.h"
#include "arayuz/IstekKarti.h"
#include "arayuz/KompaktPanel.h"
#include "arayuz/LazerKatmani.h"
#include "arayuz/OturumKutusu.h"
#include "arayuz/OturumSeridi.h"
#include "platform/PencereBoyutu.h"
#include "arayuz/Rozet.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/Saat.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Stands in for the clock: the current moment is the public field `an`, so a test moves time
// forward by assigning or adding to it. Both readings come from that one field, so they always
// agree.
class ElSaati : public Saat {
 public:
  QDateTime an = QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0));
  QDateTime simdi() const override { return an; }
  // Microseconds are the milliseconds times 1000, so the last three digits are always zero; the
  // durations checked here are whole seconds, so that loses nothing.
  qint64 simdiUs() const override { return an.toMSecsSinceEpoch() * 1000; }
};

// Builds a session with the given id and connection flag under a fixed client name; every other
// field keeps its default. Tests that need more, such as katilimsiz or a connection time, set it
// afterwards.
AktifOturum oturum(const QString& id, bool bagli) {
  AktifOturum o;
  o.oturum = id;
  o.istemciAdi = QStringLiteral("Zeynep Kaya");
  o.bagli = bagli;
  return o;
}

// A request with dogrulandi set to true; the request card test later clears istemciCihazNo on such
// a request to check the badge text when the device number is missing.
BaglantiIstegi dogrulanmisIstek(const QString& id) {
  BaglantiIstegi i;
  i.oturumKimligi = id;
  i.istemciAdi = QStringLiteral("Ali Veli");
  i.dogrulandi = true;
  return i;
}

// ---------------------------------------------------------------- content choice

struct SecimDurumu {
  const char* ad;
  bool kvkk, oturum, sistem;
  AnaEkran::Icerik beklenen;
};
// Google Test calls this to name each parameter in its output, so a failing row is reported by its
// `ad` text alone.
void PrintTo(const SecimDurumu& d, std::ostream* os) { *os << d.ad; }

class IcerikSecimi : public ArayuzTesti, public ::testing::WithParamInterface<SecimDurumu> {};

// A verified request is set in every row, so a request alone never decides the content. In the
// table, pending notices win over everything; otherwise system mode gives the compact panel even
// during a session; otherwise a session gives the strip; otherwise the ordinary shell.
TEST_P(IcerikSecimi, Sirasi) {
  const auto& d = GetParam();
  if (d.kvkk) host->kvkkBekleyenler = {kvkkMetni(1, 1)};
  if (d.oturum) host->aktifOturum = oturum(QStringLiteral("o1"), true);
  ayarlar->sistem = d.sistem;
  host->istek = dogrulanmisIstek(QStringLiteral("i1"));
  EXPECT_EQ(AnaEkran::icerikSecimi(*host), d.beklenen);
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, IcerikSecimi,
    ::testing::Values(SecimDurumu{"onay her seyin onunde", true, true, false, AnaEkran::Icerik::kvkk},
                      SecimDurumu{"onay sistemde de", true, true, true, AnaEkran::Icerik::kvkk},
                      SecimDurumu{"oturum serit", false, true, false, AnaEkran::Icerik::serit},
                      SecimDurumu{"sistemde oturum panelde", false, true, true, AnaEkran::Icerik::kompakt},
                      SecimDurumu{"sistem panel", false, false, true, AnaEkran::Icerik::kompakt},
                      SecimDurumu{"olagan kabuk", false, false, false, AnaEkran::Icerik::kabuk}));

// Builds the whole application root rather than a bare AnaEkran, so the main screen is reached as
// a child of the real window with its title bar and services.
class AnaEkranSecimi : public ArayuzTesti {
 protected:
  // The application is destroyed before the base teardown runs, and the static notice duration is
  // set back to 6000 ms so a change made by one test cannot carry into the next.
  void TearDown() override {
    ekran.reset();
    AnaEkran::bildirimSuresiMs = 6000;
    ArayuzTesti::TearDown();
  }
  // findChild searches the whole tree and returns null when no main screen exists yet, so it must
  // only be called after kur().
  AnaEkran* ana() const { return ekran->findChild<AnaEkran*>(); }
  // The window is shown and pending events are processed before returning, so layout and the first
  // content choice are done when assertions start.
  void kur() {
    ekran = std::make_unique<ZelvanoUygulamasi>(servisler->servisler());
    ekran->resize(1120, 740);
    ekran->show();
    olaylariIsle();
  }
  // Notifying alone may leave widget rebuilds queued; processing events afterwards makes the new
  // content visible to the checks that follow.
  void degisti() {
    host->notifyListeners();
    olaylariIsle();
  }
  std::unique_ptr<ZelvanoUygulamasi> ekran;
};

// While the strip is shown, a host message is cleared without ever reaching the notice label. When
// the session ends, a request that arrives in the same notification shows up at once as a visible
// request card on the home content.
TEST_F(AnaEkranSecimi, SeritMesajiDusururVeOturumBitinceKabukDoner) {
  kur();
  host->aktifOturum = oturum(QStringLiteral("o1"), true);
  host->mesaj = QStringLiteral("Gizli kalacak");
  degisti();
  ASSERT_NE(ana()->serit(), nullptr);
  EXPECT_EQ(ana()->icerik(), AnaEkran::Icerik::serit);
  EXPECT_EQ(ana()->evIcerigi(), nullptr);
  EXPECT_FALSE(host->mesaj.has_value());  // dropped, never shown
  EXPECT_EQ(ana()->bildirim(), nullptr);

  // The session is cleared and a request added before one notification, so both changes are
  // handled in a single rebuild.
  host->aktifOturum.reset();
  host->istek = dogrulanmisIstek(QStringLiteral("i2"));
  degisti();
  EXPECT_EQ(ana()->serit(), nullptr);
  ASSERT_NE(ana()->evIcerigi(), nullptr);
  ASSERT_NE(ana()->istekKarti(), nullptr);
  EXPECT_TRUE(ana()->istekKarti()->isVisible());
  EXPECT_EQ(ana()->bildirim(), nullptr);
}

// In system mode the compact panel replaces the home content from the first layout, and host
// messages still appear as a notice there, unlike in the strip.
TEST_F(AnaEkranSecimi, SistemKipindeKompaktPanel) {
  ayarlar->sistem = true;
  kur();
  ASSERT_NE(ana()->kompaktPanel(), nullptr);
  EXPECT_EQ(ana()->evIcerigi(), nullptr);
  host->mesaj = QStringLiteral("Panelde de görünür");
  degisti();
  ASSERT_NE(ana()->bildirim(), nullptr);
  EXPECT_EQ(ana()->bildirim()->text(), QStringLiteral("Panelde de görünür"));
  // A session in system mode stays in the panel, with the session box.
  host->aktifOturum = oturum(QStringLiteral("o1"), false);
  degisti();
  ASSERT_NE(ana()->kompaktPanel(), nullptr);
  EXPECT_NE(ana()->kompaktPanel()->oturumKutusu(), nullptr);
}

// ---------------------------------------------------------------- durations and chip

struct SureDurumu {
  // An empty value means the session has no start time, which must print as "--:--".
  std::optional<int> saniye;
  const char* metin;
};
class SureMetni : public ::testing::TestWithParam<SureDurumu> {};

TEST_P(SureMetni, Tablo) {
  const QDateTime simdi(QDate(2026, 1, 5), QTime(12, 0, 0));
  const auto& d = GetParam();
  // The start is `simdi` minus the given seconds; for 65 that is 11:58:55, which must print as
  // "01:05".
  const std::optional<QDateTime> bas = d.saniye ? std::optional<QDateTime>(simdi.addSecs(-*d.saniye)) : std::nullopt;
  EXPECT_EQ(_sureMetni(bas, simdi), QString::fromUtf8(d.metin));
}

// Under an hour the text is minutes and seconds, both two digits (3599 gives "59:59"). From 3600
// on, the hours come first without padding, so 3600 * 12 + 61 = 43261 s gives "12:01:01".
INSTANTIATE_TEST_SUITE_P(Tablo, SureMetni,
                         ::testing::Values(SureDurumu{std::nullopt, "--:--"}, SureDurumu{0, "00:00"},
                                           SureDurumu{65, "01:05"}, SureDurumu{3599, "59:59"},
                                           SureDurumu{3600, "1:00:00"}, SureDurumu{3600 * 12 + 61, "12:01:01"}));

// The counter's text is always "N hesap". It is highlighted for 1 and for 7 but not for 0.
TEST_F(ArayuzTesti, SayacVurgusu) {
  const std::pair<int, bool> durumlar[] = {{0, false}, {1, true}, {7, true}};
  for (const auto& [sayi, vurgulu] : durumlar) {
    Sayac s(sayi);
    EXPECT_EQ(s.text(), QStringLiteral("%1 hesap").arg(sayi));
    EXPECT_EQ(s.vurgulu(), vurgulu) << sayi;
  }
}

// ---------------------------------------------------------------- session box

class OturumKutusuTesti : public ArayuzTesti {
 protected:
  // OturumKutusu reads time through a static pointer, so it is aimed at this fixture's hand clock
  // for the test. TearDown puts the system clock back, or later tests would read a clock that no
  // longer exists.
  void SetUp() override {
    ArayuzTesti::SetUp();
    OturumKutusu::saat = &saat;
  }
  void TearDown() override {
    OturumKutusu::saat = &Saat::sistem();
    ArayuzTesti::TearDown();
  }
  // The static pointer refers to this member, so it must stay alive as long as any box made in the
  // test; the box objects are locals and are gone before it.
  ElSaati saat;
};

// With katilimsiz set, the onaysizRozeti badge is visible. The duration counts from when the media
// connects, not from when the session appears: the 30 seconds spent unconnected still give "00:00"
// once connected, and 75 more seconds give "01:15".
TEST_F(OturumKutusuTesti, SureBaglanincaBaslarYeniOturumdaSifirlanir) {
  AktifOturum o = oturum(QStringLiteral("o1"), false);
  o.katilimsiz = true;
  host->aktifOturum = o;
  OturumKutusu k(*host);
  k.setFixedWidth(520);
  k.show();
  olaylariIsle();
  EXPECT_EQ(k.baslik(), QString::fromUtf8("Bağlantı kuruluyor…"));
  EXPECT_EQ(k.sureEtiketi()->text(), QStringLiteral("--:--"));
  EXPECT_TRUE(k.findChild<QWidget*>(QStringLiteral("onaysizRozeti"))->isVisible());
  EXPECT_EQ(k.findChild<QLabel*>(QStringLiteral("baglananAdi"))->text(), QStringLiteral("Zeynep Kaya"));
  saat.an = saat.an.addSecs(30);  // not counted: the media is not connected yet
  host->aktifOturum->bagli = true;
  // yenile() is called directly instead of through a host notification, so the box reads the new
  // state and the hand clock at once.
  k.yenile();
  EXPECT_EQ(k.baslik(), QString::fromUtf8("Ekranınız paylaşılıyor"));
  EXPECT_EQ(k.sureEtiketi()->text(), QStringLiteral("00:00"));
  saat.an = saat.an.addSecs(75);
  k.yenile();
  EXPECT_EQ(k.sureEtiketi()->text(), QStringLiteral("01:15"));
  ekranKaydet(k, "oturum-kutusu");

  // Another session after it starts from nothing.
  host->aktifOturum = oturum(QStringLiteral("o2"), false);
  // A new session id that is not yet connected brings the timer back to "--:--". The badge hides
  // because this session leaves katilimsiz at its default.
  k.yenile();
  EXPECT_EQ(k.sureEtiketi()->text(), QStringLiteral("--:--"));
  EXPECT_FALSE(k.findChild<QWidget*>(QStringLiteral("onaysizRozeti"))->isVisible());
}

// The timer is never cut, whatever the language or the box's width: the title gives way.
TEST_F(OturumKutusuTesti, SureHicKesilmez) {
  // 8 languages times 3 widths gives 24 boxes. 3725 s is 1 h 2 min 5 s. The clock keeps moving
  // across iterations, so the expected "1:02:05" holds only if each new box counts from when it
  // first saw the connected session.
  host->aktifOturum = oturum(QStringLiteral("o1"), true);
  for (const char* dil : {"tr", "en", "es", "pt-BR", "de", "fr", "ru", "ar"}) {
    Dil::yukleHemen(QString::fromLatin1(dil));
    for (int genislik : {260, 320, 420}) {
      OturumKutusu k(*host);
      k.setFixedWidth(genislik);
      k.show();
      olaylariIsle();
      saat.an = saat.an.addSecs(3725);
      // Whole at once, before any new layout pass.
      k.yenile();
      QLabel* sure = k.sureEtiketi();
      ASSERT_EQ(sure->text(), QStringLiteral("1:02:05"));
      // The label must be at least as wide as its full text, and its right edge must stay inside
      // its parent; a long title has to shrink first.
      EXPECT_GE(sure->width(), sure->fontMetrics().horizontalAdvance(sure->text())) << dil << " " << genislik;
      EXPECT_LE(sure->geometry().right(), sure->parentWidget()->width()) << dil << " " << genislik;
    }
  }
  // Turkish is loaded again so later tests compare against their Turkish texts.
  Dil::yukleHemen(QStringLiteral("tr"));
}

// Each pass opens a fresh session with both the session's dosyaIzinli and the live dosyaIzni set
// to the same value. The switch must then be enabled and checked exactly when sending files is
// allowed, and the text below it must match the case.
TEST_F(OturumKutusuTesti, DosyaAnahtariPlanaBagli) {
  const std::pair<bool, const char*> durumlar[] = {
      {true, "Gönderilen dosyalar İndirilenler/Zelvano klasörüne kaydedilir."},  // this system's separator
      {false, "Bağlananın planı dosya göndermeyi içermiyor."}};
  for (const auto& [izinli, metin] : durumlar) {
    AktifOturum o = oturum(QStringLiteral("o1"), true);
    o.dosyaIzinli = izinli;
    host->oturumAc(o);
    host->oturum()->dosyaIzni = izinli;
    OturumKutusu k(*host);
    ASSERT_NE(k.dosyaAnahtari(), nullptr);
    EXPECT_EQ(k.dosyaAciklamasi()->text(), QString::fromUtf8(metin));
    EXPECT_EQ(k.dosyaAnahtari()->isEnabled(), izinli);
    EXPECT_EQ(k.dosyaAnahtari()->isChecked(), izinli);
  }
  // The control switch withdraws remote control.
  OturumKutusu k(*host);
  // The control switch starts checked; one click must clear kontrolIzni on the host's live
  // session, with no refresh in between.
  ASSERT_NE(k.kontrolAnahtari(), nullptr);
  EXPECT_TRUE(k.kontrolAnahtari()->isChecked());
  k.kontrolAnahtari()->click();
  EXPECT_FALSE(host->oturum()->kontrolIzni);
}

// ---------------------------------------------------------------- strip

TEST_F(OturumKutusuTesti, SeritMetinleriVeIstekSatiri) {
  // A session that is not yet connected: the status reads "Bağlanılıyor…", the timer "--:--", and
  // the strip asks for 40 pixels because no request row is shown.
  AktifOturum o = oturum(QStringLiteral("o1"), false);
  host->oturumAc(o);
  OturumSeridi s(*host);
  s.setFixedSize(560, 40);
  s.show();
  olaylariIsle();
  // The status label joins the status and the connected person's name with "  ·  ", which is why
  // only the start is compared here.
  EXPECT_TRUE(s.durumEtiketi()->text().startsWith(QString::fromUtf8("Bağlanılıyor…  ·  ")));
  EXPECT_EQ(s.sureEtiketi()->text(), QStringLiteral("--:--"));
  EXPECT_EQ(s.istenenYukseklik(), 40);
  EXPECT_FALSE(s.istekSatiri()->isVisibleTo(&s));
  EXPECT_EQ(s.kesVeBildirDugmesi()->text(), QStringLiteral("Kes ve bildir"));
  EXPECT_EQ(s.kesDugmesi()->text(), QStringLiteral("Kes"));

  host->aktifOturum->bagli = true;
  // The connection time is 3725 s before the hand clock's now, so the strip's timer, which uses
  // the session's own connection time, must read "1:02:05".
  host->aktifOturum->baglandiZamani = saat.an.addSecs(-3725);
  s.yenile();
  EXPECT_TRUE(s.durumEtiketi()->text().startsWith(QString::fromUtf8("Ekranınız paylaşılıyor  ·  ")));
  EXPECT_TRUE(s.durumEtiketi()->text().endsWith(QStringLiteral("Zeynep Kaya")));
  EXPECT_EQ(s.sureEtiketi()->text(), QStringLiteral("1:02:05"));
  ASSERT_NE(s.kontrolDugmesi(), nullptr);
  EXPECT_EQ(s.kontrolDugmesi()->toolTip(), QString::fromUtf8("Kontrolü kapat (yalnız izlesin)"));
  // The control button flips the permission and then its tooltip, so the tooltip always offers the
  // opposite of the current state.
  s.kontrolDugmesi()->click();
  EXPECT_FALSE(host->oturum()->kontrolIzni);
  EXPECT_EQ(s.kontrolDugmesi()->toolTip(), QString::fromUtf8("Kontrole izin ver"));
  olaylariIsle();
  ekranKaydet(s, "serit");

  // An elevation request grows the strip to 180 and shrinks it back when answered.
  host->oturum()->yukseltmeIsteyen = QStringLiteral("Ali Veli");
  // No events are processed before the height check: the strip raises its wanted height to 180 as
  // soon as the notification arrives. It does not resize itself, which is why the test sets the
  // 180-pixel size before checking that the row is visible.
  host->notifyListeners();
  EXPECT_EQ(s.istenenYukseklik(), 180);
  EXPECT_EQ(s.istekSatiri()->baslikEtiketi()->text(), QString::fromUtf8("Yönetici izni isteği"));
  EXPECT_TRUE(s.istekSatiri()->metinEtiketi()->text().startsWith(QStringLiteral("Ali Veli ")));
  s.setFixedSize(560, 180);
  olaylariIsle();
  EXPECT_TRUE(s.istekSatiri()->isVisible());
  ekranKaydet(s, "serit-istek-satiri");
  // "Reddet" answers it; "İzin ver" only where the host can restart itself elevated (SeritYukseltmeTest).
  EXPECT_EQ(s.istekSatiri()->izinVerDugmesi()->isEnabled(), host->yetenekler().yukseltme);
  ASSERT_TRUE(s.istekSatiri()->reddetDugmesi()->isEnabled());
  // Rejecting clears yukseltmeIsteyen on the session, and the wanted height falls back to 40
  // without another notification.
  s.istekSatiri()->reddetDugmesi()->click();
  EXPECT_FALSE(host->oturum()->yukseltmeIsteyen.has_value());
  EXPECT_EQ(s.istenenYukseklik(), 40);

  // The "Kes" button ends the session.
  s.kesDugmesi()->click();
  // Events are processed before the check because ending the session may finish in queued work.
  olaylariIsle();
  EXPECT_FALSE(host->aktifOturum.has_value());
}

// Who is connected always shows, whole, in every language; the status text
// gives way. Tooltips work although the strip's window is never the active one.
TEST_F(OturumKutusuTesti, SeritteBaglananinAdiHerDildeGorunur) {
  // A long double-barrelled name makes the status text run out of room in wider languages. The
  // session connected 65 seconds before the hand clock's now.
  AktifOturum o = oturum(QStringLiteral("o1"), true);
  o.istemciAdi = QStringLiteral("Maximilian Oberhauser-Schmidt");
  o.baglandiZamani = saat.an.addSecs(-65);
  host->oturumAc(o);
  for (const char* dil : {"tr", "en", "es", "pt-BR", "de", "fr", "ru", "ar"}) {
    Dil::yukleHemen(QString::fromLatin1(dil));
    // The global direction is switched for Arabic so the strip is laid out mirrored; it is set
    // back to left-to-right after the loop.
    QGuiApplication::setLayoutDirection(QString::fromLatin1(dil) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                         : Qt::LeftToRight);
    OturumSeridi s(*host);
    // The strip is sized by its own static bar constants, so the check follows any change to the
    // real bar size.
    s.setFixedSize(OturumSeridi::genislik, OturumSeridi::cubukYuksekligi);
    s.show();
    olaylariIsle();
    QLabel* d = s.durumEtiketi();
    EXPECT_TRUE(d->text().endsWith(o.istemciAdi)) << dil << ": " << d->text().toStdString();
    // The whole text must fit the label's width and still end with the full name, so only the
    // status part may be shortened.
    EXPECT_LE(d->fontMetrics().horizontalAdvance(d->text()), d->width()) << dil;
    EXPECT_TRUE(d->toolTip().endsWith(o.istemciAdi)) << dil;
    // Without this attribute Qt shows tooltips only for the active window, and the strip's window
    // is not expected to be the active one.
    EXPECT_TRUE(s.window()->testAttribute(Qt::WA_AlwaysShowToolTips)) << dil;
    if (std::string(dil) == "de" || std::string(dil) == "ru") ekranKaydet(s, QStringLiteral("serit-%1").arg(dil));
  }
  Dil::yukleHemen(QStringLiteral("tr"));
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// durumMetni is a pure function of status, name, font metrics and width, so it can be checked
// without any widget. The result never exceeds the width, and the name is kept whole longer than
// the status.
TEST(SeritMetni, AdOnceGelir) {
  QFont f;
  f.setPixelSize(12);
  const QFontMetrics fm(f);
  const QString durum = QStringLiteral("Ihr Bildschirm wird geteilt");
  const QString ad = QStringLiteral("Zeynep Kaya");
  // `tam` is the width of the full joined text and `yalnizAd` the width of the name alone; the
  // four widths below are placed around these two values.
  const int tam = fm.horizontalAdvance(durum + QStringLiteral("  ·  ") + ad);
  const int yalnizAd = fm.horizontalAdvance(ad);
  struct Durum {
    int genislik;
    bool durumTam, durumKisa, adTam;
  };
  // Going down the rows: 10 px spare keeps everything; 30 px short cuts the status; the name plus
  // 8 px leaves no room for the status at all; half the name's width cuts even the name.
  const Durum durumlar[] = {
      {tam + 10, true, false, true},          // everything fits
      {tam - 30, false, true, true},          // the status is cut, the name whole
      {yalnizAd + 8, false, false, true},     // no room for the status at all
      {yalnizAd / 2, false, false, false},    // even the name is cut
  };
  for (const Durum& d : durumlar) {
    const QString m = OturumSeridi::durumMetni(durum, ad, fm, d.genislik);
    EXPECT_LE(fm.horizontalAdvance(m), d.genislik) << d.genislik;
    EXPECT_EQ(m.startsWith(durum), d.durumTam) << m.toStdString();
    // A shortened status still starts with the status's first three characters, so a cut text is
    // told apart from a missing status by this prefix test.
    EXPECT_EQ(m.startsWith(durum.left(3)) && !m.startsWith(durum), d.durumKisa) << m.toStdString();
    EXPECT_EQ(m.endsWith(ad), d.adTam) << m.toStdString();
  }
  // An empty name gives the status alone, with no separator, when the full width is available.
  EXPECT_EQ(OturumSeridi::durumMetni(durum, QString(), fm, tam), durum);
}

// ---------------------------------------------------------------- request card

TEST_F(ArayuzTesti, IstekKartiBilinmeyenCihazSoruIsaretiVeUyari) {
  // The badge says unverified even though dogrulandi is true, so a missing device number alone is
  // enough for "Cihaz ?" and the warning. The reject-and-report button is still present.
  BaglantiIstegi i = dogrulanmisIstek(QStringLiteral("i1"));
  i.istemciCihazNo.reset();
  host->istek = i;
  IstekKarti k(*host);
  EXPECT_EQ(k.findChild<QLabel*>(QStringLiteral("rozetMetni"))->text(), QString::fromUtf8("Cihaz ? · doğrulanmamış"));
  EXPECT_NE(k.findChild<Uyari*>(QStringLiteral("istekUyarisi")), nullptr);
  ASSERT_NE(k.reddetVeBildirDugmesi(), nullptr);
}

// ---------------------------------------------------------------- compact panel

TEST(IcerikDuzeni, GenislikVeDolgu) {
  // The break is at 560: 559 is narrow with padding 10, and 560 is wide with padding 18.
  EXPECT_FALSE(IcerikDuzeni::genisMi(559));
  EXPECT_EQ(IcerikDuzeni::dolgu(559), 10);
  EXPECT_TRUE(IcerikDuzeni::genisMi(560));
  EXPECT_EQ(IcerikDuzeni::dolgu(560), 18);
}

TEST(IcerikDuzeni, ReklamYuksekligi) {
  // Natural height under 130 (or unknown) counts as 230.
  EXPECT_EQ(IcerikDuzeni::istenenYukseklik(48, 18, 400, false, std::nullopt), 48 + 36 + 400);
  EXPECT_EQ(IcerikDuzeni::istenenYukseklik(48, 18, 400, true, 100), 48 + 36 + 400 + 12 + 230);
  EXPECT_EQ(IcerikDuzeni::istenenYukseklik(48, 18, 400, true, std::nullopt), 48 + 36 + 400 + 12 + 230);
  EXPECT_EQ(IcerikDuzeni::istenenYukseklik(48, 10, 400, true, 150), 48 + 20 + 400 + 12 + 150);
  // The ad gets what is left under the boxes minus 12, drawn from 130 on.
  struct {
    int toplam, kutular, yukseklik;
    bool cizilir;
  } const durumlar[] = {{600, 400, 188, true}, {542, 400, 130, true}, {541, 400, 129, false}, {405, 400, 0, false}};
  for (const auto& d : durumlar) {
    const auto y = IcerikDuzeni::reklamYeri(d.toplam, d.kutular);
    EXPECT_EQ(y.yukseklik, d.yukseklik) << d.toplam;
    EXPECT_EQ(y.cizilir, d.cizilir) << d.toplam;
  }
}

// The same panel is resized across the 560 break. The identity box must follow the panel's wide
// flag, and the top bar stays 48 high.
TEST_F(ArayuzTesti, KompaktPanelKutulari) {
  ayarlar->sistem = true;
  host->durum = HostDurum::cevrimici;
  host->cihazNo = QStringLiteral("123456789");
  host->parola = QStringLiteral("ABC123");
  KompaktPanel p(*ayarlar, *host);
  p.resize(559, 700);
  p.show();
  olaylariIsle();
  EXPECT_FALSE(p.genis());
  EXPECT_EQ(p.dolgu(), 10);
  ASSERT_NE(p.kimlikKutusu(), nullptr);
  EXPECT_FALSE(p.kimlikKutusu()->genis());
  p.resize(560, 700);
  olaylariIsle();
  EXPECT_TRUE(p.genis());
  EXPECT_EQ(p.dolgu(), 18);
  EXPECT_TRUE(p.kimlikKutusu()->genis());
  EXPECT_EQ(p.ustCubuk()->height(), 48);
  EXPECT_EQ(p.ustCubuk()->durumRozeti()->metin(), QString::fromUtf8("Bağlantıya hazır"));
  // Identity, steps, then the security warning last.
  QList<QWidget*> sira = p.siradakiKutular();
  ASSERT_EQ(sira.size(), 3);
  EXPECT_EQ(sira[0], p.kimlikKutusu());
  EXPECT_EQ(sira[1], p.adimlar());
  EXPECT_EQ(sira[2], p.guvenlikUyarisi());
  EXPECT_TRUE(p.guvenlikUyarisi()->metin().contains(QString::fromUtf8("Güvenliğiniz için: ")));
  p.resize(600, 760);
  olaylariIsle();
  ekranKaydet(p, "kompakt-panel");

  // A request card hides the steps; a problem comes first.
  host->durum = HostDurum::baglantiYok;
  // A connection problem and a request together: a problem box comes first, then the request card.
  // The steps box is deleted rather than hidden, so adimlar() returns null.
  host->istek = dogrulanmisIstek(QStringLiteral("i1"));
  host->notifyListeners();
  olaylariIsle();
  sira = p.siradakiKutular();
  ASSERT_EQ(sira.size(), 4);
  EXPECT_EQ(sira[0]->objectName(), QStringLiteral("baglantiSorunu"));
  EXPECT_EQ(sira[1], p.istekKarti());
  EXPECT_EQ(sira[2], p.kimlikKutusu());
  EXPECT_EQ(sira[3], p.guvenlikUyarisi());
  EXPECT_EQ(p.adimlar(), nullptr);
  ekranKaydet(p, "kompakt-panel-istek");

  // During a session: the session box instead of the identity box.
  host->istek.reset();
  // In a session the identity box is deleted and the session box takes its place, leaving only two
  // boxes.
  host->durum = HostDurum::cevrimici;
  host->oturumAc(oturum(QStringLiteral("o1"), true));
  host->notifyListeners();
  olaylariIsle();
  sira = p.siradakiKutular();
  ASSERT_EQ(sira.size(), 2);
  EXPECT_EQ(sira[0], p.oturumKutusu());
  EXPECT_EQ(sira[1], p.guvenlikUyarisi());
  EXPECT_EQ(p.kimlikKutusu(), nullptr);
  // The wanted height is the top bar, the padding and the column.
  p._pencereyiUydur();
  // At this width the padding is 18, so the height is 48 + 36 plus the column's height for its
  // current width.
  EXPECT_EQ(p.sonIstenenYukseklik(), 48 + 2 * 18 + p.kutular()->heightForWidth(p.kutular()->width()));

  // The remote side's laser dot lies over the whole panel, top bar included, and goes with the position.
  EXPECT_FALSE(p.lazer()->konum().has_value());
  // The laser position is a fraction of the panel. A vertical fraction of 0.02 is small enough to
  // land inside the top bar, which the next checks confirm.
  host->oturum()->lazerKonumu = std::make_pair(0.5, 0.02);
  host->notifyListeners();
  olaylariIsle();
  ASSERT_TRUE(p.lazer()->merkez().has_value());
  // The overlay covers the whole panel. The childAt check shows it lets pointer events pass to the
  // widgets below.
  EXPECT_EQ(p.lazer()->geometry(), p.rect());
  EXPECT_TRUE(p.ustCubuk()->geometry().contains(p.lazer()->merkez()->toPoint()));
  EXPECT_NE(p.childAt(p.lazer()->merkez()->toPoint()), p.lazer());  // never takes the pointer
  // Clearing the position removes the dot on the next notification; this check runs without
  // processing events.
  host->oturum()->lazerKonumu.reset();
  host->notifyListeners();
  EXPECT_FALSE(p.lazer()->konum().has_value());
}

// ---------------------------------------------------------------- report dialog

TEST_F(ArayuzTesti, BildirDiyaloguKategorilerVeSinir) {
  // There are four categories with codes 1, 2, 3 and 9. Each option's accessible name equals its
  // label, and the code is kept in the "kategori" property. The first option is chosen by default.
  BildirDiyalogu d(QStringLiteral("Ali Veli"));
  const auto secenekler = d.secenekler();
  ASSERT_EQ(secenekler.size(), 4);
  const std::pair<int, const char*> beklenen[] = {
      {1, "Dolandırıcılık (banka, polis, kargo vb. gibi davrandı; para/bilgi istedi)"},
      {2, "İzin vermediğim işlem yaptı"},
      {3, "Taciz, tehdit veya uygunsuz davranış"},
      {9, "Diğer"}};
  const auto etiketler = d.secenekEtiketleri();
  ASSERT_EQ(etiketler.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(etiketler[i]->text(), QString::fromUtf8(beklenen[i].second));
    EXPECT_EQ(secenekler[i]->accessibleName(), QString::fromUtf8(beklenen[i].second));
    EXPECT_EQ(secenekler[i]->property("kategori").toInt(), beklenen[i].first);
  }
  EXPECT_TRUE(secenekler[0]->isChecked());
  EXPECT_EQ(d.kategori(), 1);
  // Clicking the fourth option, or later the third option's label, changes kategori() at once.
  secenekler[3]->click();
  EXPECT_EQ(d.kategori(), 9);
  // A click on a choice's text chooses it.
  d.show();
  olaylariIsle();
  QTest::mouseClick(etiketler[2], Qt::LeftButton);
  EXPECT_EQ(d.kategori(), 3);
  // The longest category wraps inside the dialog instead of being cut at its edge.
  EXPECT_LE(etiketler[0]->geometry().right(), d.width());
  // A label at least as tall as its height-for-width shows the whole wrapped text; the longest
  // category must come out taller than the second.
  EXPECT_GE(etiketler[0]->height(), etiketler[0]->heightForWidth(etiketler[0]->width()));
  EXPECT_GT(etiketler[0]->height(), etiketler[1]->height());
  EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("bildirSatiri"))->text(),
            QString::fromUtf8("Ali Veli hakkında Zelvano ekibine bildirim gönderilecek."));
  EXPECT_EQ(d.aciklamaAlani()->placeholderText(), QString::fromUtf8("Ne oldu? (isteğe bağlı)"));

  // Pasting past 1,000 characters keeps the first 1,000; the text is sent trimmed.
  d.aciklamaAlani()->setPlainText(QStringLiteral("  ") + QString(1200, QLatin1Char('a')));
  // Two spaces plus 1200 letters is cut to the first 1000 characters. Trimming then removes the
  // two leading spaces, leaving 998 letters.
  EXPECT_EQ(d.aciklamaAlani()->toPlainText().size(), 1000);
  EXPECT_EQ(d.sayac()->text(), QStringLiteral("1000 / 1000"));
  EXPECT_EQ(d.aciklama(), QString(998, QLatin1Char('a')));
  // Trimming also removes the trailing space and newline.
  d.aciklamaAlani()->setPlainText(QStringLiteral("  para istedi \n"));
  EXPECT_EQ(d.aciklama(), QStringLiteral("para istedi"));
  d.show();
  olaylariIsle();
  ekranKaydet(d, "bildir-diyalogu");
}

TEST_F(ArayuzTesti, BildirCevrimdisiyseSekizSaniyelikBildirim) {
  QWidget pencere;
  pencere.resize(700, 500);
  pencere.show();
  bool bitti = false;
  // The coroutine receives the window, host and flag as parameters, not as captures. Parameters
  // are copied into the coroutine frame, while a lambda's captures die with the temporary lambda
  // once the first suspension returns.
  HataKancalari::arkaplanda([](QWidget* p, HostServisi* h, bool* b) -> QCoro::Task<void> {
    // A QPointer lets the dialog flow notice if the window is destroyed while it waits.
    const QPointer<QWidget> baglam(p);
    const QString oturum = QStringLiteral("o1");
    const QString ad = QStringLiteral("Ali");
    co_await bildirDiyalogu(baglam, h, oturum, ad);
    *b = true;
  }(&pencere, host, &bitti));
  // Processing events lets the coroutine run up to the dialog, so the dialog exists as a child of
  // the window.
  olaylariIsle();
  auto* d = pencere.findChild<BildirDiyalogu*>();
  ASSERT_NE(d, nullptr);
  d->bildirDugmesi()->click();
  // The flag is set only when the coroutine finishes, so this waits up to 5000 ms for the whole
  // send attempt.
  ASSERT_TRUE(bekle([&] { return bitti; }, 5000));
  olaylariIsle();
  QLabel* gorunen = pencere.findChild<QLabel*>(QStringLiteral("kabukBildirimi"));
  ASSERT_NE(gorunen, nullptr);
  EXPECT_TRUE(gorunen->isVisible());
  EXPECT_EQ(gorunen->text(), QString::fromUtf8("Sunucuya bağlı değil; bildirim gönderilemedi."));

  // Cancelling sends nothing and shows nothing.
  gorunen->hide();
  // The flag is reset and the same flow starts again; the earlier notice was hidden, so any new
  // show would be seen.
  bitti = false;
  HataKancalari::arkaplanda([](QWidget* p, HostServisi* h, bool* b) -> QCoro::Task<void> {
    const QPointer<QWidget> baglam(p);
    const QString oturum = QStringLiteral("o1");
    const QString ad = QStringLiteral("Ali");
    co_await bildirDiyalogu(baglam, h, oturum, ad);
    *b = true;
  }(&pencere, host, &bitti));
  olaylariIsle();
  d = pencere.findChild<BildirDiyalogu*>();
  ASSERT_NE(d, nullptr);
  d->vazgecDugmesi()->click();
  ASSERT_TRUE(bekle([&] { return bitti; }, 5000));
  EXPECT_FALSE(gorunen->isVisible());
}

// ---------------------------------------------------------------- window arithmetic

TEST(PencereBoyutuHesabi, SeritKonumuVeSurukleme) {
  // By default the strip sits centred at the top of the work area: (1920 - 560) / 2 = 680. At 1.5
  // the strip is 840 x 60, so x = (2560 - 840) / 2 = 860 and y is the area's top, 30. A saved
  // position is used as given, even left of the screen.
  const QRect alan(0, 0, 1920, 1040);
  EXPECT_EQ(PencereBoyutu::seritKonumuHesapla(QSize(560, 40), 1.0, alan, std::nullopt), QRect(680, 0, 560, 40));
  // At 150 % the strip is 840 x 60 device pixels.
  EXPECT_EQ(PencereBoyutu::seritKonumuHesapla(QSize(560, 40), 1.5, QRect(0, 30, 2560, 1370), std::nullopt),
            QRect(860, 30, 840, 60));
  EXPECT_EQ(PencereBoyutu::seritKonumuHesapla(QSize(560, 180), 1.0, alan, QPoint(-50, 300)), QRect(-50, 300, 560, 180));
  // The top stops at the virtual screen's top; the left edge is free.
  EXPECT_EQ(PencereBoyutu::surukleHedefi(QPoint(100, 100), QPoint(110, 130), QPoint(10, 0), 0), QPoint(0, 0));
  // The target is the cursor minus the grab offset, press minus window = (10, 30). So (-40, 180)
  // gives (-50, 150), while (10, 0) would give y = -30 and is held at the top, 0.
  EXPECT_EQ(PencereBoyutu::surukleHedefi(QPoint(100, 100), QPoint(110, 130), QPoint(-40, 180), 0), QPoint(-50, 150));
  // The four combinations checked map to codes 3, 2, 0 and 1; with the first flag true and the
  // second false, the third flag alone picks 0 or 1.
  EXPECT_EQ(PencereBoyutu::gorunumKodu(false, false, true), 3);
  EXPECT_EQ(PencereBoyutu::gorunumKodu(true, true, false), 2);
  EXPECT_EQ(PencereBoyutu::gorunumKodu(true, false, true), 0);
  EXPECT_EQ(PencereBoyutu::gorunumKodu(true, false, false), 1);
}

TEST(PencereBoyutuHesabi, YukseklikUydurma) {
  const QRect alan(0, 0, 1280, 1000);
  // Never fitted: centred; the frame is added; the minimum raises the content.
  auto u = PencereBoyutu::yukseklikHesapla(400, 0, 1.0, QRect(10, 10, 700, 560), 30, alan, std::nullopt);
  EXPECT_TRUE(u.uygula);
  // The height is the content 400 plus the frame 30, that is 430. Centred in 1280 x 1000 this
  // gives x = 290 and y = 285.
  EXPECT_EQ(u.dis, QRect(290, 285, 700, 430));
  u = PencereBoyutu::yukseklikHesapla(400, 600, 1.0, QRect(290, 285, 700, 430), 30, alan, QPoint(290, 285));
  // The minimum 600 replaces the 400 content, so the outer height is 630. The window is still at
  // the last fitted point, so it is centred again at y = 185.
  EXPECT_EQ(u.dis, QRect(290, 185, 700, 630));
  // Moved by the user: it stays where it is, kept inside the work area.
  u = PencereBoyutu::yukseklikHesapla(900, 0, 1.0, QRect(50, 400, 700, 430), 30, alan, QPoint(290, 285));
  // The window is not at the last fitted point, so it keeps x = 50. The height 930 would run past
  // the bottom, so y becomes 1000 - 930 = 70.
  EXPECT_EQ(u.dis, QRect(50, 70, 700, 930));
  // A change of one pixel is not applied.
  u = PencereBoyutu::yukseklikHesapla(401, 0, 1.0, QRect(290, 284, 700, 430), 30, alan, QPoint(290, 284));
  // 401 + 30 is 431 against the current 430, a one-pixel change, so uygula is false.
  EXPECT_FALSE(u.uygula);
  // Never taller than the work area.
  u = PencereBoyutu::yukseklikHesapla(5000, 0, 1.0, QRect(290, 0, 700, 430), 30, alan, QPoint(290, 0));
  // 5030 pixels is cut to the work area's 1000.
  EXPECT_EQ(u.dis.height(), 1000);
}

}  // namespace
