#include "XEkrani.h"

#include "XvfbBaslatici.h"

#include <QFile>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
Display* dpy(void* p) { return static_cast<Display*>(p); }
// A window that goes away between two requests is not a failure of the test
// process (Xlib's default handler would end it).
int hataYoksay(Display*, XErrorEvent*) { return 0; }
}  // namespace

XEkrani::XEkrani() {
  _ad = xvfbBaslat(_sunucu, _dizin.path(), 1280, 1024);
  if (_ad.isEmpty()) return;
  XSetErrorHandler(hataYoksay);
  _baglanti = XOpenDisplay(_ad.toLatin1().constData());
}

XEkrani::~XEkrani() {
  if (_baglanti) XCloseDisplay(dpy(_baglanti));
  if (_sunucu.state() != QProcess::NotRunning) {
    _sunucu.terminate();
    if (!_sunucu.waitForFinished(5000)) {
      _sunucu.kill();
      _sunucu.waitForFinished(5000);
    }
  }
}

std::optional<unsigned long> XEkrani::pencere(qint64 pid) {
  if (!_baglanti) return std::nullopt;
  Display* d = dpy(_baglanti);
  const Atom pidAtomu = XInternAtom(d, "_NET_WM_PID", False);
  Window kok = 0, ust = 0;
  Window* cocuklar = nullptr;
  unsigned adet = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &kok, &ust, &cocuklar, &adet)) return std::nullopt;
  std::optional<unsigned long> bulunan;
  for (unsigned i = 0; i < adet && !bulunan; ++i) {
    Atom tur = 0;
    int bicim = 0;
    unsigned long n = 0, kalan = 0;
    unsigned char* veri = nullptr;
    if (XGetWindowProperty(d, cocuklar[i], pidAtomu, 0, 1, False, XA_CARDINAL, &tur, &bicim, &n, &kalan, &veri) ==
            Success &&
        veri && n == 1 && bicim == 32) {
      const long deger = *reinterpret_cast<long*>(veri);
      char* baslik = nullptr;
      if (deger == pid && XFetchName(d, cocuklar[i], &baslik) && baslik) {
        if (QByteArray(baslik) == "Zelvano") bulunan = cocuklar[i];
        XFree(baslik);
      }
    }
    if (veri) XFree(veri);
  }
  if (cocuklar) XFree(cocuklar);
  return bulunan;
}

XEkrani::Durum XEkrani::pencereDurumu(qint64 pid) {
  const auto p = pencere(pid);
  if (!p) return Durum::Yok;
  XWindowAttributes oz{};
  if (!XGetWindowAttributes(dpy(_baglanti), *p, &oz)) return Durum::Yok;
  return oz.map_state == IsViewable ? Durum::Gorunur : Durum::Gizli;
}

bool XEkrani::kapat(qint64 pid) {
  const auto p = pencere(pid);
  if (!p) return false;
  Display* d = dpy(_baglanti);
  XEvent olay{};
  olay.xclient.type = ClientMessage;
  olay.xclient.window = *p;
  olay.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  olay.xclient.format = 32;
  olay.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  olay.xclient.data.l[1] = CurrentTime;
  const bool gitti = XSendEvent(d, *p, False, NoEventMask, &olay) != 0;
  XFlush(d);
  return gitti;
}
