// Window modes on Linux/X11, built on Qt's window flags: the strip is a
// frameless tool window that stays on top. What Qt has no flag for (leaving
// the taskbar, asking whether the window is still above) goes to the window
// manager through EWMH messages.
#include "platform/PencereBoyutu.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Qt::WindowFlags seritBayraklari() { return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint; }

std::optional<Qt::WindowFlags> kayitliBayraklar;
struct TamEkranKaydi {
  Qt::WindowFlags bayraklar;
  QRect konum;  // frame position, client size
  bool buyutulmus = false;
};
std::optional<TamEkranKaydi> tamEkranKaydi;
struct Surukleme {
  QPoint imlec;
  QPoint pencere;
};
std::optional<Surukleme> surukleme;
QTimer* kareZamani = nullptr;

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

// Whether the window's _NET_WM_STATE holds `ad`; true when there is no window manager to ask.
bool netDurumVar(QWidget* p, const char* ad) {
  Display* d = xEkrani();
  if (!d || !p->windowHandle()) return true;
  Atom tur = None;
  int bicim = 0;
  unsigned long adet = 0, kalan = 0;
  unsigned char* veri = nullptr;
  if (XGetWindowProperty(d, xPenceresi(p), atom(d, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &tur, &bicim, &adet,
                         &kalan, &veri) != Success)
    return true;
  bool var = false;
  const Atom a = atom(d, ad);
  for (unsigned long i = 0; veri && i < adet; ++i)
    if (reinterpret_cast<Atom*>(veri)[i] == a) var = true;
  if (veri) XFree(veri);
  return var;
}

// Whether the window manager keeps the window above the others. Without a
// window manager to ask, the flag is all there is.
bool ustteMi(QWidget* p) {
  Display* d = xEkrani();
  if (!d || !p->windowHandle()) return p->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  Atom tur = None;
  int bicim = 0;
  unsigned long adet = 0, kalan = 0;
  unsigned char* veri = nullptr;
  if (XGetWindowProperty(d, xPenceresi(p), atom(d, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &tur, &bicim, &adet,
                         &kalan, &veri) != Success)
    return true;
  bool ustte = false;
  const Atom ust = atom(d, "_NET_WM_STATE_ABOVE");
  for (unsigned long i = 0; veri && i < adet; ++i)
    if (reinterpret_cast<Atom*>(veri)[i] == ust) ustte = true;
  if (veri) XFree(veri);
  // A window the manager has not taken yet has no state to read.
  return ustte || adet == 0;
}

QScreen* ekranOf(QWidget* p) {
  QScreen* e = p->screen();
  return e ? e : QGuiApplication::primaryScreen();
}

double olcekOf(QWidget* p) { return ekranOf(p) ? ekranOf(p)->devicePixelRatio() : 1.0; }

QRect cihaz(const QRect& r, double o) {
  return QRect(int(std::lround(r.x() * o)), int(std::lround(r.y() * o)), int(std::lround(r.width() * o)),
               int(std::lround(r.height() * o)));
}
QPoint mantiksal(const QPoint& p, double o) { return QPoint(int(std::lround(p.x() / o)), int(std::lround(p.y() / o))); }

// The window shown again without taking the focus from whoever has it.
void etkinlestirmedenGoster(QWidget* p) {
  const bool onceki = p->testAttribute(Qt::WA_ShowWithoutActivating);
  p->setAttribute(Qt::WA_ShowWithoutActivating, true);
  if (p->isMinimized()) p->setWindowState(p->windowState() & ~Qt::WindowMinimized);
  p->show();
  p->setAttribute(Qt::WA_ShowWithoutActivating, onceki);
}

}  // namespace

void PencereBoyutu::_gorunumuKaydet() {
  if (oncekiGorunum || seritKipi || sistemKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  oncekiGorunum = gorunumKodu(p->isVisible(), p->isMinimized(), p->isActiveWindow());
}

void PencereBoyutu::_icGorunumuOturt() {
  QWidget* p = pencere();
  if (!p) return;
  for (QObject* o : p->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    // One pixel lower first: the content lays itself out again even when the size did not change.
    const QSize boyut = p->size();
    w->resize(boyut.width(), std::max(0, boyut.height() - 1));
    w->resize(boyut);
    break;
  }
}

void PencereBoyutu::_yeniKare() {
  QWidget* p = pencere();
  if (!p) return;
  p->update();
  for (QWidget* w : p->findChildren<QWidget*>()) w->update();
  if (!kareZamani) {
    kareZamani = new QTimer(QCoreApplication::instance());
    kareZamani->setSingleShot(true);
    QObject::connect(kareZamani, &QTimer::timeout, [] {
      if (QWidget* w = pencere()) w->update();
    });
  }
  kareZamani->start(120);  // a newer request replaces a pending one
}

void PencereBoyutu::seritAc(int genislik, int yukseklik) {
  if (sistemKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  if (seritKipi && seritBoyutu == QSize(genislik, yukseklik)) return;
  if (!seritKipi) {
    _gorunumuKaydet();
    if (p->isMaximized() || p->isMinimized()) p->setWindowState(Qt::WindowNoState);
    normalKonum = QRect(p->pos(), p->size());
    kayitliBayraklar = p->windowFlags();
    p->setWindowFlags(seritBayraklari());
    seritKipi = true;
  }
  seritBoyutu = QSize(genislik, yukseklik);
  const double o = olcekOf(p);
  QScreen* e = ekranOf(p);
  const QRect alan = e ? cihaz(e->availableGeometry(), o) : QRect(0, 0, 1920, 1080);
  const QRect r = seritKonumuHesapla(seritBoyutu, o, alan, seritYeri);
  // Frameless: the outer rectangle is the window itself.
  p->setGeometry(QRect(mantiksal(r.topLeft(), o), QSize(int(std::lround(r.width() / o)), int(std::lround(r.height() / o)))));
  if (!p->isVisible() || p->isMinimized()) {
    etkinlestirmedenGoster(p);
    netDurum(p, "_NET_WM_STATE_SKIP_TASKBAR", true);
    netDurum(p, "_NET_WM_STATE_SKIP_PAGER", true);
  }
  p->raise();
  _icGorunumuOturt();
  _yeniKare();
}

void PencereBoyutu::seritiKoru() {
  if (!seritKipi || sistemKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  if (p->windowFlags() != seritBayraklari()) {
    // Someone turned it back into a normal window: make it a strip again.
    seritKipi = false;
    const QSize b = seritBoyutu;
    seritBoyutu = QSize();
    seritAc(b.width(), b.height());
    return;
  }
  const bool gizliYaDaKucuk = !p->isVisible() || p->isMinimized();
  if (gizliYaDaKucuk) etkinlestirmedenGoster(p);
  // The manager may not have taken the new window when the strip opened: ask again until it has.
  if (!netDurumVar(p, "_NET_WM_STATE_SKIP_TASKBAR")) {
    netDurum(p, "_NET_WM_STATE_SKIP_TASKBAR", true);
    netDurum(p, "_NET_WM_STATE_SKIP_PAGER", true);
  }
  if (gizliYaDaKucuk || !ustteMi(p)) {
    netDurum(p, "_NET_WM_STATE_ABOVE", true);
    p->raise();
    _yeniKare();
  }
}

void PencereBoyutu::seritKapat() {
  if (!seritKipi || sistemKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  p->setWindowFlags(kayitliBayraklar.value_or(Qt::Window));
  kayitliBayraklar.reset();
  seritKipi = false;
  seritSurukleBitir();
  otoKonum.reset();
  if (!kabukKipi || !normalKonum) {
    p->move(p->pos());
    p->resize(QSize(700, 560));
  } else {
    p->move(normalKonum->topLeft());
    p->resize(normalKonum->size());
  }
  etkinlestirmedenGoster(p);
  _icGorunumuOturt();
  _yeniKare();
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
  oncekiGorunumeDon();
}

std::optional<SeritDikdortgeni> PencereBoyutu::seritDikdortgeni() {
  if (!seritKipi || sistemKipi) return std::nullopt;
  QWidget* p = pencere();
  if (!p) return std::nullopt;
  return SeritDikdortgeni::from(cihaz(p->frameGeometry(), olcekOf(p)));
}

void PencereBoyutu::seritSurukleBasla() {
  if (!seritKipi || sistemKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  surukleme = Surukleme{QCursor::pos(), p->pos()};
}

void PencereBoyutu::seritSurukle() {
  if (!surukleme || !seritKipi || sistemKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  const QScreen* e = ekranOf(p);
  const int sanalUst = e ? e->virtualGeometry().top() : 0;
  const QPoint hedef = surukleHedefi(surukleme->pencere, surukleme->imlec, QCursor::pos(), sanalUst);
  p->move(hedef);
  const double o = olcekOf(p);
  seritYeri = QPoint(int(std::lround(hedef.x() * o)), int(std::lround(hedef.y() * o)));
}

void PencereBoyutu::seritSurukleBitir() { surukleme.reset(); }
bool PencereBoyutu::surukleniyor() { return surukleme.has_value(); }

void PencereBoyutu::oneGetir() {
  _gorunumuKaydet();
  if (sistemKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  const bool gizliYaDaKucuk = !p->isVisible() || p->isMinimized();
  if (p->isMinimized()) p->setWindowState(p->windowState() & ~Qt::WindowMinimized);
  p->show();
  if (gizliYaDaKucuk) {
    _icGorunumuOturt();
    _yeniKare();
  }
  if (!seritKipi) {
    p->raise();
    p->activateWindow();
  }
}

void PencereBoyutu::oncekiGorunumeDon() {
  if (seritKipi || sistemKipi) return;
  const std::optional<int> g = oncekiGorunum;
  oncekiGorunum.reset();
  QWidget* p = pencere();
  if (!g || !p) return;
  switch (*g) {
    case arkada: p->lower(); break;
    case kucultulmus: p->showMinimized(); break;
    case gizli: p->hide(); break;
    default: break;
  }
}

bool PencereBoyutu::gorunurMu() {
  if (sistemKipi) return false;
  QWidget* p = pencere();
  return p && p->isVisible() && !p->isMinimized();
}

bool PencereBoyutu::imlecUstunde() {
  if (sistemKipi) return true;
  QWidget* p = pencere();
  return p && p->frameGeometry().contains(QCursor::pos());
}

void PencereBoyutu::istemciYuksekligi(double icerik) {
  icerikYuksekligi = icerik;
  if (seritKipi || kabukKipi || sistemKipi) return;
  QWidget* p = pencere();
  if (!p || p->isMaximized()) return;
  const double o = olcekOf(p);
  QScreen* e = ekranOf(p);
  if (!e) return;
  const QRect dis = cihaz(p->frameGeometry(), o);
  const int cerceve = dis.height() - int(std::lround(p->height() * o));
  const Uydurma u = yukseklikHesapla(icerik, enAzYukseklik, o, dis, cerceve, cihaz(e->availableGeometry(), o), otoKonum);
  if (!u.uygula) return;
  p->move(mantiksal(u.dis.topLeft(), o));
  p->resize(p->width(), int(std::lround((u.dis.height() - cerceve) / o)));
  otoKonum = u.dis.topLeft();
  _yeniKare();
}

void PencereBoyutu::enAz(double m) {
  enAzYukseklik = m;
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
}

void PencereBoyutu::tamEkranAc() {
  if (sistemKipi || seritKipi || tamEkranKipi) return;
  QWidget* p = pencere();
  if (!p) return;
  TamEkranKaydi k;
  k.buyutulmus = p->isMaximized();
  if (p->isMaximized() || p->isMinimized()) p->setWindowState(Qt::WindowNoState);
  k.konum = QRect(p->pos(), p->size());
  k.bayraklar = p->windowFlags();
  tamEkranKaydi = k;
  tamEkranKipi = true;
  p->showFullScreen();
  p->raise();
}

void PencereBoyutu::tamEkranKapat() {
  if (!tamEkranKipi) return;
  QWidget* p = pencere();
  tamEkranKipi = false;
  const std::optional<TamEkranKaydi> k = tamEkranKaydi;
  tamEkranKaydi.reset();
  if (!p) return;
  p->setWindowState(p->windowState() & ~Qt::WindowFullScreen);
  if (k) {
    if (p->windowFlags() != k->bayraklar) p->setWindowFlags(k->bayraklar);
    p->move(k->konum.topLeft());
    p->resize(k->konum.size());
  }
  p->show();
  if (k && k->buyutulmus) p->showMaximized();
  _icGorunumuOturt();
  _yeniKare();
}
