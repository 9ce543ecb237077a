#include "XSunucusu.h"

#include "XvfbBaslatici.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <poll.h>

#include <X11/Xlib.h>

namespace {

XSunucusu::Olay donustur(const XEvent& e) {
  XSunucusu::Olay o;
  o.tur = e.type;
  switch (e.type) {
    case KeyPress:
    case KeyRelease:
      o.kod = e.xkey.keycode;
      o.x = e.xkey.x_root;
      o.y = e.xkey.y_root;
      o.durum = e.xkey.state;
      break;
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
      break;
  }
  return o;
}

}  // namespace

XSunucusu::XSunucusu(const QString& ekler) {
  _ad = xvfbBaslat(_sunucu, _dizin.path(), genislik, yukseklik, ekler);
  if (_ad.isEmpty()) return;
  Display* d = XOpenDisplay(_ad.toLatin1().constData());
  if (!d) return;

  // Full-screen window that takes the pointer and the keyboard focus.
  XSetWindowAttributes oz{};
  oz.override_redirect = True;
  oz.event_mask = PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
                  StructureNotifyMask;
  const Window p = XCreateWindow(d, DefaultRootWindow(d), 0, 0, genislik, yukseklik, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWEventMask, &oz);
  XMapRaised(d, p);
  XEvent e;
  const auto haritalandi = [](Display*, XEvent* o, XPointer w) -> Bool {
    return o->type == MapNotify && o->xmap.window == reinterpret_cast<Window>(w);
  };
  QElapsedTimer sure;
  sure.start();
  while (!XCheckIfEvent(d, &e, haritalandi, reinterpret_cast<XPointer>(p))) {
    if (sure.elapsed() > 5000) {
      XCloseDisplay(d);
      return;
    }
    pollfd bekle{ConnectionNumber(d), POLLIN, 0};
    ::poll(&bekle, 1, 20);
    XPending(d);  // reads what arrived
  }
  XSetInputFocus(d, p, RevertToParent, CurrentTime);
  XSync(d, True);
  _pencere = p;
  _dpy = d;
}

XSunucusu::~XSunucusu() { durdur(); }

void XSunucusu::durdur() {
  if (_dpy) {
    XCloseDisplay(_dpy);
    _dpy = nullptr;
  }
  if (_sunucu.state() != QProcess::NotRunning) {
    _sunucu.terminate();
    if (!_sunucu.waitForFinished(5000)) {
      _sunucu.kill();
      _sunucu.waitForFinished(5000);
    }
  }
}

std::vector<XSunucusu::Olay> XSunucusu::topla() {
  std::vector<Olay> olaylar;
  if (!_dpy) return olaylar;
  XSync(_dpy, False);
  while (XPending(_dpy)) {
    XEvent e;
    XNextEvent(_dpy, &e);
    if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
    if (e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress || e.type == ButtonRelease ||
        e.type == MotionNotify)
      olaylar.push_back(donustur(e));
  }
  return olaylar;
}

bool XSunucusu::bekle(const std::function<bool(const std::vector<Olay>&)>& tamam, std::vector<Olay>& olaylar,
                      int sureMs) {
  QElapsedTimer sure;
  sure.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (const Olay& o : topla()) olaylar.push_back(o);
    if (tamam(olaylar)) return true;
    if (sure.elapsed() >= sureMs) return false;
    pollfd p{ConnectionNumber(_dpy), POLLIN, 0};
    ::poll(&p, 1, 20);
  }
}

QString bosXEkrani() {
  for (int n = 4000; n < 5000; ++n)
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
      return QStringLiteral(":%1").arg(n);
  return QStringLiteral(":4999");
}
