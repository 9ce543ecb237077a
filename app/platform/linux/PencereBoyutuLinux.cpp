// The window modes' backend on Linux/X11, built on Qt's window flags: the
// strip is a frameless tool window that stays on top. What Qt has no flag for
// (leaving the taskbar, asking whether the window is still above) goes to the
// window manager through EWMH messages. Qt places windows in logical pixels;
// the rules speak device pixels, so everything is scaled on the way.
#include "platform/PencereBoyutu.h"
#include "platform/PencereSistemi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Qt::WindowFlags seritBayraklari() { return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint; }

Display* xEkrani() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x ? x->display() : nullptr;
}

Atom atom(Display* d, const char* ad) { return XInternAtom(d, ad, False); }

// The X window as it is now: changing the flags can give the window a new
// native window, and QWidget::winId() keeps reporting the first one.
Window xPenceresi(QWidget* p) { return Window(p->windowHandle()->winId()); }

// Adds or removes a _NET_WM_STATE entry of a managed window (EWMH: a message to the root window).
void netDurum(QWidget* p, const char* ad, bool ekle) {
  Display* d = xEkrani();
  if (!d || !p->windowHandle()) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xPenceresi(p);
  e.xclient.message_type = atom(d, "_NET_WM_STATE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = ekle ? 1 : 0;
  e.xclient.data.l[1] = long(atom(d, ad));
  e.xclient.data.l[2] = 0;
  e.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

// The window's _NET_WM_STATE entries; none when there is no X connection or window to ask.
std::optional<std::vector<Atom>> netDurumlari(QWidget* p) {
  Display* d = xEkrani();
  if (!d || !p->windowHandle()) return std::nullopt;
  Atom tur = None;
  int bicim = 0;
  unsigned long adet = 0, kalan = 0;
  unsigned char* veri = nullptr;
  if (XGetWindowProperty(d, xPenceresi(p), atom(d, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &tur, &bicim, &adet,
                         &kalan, &veri) != Success)
    return std::nullopt;
  std::vector<Atom> l;
  for (unsigned long i = 0; veri && i < adet; ++i) l.push_back(reinterpret_cast<Atom*>(veri)[i]);
  if (veri) XFree(veri);
  return l;
}

bool iceriyor(const std::vector<Atom>& l, const char* ad) {
  const Atom a = atom(xEkrani(), ad);
  return std::find(l.begin(), l.end(), a) != l.end();
}

// Whether the window manager keeps the window above the others. Without a
// window manager to ask, the flag is all there is; a window the manager has
// not taken yet has no state to read.
bool ustteMi(QWidget* p) {
  if (!xEkrani() || !p->windowHandle()) return p->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  const auto l = netDurumlari(p);
  return !l || l->empty() || iceriyor(*l, "_NET_WM_STATE_ABOVE");
}

// Whether the manager shows it on the taskbar; not when there is nobody to ask.
bool gorevCubugundaMi(QWidget* p) {
  const auto l = netDurumlari(p);
  return l && !iceriyor(*l, "_NET_WM_STATE_SKIP_TASKBAR");
}

QScreen* ekranOf(QWidget* p) {
  QScreen* e = p->screen();
  return e ? e : QGuiApplication::primaryScreen();
}

double olcekOf(QWidget* p) { return ekranOf(p) ? ekranOf(p)->devicePixelRatio() : 1.0; }

int cihaz(int v, double o) { return int(std::lround(v * o)); }
int mantiksal(int v, double o) { return int(std::lround(v / o)); }
QRect cihaz(const QRect& r, double o) { return QRect(cihaz(r.x(), o), cihaz(r.y(), o), cihaz(r.width(), o), cihaz(r.height(), o)); }
QPoint cihaz(const QPoint& p, double o) { return QPoint(cihaz(p.x(), o), cihaz(p.y(), o)); }
QPoint mantiksal(const QPoint& p, double o) { return QPoint(mantiksal(p.x(), o), mantiksal(p.y(), o)); }
QSize mantiksal(const QSize& s, double o) { return QSize(mantiksal(s.width(), o), mantiksal(s.height(), o)); }

// The window shown again without taking the focus from whoever has it.
void etkinlestirmedenGosterOf(QWidget* p) {
  const bool onceki = p->testAttribute(Qt::WA_ShowWithoutActivating);
  p->setAttribute(Qt::WA_ShowWithoutActivating, true);
  if (p->isMinimized()) p->setWindowState(p->windowState() & ~Qt::WindowMinimized);
  p->show();
  p->setAttribute(Qt::WA_ShowWithoutActivating, onceki);
}

class PencereSistemiLinux : public PencereSistemi {
 public:
  bool var() override { return p(); }

  Hal hal() override {
    QWidget* w = p();
    Hal h;
    h.gorunur = w->isVisible();
    h.kucuk = w->isMinimized();
    h.buyuk = w->isMaximized();
    h.onPlanda = w->isActiveWindow();
    h.ustte = ustteMi(w);
    h.seritStilinde = w->windowFlags() == seritBayraklari();
    h.gorevCubugunda = gorevCubugundaMi(w);
    return h;
  }

  double olcek() override { return olcekOf(p()); }

  QRect calismaAlani() override {
    QScreen* e = ekranOf(p());
    return e ? cihaz(e->availableGeometry(), olcekOf(p())) : QRect(0, 0, 1920, 1080);
  }

  int sanalUst() override {
    QScreen* e = ekranOf(p());
    return e ? cihaz(e->virtualGeometry().top(), olcekOf(p())) : 0;
  }

  std::optional<QPoint> imlec() override { return cihaz(QCursor::pos(), olcekOf(p())); }
  bool imlecUstunde() override { return p()->frameGeometry().contains(QCursor::pos()); }
  std::optional<QRect> dis() override { return cihaz(p()->frameGeometry(), olcekOf(p())); }

  std::optional<int> cerceve() override {
    const double o = olcekOf(p());
    return cihaz(p()->frameGeometry().height(), o) - cihaz(p()->height(), o);
  }

  std::optional<QRect> yerlesim() override {
    const double o = olcekOf(p());
    return QRect(cihaz(p()->pos(), o), QSize(cihaz(p()->width(), o), cihaz(p()->height(), o)));
  }
  // Qt reports the normal geometry of a restored window as its geometry.
  std::optional<QRect> normalYerlesim() override { return yerlesim(); }

  Stil stil() override { return Stil{qint64(p()->windowFlags().toInt()), 0}; }
  Stil varsayilanStil(Varsayilan v) override {
    return v == Varsayilan::seritten ? Stil{qint64(Qt::WindowFlags(Qt::Window).toInt()), 0} : stil();
  }

  void normaleDon() override { p()->setWindowState(Qt::WindowNoState); }
  void seritStiliVer(const Stil&) override { p()->setWindowFlags(seritBayraklari()); }

  void stilVer(const Stil& s) override {
    const auto b = Qt::WindowFlags::fromInt(int(s.stil));
    if (p()->windowFlags() != b) p()->setWindowFlags(b);
  }

  void seritiYerlestir(const QRect& d) override {
    QWidget* w = p();
    const double o = olcekOf(w);
    // Frameless: the outer rectangle is the window itself.
    w->setGeometry(QRect(mantiksal(d.topLeft(), o), mantiksal(d.size(), o)));
    etkinlestirmedenGosterOf(w);
    w->raise();
  }

  void gorevCubugundanCikar() override {
    netDurum(p(), "_NET_WM_STATE_SKIP_TASKBAR", true);
    netDurum(p(), "_NET_WM_STATE_SKIP_PAGER", true);
  }

  void usteAl() override {
    netDurum(p(), "_NET_WM_STATE_ABOVE", true);
    p()->raise();
  }

  void etkinlestirmedenGoster() override { etkinlestirmedenGosterOf(p()); }

  void normalPencereyeYerlestir(const std::optional<QPoint>& yer, const QSize& boyut) override {
    QWidget* w = p();
    const double o = olcekOf(w);
    w->move(yer ? mantiksal(*yer, o) : w->pos());
    w->resize(mantiksal(boyut, o));
    etkinlestirmedenGosterOf(w);
  }

  void tasi(const QPoint& yer) override { p()->move(mantiksal(yer, olcekOf(p()))); }

  void disiYerlestir(const QRect& d) override {
    QWidget* w = p();
    const double o = olcekOf(w);
    // Qt moves the frame and sizes the client: the frame stays as thick as it is.
    const QRect simdi = cihaz(w->frameGeometry(), o);
    const QSize cerceve = simdi.size() - QSize(cihaz(w->width(), o), cihaz(w->height(), o));
    w->move(mantiksal(d.topLeft(), o));
    w->resize(mantiksal(d.size() - cerceve, o));
  }

  void goster() override {
    QWidget* w = p();
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
  }

  void oneAl() override {
    p()->raise();
    p()->activateWindow();
  }

  void altaIndir() override { p()->lower(); }
  void kucult() override { p()->showMinimized(); }
  void gizle() override { p()->hide(); }

  void tamEkranaGec() override {
    p()->showFullScreen();
    p()->raise();
  }

  void tamEkrandanCik() override { p()->setWindowState(p()->windowState() & ~Qt::WindowFullScreen); }

  void yerlesimeDon(const std::optional<QRect>& y) override {
    QWidget* w = p();
    if (y) {
      const double o = olcekOf(w);
      w->move(mantiksal(y->topLeft(), o));
      w->resize(mantiksal(y->size(), o));
    }
    w->show();
  }

  void buyut() override { p()->showMaximized(); }

  void icGorunumuOturt() override {
    QWidget* w = p();
    for (QObject* o : w->children()) {
      auto* c = qobject_cast<QWidget*>(o);
      if (!c || c->isWindow()) continue;
      // One pixel lower first: the content lays itself out again even when the size did not change.
      const QSize boyut = w->size();
      c->resize(boyut.width(), std::max(0, boyut.height() - 1));
      c->resize(boyut);
      break;
    }
  }

  void yenidenCiz(bool cerceveyle) override {
    QWidget* w = p();
    w->update();
    if (!cerceveyle) return;
    for (QWidget* c : w->findChildren<QWidget*>()) c->update();
  }

 private:
  static QWidget* p() { return PencereBoyutu::pencere(); }
};

}  // namespace

std::unique_ptr<PencereSistemi> PencereSistemi::platform() { return std::make_unique<PencereSistemiLinux>(); }
