// Window rules of the runner's main window, on Qt's offscreen platform.
#include "AnaPencere.h"

#include "RunnerTestYardimcilari.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Records the sizes the library's view is given.
class BoyutKaydi : public QObject {
 public:
  // Every Resize size in arrival order; the show test reads the last two.
  QList<QSize> boyutlar;
  // Counts paint events, so tests can wait for the view to be drawn.
  int boyama = 0;
  bool eventFilter(QObject*, QEvent* olay) override {
    if (olay->type() == QEvent::Resize) boyutlar << static_cast<QResizeEvent*>(olay)->size();
    if (olay->type() == QEvent::Paint) ++boyama;
    // Returning false lets the view still receive every event.
    return false;
  }
};

class AnaPencereTest : public testing::Test {
 protected:
  int kapatildi = 0;
  // The callback runs when the window accepts a close; the close table expects one call per
  // accepted close.
  AnaPencere pencere{[this] { ++kapatildi; }};
  QWidget* gorunum = nullptr;
  BoyutKaydi kayit;

  void SetUp() override {
    // An ASSERT in SetUp stops the test before the view is added if olustur fails.
    ASSERT_TRUE(pencere.olustur({10, 20, 640, 400}));
    // What the library does: its view fills the window through a layout.
    auto* duzen = new QVBoxLayout(&pencere);
    duzen->setContentsMargins(0, 0, 0, 0);
    gorunum = new QWidget(&pencere);
    duzen->addWidget(gorunum);
    // Installed last, so sizes from the layout's first setup before showing are not recorded.
    gorunum->installEventFilter(&kayit);
  }
};

TEST_F(AnaPencereTest, OlusturulduguGeometride) {
  // The given rectangle is the whole window, frame included.
  EXPECT_EQ(pencere.frameGeometry(), QRect(10, 20, 640, 400));
  EXPECT_LE(pencere.geometry().width(), 640);
  EXPECT_EQ(pencere.windowTitle(), QStringLiteral("Zelvano"));
  // A native window handle already exists before the window is shown.
  EXPECT_TRUE(pencere.internalWinId() != 0);
  EXPECT_FALSE(pencere.isVisible());
}

TEST_F(AnaPencereTest, GosterIstegiGizliPencereyiGosterirVeGorunumuYeniler) {
  pencere.gosterIstegi();
  EXPECT_TRUE(pencere.isVisible());
  // Waits up to two seconds for a first paint. The wait result is not checked here; the checks
  // below fail instead.
  olanaKadar([&] { return kayit.boyama > 0; }, 2000);
  // One pixel less in height, then back, then painted.
  const QSize tam = gorunum->size();
  ASSERT_GE(kayit.boyutlar.size(), 2);
  EXPECT_EQ(kayit.boyutlar.at(kayit.boyutlar.size() - 2), QSize(tam.width(), tam.height() - 1));
  EXPECT_EQ(kayit.boyutlar.last(), tam);
  EXPECT_EQ(tam, pencere.size());
  EXPECT_GT(kayit.boyama, 0);
}

TEST_F(AnaPencereTest, GosterIstegiKucultulmusPencereyiGeriYukler) {
  pencere.show();
  pencere.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(pencere.isMinimized());
  pencere.gosterIstegi();
  EXPECT_FALSE(pencere.isMinimized());
  EXPECT_TRUE(pencere.isVisible());
}

TEST_F(AnaPencereTest, GorunurPencereyeGosterIstegiBoyutuDegistirmez) {
  pencere.show();
  olanaKadar([&] { return kayit.boyama > 0; }, 2000);
  // Drops the sizes from the first show, so that only resizes caused by the request would appear.
  kayit.boyutlar.clear();
  pencere.gosterIstegi();
  EXPECT_TRUE(pencere.isVisible());
  EXPECT_TRUE(kayit.boyutlar.isEmpty());
}

struct KapatmaDurumu {
  bool seritModu;
  bool kapanir;
};

class KapatmaTablosu : public AnaPencereTest, public testing::WithParamInterface<KapatmaDurumu> {};

TEST_P(KapatmaTablosu, KapatmaVeKucultme) {
  // Strip mode is a Qt::Tool window, which aracPenceresi must report.
  if (GetParam().seritModu) pencere.setWindowFlag(Qt::Tool, true);
  pencere.show();
  ASSERT_EQ(pencere.aracPenceresi(), GetParam().seritModu);

  // The user's close, as the window system delivers it.
  QCloseEvent kapat;
  QCoreApplication::sendEvent(&pencere, &kapat);
  // A normal window accepts the close and calls back once; a strip ignores it and never calls
  // back.
  EXPECT_EQ(kapat.isAccepted(), GetParam().kapanir);
  EXPECT_EQ(kapatildi, GetParam().kapanir ? 1 : 0);

  if (!GetParam().kapanir) {
    // Minimising a strip is undone.
    pencere.setWindowState(Qt::WindowMinimized);
    // The restore is not immediate, so it is polled for up to two seconds.
    EXPECT_TRUE(olanaKadar([&] { return !pencere.isMinimized(); }, 2000));
  }
}

INSTANTIATE_TEST_SUITE_P(Kapatma, KapatmaTablosu,
                         testing::Values(KapatmaDurumu{false, true}, KapatmaDurumu{true, false}),
                         [](const testing::TestParamInfo<KapatmaDurumu>& i) {
                           return std::string(i.param.seritModu ? "seritModu" : "normal");
                         });

TEST_F(AnaPencereTest, NormalPencereKucultulmusKalir) {
  pencere.show();
  pencere.setWindowState(Qt::WindowMinimized);
  // A condition that is never true just runs events for 200 ms, giving any restore a chance to
  // happen.
  olanaKadar([] { return false; }, 200);
  EXPECT_TRUE(pencere.isMinimized());
}

TEST(AnaPencereGeometrisi, BirincilEkranaGore) {
  // The offscreen screen: its work area is the whole screen, scale 1.
  const QRect alan = QGuiApplication::primaryScreen()->availableGeometry();
  // Derived from the primary screen's work area at scale 1, capped at 1120 by 740.
  const auto g = anaPencereGeometrisi();
  const auto beklenen =
      RunnerKurallari::geometri({alan.x(), alan.y(), alan.width(), alan.height()}, 1.0);
  EXPECT_EQ(g, beklenen);
  EXPECT_LE(g.genislik, 1120);
  EXPECT_LE(g.yukseklik, 740);
}

}  // namespace
