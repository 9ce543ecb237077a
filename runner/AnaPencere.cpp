#include "AnaPencere.h"

#include "RunnerYerel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

AnaPencere::AnaPencere(std::function<void()> kapatildi, QWidget* ust)
    : QWidget(ust, Qt::Window), _kapatildi(std::move(kapatildi)) {
  setObjectName(QStringLiteral("anaPencere"));
  setWindowTitle(QString::fromUtf8(RunnerKurallari::kPencereBasligi));
}

bool AnaPencere::olustur(const RunnerKurallari::Dikdortgen& g) {
  setGeometry(g.x, g.y, g.genislik, g.yukseklik);
  winId();
  QWindow* pencere = windowHandle();
  if (!pencere || !pencere->handle()) return false;
  // The size is that of the whole window, title bar included, as far as the
  // platform knows its frame before the window is shown.
  const QMargins m = pencere->frameMargins();
  if (!m.isNull())
    setGeometry(g.x + m.left(), g.y + m.top(), std::max(1, g.genislik - m.left() - m.right()),
                std::max(1, g.yukseklik - m.top() - m.bottom()));
  RunnerYerel::pencereyiHazirla(this);
  return true;
}

QWidget* AnaPencere::gorunum() const {
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow()) return w;
  }
  return nullptr;
}

void AnaPencere::gosterIstegi() {
  if (!isVisible() || isMinimized()) {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // A view that was hidden may not repaint by itself: nudge its size.
    if (QWidget* v = gorunum()) {
      const QSize boyut = v->size();
      v->resize(boyut.width(), std::max(0, boyut.height() - 1));
      v->resize(boyut);
      v->repaint();
    }
  }
  raise();
  activateWindow();
}

bool AnaPencere::aracPenceresi() const {
  return windowType() == Qt::Tool || RunnerYerel::aracPenceresiStiliVar(this);
}

void AnaPencere::closeEvent(QCloseEvent* olay) {
  if (aracPenceresi()) {
    olay->ignore();
    return;
  }
  if (_kapatildi) _kapatildi();
  olay->accept();
  // The main window's end is the process's end, whatever other windows the
  // library still has open. (quit() would close those first and come back here.)
  QCoreApplication::exit(0);
}

void AnaPencere::changeEvent(QEvent* olay) {
  QWidget::changeEvent(olay);
  if (olay->type() == QEvent::WindowStateChange && isMinimized() && aracPenceresi()) {
    // Undo it once the window system has finished minimising.
    QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
  }
}

RunnerKurallari::Dikdortgen anaPencereGeometrisi() {
  QScreen* ekran = QGuiApplication::primaryScreen();
  if (!ekran) return {0, 0, RunnerKurallari::kPencereGenisligi, RunnerKurallari::kPencereYuksekligi};
  // Qt reports the work area in logical pixels; the rules take physical ones.
  const double olcek = ekran->devicePixelRatio();
  const QRect a = ekran->availableGeometry();
  const RunnerKurallari::Dikdortgen fiziksel{
      static_cast<int>(std::lround(a.x() * olcek)), static_cast<int>(std::lround(a.y() * olcek)),
      static_cast<int>(std::lround(a.width() * olcek)), static_cast<int>(std::lround(a.height() * olcek))};
  return RunnerKurallari::geometri(fiziksel, olcek);
}
