/*
 * Opens a separate Xlib connection, creates a full-screen override-redirect window with optional
 * coloured children, waits until it is mapped and gives it the keyboard focus. topla drains the
 * connection after a sync and turns key, button and motion events into XOlay values. bekle repeats
 * topla while pumping the Qt event loop, until a predicate over the collected events holds. The
 * connection pointer serves as the readiness flag: the constructor stores it only after every step
 * succeeded, and kapat clears it.
 */
#include "XKayitPenceresi.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

#include <poll.h>
#include <xkbcommon/xkbcommon.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Scales 8-bit channels to X's 16-bit range: 255 * 257 = 65535 and 128 * 257 = 32896.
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

// Every other event type gives nullopt, so topla keeps only the five kinds listed for XOlay.
std::optional<XOlay> donustur(XEvent& e) {
  XOlay o;
  o.tur = e.type;
  switch (e.type) {
    case KeyPress:
    case KeyRelease: {
      o.kod = e.xkey.keycode;
      o.x = e.xkey.x_root;
      o.y = e.xkey.y_root;
      o.durum = e.xkey.state;
      // Index 0 reads the first-level symbol, which ignores Shift, while XLookupString applies the
      // event's modifiers: Shift with the a key gives sembol a and karakter A.
      o.sembol = XLookupKeysym(&e.xkey, 0);
      KeySym s = NoSymbol;
      char tampon[16];
      XLookupString(&e.xkey, tampon, sizeof tampon, &s, nullptr);
      // Symbols that type no character give 0.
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
      return std::nullopt;
  }
  return o;
}

}  // namespace

XKayitPenceresi::XKayitPenceresi(const QString& ekran, const std::vector<QRect>& bolgeler,
                                 const std::vector<QColor>& renkler) {
  // After any failure the connection stays null, so hazir() is false.
  Display* d = XOpenDisplay(ekran.toLatin1().constData());
  if (!d) return;
  const int ekranNo = DefaultScreen(d);
  XSetWindowAttributes oz{};
  oz.override_redirect = True;
  oz.event_mask = olayMaskesi;
  oz.background_pixel = BlackPixel(d, ekranNo);
  // The top window covers the whole default screen from the root origin; override-redirect keeps a
  // window manager from moving or decorating it.
  const Window p = XCreateWindow(d, RootWindow(d, ekranNo), 0, 0, DisplayWidth(d, ekranNo), DisplayHeight(d, ekranNo),
                                 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWEventMask | CWBackPixel, &oz);
  // One child for each region that also has a colour; extra entries in the longer list are
  // ignored.
  for (size_t i = 0; i < bolgeler.size() && i < renkler.size(); ++i) {
    XSetWindowAttributes c{};
    c.event_mask = olayMaskesi & ~StructureNotifyMask;
    c.background_pixel = piksel(d, renkler[i]);
    const QRect& r = bolgeler[i];
    XCreateWindow(d, p, r.x(), r.y(), r.width(), r.height(), 0, CopyFromParent, InputOutput, CopyFromParent,
                  CWEventMask | CWBackPixel, &c);
  }
  XMapSubwindows(d, p);
  XMapRaised(d, p);
  QElapsedTimer sure;
  sure.start();
  XEvent e;
  // Waits up to five seconds for the map, polling the connection in 20 ms slices; on timeout,
  // closing the connection also destroys the windows.
  while (!XCheckTypedWindowEvent(d, p, MapNotify, &e)) {
    if (sure.elapsed() > 5000) {
      XCloseDisplay(d);
      return;
    }
    pollfd b{ConnectionNumber(d), POLLIN, 0};
    ::poll(&b, 1, 20);
  }
  // Focus can only be set on a viewable window, hence only after MapNotify.
  XSetInputFocus(d, p, RevertToParent, CurrentTime);
  // Discard is True, so the events queued so far, map and focus events included, are dropped and
  // the first topla starts from an empty queue.
  XSync(d, True);
  _pencere = p;
  _dpy = d;
}

XKayitPenceresi::~XKayitPenceresi() { kapat(); }

// Calling it again does nothing, because the pointer is cleared.
void XKayitPenceresi::kapat() {
  if (_dpy) XCloseDisplay(_dpy);
  _dpy = nullptr;
  _pencere = 0;
}

std::vector<XOlay> XKayitPenceresi::topla() {
  std::vector<XOlay> olaylar;
  if (!_dpy) return olaylar;
  XSync(_dpy, False);
  while (XPending(_dpy)) {
    XEvent e;
    XNextEvent(_dpy, &e);
    if (e.type == MappingNotify) {
      // Keymap changes arrive in order with the key events, so later events
      // are read with the mapping that was current when they happened.
      XRefreshKeyboardMapping(&e.xmapping);
      continue;
    }
    if (const auto o = donustur(e)) olaylar.push_back(*o);
  }
  return olaylar;
}

// New events are appended to whatever olaylar already holds, and tamam sees the whole vector each
// round. The predicate is checked before the timeout, so a condition met in the last round still
// returns true; without a connection it returns false after one round.
bool XKayitPenceresi::bekle(const std::function<bool(const std::vector<XOlay>&)>& tamam,
                            std::vector<XOlay>& olaylar, int sureMs) {
  QElapsedTimer sure;
  sure.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (const XOlay& o : topla()) olaylar.push_back(o);
    if (tamam(olaylar)) return true;
    if (sure.elapsed() >= sureMs || !_dpy) return false;
    // Short: the event loop above may carry the messages being measured.
    pollfd p{ConnectionNumber(_dpy), POLLIN, 0};
    ::poll(&p, 1, 1);
  }
}

// Syncs so that the server has applied the focus change before the caller goes on.
void XKayitPenceresi::odaklan() {
  if (!_dpy) return;
  XSetInputFocus(_dpy, _pencere, RevertToParent, CurrentTime);
  XSync(_dpy, False);
}
