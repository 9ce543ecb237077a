#include "XGozlemci.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <poll.h>
#include <xkbcommon/xkbcommon.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {
unsigned long piksel(Display* d, const QColor& c) {
  XColor x{};
  x.red = static_cast<unsigned short>(c.red() * 257);
  x.green = static_cast<unsigned short>(c.green() * 257);
  x.blue = static_cast<unsigned short>(c.blue() * 257);
  x.flags = DoRed | DoGreen | DoBlue;
  XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &x);
  return x.pixel;
}
constexpr long olayMaskesi =
    PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
}  // namespace

XGozlemci::XGozlemci(const QString& ekran, const std::vector<QRect>& bolgeler, const std::vector<QColor>& renkler) {
  Display* d = XOpenDisplay(ekran.toLatin1().constData());
  if (!d) return;
  const int ekranNo = DefaultScreen(d);
  XSetWindowAttributes oz{};
  oz.override_redirect = True;
  oz.event_mask = olayMaskesi;
  oz.background_pixel = BlackPixel(d, ekranNo);
  const Window p = XCreateWindow(d, RootWindow(d, ekranNo), 0, 0, DisplayWidth(d, ekranNo), DisplayHeight(d, ekranNo),
                                 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWEventMask | CWBackPixel, &oz);
  for (size_t i = 0; i < bolgeler.size() && i < renkler.size(); ++i) {
    XSetWindowAttributes c{};
    c.event_mask = olayMaskesi & ~StructureNotifyMask;
    c.background_pixel = piksel(d, renkler[i]);
    const QRect& r = bolgeler[i];
    const Window w = XCreateWindow(d, p, r.x(), r.y(), r.width(), r.height(), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWEventMask | CWBackPixel, &c);
    _parcalar.push_back(w);
  }
  XMapSubwindows(d, p);
  XMapRaised(d, p);
  QElapsedTimer sure;
  sure.start();
  XEvent e;
  for (;;) {
    if (XCheckTypedWindowEvent(d, p, MapNotify, &e)) break;
    if (sure.elapsed() > 5000) {
      XCloseDisplay(d);
      return;
    }
    pollfd b{ConnectionNumber(d), POLLIN, 0};
    ::poll(&b, 1, 20);
  }
  XSetInputFocus(d, p, RevertToParent, CurrentTime);
  XSync(d, True);
  _pencere = p;
  _dpy = d;
}

XGozlemci::~XGozlemci() {
  if (_dpy) XCloseDisplay(_dpy);
}

void XGozlemci::_isle(void* ham, std::vector<Olay>& olaylar) {
  XEvent& e = *static_cast<XEvent*>(ham);
  if (e.type == MappingNotify) {
    // Keymap changes arrive in order with the key events, so later events are
    // read with the mapping that was current when they happened.
    XRefreshKeyboardMapping(&e.xmapping);
    return;
  }
  Olay o;
  o.tur = e.type;
  switch (e.type) {
    case KeyPress:
    case KeyRelease: {
      o.kod = e.xkey.keycode;
      o.x = e.xkey.x_root;
      o.y = e.xkey.y_root;
      o.durum = e.xkey.state;
      o.sembol = XLookupKeysym(&e.xkey, 0);
      KeySym s = NoSymbol;
      char tampon[16];
      XLookupString(&e.xkey, tampon, sizeof tampon, &s, nullptr);
      o.karakter = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(s));
      break;
    }
    case ButtonPress:
    case ButtonRelease:
      o.kod = e.xbutton.button;
      o.x = e.xbutton.x_root;
      o.y = e.xbutton.y_root;
      o.durum = e.xbutton.state;
      break;
    case MotionNotify:
      o.x = e.xmotion.x_root;
      o.y = e.xmotion.y_root;
      o.durum = e.xmotion.state;
      break;
    default:
      return;
  }
  olaylar.push_back(o);
}

std::vector<XGozlemci::Olay> XGozlemci::topla() {
  std::vector<Olay> olaylar;
  if (!_dpy) return olaylar;
  XSync(_dpy, False);
  while (XPending(_dpy)) {
    XEvent e;
    XNextEvent(_dpy, &e);
    _isle(&e, olaylar);
  }
  return olaylar;
}

bool XGozlemci::bekle(const std::function<bool(const std::vector<Olay>&)>& tamam, std::vector<Olay>& olaylar,
                      int sureMs) {
  QElapsedTimer sure;
  sure.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (const Olay& o : topla()) olaylar.push_back(o);
    if (tamam(olaylar)) return true;
    if (sure.elapsed() >= sureMs) return false;
    // Short: the event loop above carries the messages being measured.
    pollfd p{ConnectionNumber(_dpy), POLLIN, 0};
    ::poll(&p, 1, 1);
  }
}

std::pair<int, int> XGozlemci::imlec() {
  Window kok = 0, cocuk = 0;
  int kx = 0, ky = 0, px = 0, py = 0;
  unsigned maske = 0;
  XQueryPointer(_dpy, DefaultRootWindow(_dpy), &kok, &cocuk, &kx, &ky, &px, &py, &maske);
  return {kx, ky};
}

std::vector<unsigned> XGozlemci::basiliTuslar() {
  char harita[32] = {};
  XQueryKeymap(_dpy, harita);
  std::vector<unsigned> sonuc;
  for (unsigned k = 0; k < 256; ++k)
    if (harita[k / 8] & (1 << (k % 8))) sonuc.push_back(k);
  return sonuc;
}

unsigned XGozlemci::tusKodu(unsigned long sembol) { return XKeysymToKeycode(_dpy, sembol); }

void XGozlemci::odaklan() {
  XSetInputFocus(_dpy, _pencere, RevertToParent, CurrentTime);
  XSync(_dpy, False);
}

std::optional<QString> XGozlemci::pano(int sureMs) {
  const Atom pano = XInternAtom(_dpy, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(_dpy, "UTF8_STRING", False);
  const Atom hedef = XInternAtom(_dpy, "ZELVANO_PANO", False);
  if (XGetSelectionOwner(_dpy, pano) == None) return std::nullopt;
  XConvertSelection(_dpy, pano, utf8, hedef, _pencere, CurrentTime);
  XFlush(_dpy);
  QElapsedTimer sure;
  sure.start();
  XEvent e;
  // The owner may live in this very process: keep its event loop turning.
  while (!XCheckTypedWindowEvent(_dpy, _pencere, SelectionNotify, &e)) {
    if (sure.elapsed() > sureMs) return std::nullopt;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pollfd p{ConnectionNumber(_dpy), POLLIN, 0};
    ::poll(&p, 1, 5);
  }
  if (e.xselection.property == None) return std::nullopt;
  Atom tur = None;
  int bicim = 0;
  unsigned long adet = 0, kalan = 0;
  unsigned char* veri = nullptr;
  if (XGetWindowProperty(_dpy, _pencere, hedef, 0, 1 << 24, True, AnyPropertyType, &tur, &bicim, &adet, &kalan,
                         &veri) != Success)
    return std::nullopt;
  QString metin;
  if (veri && bicim == 8) metin = QString::fromUtf8(reinterpret_cast<const char*>(veri), static_cast<qsizetype>(adet));
  if (veri) XFree(veri);
  if (tur == XInternAtom(_dpy, "INCR", False)) return std::nullopt;  // texts here stay below the incremental size
  return metin;
}

bool monitorleriTanimla(const QString& ekran, const std::vector<QRect>& monitorler) {
  Display* d = XOpenDisplay(ekran.toLatin1().constData());
  if (!d) return false;
  int olay = 0, hata = 0, ana = 0, alt = 0;
  bool tamam = XRRQueryExtension(d, &olay, &hata) && XRRQueryVersion(d, &ana, &alt) && (ana > 1 || alt >= 5);
  XRRScreenResources* kaynaklar = tamam ? XRRGetScreenResources(d, DefaultRootWindow(d)) : nullptr;
  for (size_t i = 0; tamam && i < monitorler.size(); ++i) {
    // The first one takes over the screen's output, so the server's automatic
    // monitor for it goes away instead of overlapping ours.
    const bool cikisli = i == 0 && kaynaklar && kaynaklar->noutput > 0;
    XRRMonitorInfo* m = XRRAllocateMonitor(d, cikisli ? 1 : 0);
    if (cikisli) m->outputs[0] = kaynaklar->outputs[0];
    const QRect& r = monitorler[i];
    const std::string ad = "ZELVANO-" + std::to_string(i + 1);
    m->name = XInternAtom(d, ad.c_str(), False);
    m->primary = i == 0;
    m->automatic = False;
    m->x = r.x();
    m->y = r.y();
    m->width = r.width();
    m->height = r.height();
    m->mwidth = r.width() / 4;
    m->mheight = r.height() / 4;
    XRRSetMonitor(d, DefaultRootWindow(d), m);
    XFree(m);
  }
  if (kaynaklar) XRRFreeScreenResources(kaynaklar);
  if (tamam) {
    // Monitors belong to the client that made them: keep them after we go.
    XSetCloseDownMode(d, RetainPermanent);
    XSync(d, False);
    int adet = 0;
    XRRMonitorInfo* liste = XRRGetMonitors(d, DefaultRootWindow(d), False, &adet);
    tamam = liste && adet == static_cast<int>(monitorler.size());
    if (liste) XRRFreeMonitors(liste);
  }
  XCloseDisplay(d);
  return tamam;
}
