// The viewer screen: picture geometry (contain, zoom, pan, strip offset),
// the control messages it produces from mouse, wheel and keys, the toolbar,
// the menu, the status card, and the connection-problem banner.
#include "EkranKlasoru.h"
#include "ArayuzOrtami.h"
#include "arayuz/BaglantiKalitesi.h"
#include "arayuz/BaglantiSorunu.h"
#include "arayuz/GoruntuleyiciEkrani.h"
#include "arayuz/GoruntuleyiciParcalari.h"
#include "arayuz/LazerKatmani.h"
#include "cekirdek/CihazKimligi.h"
#include "cekirdek/Saat.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "platform/TusKodlari.h"

#include <QFocusEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QCoroTimer>
#include <QTest>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// A manual clock for the screen: simdiUs returns us, and ilerle adds milliseconds converted to
// microseconds (ilerle(2499) adds 2,499,000). It starts at 5,000,000 µs so that time is already
// past zero when a test begins.
class ElleSaat : public Saat {
 public:
  qint64 us = 5'000'000;
  qint64 simdiUs() const override { return us; }
  void ilerle(int ms) { us += qint64(ms) * 1000; }
};

// The toolkit's native scan code of a key, found through the same table the
// screen uses (so the test does not depend on one keyboard backend).
quint32 taramaKodu(const char* ad) {
  // Searches scan codes 0 to 511 and returns the first one whose physical key the table names with
  // the given DOM code. An unknown name records a failure but returns 0, so the test keeps
  // running.
  for (quint32 k = 0; k < 512; ++k) {
    const auto f = TusKodlari::fizikselTus(k);
    if (f && TusKodlari::domTusKodu(*f) == QLatin1String(ad)) return k;
  }
  ADD_FAILURE() << "no scan code for " << ad;
  return 0;
}

// A scan code the key table has no name for.
quint32 adsizTaramaKodu() {
  // Starts at 8 and returns the first code that has no physical key or whose key has no DOM name.
  // It returns 0 if every code in range is named.
  for (quint32 k = 8; k < 512; ++k) {
    const auto f = TusKodlari::fizikselTus(k);
    if (!f || !TusKodlari::domTusKodu(*f)) return k;
  }
  return 0;
}

// Saves the widget's grab as name.png in the screenshot folder. A failed save is an expectation
// failure, not a fatal one.
void goruntuKaydet(QWidget& w, const QString& ad) {
  EXPECT_TRUE(w.grab().save(ekranKlasoru() + QStringLiteral("/%1.png").arg(ad)));
}

// A picture that looks like a desktop: a gradient, a window and a taskbar.
QImage ornekKare(QSize boyut) {
  QImage k(boyut, QImage::Format_RGB32);
  QPainter p(&k);
  QLinearGradient g(0, 0, boyut.width(), boyut.height());
  g.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
  g.setColorAt(1, QColor(0x3f, 0x8f, 0xc9));
  p.fillRect(k.rect(), g);
  // The light window covers a half-by-half block from one fifth of the width and one sixth of the
  // height. At 1920x1080 that is 960x540 starting at (384, 180).
  const QRect pencere(boyut.width() / 5, boyut.height() / 6, boyut.width() / 2, boyut.height() / 2);
  p.fillRect(pencere, QColor(0xf3, 0xf6, 0xf8));
  // The title bar is 1/24 of the height (45 px at 1080). The taskbar below is 1/20 of the height
  // (54 px).
  p.fillRect(QRect(pencere.topLeft(), QSize(pencere.width(), boyut.height() / 24)), QColor(0xe2, 0xe6, 0xea));
  p.fillRect(QRect(0, boyut.height() - boyut.height() / 20, boyut.width(), boyut.height() / 20), QColor(20, 24, 32));
  return k;
}

// The host's session strip as it shows in the shared picture: a dark bar at
// `serit` (normalized) with a status dot and a red end button.
QImage seritliKare(QSize boyut, const QRectF& serit) {
  QImage k = ornekKare(boyut);
  QPainter p(&k);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The normalized strip is scaled to pixels. For the screenshot test's strip on 1920x1080 this
  // gives a 560x40 bar at x 680.
  const QRectF r(serit.x() * boyut.width(), serit.y() * boyut.height(), serit.width() * boyut.width(),
                 serit.height() * boyut.height());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x26, 0x2b, 0x33));
  p.drawRoundedRect(r, 6, 6);
  // Every detail is sized from the strip height h. The red end button is 2.1h wide and ends 0.3h
  // before the strip's right edge.
  const double h = r.height();
  p.setBrush(QColor(0x0a, 0xcf, 0x97));
  p.drawEllipse(QRectF(r.left() + h * 0.35, r.top() + h * 0.35, h * 0.3, h * 0.3));
  p.setBrush(QColor(0xde, 0xe2, 0xe6));
  p.drawRoundedRect(QRectF(r.left() + h, r.top() + h * 0.4, r.width() * 0.35, h * 0.2), 2, 2);
  p.setBrush(QColor(0xf1, 0x55, 0x6c));
  p.drawRoundedRect(QRectF(r.right() - h * 2.4, r.top() + h * 0.2, h * 2.1, h * 0.6), 4, 4);
  return k;
}

class GoruntuleyiciEkraniTesti : public ArayuzTesti {
 protected:
  // Every control message the screen emits, turned into JSON by Kontrol::json, so tests compare
  // dumps or ozet summaries.
  std::vector<Json> giden;
  // The argument of each full-screen request, in order, so tests can check both how many calls
  // were made and which direction each went.
  std::vector<bool> tamEkranCagrilari;
  // Handed to the screen through saatAyarla, so toolbar hiding and frame age follow ilerle instead
  // of real time.
  ElleSaat saat;
  std::unique_ptr<GoruntuleyiciServisi> servis;
  std::unique_ptr<GoruntuleyiciEkrani> ekran;

  void SetUp() override {
    ArayuzTesti::SetUp();
    auto anahtar = std::make_shared<const CihazKimligi::AnahtarCifti>();
    servis = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                    QStringLiteral("http://127.0.0.1:9"), QStringLiteral("1.0"));
    servis->cihazNo = QStringLiteral("123456789");
    // The screen is built in its own helper so a test can rebuild it at another size or after
    // changing service fields first.
    ekranKur();
  }
  void ekranKur(QSize boyut = {1000, 700}) {
    // Assigning a new screen destroys the previous one. As EkranKapanincaTuslarBirakilir shows,
    // that destruction can itself emit key releases and a full-screen call.
    ekran = std::make_unique<GoruntuleyiciEkrani>(servisler->goruntuleyici, *servis);
    ekran->girdiGonder = [this](const Kontrol::Mesaj& m) { giden.push_back(Kontrol::json(m)); };
    ekran->pencereTamEkran = [this](bool ac) { tamEkranCagrilari.push_back(ac); };
    ekran->saatAyarla(&saat);
    ekran->resize(boyut);
    ekran->show();
    olaylariIsle();
  }
  void TearDown() override {
    ekran.reset();
    servis.reset();
    ArayuzTesti::TearDown();
  }
  // Emits the service change signal and runs queued events, so the screen's reaction is visible as
  // soon as this returns.
  void degisti() {
    emit servis->degisti();
    olaylariIsle();
  }
  // Connected with the input gate open and a frame of the given size.
  void bagla(QSize video = {1920, 1080}) {
    // The session is connected, the channel is open, control is allowed and switched on, and a
    // frame exists. kareGeldi then gives the screen a frame to lay out. giden is cleared last so
    // no message caused by the setup counts in a test.
    servis->durum = GoruntuleyiciDurum::bagli;
    servis->kanalAcik = true;
    servis->kontrolIzinli = true;
    servis->kontrolAcik = true;
    servis->sonKare = ornekKare(video);
    servis->akisVar = true;
    degisti();
    emit servis->kareGeldi();
    ekran->setFocus();
    olaylariIsle();
    giden.clear();
  }
  void fare(QEvent::Type tur, QPointF p, Qt::MouseButton dugme, Qt::MouseButtons dugmeler) {
    // dugme is the button whose state changed. dugmeler is the set of buttons held after the
    // event, which the screen relies on when several are pressed at once.
    QMouseEvent e(tur, p, ekran->mapToGlobal(p), dugme, dugmeler, Qt::NoModifier);
    QCoreApplication::sendEvent(ekran.get(), &e);
  }
  void tus(QEvent::Type tur, const char* ad, Qt::KeyboardModifiers mod = Qt::NoModifier, bool tekrar = false,
           int qtTusu = 0) {
    // Carries the native scan code looked up by name, plus an optional toolkit key (0 by default),
    // with no text. tekrar marks the event as an autorepeat.
    QKeyEvent e(tur, qtTusu, mod, taramaKodu(ad), 0, 0, QString(), tekrar);
    QCoreApplication::sendEvent(ekran.get(), &e);
  }
  // Reduces each message to its type plus its d, k and b fields. For example
  // {"t":"dugme","d":"bas","b":0} becomes "dugme bas 0", and a pointer move has none of these
  // fields, so it becomes just "fare".
  std::vector<std::string> ozet() const {
    std::vector<std::string> l;
    for (const Json& m : giden) {
      std::string s = m.value("t", "");
      if (m.contains("d")) s += " " + m["d"].get<std::string>();
      if (m.contains("k")) s += " " + m["k"].get<std::string>();
      if (m.contains("b")) s += " " + std::to_string(m["b"].get<int>());
      l.push_back(s);
    }
    return l;
  }
};

// ---------------------------------------------------------------- geometry

TEST_F(GoruntuleyiciEkraniTesti, IsaretciEslemesiSiyahBantlarVeYakinlik) {
  // 1920x1080 in 1000x700: 1000 x 562.5, with 68.75 pixels of black above and below.
  bagla();
  // The scale is 1000/1920, so the picture is 1000 wide and 1080·1000/1920 = 562.5 tall, leaving
  // (700−562.5)/2 = 68.75 of black above and below.
  const QRectF r = ekran->resimAlani();
  EXPECT_NEAR(r.left(), 0, 1e-9);
  EXPECT_NEAR(r.top(), 68.75, 1e-9);
  EXPECT_NEAR(r.width(), 1000, 1e-9);
  EXPECT_NEAR(r.height(), 562.5, 1e-9);

  struct Durum {
    double yakinlik;
    QPointF kaydirma;
    QPointF nokta;
    std::optional<QPointF> beklenen;
  };
  // Each case gives zoom, pan, a screen point and the expected normalized point, with nullopt for
  // a point on a black bar. At zoom 2 with pan (−500, −350), screen (0, 0) is content (250, 175),
  // so x = 250/1000 and y = (175−68.75)/562.5. At zoom 4 with pan (0, −275), (100, 0) is content
  // (25, 68.75), which is x 0.025 and the picture's top.
  const Durum durumlar[] = {
      {1, {}, {500, 350}, QPointF(0.5, 0.5)},
      {1, {}, {0, 68.75}, QPointF(0, 0)},
      {1, {}, {1000, 631.25}, QPointF(1, 1)},
      {1, {}, {250, 209.375}, QPointF(0.25, 0.25)},
      {1, {}, {500, 30}, std::nullopt},   // black bar above
      {1, {}, {500, 680}, std::nullopt},  // black bar below
      // Zoom 2 about the centre: pan (-500, -350).
      {2, {-500, -350}, {500, 350}, QPointF(0.5, 0.5)},
      {2, {-500, -350}, {0, 0}, QPointF(0.25, (175 - 68.75) / 562.5)},
      {2, {-500, -350}, {1000, 700}, QPointF(0.75, (525 - 68.75) / 562.5)},
      // Zoom 4 at the top left corner of the picture.
      {4, {0, -275}, {100, 0}, QPointF(0.025, (68.75 - 68.75) / 562.5)},
  };
  // The zoom and pan are asserted back before mapping because _yakinlikUygula may clamp the pan.
  // These cases are chosen inside the bounds, so the requested values are kept.
  for (const Durum& d : durumlar) {
    ekran->_yakinlikUygula(d.yakinlik, d.kaydirma);
    ASSERT_DOUBLE_EQ(ekran->yakinlik(), d.yakinlik);
    ASSERT_NEAR(ekran->kaydirma().x(), d.kaydirma.x(), 1e-9);
    ASSERT_NEAR(ekran->kaydirma().y(), d.kaydirma.y(), 1e-9);
    const auto n = ekran->normalize(d.nokta);
    ASSERT_EQ(n.has_value(), d.beklenen.has_value()) << d.nokta.x() << "," << d.nokta.y() << " @" << d.yakinlik;
    if (!n) continue;
    EXPECT_NEAR(n->x(), d.beklenen->x(), 1e-9);
    EXPECT_NEAR(n->y(), d.beklenen->y(), 1e-9);
  }
}

TEST_F(GoruntuleyiciEkraniTesti, HareketKareBasinaEnFazlaBirKezVeSonKonumla) {
  bagla();
  // Four moves with no frame callback yet: the screen keeps only the latest position and sends
  // nothing until the next frame.
  for (int x : {100, 200, 300, 400}) fare(QEvent::MouseMove, QPointF(x, 350), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(giden.empty());  // nothing before the frame callback
  ASSERT_TRUE(bekle([&] { return !giden.empty(); }, 2000));
  // Waiting past the first send proves the four moves went out as one message and not four.
  QTest::qWait(40);
  olaylariIsle();
  ASSERT_EQ(giden.size(), 1u);
  EXPECT_EQ(giden[0].dump(), R"({"t":"fare","x":0.4,"y":0.5})");

  // Over the black bar: nothing.
  giden.clear();
  // The point is outside the picture, so normalize yields nothing and no position is queued.
  fare(QEvent::MouseMove, QPointF(500, 20), Qt::NoButton, Qt::NoButton);
  QTest::qWait(40);
  olaylariIsle();
  EXPECT_TRUE(giden.empty());
  // Four decimals.
  fare(QEvent::MouseMove, QPointF(333, 333), Qt::NoButton, Qt::NoButton);
  // (333, 333) is x 0.333 and y (333−68.75)/562.5 = 0.46977…, which goes out rounded to four
  // decimals as 0.4698.
  ASSERT_TRUE(bekle([&] { return !giden.empty(); }, 2000));
  EXPECT_EQ(giden.back().dump(), R"({"t":"fare","x":0.333,"y":0.4698})");
}

TEST_F(GoruntuleyiciEkraniTesti, YakinlikSinirlari) {
  bagla();
  const QPointF orta(500, 350);
  // A factor of 10 is clamped to the maximum of 5, and 0.1 is clamped to the minimum of 1, which
  // also resets the pan.
  ekran->_olcekle(10, orta);
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 5);
  ekran->_olcekle(0.1, orta);
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
  EXPECT_EQ(ekran->kaydirma(), QPointF());
  // 1.0005 counts as 1: the pan goes back to zero.
  ekran->_yakinlikUygula(1.0005, QPointF(-10, -10));
  // A zoom within a small tolerance of 1 is treated as exactly 1, so the requested pan (−10, −10)
  // is dropped.
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
  EXPECT_EQ(ekran->kaydirma(), QPointF());
  // Steps stop at 5, and go back down to 1.
  for (int i = 0; i < 12; ++i) ekran->_yakinlikAdim(true);
  // Twelve steps in either direction are more than enough to reach the limits, and the steps stop
  // there instead of overshooting.
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 5);
  for (int i = 0; i < 12; ++i) ekran->_yakinlikAdim(false);
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
  // Real size: one remote pixel per device pixel.
  ekran->gercekBoyut();
  // One remote pixel per device pixel: 1920/(1000·dpr). At a pixel ratio of 1 this is 1.92, which
  // matches the "%192" button text below.
  EXPECT_NEAR(ekran->yakinlik(), 1920.0 / (1000.0 * ekran->devicePixelRatioF()), 1e-9);
  // The fit button shows the zoom in percent.
  EXPECT_TRUE(ekran->sigdirDugmesi()->isVisible());
  EXPECT_EQ(ekran->sigdirDugmesi()->text(), QStringLiteral("%192"));
  EXPECT_EQ(ekran->sigdirDugmesi()->toolTip(), QStringLiteral("Sığdır"));
  ekran->sigdirDugmesi()->click();
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
  EXPECT_FALSE(ekran->sigdirDugmesi()->isVisible());

  // Without video there is no zoom.
  servis->sonKare = QImage();
  // With no frame there is nothing to zoom, so _olcekle leaves the zoom at 1.
  ekran->_olcekle(3, orta);
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
}

TEST_F(GoruntuleyiciEkraniTesti, BoyutDegisinceSigdirir) {
  bagla();
  ekran->_olcekle(2, QPointF(500, 350));
  ASSERT_DOUBLE_EQ(ekran->yakinlik(), 2);
  // Resizing the screen fits the picture again, dropping both the zoom and the pan.
  ekran->resize(900, 650);
  olaylariIsle();
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
  EXPECT_EQ(ekran->kaydirma(), QPointF());
}

TEST_F(GoruntuleyiciEkraniTesti, KaydirmaSinirlari) {
  struct Durum {
    QSize video;
    double yakinlik;
    QPointF istenen;
    QPointF beklenen;
  };
  // At zoom 2 the picture is 2000x1125 and its top sits at 68.75·2 = 137.5, so the pan runs from
  // −1000 to 0 in x and from 700−(68.75+562.5)·2 = −562.5 to −137.5 in y. At zoom 1.2 the height
  // of 675 fits in 700, so y is centred: 12.5 − 82.5 = −70. The portrait picture is 393.75 wide
  // from x 303.125. At zoom 2 its 787.5 width still fits, so x is centred at 106.25 − 606.25 =
  // −500, and y runs down to 700 − 1400 = −700.
  const Durum durumlar[] = {
      // Landscape in 1000x700 (top 68.75, height 562.5): both axes cover the area at zoom 2.
      {{1920, 1080}, 2, {100, 100}, {0, -137.5}},
      {{1920, 1080}, 2, {-5000, -5000}, {-1000, -562.5}},
      {{1920, 1080}, 2, {-300, -200}, {-300, -200}},
      // Zoom 1.2: the height (675) still leaves room, so that axis is centred.
      {{1920, 1080}, 1.2, {-100, 0}, {-100, (700 - 675) / 2.0 - 68.75 * 1.2}},
      // Portrait (393.75 wide from 303.125): at zoom 2 the width is centred.
      {{1080, 1920}, 2, {0, 0}, {(1000 - 787.5) / 2 - 303.125 * 2, 0}},
      {{1080, 1920}, 2, {0, -1000}, {-500, -700}},
  };
  for (const Durum& d : durumlar) {
    bagla(d.video);
    // The zoom is never clamped in these cases. Only the pan is pulled into range.
    ekran->_yakinlikUygula(d.yakinlik, d.istenen);
    EXPECT_DOUBLE_EQ(ekran->yakinlik(), d.yakinlik);
    EXPECT_NEAR(ekran->kaydirma().x(), d.beklenen.x(), 1e-9) << d.istenen.x();
    EXPECT_NEAR(ekran->kaydirma().y(), d.beklenen.y(), 1e-9) << d.istenen.y();
  }

  // Edge panning: near the left edge the picture moves right by the distance into the band.
  bagla();
  // Zoom 2 about the centre, so the pointer can still pan the picture in every direction.
  ekran->_yakinlikUygula(2, QPointF(-500, -350));
  fare(QEvent::MouseMove, QPointF(10, 350), Qt::NoButton, Qt::NoButton);
  // 10 px from the left edge moves the pan by 38, and 5 px from the right edge moves it by 43.
  // Both fit a 48 px band where the shift equals the distance still to go to the edge.
  EXPECT_DOUBLE_EQ(ekran->kaydirma().x(), -500 + 38);
  EXPECT_DOUBLE_EQ(ekran->kaydirma().y(), -350);
  fare(QEvent::MouseMove, QPointF(995, 690), Qt::NoButton, Qt::NoButton);
  EXPECT_DOUBLE_EQ(ekran->kaydirma().x(), -462 - 43);
  EXPECT_DOUBLE_EQ(ekran->kaydirma().y(), -350 - 38);
  // At zoom 1 the pointer at the edge moves nothing.
  ekran->sigdir();
  // After sigdir the zoom is 1 and there is nothing to pan, so the pointer at the edge changes
  // nothing.
  fare(QEvent::MouseMove, QPointF(5, 350), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(ekran->kaydirma(), QPointF());
}

// ---------------------------------------------------------------- mouse and wheel

TEST_F(GoruntuleyiciEkraniTesti, DugmeSirasiVeSiyahBant) {
  bagla();
  const QPointF orta(500, 350);
  // All three at once: position first, then primary, middle, secondary.
  const Qt::MouseButtons uc = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
  // The press names Left, but its mask holds all three buttons. The screen sends one position,
  // then a press for each held button in the order 0, 1, 2. The release with an empty mask then
  // releases all three in the same order, each pair preceded by a position.
  fare(QEvent::MouseButtonPress, orta, Qt::LeftButton, uc);
  fare(QEvent::MouseButtonRelease, orta, Qt::LeftButton, Qt::NoButton);
  const std::vector<std::string> beklenen = {"fare",       "dugme bas 0",   "dugme bas 1",  "dugme bas 2",
                                             "fare",       "dugme birak 0", "dugme birak 1", "dugme birak 2"};
  EXPECT_EQ(ozet(), beklenen);
  EXPECT_EQ(giden[0].dump(), R"({"t":"fare","x":0.5,"y":0.5})");

  // Secondary alone, pressed over the black bar: no position message.
  giden.clear();
  // Over the black bar no position can be given, but the button press and release still go out
  // without one. The held-button state ends at 0.
  fare(QEvent::MouseButtonPress, QPointF(500, 20), Qt::RightButton, Qt::RightButton);
  fare(QEvent::MouseButtonRelease, QPointF(500, 20), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(ozet(), (std::vector<std::string>{"dugme bas 2", "dugme birak 2"}));
  EXPECT_EQ(ekran->basiliDugmeler(), 0);
}

TEST_F(GoruntuleyiciEkraniTesti, TekerlekAltiKatVeKontrolleYakinlik) {
  bagla();
  struct Durum {
    QPoint piksel, aci;
    int dx, dy;
  };
  // The angle delta is sent negated, so a notch of −120 becomes dy 120. When pixel deltas are
  // present they take precedence and are negated and multiplied by 6, as in (0, −7) becoming dy 42
  // and (3, 5) becoming (−18, −30).
  const Durum durumlar[] = {
      {{}, {0, -120}, 0, 120},   // one notch towards the user: scroll down
      {{}, {0, 120}, 0, -120},   // away from the user
      {{}, {-120, 0}, 120, 0},   // to the right
      {{}, {0, -60}, 0, 60},     // half a notch of a finer wheel
      {{0, -7}, {0, -56}, 0, 42},  // a touchpad's pixels win over its angle
      {{3, 5}, {24, 40}, -18, -30},
  };
  for (const Durum& d : durumlar) {
    giden.clear();
    // Each event is sent on its own with giden cleared first, so every case must produce exactly
    // one wheel message.
    QWheelEvent e(QPointF(500, 350), ekran->mapToGlobal(QPointF(500, 350)), d.piksel, d.aci, Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(ekran.get(), &e);
    ASSERT_EQ(giden.size(), 1u);
    EXPECT_EQ(giden[0]["t"], "tekerlek");
    EXPECT_EQ(giden[0]["dx"], d.dx) << d.aci.x() << "," << d.aci.y();
    EXPECT_EQ(giden[0]["dy"], d.dy) << d.aci.x() << "," << d.aci.y();
  }

  // With Control the wheel zooms about the pointer and sends nothing.
  giden.clear();
  // A Control wheel at (200, 300): one notch of +120 zooms in by 1.25 and −120 zooms back out,
  // with nothing sent to the remote side.
  const auto kontrollu = [&](int aciY) {
    QWheelEvent e(QPointF(200, 300), ekran->mapToGlobal(QPointF(200, 300)), QPoint(), QPoint(0, aciY), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(ekran.get(), &e);
  };
  kontrollu(120);
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1.25);
  // The zoom is about the pointer, so (200, 300) still maps to x 0.2, as it does at zoom 1.
  const auto n = ekran->normalize(QPointF(200, 300));
  ASSERT_TRUE(n.has_value());
  EXPECT_NEAR(n->x(), 0.2, 1e-9);  // the point under the pointer stays under it
  kontrollu(-120);
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
  EXPECT_TRUE(giden.empty());
}

// ---------------------------------------------------------------- keyboard

TEST_F(GoruntuleyiciEkraniTesti, YapistirmaTustanOncePanoyuGonderir) {
  bagla();
  int panoSayisi = 0;
  // The clipboard sender records a "pano" message and then waits 30 ms. The expected order shows
  // that the paste key presses are held back until this task finishes.
  ekran->panoGonder = [&]() -> QCoro::Task<void> {
    ++panoSayisi;
    Json m;
    m["t"] = "pano";
    giden.push_back(m);
    // The clipboard takes a while: the keys must wait for it.
    QTimer zaman;
    zaman.setSingleShot(true);
    zaman.start(30);
    co_await zaman;
  };
  // Control goes out at once. The following V is the paste combination, so the clipboard is sent
  // before it.
  tus(QEvent::KeyPress, "ControlLeft", Qt::ControlModifier);
  tus(QEvent::KeyPress, "KeyV", Qt::ControlModifier);
  // Autorepeat presses of V are forwarded as further presses, while the repeat release that the
  // toolkit pairs with each repeat is not forwarded.
  tus(QEvent::KeyPress, "KeyV", Qt::ControlModifier, true);    // held: a repeat
  tus(QEvent::KeyRelease, "KeyV", Qt::ControlModifier, true);  // Qt's repeat pair: not a key-up
  tus(QEvent::KeyPress, "KeyV", Qt::ControlModifier, true);
  tus(QEvent::KeyRelease, "KeyV", Qt::ControlModifier);
  tus(QEvent::KeyRelease, "ControlLeft");
  // Shift+Insert pastes too.
  tus(QEvent::KeyPress, "ShiftLeft", Qt::ShiftModifier);
  // Shift+Insert triggers the clipboard send the same way as Control+V.
  tus(QEvent::KeyPress, "Insert", Qt::ShiftModifier);
  tus(QEvent::KeyRelease, "Insert", Qt::ShiftModifier);
  tus(QEvent::KeyRelease, "ShiftLeft");
  // V without Control is just a key.
  tus(QEvent::KeyPress, "KeyV");
  tus(QEvent::KeyRelease, "KeyV");
  // All 14 expected messages have to arrive, which includes the ones delayed behind each 30 ms
  // clipboard wait.
  ASSERT_TRUE(bekle([&] { return giden.size() >= 14; }, 3000)) << giden.size();
  QTest::qWait(50);
  const std::vector<std::string> beklenen = {
      "tus bas ControlLeft", "pano",          "tus bas KeyV",         "tus bas KeyV",        "tus bas KeyV",
      "tus birak KeyV",      "tus birak ControlLeft", "tus bas ShiftLeft", "pano",           "tus bas Insert",
      "tus birak Insert",    "tus birak ShiftLeft",   "tus bas KeyV",      "tus birak KeyV"};
  EXPECT_EQ(ozet(), beklenen);
  // Two pastes give two clipboard sends. Key repeats of the same combination do not send the
  // clipboard again.
  EXPECT_EQ(panoSayisi, 2);
  EXPECT_TRUE(ekran->basiliTuslar().isEmpty());
}

TEST_F(GoruntuleyiciEkraniTesti, F11TamEkranVeGonderilmez) {
  bagla();
  // F11 is given both as a scan code and as a toolkit key. It switches full screen locally and is
  // never forwarded as a key.
  tus(QEvent::KeyPress, "F11", Qt::NoModifier, false, Qt::Key_F11);
  tus(QEvent::KeyRelease, "F11", Qt::NoModifier, false, Qt::Key_F11);
  EXPECT_EQ(tamEkranCagrilari, std::vector<bool>{true});
  EXPECT_TRUE(servis->tamEkran);
  EXPECT_EQ(ekran->cubuk()->tamEkranDugmesi()->toolTip(), QStringLiteral("Tam ekrandan çık (F11)"));
  // Recognised by the toolkit's key alone as well.
  QKeyEvent e(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
  // An event carrying only Qt::Key_F11 and no scan code also toggles, so detection does not depend
  // on the native code.
  QCoreApplication::sendEvent(ekran.get(), &e);
  EXPECT_EQ(tamEkranCagrilari, (std::vector<bool>{true, false}));
  EXPECT_FALSE(servis->tamEkran);
  EXPECT_EQ(ekran->cubuk()->tamEkranDugmesi()->toolTip(), QStringLiteral("Tam ekran (F11)"));
  // The toolbar button does the same.
  ekran->cubuk()->tamEkranDugmesi()->click();
  // The toolbar button goes through the same toggle, adding a third call that turns full screen
  // on.
  EXPECT_EQ(tamEkranCagrilari, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(giden.empty());

  // A state that ends the picture leaves full screen after the frame.
  servis->durum = GoruntuleyiciDurum::bitti;
  // The bitti state ends the picture, so the screen requests leaving full screen and clears
  // servis->tamEkran.
  degisti();
  EXPECT_EQ(tamEkranCagrilari, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(servis->tamEkran);
}

TEST_F(GoruntuleyiciEkraniTesti, AdsizTusVeKapaliGirdiGonderilmez) {
  bagla();
  // The scan code has no name in the table. The event is still accepted so it goes no further, but
  // nothing is sent.
  QKeyEvent adsiz(QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier, adsizTaramaKodu(), 0, 0);
  QCoreApplication::sendEvent(ekran.get(), &adsiz);
  EXPECT_TRUE(adsiz.isAccepted());
  EXPECT_TRUE(giden.empty());

  // Control switched off: no mouse, wheel or key message, but the zoom still works.
  servis->kontrolAcik = false;
  // With kontrolAcik off, key, button, move and wheel input is dropped, while the local zoom step
  // below still applies.
  degisti();
  tus(QEvent::KeyPress, "KeyA");
  fare(QEvent::MouseButtonPress, QPointF(500, 350), Qt::LeftButton, Qt::LeftButton);
  fare(QEvent::MouseButtonRelease, QPointF(500, 350), Qt::LeftButton, Qt::NoButton);
  fare(QEvent::MouseMove, QPointF(400, 350), Qt::NoButton, Qt::NoButton);
  QWheelEvent tekerlek(QPointF(500, 350), ekran->mapToGlobal(QPointF(500, 350)), QPoint(), QPoint(0, -120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(ekran.get(), &tekerlek);
  ekran->_yakinlikAdim(true);
  QTest::qWait(40);
  olaylariIsle();
  // The streamed dump is evaluated only when the expectation fails, which is when giden has an
  // element to read.
  EXPECT_TRUE(giden.empty()) << giden.front().dump();
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1.25);
  // The cursor shows whether input goes out: an arrow while control is off, a cross once it is
  // back on.
  EXPECT_EQ(ekran->cursor().shape(), Qt::ArrowCursor);
  servis->kontrolAcik = true;
  degisti();
  EXPECT_EQ(ekran->cursor().shape(), Qt::CrossCursor);
}

TEST_F(GoruntuleyiciEkraniTesti, OdakKaybindaHepsiBirakilir) {
  bagla();
  tus(QEvent::KeyPress, "ShiftLeft", Qt::ShiftModifier);
  tus(QEvent::KeyPress, "KeyA", Qt::ShiftModifier);
  fare(QEvent::MouseButtonPress, QPointF(500, 350), Qt::LeftButton, Qt::LeftButton);
  // The move's mask adds the right button, so the screen counts it as held without a press event.
  // The held mask then equals Left|Right, which is 3.
  fare(QEvent::MouseMove, QPointF(520, 350), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
  ASSERT_EQ(ekran->basiliTuslar().size(), 2);
  ASSERT_EQ(ekran->basiliDugmeler(), 3);
  giden.clear();
  // Losing focus releases every held key and button, so nothing stays pressed on the remote
  // computer.
  QFocusEvent kayip(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(ekran.get(), &kayip);
  std::vector<std::string> l = ozet();
  std::sort(l.begin(), l.begin() + 2);  // the keys come from a set
  // Keys are released before buttons. Within the buttons, 0 comes before 2.
  EXPECT_EQ(l, (std::vector<std::string>{"tus birak KeyA", "tus birak ShiftLeft", "dugme birak 0", "dugme birak 2"}));
  EXPECT_TRUE(ekran->basiliTuslar().isEmpty());
  EXPECT_EQ(ekran->basiliDugmeler(), 0);
  // A second loss has nothing left to release.
  giden.clear();
  // The first loss emptied both sets, so a second loss sends nothing.
  QCoreApplication::sendEvent(ekran.get(), &kayip);
  EXPECT_TRUE(giden.empty());
}

TEST_F(GoruntuleyiciEkraniTesti, EkranKapanincaTuslarBirakilirVeTamEkrandanCikilir) {
  bagla();
  tus(QEvent::KeyPress, "ControlLeft", Qt::ControlModifier);
  // Full screen is switched on while Control is held, so destruction has both a key and full
  // screen to undo.
  ekran->_tamEkran();
  giden.clear();
  tamEkranCagrilari.clear();
  ekran.reset();
  // Destroying the screen releases the held Control and leaves full screen with exactly one false
  // call.
  EXPECT_EQ(ozet(), std::vector<std::string>{"tus birak ControlLeft"});
  EXPECT_EQ(tamEkranCagrilari, std::vector<bool>{false});
  EXPECT_FALSE(servis->tamEkran);
}

// ---------------------------------------------------------------- toolbar and menu

TEST_F(GoruntuleyiciEkraniTesti, AracCubuguKendiligindenGizlenir) {
  bagla();
  // Showing the toolbar starts its hide timer from the manual clock's current time.
  ekran->_cubuguGoster();
  EXPECT_TRUE(ekran->cubukGorunur());
  // The timeout is 2500 ms: 2499 ms still shows the toolbar, and the remaining 1 ms hides it on
  // the next check.
  saat.ilerle(2499);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  saat.ilerle(1);
  ekran->_gizlemeDenetle();
  EXPECT_FALSE(ekran->cubukGorunur());
  ASSERT_TRUE(bekle([&] { return ekran->cubuk()->isHidden(); }, 2000));  // faded out, takes no pointer

  // The pointer near the top brings it back, and the time starts again.
  fare(QEvent::MouseMove, QPointF(500, 40), Qt::NoButton, Qt::NoButton);
  // A move near the top shows the toolbar again and restarts its timer.
  EXPECT_TRUE(ekran->cubukGorunur());
  EXPECT_TRUE(ekran->cubuk()->isVisible());
  // 2000 ms after the move at y 40, another move at y 50 restarts the timer, so 4000 ms after the
  // first move it is still shown.
  saat.ilerle(2000);
  fare(QEvent::MouseMove, QPointF(500, 50), Qt::NoButton, Qt::NoButton);
  saat.ilerle(2000);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  // Lower down it does not.
  saat.ilerle(500);
  // This move is 2500 ms after the move at y 50 and is too low to restart the timer, so the next
  // check hides the toolbar.
  fare(QEvent::MouseMove, QPointF(500, 300), Qt::NoButton, Qt::NoButton);
  ekran->_gizlemeDenetle();
  EXPECT_FALSE(ekran->cubukGorunur());

  // An open menu keeps the toolbar; closing it starts the time again.
  ekran->cubuk()->menuDugmesi()->click();
  // While the menu is open the toolbar stays visible whatever the clock says, and its menu button
  // is drawn highlighted.
  EXPECT_TRUE(ekran->menuAcik());
  EXPECT_TRUE(ekran->cubuk()->menuDugmesi()->vurgulu());
  saat.ilerle(10000);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  // A press on the picture closes the menu.
  fare(QEvent::MouseButtonPress, QPointF(500, 600), Qt::LeftButton, Qt::LeftButton);
  // The press on the picture closes the menu, and the timer counts from that moment, again 2499
  // visible and 2500 hidden.
  fare(QEvent::MouseButtonRelease, QPointF(500, 600), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(ekran->menuAcik());
  saat.ilerle(2499);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  saat.ilerle(1);
  ekran->_gizlemeDenetle();
  EXPECT_FALSE(ekran->cubukGorunur());
}

TEST_F(GoruntuleyiciEkraniTesti, AracCubuguDugmeleri) {
  bagla();
  YuzenCubuk* c = ekran->cubuk();
  EXPECT_EQ(c->menuDugmesi()->toolTip(), QStringLiteral("Menü"));
  EXPECT_EQ(c->tamEkranDugmesi()->toolTip(), QStringLiteral("Tam ekran (F11)"));
  EXPECT_EQ(c->bitirDugmesi()->text(), QStringLiteral("Bitir"));
  EXPECT_EQ(c->bitirDugmesi()->toolTip(), QStringLiteral("Bağlantıyı bitir"));
  // Centred, 8 pixels from the top.
  EXPECT_NEAR(c->x() + c->width() / 2.0, ekran->width() / 2.0, 1);
  // With no strip the toolbar sits 8 px from the top.
  EXPECT_EQ(c->y(), 8);
}

TEST_F(GoruntuleyiciEkraniTesti, SeritIcinUstBosluk) {
  // 1000x600 with a 16:9 picture leaves (600−562.5)/2 = 18.75 above it.
  ekran->resize(1000, 600);  // picture 1000 x 562.5 from y 18.75
  olaylariIsle();
  bagla();
  struct Durum {
    std::optional<QRectF> serit;
    double yakinlik;
    QPointF kaydirma;
    int bosluk;
  };
  // A 40 px strip on a 1080 screen. At 562.5 px of picture height it is 20.83 px tall, so a strip
  // at the top ends at 18.75 + 20.83 ≈ 39.6, giving a gap of ceil(39.6) + 4 = 44.
  const double h = 40.0 / 1080;
  // Only a strip at the top that reaches into the centre band pushes the toolbar down. The right
  // edges of 335 and 300 against 310 put the band's left edge between them. At zoom 2 with pan
  // −37.5 the picture top is at 37.5 − 37.5 = 0, and the doubled strip gives ceil(41.7) + 4 = 46.
  // With pan −300 the strip is off screen, so the gap is 0.
  const Durum durumlar[] = {
      {std::nullopt, 1, {}, 0},
      {QRectF(0.35, 0, 0.3, h), 1, {}, int(std::ceil(18.75 + h * 562.5)) + 4},
      {QRectF(0.0, 0, 0.1, h), 1, {}, 0},      // far left: clear of the centre band
      {QRectF(0.9, 0, 0.1, h), 1, {}, 0},      // far right
      {QRectF(0.35, 0.5, 0.3, h), 1, {}, 0},   // lower on the screen
      {QRectF(0.2, 0, 0.135, h), 1, {}, int(std::ceil(18.75 + h * 562.5)) + 4},  // right edge 335 > 310
      {QRectF(0.2, 0, 0.1, h), 1, {}, 0},      // right edge 300 < 310
      // Zoomed so that the strip is scrolled off the top.
      {QRectF(0.35, 0, 0.3, h), 2, {-500, -300}, 0},
      // Zoomed at the top: twice as tall.
      {QRectF(0.35, 0, 0.3, h), 2, {-500, -37.5}, int(std::ceil(h * 562.5 * 2)) + 4},
  };
  for (const Durum& d : durumlar) {
    servis->serit = d.serit;
    // The pan is set before degisti so the gap is computed from the zoomed and panned strip
    // position.
    ekran->_yakinlikUygula(d.yakinlik, d.kaydirma);
    ASSERT_NEAR(ekran->kaydirma().x(), d.kaydirma.x(), 1e-9);
    ASSERT_NEAR(ekran->kaydirma().y(), d.kaydirma.y(), 1e-9);
    degisti();
    EXPECT_EQ(ekran->_ustBosluk(), d.bosluk) << (d.serit ? d.serit->x() : -1) << " z" << d.yakinlik;
    // The toolbar's top is always its base offset of 8 plus the gap.
    EXPECT_EQ(ekran->cubuk()->y(), 8 + d.bosluk);
  }
}

TEST_F(GoruntuleyiciEkraniTesti, AracCubuguUzerindeykenGizlenmez) {
  bagla();
  ekran->_cubuguGoster();
  // The pointer rests on the toolbar: no move, no new enter, the time runs out.
  QEnterEvent gir(QPointF(6, 6), QPointF(6, 6), ekran->cubuk()->mapToGlobal(QPointF(6, 6)));
  // Only an enter event reaches the toolbar, with no move, and that alone keeps it from hiding
  // even after 10 s.
  QCoreApplication::sendEvent(ekran->cubuk(), &gir);
  saat.ilerle(10000);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  // Leaving starts the time.
  saat.ilerle(5000);
  // The leave restarts the timer, so the 5 s spent hovering do not count toward hiding.
  QEvent cik(QEvent::Leave);
  QCoreApplication::sendEvent(ekran->cubuk(), &cik);
  saat.ilerle(2499);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  saat.ilerle(1);
  ekran->_gizlemeDenetle();
  EXPECT_FALSE(ekran->cubukGorunur());

  // Over one of its buttons counts as well.
  QEnterEvent dugmeyeGir(QPointF(4, 4), QPointF(4, 4), ekran->cubuk()->bitirDugmesi()->mapToGlobal(QPointF(4, 4)));
  // Entering one of the toolbar's own buttons also shows the toolbar and holds it open, here for
  // 30 s.
  QCoreApplication::sendEvent(ekran->cubuk()->bitirDugmesi(), &dugmeyeGir);
  EXPECT_TRUE(ekran->cubukGorunur());
  saat.ilerle(30000);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  QCoreApplication::sendEvent(ekran->cubuk(), &cik);

  // From the toolbar onto the open menu, then the menu closes under the pointer.
  ekran->menuAcKapat();
  // Pointer path: onto the toolbar, out of it, then onto the open menu. The menu enter alone keeps
  // the toolbar up.
  QCoreApplication::sendEvent(ekran->cubuk(), &gir);
  QCoreApplication::sendEvent(ekran->cubuk(), &cik);
  QEnterEvent menuyeGir(QPointF(20, 20), QPointF(20, 20), ekran->menu()->mapToGlobal(QPointF(20, 20)));
  QCoreApplication::sendEvent(ekran->menu(), &menuyeGir);
  saat.ilerle(10000);
  ekran->_gizlemeDenetle();
  EXPECT_TRUE(ekran->cubukGorunur());
  ekran->menuKapat();
  // After the menu closes, a full 2500 ms from that moment hides the toolbar.
  saat.ilerle(2500);
  ekran->_gizlemeDenetle();
  EXPECT_FALSE(ekran->cubukGorunur());
}

TEST_F(GoruntuleyiciEkraniTesti, SeritVarkenCubukGercekYerindeGorunur) {
  ekran->resize(1000, 600);  // picture 1000 x 562.5 from y 18.75
  olaylariIsle();
  bagla();
  // A tall strip (a small host screen shown large): the toolbar sits well below the top band.
  servis->serit = QRectF(0.35, 0, 0.3, 0.1);
  degisti();
  const QRect c = ekran->cubuk()->geometry();
  // The strip is 0.1 × 562.5 = 56.25 tall from y 18.75, so the gap is ceil(75) + 4 = 79 and the
  // toolbar's top is 8 + 79 = 87, below the top band.
  ASSERT_EQ(c.top(), 8 + int(std::ceil(18.75 + 56.25)) + 4);
  ASSERT_GT(c.top(), GoruntuleyiciEkrani::ustBolge);
  // A point three quarters down the toolbar, which lies well outside the top band that normally
  // brings it back.
  const QPointF icinde(c.center().x(), c.top() + c.height() * 0.75);
  // Moves the clock by exactly the hide timeout and asserts that the toolbar hid, so each check
  // starts from a hidden toolbar.
  const auto gizle = [&] {
    saat.ilerle(GoruntuleyiciEkrani::cubukGizlemeMs);
    ekran->_gizlemeDenetle();
    ASSERT_FALSE(ekran->cubukGorunur());
  };

  // The pointer where the toolbar sits brings it back.
  gizle();
  fare(QEvent::MouseMove, icinde, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(ekran->cubukGorunur());
  // So does the way down to it from the top, past the top band.
  gizle();
  fare(QEvent::MouseMove, QPointF(c.center().x(), GoruntuleyiciEkrani::ustBolge + 4), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(ekran->cubukGorunur());
  // Beside it and below it, no.
  gizle();
  fare(QEvent::MouseMove, QPointF(c.left() - 60, c.center().y()), Qt::NoButton, Qt::NoButton);
  fare(QEvent::MouseMove, QPointF(c.center().x(), c.bottom() + 40), Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(ekran->cubukGorunur());

  // A click where the hidden toolbar sits shows it and reaches nothing remote.
  QTest::qWait(20);
  olaylariIsle();
  giden.clear();
  // The press lands where the hidden toolbar sits. It shows the toolbar and is kept from the
  // remote side, along with its move and release.
  fare(QEvent::MouseButtonPress, icinde, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(ekran->cubukGorunur());
  fare(QEvent::MouseMove, icinde + QPointF(3, 0), Qt::NoButton, Qt::LeftButton);
  fare(QEvent::MouseButtonRelease, icinde + QPointF(3, 0), Qt::LeftButton, Qt::NoButton);
  // No summary may start with "dugme". Position messages may still appear, but no button press or
  // release.
  for (const std::string& m : ozet()) EXPECT_NE(m.rfind("dugme", 0), 0u) << m;
  EXPECT_EQ(ekran->basiliDugmeler(), 0);
  // The next click on the picture goes out as usual.
  giden.clear();
  fare(QEvent::MouseButtonPress, QPointF(500, 400), Qt::LeftButton, Qt::LeftButton);
  fare(QEvent::MouseButtonRelease, QPointF(500, 400), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(ozet(), (std::vector<std::string>{"fare", "dugme bas 0", "fare", "dugme birak 0"}));
}

TEST_F(GoruntuleyiciEkraniTesti, SeritliCubukGoruntusu) {
  // The strip covers 680 to 1240 of 1920 and the top 40 of 1080. In a 1280x720 screen the picture
  // fills exactly, so the strip is 26.7 px tall.
  const QRectF serit(680.0 / 1920, 0, 560.0 / 1920, 40.0 / 1080);
  for (const bool koyu : {false, true}) {
    if (koyu) {
      qApp->setPalette(ZelvanoTema::koyu());
      qApp->setStyleSheet(ZelvanoTema::stilSayfasi(true));
    }
    ZelvanoTema::etkinKoyuAyarla(koyu);
    ekranKur({1280, 720});
    bagla();
    servis->serit = serit;
    servis->sonKare = seritliKare({1920, 1080}, serit);
    degisti();
    // Hidden, then shown by the pointer over its place below the strip.
    saat.ilerle(GoruntuleyiciEkrani::cubukGizlemeMs);
    ekran->_gizlemeDenetle();
    ASSERT_TRUE(bekle([&] { return ekran->cubuk()->isHidden(); }, 2000));
    const QRect c = ekran->cubuk()->geometry();
    // The toolbar's top must lie below the strip, whose bottom is at 720·40/1080 = 26.7.
    EXPECT_GT(c.top(), 720.0 * 40 / 1080);
    fare(QEvent::MouseMove, QPointF(c.center()), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(ekran->cubukGorunur());
    ASSERT_TRUE(bekle([&] { return !ekran->cubuk()->graphicsEffect()->isEnabled(); }, 2000));  // faded in
    goruntuKaydet(*ekran, koyu ? QStringLiteral("goruntuleyici-serit-cubuk-koyu") : QStringLiteral("goruntuleyici-serit-cubuk"));
  }
  // The theme is put back to light so later tests do not inherit the dark palette and style sheet.
  ZelvanoTema::etkinKoyuAyarla(false);
  ZelvanoTema::uygula(*qApp);
}

TEST_F(GoruntuleyiciEkraniTesti, MenuVeCubuktakiTiklamaUzagaGitmez) {
  bagla();
  ekran->menuAcKapat();
  olaylariIsle();
  giden.clear();
  QWidget* icerik = ekran->menu()->widget();
  QLabel* baslik = icerik->findChild<QLabel*>(QStringLiteral("menuBolumu"));
  ASSERT_TRUE(baslik);
  const auto satirlar = icerik->findChildren<BilgiSatiri*>();
  ASSERT_FALSE(satirlar.isEmpty());
  QLabel* satirEtiketi = satirlar[0]->findChild<QLabel*>();
  auto* uzaklastir = icerik->findChild<QAbstractButton*>(QStringLiteral("menuUzaklastir"));
  ASSERT_TRUE(uzaklastir);
  ASSERT_FALSE(uzaklastir->isEnabled());  // at zoom 1
  QLabel* oran = icerik->findChild<QLabel*>(QStringLiteral("menuYakinlik"));

  // Sends press, release, double click, release, move and wheel in the order the toolkit delivers
  // them, then waits so a queued pointer move would have gone out.
  const auto tikla = [&](QWidget* w, QPointF p) {
    for (const QEvent::Type tur : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                   QEvent::MouseButtonRelease}) {
      const bool bas = tur != QEvent::MouseButtonRelease;
      QMouseEvent e(tur, p, w->mapToGlobal(p), Qt::LeftButton, bas ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &e);
    }
    QMouseEvent hareket(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &hareket);
    QWheelEvent tekerlek(p, w->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &tekerlek);
    QTest::qWait(20);  // a pending pointer move would go out now
    olaylariIsle();
  };
  struct Hedef {
    const char* ad;
    QWidget* w;
  };
  const Hedef hedefler[] = {{"bolum", baslik},
                            {"bilgi satiri", satirlar[0]},
                            {"bilgi etiketi", satirEtiketi},
                            {"kapali dugme", uzaklastir},
                            {"oran", oran},
                            {"menu kenari", ekran->menu()},
                            {"cubuk kenari", ekran->cubuk()}};
  for (const Hedef& h : hedefler) {
    ASSERT_TRUE(h.w) << h.ad;
    // The menu and toolbar frames are hit at their (2, 2) corner, which is their own margin. Every
    // other target is hit at its centre.
    const QPointF p = h.w == ekran->cubuk() || h.w == ekran->menu() ? QPointF(2, 2) : QRectF(h.w->rect()).center();
    tikla(h.w, p);
    EXPECT_TRUE(ekran->menuAcik()) << h.ad;
    EXPECT_TRUE(giden.empty()) << h.ad << ": " << (giden.empty() ? "" : giden.front().dump());
    EXPECT_EQ(ekran->basiliDugmeler(), 0) << h.ad;
    giden.clear();
  }
}

TEST_F(GoruntuleyiciEkraniTesti, MenuYakinlastirirkenYerindeKalir) {
  bagla();
  servis->serit = QRectF(0.35, 0, 0.3, 40.0 / 1080);
  degisti();
  ekran->menuAcKapat();
  olaylariIsle();
  const QPoint menuYeri = ekran->menu()->pos();
  const QPoint cubukYeri = ekran->cubuk()->pos();
  // Each zoom step changes where the strip appears, but while the menu is open neither the menu
  // nor the toolbar may move.
  for (int i = 0; i < 6; ++i) {
    auto* arti = ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuYakinlastir"));
    ASSERT_TRUE(arti);
    arti->click();
    olaylariIsle();
    ASSERT_TRUE(ekran->menuAcik());
    EXPECT_EQ(ekran->menu()->pos(), menuYeri) << "zoom " << ekran->yakinlik();
    EXPECT_EQ(ekran->cubuk()->pos(), cubukYeri) << "zoom " << ekran->yakinlik();
  }
  for (int i = 0; i < 6; ++i) {
    ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuUzaklastir"))->click();
    olaylariIsle();
    EXPECT_EQ(ekran->menu()->pos(), menuYeri) << "zoom " << ekran->yakinlik();
  }
  // Closed, the toolbar keeps clear of the strip where the zoom puts it again.
  ekran->_yakinlikUygula(1.25, QPointF(-125, -87.5));
  ekran->menuKapat();
  olaylariIsle();
  EXPECT_GT(ekran->_ustBosluk(), 0);
  EXPECT_EQ(ekran->cubuk()->y(), 8 + ekran->_ustBosluk());
}

TEST_F(GoruntuleyiciEkraniTesti, MenuBolumleri) {
  bagla();
  // Section titles (shown upper-case) by their text keys, in order.
  const auto bolumler = [&] {
    QStringList l;
    for (QLabel* b : ekran->menu()->widget()->findChildren<QLabel*>(QStringLiteral("menuBolumu")))
      l << b->property("anahtar").toString();
    return l;
  };
  // With a single screen there is no Ekranlar section.
  servis->ekranlar = {UzakEkran{QStringLiteral("e1"), QStringLiteral("DP-1"), true}};
  ekran->menuAcKapat();
  olaylariIsle();
  EXPECT_EQ(bolumler(), (QStringList{"Görünüm", "Kısayollar", "Kontrol", "Dosyalar", "Bağlantı bilgisi"}));

  // Two monitors: the screens come first; a tap picks one and closes the menu.
  servis->ekranlar = {UzakEkran{QStringLiteral("e1"), QStringLiteral("DP-1"), true},
                      UzakEkran{QStringLiteral("e2"), QStringLiteral("HDMI-2"), false}};
  servis->aktifEkran = QStringLiteral("e2");
  degisti();
  EXPECT_EQ(bolumler(), (QStringList{"Ekranlar", "Görünüm", "Kısayollar", "Kontrol", "Dosyalar", "Bağlantı bilgisi"}));
  auto kartlar = ekran->menu()->widget()->findChildren<EkranKarti*>();
  ASSERT_EQ(kartlar.size(), 2);
  // The primary screen is labelled "Birincil", and any other screen is labelled by its position.
  // The active mark follows aktifEkran, here the second screen.
  EXPECT_EQ(kartlar[0]->etiket(), QStringLiteral("Birincil"));
  EXPECT_FALSE(kartlar[0]->aktif());
  // Named in the viewer's language, not with the host's text ("HDMI-2" here).
  EXPECT_EQ(kartlar[1]->etiket(), QStringLiteral("Ekran 2"));
  EXPECT_TRUE(kartlar[1]->aktif());

  // Control off: no shortcuts (the switch stays); a macOS host (3) has none either.
  servis->kontrolAcik = false;
  // With control switched off the Kısayollar section disappears but the Kontrol section with its
  // switch remains. uzakPlatform 3 also drops the shortcuts.
  degisti();
  EXPECT_EQ(bolumler(), (QStringList{"Ekranlar", "Görünüm", "Kontrol", "Dosyalar", "Bağlantı bilgisi"}));
  servis->kontrolAcik = true;
  servis->uzakPlatform = 3;
  degisti();
  EXPECT_EQ(bolumler(), (QStringList{"Ekranlar", "Görünüm", "Kontrol", "Dosyalar", "Bağlantı bilgisi"}));
  // Control taken away by the host: the section stays, with its switch locked.
  servis->kontrolIzinli = false;
  degisti();
  EXPECT_EQ(bolumler(), (QStringList{"Ekranlar", "Görünüm", "Kontrol", "Dosyalar", "Bağlantı bilgisi"}));

  // Statistics rows.
  AnlikIstatistik o;
  // baglantiTuru 2 shows as TURN and 1 as P2P. 29.6 fps rounds to 30 and 12.4 ms to 12. A bitrate
  // of 4968.7 shows as 5.0 Mbps.
  o.baglantiTuru = 2;
  o.kareHizi = 29.6;
  o.gidisDonus = 12.4;
  o.cozunurluk = QStringLiteral("1920x1080");
  o.bitHizi = 4968.7;
  o.paketKaybi = 0.4;
  servis->sonOlcum = o;
  degisti();
  const auto satirlar = [&] {
    QStringList l;
    for (auto* s : ekran->menu()->widget()->findChildren<BilgiSatiri*>()) l << s->etiket() + "=" + s->deger();
    return l;
  };
  // A loss of 0.4 gives no row. A loss of 2.34 does, shown as "%2.3", and a missing resolution
  // shows a dash.
  EXPECT_EQ(satirlar(), (QStringList{"Cihaz=123 456 789", "Bağlantı yolu=TURN", "Kare hızı=30 fps", "Gecikme=12 ms",
                                     "Çözünürlük=1920x1080", "Bit hızı=5.0 Mbps"}));
  o.baglantiTuru = 1;
  o.paketKaybi = 2.34;
  o.cozunurluk.reset();
  servis->sonOlcum = o;
  degisti();
  EXPECT_EQ(satirlar(), (QStringList{"Cihaz=123 456 789", "Bağlantı yolu=P2P", "Kare hızı=30 fps", "Gecikme=12 ms",
                                     "Çözünürlük=—", "Bit hızı=5.0 Mbps", "Paket kaybı=%2.3"}));

  // Zoom buttons keep the menu open and show the percentage.
  auto* yakin = ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuYakinlastir"));
  ASSERT_TRUE(yakin);
  EXPECT_EQ(yakin->toolTip(), QStringLiteral("Yakınlaştır"));
  EXPECT_FALSE(ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuUzaklastir"))->isEnabled());
  // The zoom buttons keep the menu open. One step in shows %125 and enables the zoom-out button,
  // while fit returns to 1 and closes the menu.
  yakin->click();
  olaylariIsle();
  EXPECT_TRUE(ekran->menuAcik());
  EXPECT_EQ(ekran->menu()->widget()->findChild<QLabel*>(QStringLiteral("menuYakinlik"))->text(), QStringLiteral("%125"));
  EXPECT_TRUE(ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuUzaklastir"))->isEnabled());
  ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuSigdir"))->click();
  EXPECT_DOUBLE_EQ(ekran->yakinlik(), 1);
  EXPECT_FALSE(ekran->menuAcik());
}

TEST_F(GoruntuleyiciEkraniTesti, KisayolSirayaBasarTersineBirakir) {
  bagla();
  ekran->menuAcKapat();
  olaylariIsle();
  QList<QAbstractButton*> kisayollar = ekran->menu()->widget()->findChildren<QAbstractButton*>(QStringLiteral("kisayol"));
  QStringList etiketler;
  for (auto* k : kisayollar) etiketler << k->text();
  EXPECT_EQ(etiketler, (QStringList{"Başlat menüsü (Win)", "Alt + Tab", "Masaüstünü göster (Win + D)",
                                    "Görev Yöneticisi (Ctrl + Shift + Esc)", "Pencereyi kapat (Alt + F4)"}));
  // The fourth shortcut presses Control, Shift and Escape in order and releases them in reverse.
  // The menu closes after the click.
  kisayollar[3]->click();
  EXPECT_EQ(ozet(), (std::vector<std::string>{"tus bas ControlLeft", "tus bas ShiftLeft", "tus bas Escape",
                                              "tus birak Escape", "tus birak ShiftLeft", "tus birak ControlLeft"}));
  EXPECT_FALSE(ekran->menuAcik());
}

TEST_F(GoruntuleyiciEkraniTesti, KisayollarUzakSisteminTuslari) {
  struct Durum {
    const char* ad;
    int platform;
    QStringList etiketler;
    std::vector<std::vector<std::string>> tuslar;
  };
  const QStringList windows = {"Başlat menüsü (Win)", "Alt + Tab", "Masaüstünü göster (Win + D)",
                               "Görev Yöneticisi (Ctrl + Shift + Esc)", "Pencereyi kapat (Alt + F4)"};
  const std::vector<std::vector<std::string>> windowsTuslari = {
      {"MetaLeft"}, {"AltLeft", "Tab"}, {"MetaLeft", "KeyD"}, {"ControlLeft", "ShiftLeft", "Escape"}, {"AltLeft", "F4"}};
  // An unknown platform (0) falls back to the Windows set. Platform 5 gets the Linux set with its
  // four entries.
  const Durum durumlar[] = {
      {"bilinmeyen sistem", 0, windows, windowsTuslari},
      {"Windows", 1, windows, windowsTuslari},
      {"Linux", 5,
       {"Uygulama menüsü (Super)", "Alt + Tab", "Komut çalıştır (Alt + F2)", "Pencereyi kapat (Alt + F4)"},
       {{"MetaLeft"}, {"AltLeft", "Tab"}, {"AltLeft", "F2"}, {"AltLeft", "F4"}}},
  };
  bagla();
  for (const Durum& d : durumlar) {
    servis->uzakPlatform = d.platform;
    degisti();
    QStringList etiketler;
    for (size_t i = 0; i < d.tuslar.size(); ++i) {
      // A shortcut click closes the menu, so it is reopened before each shortcut is tried.
      if (!ekran->menuAcik()) ekran->menuAcKapat();
      olaylariIsle();
      const auto kisayollar = ekran->menu()->widget()->findChildren<QAbstractButton*>(QStringLiteral("kisayol"));
      ASSERT_EQ(kisayollar.size(), qsizetype(d.tuslar.size())) << d.ad;
      if (i == 0) {
        for (auto* k : kisayollar) etiketler << k->text();
      }
      // Every key goes down in order and comes up in reverse.
      giden.clear();
      // The click sends each key of the shortcut down in order and then up in reverse, which the
      // expected list is built to match.
      kisayollar[qsizetype(i)]->click();
      std::vector<std::string> beklenen;
      for (const std::string& t : d.tuslar[i]) beklenen.push_back("tus bas " + t);
      for (auto it = d.tuslar[i].rbegin(); it != d.tuslar[i].rend(); ++it) beklenen.push_back("tus birak " + *it);
      EXPECT_EQ(ozet(), beklenen) << d.ad << " " << i;
    }
    EXPECT_EQ(etiketler, d.etiketler) << d.ad;
    // A Windows key, its Task Manager or its Start menu mean nothing on a Linux desktop.
    if (d.platform == 5) {
      for (const QString& e : std::as_const(etiketler)) {
        EXPECT_FALSE(e.contains(QStringLiteral("Win")) || e.contains(QStringLiteral("Görev")) ||
                     e.contains(QStringLiteral("Başlat")))
            << e.toStdString();
      }
    }
  }
  ekran->menuAcKapat();
  olaylariIsle();
  QTest::qWait(200);
  goruntuKaydet(*ekran, QStringLiteral("goruntuleyici-menu-linux"));
}

TEST_F(GoruntuleyiciEkraniTesti, KontrolGeriAlininca) {
  bagla();
  ekran->menuAcKapat();
  olaylariIsle();
  const auto anahtar = [&] { return ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("kontrolAnahtari")); };
  const auto kisayollar = [&] {
    return ekran->menu()->widget()->findChildren<QAbstractButton*>(QStringLiteral("kisayol"));
  };
  ASSERT_TRUE(anahtar());
  EXPECT_TRUE(anahtar()->isEnabled());
  EXPECT_TRUE(anahtar()->isChecked());

  // The host's user takes control away: a notice, the switch off and locked
  // with the reason, shortcuts greyed out and sending nothing, input dropped.
  servis->kontrolIzinli = false;
  // kontrolIzniDegisti being false marks a change just made by the host. It produces one notice
  // and is then cleared to nullopt, so another degisti does not repeat the notice.
  servis->kontrolIzniDegisti = false;
  degisti();
  QTest::qWait(50);
  EXPECT_TRUE(ekran->geciciBildirimler().contains(QStringLiteral("Karşı taraf fare ve klavye kontrolünü kapattı.")));
  EXPECT_FALSE(servis->kontrolIzniDegisti.has_value());
  ASSERT_TRUE(ekran->menuAcik());
  ASSERT_TRUE(anahtar());
  EXPECT_FALSE(anahtar()->isEnabled());
  EXPECT_FALSE(anahtar()->isChecked());
  EXPECT_TRUE(ekran->menu()->widget()->findChild<QLabel*>(QStringLiteral("kontrolKapaliNedeni")));
  ASSERT_FALSE(kisayollar().isEmpty());
  for (auto* k : kisayollar()) {
    EXPECT_FALSE(k->isEnabled());
    // Disabled shortcut buttons are clicked anyway, and the summary below shows they send nothing.
    k->click();
  }
  // Real pointer and key input through QTest is dropped as well while control is not allowed.
  QTest::mouseMove(ekran.get(), QPoint(300, 300));
  QTest::keyClick(ekran.get(), Qt::Key_A);
  olaylariIsle();
  EXPECT_TRUE(ozet().empty());

  // And back again.
  servis->kontrolIzinli = true;
  servis->kontrolIzniDegisti = true;
  degisti();
  QTest::qWait(50);
  EXPECT_TRUE(ekran->geciciBildirimler().contains(
      QStringLiteral("Karşı taraf fare ve klavye kontrolüne yeniden izin verdi.")));
  ASSERT_TRUE(anahtar());
  EXPECT_TRUE(anahtar()->isEnabled());
  EXPECT_TRUE(anahtar()->isChecked());
  for (auto* k : kisayollar()) EXPECT_TRUE(k->isEnabled());
}

TEST_F(GoruntuleyiciEkraniTesti, BaglantiKalitesiRozeti) {
  EXPECT_FALSE(ekran->kaliteRozeti()->isVisible());
  bagla();
  BaglantiKalitesi* r = ekran->kaliteRozeti();
  ASSERT_TRUE(r->isVisible());
  // Before any measurement the badge reads "Ölçülüyor…". It sits in the bottom-left corner at (8,
  // height − 9).
  EXPECT_EQ(r->metin(), QString::fromUtf8("Ölçülüyor…"));
  // Bottom-left corner, inside the screen.
  EXPECT_EQ(r->geometry().bottomLeft(), QPoint(8, ekran->height() - 9));

  struct Durum {
    double gidisDonus, kareHizi, kayip, bitHizi;
    int kareYasiMs;
    BaglantiKalitesi::Seviye seviye;
    const char* metin;
  };
  using S = BaglantiKalitesi::Seviye;
  // The bitrate is shown in Mbps with one decimal, so 4200 becomes 4.2. A round trip of 310 ms, a
  // loss of 6.5, or 4 fps with a 900 ms frame age each give zayif. A frame age of 3500 ms gives
  // durgun, with the "not updating" prefix.
  const Durum durumlar[] = {
      {24, 30, 0, 4200, 0, S::iyi, "24 ms · 30 fps · 4.2 Mbps"},
      {310, 30, 0, 4200, 0, S::zayif, "310 ms · 30 fps · 4.2 Mbps"},
      {40, 29, 6.5, 900, 0, S::zayif, "40 ms · 29 fps · 0.9 Mbps"},
      {40, 4, 0, 300, 900, S::zayif, "40 ms · 4 fps · 0.3 Mbps"},
      {40, 0, 0, 0, 3500, S::durgun, "Görüntü güncellenmiyor · 40 ms · 0 fps · 0.0 Mbps"},
  };
  for (const Durum& d : durumlar) {
    AnlikIstatistik o;
    o.gidisDonus = d.gidisDonus;
    o.kareHizi = d.kareHizi;
    o.paketKaybi = d.kayip;
    o.bitHizi = d.bitHizi;
    servis->sonOlcum = o;
    // kareGeldi stamps the time of the last frame and the clock then moves by kareYasiMs, so the
    // frame age is exactly that number of milliseconds when degisti evaluates it.
    emit servis->kareGeldi();
    saat.ilerle(d.kareYasiMs);
    degisti();
    EXPECT_EQ(r->seviye(), d.seviye) << d.metin;
    EXPECT_EQ(r->metin(), QString::fromUtf8(d.metin));
  }
  goruntuKaydet(*ekran, QStringLiteral("goruntuleyici-kalite-durgun"));
  // A new frame makes it fresh again.
  emit servis->kareGeldi();
  degisti();
  EXPECT_NE(r->seviye(), S::durgun);
  EXPECT_FALSE(r->metin().startsWith(QString::fromUtf8("Görüntü güncellenmiyor")));

  // It never takes a click meant for the remote picture.
  giden.clear();
  const QPoint uzerinde = r->geometry().center();
  // The click lands on the badge, yet a button message still goes out, so the badge lets pointer
  // input pass through to the picture.
  QTest::mouseClick(ekran.get(), Qt::LeftButton, Qt::NoModifier, uzerinde);
  olaylariIsle();
  bool dugmeGitti = false;
  for (const Json& m : giden) dugmeGitti |= m.value("t", "") == "dugme";
  EXPECT_TRUE(dugmeGitti);

  servis->durum = GoruntuleyiciDurum::bitti;
  degisti();
  EXPECT_FALSE(r->isVisible());
}

// ---------------------------------------------------------------- status card and notices

TEST_F(GoruntuleyiciEkraniTesti, DurumKartiHerDurumda) {
  struct Durum {
    GoruntuleyiciDurum durum;
    bool yenidenBaglanma;
    QString baslik;
    QString metin;
    QStringList dugmeler;
    bool donen;
    bool parola;
  };
  const QString mesaj = QStringLiteral("Hizmet mesajı");
  // Each state has its title, text, buttons, spinner flag and password field flag. A pending
  // reconnect deadline turns the connecting title into the reconnecting one.
  const Durum durumlar[] = {
      {GoruntuleyiciDurum::parolaGerekli, false, "Parola gerekiyor",
       "Karşı taraf parola istiyor. Ekranındaki parolayı girin.", {"Vazgeç", "Bağlan"}, false, true},
      {GoruntuleyiciDurum::hata, false, "Bağlanılamadı", mesaj, {"Kapat", "Tekrar dene"}, false, false},
      {GoruntuleyiciDurum::bitti, false, "Oturum sona erdi", mesaj, {"Kapat", "Tekrar dene"}, false, false},
      {GoruntuleyiciDurum::onayBekleniyor, false, "Onay bekleniyor", mesaj, {"Vazgeç"}, true, false},
      {GoruntuleyiciDurum::bos, false, "Bağlanılıyor…", mesaj, {"Vazgeç"}, true, false},
      {GoruntuleyiciDurum::baglaniyor, false, "Bağlanılıyor…", mesaj, {"Vazgeç"}, true, false},
      {GoruntuleyiciDurum::kuruluyor, false, "Bağlanılıyor…", mesaj, {"Vazgeç"}, true, false},
      {GoruntuleyiciDurum::baglaniyor, true, "Yeniden bağlanılıyor…", mesaj, {"Vazgeç"}, true, false},
  };
  for (const Durum& d : durumlar) {
    servis->durum = d.durum;
    servis->mesaj = mesaj;
    // Any value of yenidenBaglanmaSonu counts as a reconnect, so 1 is enough here.
    servis->yenidenBaglanmaSonu = d.yenidenBaglanma ? std::optional<qint64>(1) : std::nullopt;
    degisti();
    const std::string ad = goruntuleyiciDurumAdi(d.durum).toStdString();
    ASSERT_TRUE(ekran->durumKarti()->isVisible()) << ad;
    EXPECT_EQ(ekran->durumKarti()->width(), 400);
    EXPECT_EQ(ekran->kartBasligi()->text(), d.baslik) << ad;
    // The device number is shown in groups of three digits.
    EXPECT_EQ(ekran->kartNumarasi()->text(), QStringLiteral("123 456 789"));
    EXPECT_EQ(ekran->kartMetni()->text(), d.metin) << ad;
    QStringList dugmeler;
    for (QPushButton* b : ekran->kartDugmeleri()) dugmeler << b->text();
    EXPECT_EQ(dugmeler, d.dugmeler) << ad;
    EXPECT_EQ(ekran->kartSimgesi()->donen(), d.donen) << ad;
    EXPECT_EQ(ekran->parolaAlani()->isVisible(), d.parola) << ad;
    EXPECT_FALSE(ekran->cubuk()->isVisible()) << ad;
  }
  // Colours of the final states.
  servis->durum = GoruntuleyiciDurum::hata;
  degisti();
  EXPECT_EQ(ekran->kartSimgesi()->renk(), QColor(0xFFF1556C));
  servis->durum = GoruntuleyiciDurum::bitti;
  degisti();
  EXPECT_EQ(ekran->kartSimgesi()->renk(), QColor(0xFF0ACF97));
  // A session that was lost, not closed, gets no green check.
  servis->olaganBitis = false;
  degisti();
  // The colour shows how a session ended: red for hata, green for bitti when it ended normally,
  // amber when olaganBitis is false.
  EXPECT_EQ(ekran->kartSimgesi()->renk(), QColor(ZelvanoTema::kehribar));
  servis->olaganBitis = true;
  // An empty text is left out.
  servis->mesaj.reset();
  degisti();
  // When mesaj is empty the text label is hidden, not shown blank.
  EXPECT_FALSE(ekran->kartMetni()->isVisible());
}

TEST(GoruntuleyiciBitisi, OlaganKodlar) {
  // Only these four codes count as a normal ending. Lost connections, server restarts, blocked
  // devices, an empty code and unknown codes all count as abnormal.
  for (const char* kod : {"KullaniciKapatti", "HostKapatti", "YoneticiSonlandirdi", "KotuyeKullanimBildirildi"})
    EXPECT_TRUE(GoruntuleyiciServisi::olaganBitisKodu(QString::fromLatin1(kod))) << kod;
  for (const char* kod : {"BaglantiKoptu", "HostBaglantisiKoptu", "IstemciBaglantisiKoptu", "BaglantiKurulamadi",
                          "SunucuYenidenBasladi", "CihazEngellendi", "", "Bilinmeyen"})
    EXPECT_FALSE(GoruntuleyiciServisi::olaganBitisKodu(QString::fromLatin1(kod))) << kod;
}

TEST_F(GoruntuleyiciEkraniTesti, ParolaKartiGoruntusu) {
  servis->durum = GoruntuleyiciDurum::parolaGerekli;
  degisti();
  EXPECT_EQ(ekran->parolaAlani()->placeholderText(), QStringLiteral("Parola"));
  EXPECT_EQ(ekran->parolaAlani()->echoMode(), QLineEdit::Password);
  ekran->parolaAlani()->setText(QStringLiteral("abc123"));
  goruntuKaydet(*ekran, QStringLiteral("goruntuleyici-parola"));
  servis->durum = GoruntuleyiciDurum::hata;
  servis->mesaj = QStringLiteral("Karşı cihaz çevrimdışı.");
  degisti();
  goruntuKaydet(*ekran, QStringLiteral("goruntuleyici-hata"));
}

TEST_F(GoruntuleyiciEkraniTesti, CihazNumarasiKartlardaVeMenude) {
  // The screen exists before the viewer starts connecting and learns the number.
  servis->cihazNo.clear();
  // The screen is built while the number is still empty and the number is set afterwards, so the
  // cards must read it at each update and not at construction.
  ekranKur();
  servis->cihazNo = QStringLiteral("987654321");
  struct Durum {
    GoruntuleyiciDurum durum;
    const char* goruntu;
  };
  const Durum durumlar[] = {{GoruntuleyiciDurum::baglaniyor, nullptr},
                            {GoruntuleyiciDurum::parolaGerekli, "goruntuleyici-kart-parola-numara"},
                            {GoruntuleyiciDurum::onayBekleniyor, nullptr},
                            {GoruntuleyiciDurum::bitti, nullptr},
                            {GoruntuleyiciDurum::hata, "goruntuleyici-kart-hata-numara"}};
  for (const Durum& d : durumlar) {
    servis->durum = d.durum;
    servis->mesaj = d.durum == GoruntuleyiciDurum::hata ? std::optional<QString>(QStringLiteral("Karşı cihaz çevrimdışı."))
                                                       : std::nullopt;
    degisti();
    const std::string ad = goruntuleyiciDurumAdi(d.durum).toStdString();
    // The number shows on the card in every state, including the finished and error states.
    EXPECT_TRUE(ekran->kartNumarasi()->isVisible()) << ad;
    EXPECT_EQ(ekran->kartNumarasi()->text(), QStringLiteral("987 654 321")) << ad;
    if (d.durum == GoruntuleyiciDurum::parolaGerekli) ekran->parolaAlani()->setText(QStringLiteral("abc123"));
    if (d.goruntu) goruntuKaydet(*ekran, QString::fromLatin1(d.goruntu));
  }
  bagla();
  ekran->menuAcKapat();
  olaylariIsle();
  const auto satirlar = ekran->menu()->widget()->findChildren<BilgiSatiri*>();
  ASSERT_FALSE(satirlar.isEmpty());
  EXPECT_EQ(satirlar[0]->etiket(), QStringLiteral("Cihaz"));
  EXPECT_EQ(satirlar[0]->deger(), QStringLiteral("987 654 321"));
}

TEST_F(GoruntuleyiciEkraniTesti, RozetlerVeGeciciBildirimler) {
  bagla();
  EXPECT_TRUE(ekran->rozetler().isEmpty());
  // girisEkrani and sinyalYenileniyor are states shown as persistent badges. panoAlindi and
  // girdiEngellendi are one-shot events.
  servis->girisEkrani = true;
  servis->sinyalYenileniyor = true;
  servis->panoAlindi = true;
  servis->girdiEngellendi = true;
  degisti();
  QStringList rozetler;
  for (GoruntuRozeti* r : ekran->rozetler()) rozetler << r->metin();
  EXPECT_EQ(rozetler, (QStringList{"Karşı bilgisayar giriş ekranında. Art arda yanlış Windows parolası hesabı kilitleyebilir.",
                                   "Sunucu bağlantısı yenileniyor; görüntü sürüyor…"}));
  // Under the toolbar, at most 560 wide.
  EXPECT_EQ(ekran->rozetler()[0]->y(), 56);
  // The badges sit below the toolbar at y 56 and are at most 560 px wide.
  EXPECT_LE(ekran->rozetler()[0]->width(), 560);
  // Each flag gives one transient message and is cleared.
  EXPECT_FALSE(servis->panoAlindi);
  // Each one-shot flag produces one transient notice and is reset. That is why the second degisti
  // leaves the count at 2.
  EXPECT_FALSE(servis->girdiEngellendi);
  EXPECT_EQ(ekran->geciciBildirimler(),
            (QStringList{"Karşı tarafın panosu kopyalandı.",
                         "Karşı bilgisayar fare ve klavyeyi kabul etmiyor (ör. kilit ekranı ya da yönetici penceresi)."}));
  degisti();
  EXPECT_EQ(ekran->geciciBildirimler().size(), 2);
  // The server linked this viewer's account to the host: said once, by name.
  servis->hesapBaglandi = QStringLiteral("ali@ornek.com");
  degisti();
  // hesapBaglandi is consumed the same way: one notice naming the account, then the field goes
  // back to empty.
  EXPECT_FALSE(servis->hesapBaglandi.has_value());
  ASSERT_EQ(ekran->geciciBildirimler().size(), 3);
  EXPECT_EQ(ekran->geciciBildirimler().back(),
            "Hesabınız (ali@ornek.com) bu cihaza bağlandı: bu cihaz artık parola sormadan bağlanabileceğiniz cihazlar "
            "arasında.");

  // Zoom 1.5 about the centre, with pan (500, 350) × −0.5, so the screenshot shows a zoomed
  // picture with the menu open.
  ekran->_yakinlikUygula(1.5, QPointF(-250, -175));
  ekran->menuAcKapat();
  servis->ekranlar = {UzakEkran{QStringLiteral("e1"), QStringLiteral("DP-1"), true},
                      UzakEkran{QStringLiteral("e2"), QStringLiteral("HDMI-2"), false}};
  servis->aktifEkran = QStringLiteral("e1");
  AnlikIstatistik o;
  o.baglantiTuru = 1;
  o.kareHizi = 30;
  o.gidisDonus = 3;
  o.cozunurluk = QStringLiteral("1920x1080");
  o.bitHizi = 4968.7;
  servis->sonOlcum = o;
  degisti();
  // The toolbar and menu fade in, so the screenshot waits for the fade to finish.
  QTest::qWait(200);  // the fade-in
  olaylariIsle();
  goruntuKaydet(*ekran, QStringLiteral("goruntuleyici-bagli-menu"));
}

TEST_F(GoruntuleyiciEkraniTesti, BagliGorunumGoruntusu) {
  ekran->resize(1280, 800);
  olaylariIsle();
  bagla();
  ekran->_cubuguGoster();
  QTest::qWait(200);
  olaylariIsle();
  goruntuKaydet(*ekran, QStringLiteral("goruntuleyici-bagli"));
  // The picture is painted, centred between black bars.
  const QImage g = ekran->grab().toImage();
  // At 1280x800 the 16:9 picture is 720 tall with 40 px bars, so (20, 20) and (1260, 780) lie in
  // the black bars while the centre shows the picture.
  EXPECT_EQ(g.pixelColor(20, 20), QColor(Qt::black));
  EXPECT_EQ(g.pixelColor(1260, 780), QColor(Qt::black));  // (the bottom-left corner holds the connection badge)
  EXPECT_NE(g.pixelColor(640, 400), QColor(Qt::black));
}

// ---------------------------------------------------------------- overlays of the main screen

TEST_F(GoruntuleyiciEkraniTesti, BaglantiSorunuSeridi) {
  // A host error with "Connection refused" is recognised: the banner gets a headline, a sentence,
  // the server address and the code in small print.
  host->durum = HostDurum::hata;
  host->hata = QStringLiteral("Connection refused");
  BaglantiSorunu serit(*host);
  serit.resize(720, serit.heightForWidth(720));
  serit.show();
  olaylariIsle();
  // gerekli decides from the host state alone whether the banner should show.
  EXPECT_TRUE(BaglantiSorunu::gerekli(*host));
  const QString html = serit.metin();
  EXPECT_TRUE(html.startsWith(QStringLiteral("<b>Sunucuya bağlanılamıyor. </b>Sunucuya ulaşılamıyor."))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("127.0.0.1"))) << html.toStdString();
  EXPECT_TRUE(html.endsWith(QStringLiteral("<small>&nbsp;&nbsp;(BAGLANTI)</small>"))) << html.toStdString();
  EXPECT_EQ(serit.dugme()->text(), QStringLiteral("Yeniden dene"));
  goruntuKaydet(serit, QStringLiteral("baglanti-sorunu"));

  // An unrecognised failure: its text, no code.
  host->hata = QStringLiteral("Garip <hata>");
  // A text that is not recognised is shown as is, HTML-escaped (< becomes &lt;), after the
  // headline and without a code.
  host->notifyListeners();
  olaylariIsle();
  EXPECT_EQ(serit.metin(), QStringLiteral("<b>Sunucuya bağlanılamıyor. </b>Garip &lt;hata&gt;"));

  // The button starts the host again (which fails against the closed port).
  host->durum = HostDurum::baglantiYok;
  host->hata.reset();
  serit.dugme()->click();
  EXPECT_TRUE(baslatmaBasarisiz());
  host->durum = HostDurum::cevrimici;
  EXPECT_FALSE(BaglantiSorunu::gerekli(*host));
}

TEST(LazerKatmani, KonumVeIsaretci) {
  LazerKatmani k;
  k.resize(800, 600);
  // The laser layer ignores the mouse, so pointer input goes to the picture underneath.
  EXPECT_TRUE(k.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(k.merkez().has_value());
  k.konumAyarla(QPointF(0.25, 0.5));
  ASSERT_TRUE(k.merkez().has_value());
  // A normalized position is scaled by the widget size: (0.25, 0.5) in 800x600 becomes (200, 300).
  EXPECT_EQ(*k.merkez(), QPointF(200, 300));
  QImage g(k.size(), QImage::Format_ARGB32_Premultiplied);
  g.fill(Qt::transparent);
  k.render(&g, QPoint(), QRegion(), QWidget::DrawChildren);
  const QColor orta = g.pixelColor(200, 300);
  // The dot is drawn opaque and red at its centre, while a far corner stays fully transparent.
  EXPECT_GT(orta.red(), 200);
  EXPECT_GT(orta.alpha(), 200);
  EXPECT_EQ(g.pixelColor(600, 100).alpha(), 0);
  // nullopt clears the position, so nothing is drawn at the old spot.
  k.konumAyarla(std::nullopt);
  g.fill(Qt::transparent);
  k.render(&g, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(g.pixelColor(200, 300).alpha(), 0);
}

}  // namespace
