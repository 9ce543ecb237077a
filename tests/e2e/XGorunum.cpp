/*
 * Inspects and drives the X display that `dpy()` returns: grabs the root window's pixels, finds a
 * viewable top-level window by title prefix, fakes pointer and key input through XTest, covers the
 * screen with a four-colour pattern and reads the pointer position. `_bul` is the shared lookup
 * behind `pencere` and `kapat`.
 */
#include "XGorunum.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

QImage XGorunum::goruntu() {
  Display* x = dpy();
  const int w = genislik(), h = yukseklik();
  XImage* g = XGetImage(x, DefaultRootWindow(x), 0, 0, w, h, AllPlanes, ZPixmap);
  if (!g) return {};
  QImage sonuc(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int xx = 0; xx < w; ++xx) sonuc.setPixel(xx, y, XGetPixel(g, xx, y) | 0xFF000000u);
  XDestroyImage(g);
  return sonuc;
}

std::optional<unsigned long> XGorunum::_bul(const QString& onek) {
  Display* x = dpy();
  Window kok = 0, ust = 0, *cocuklar = nullptr;
  unsigned adet = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &kok, &ust, &cocuklar, &adet)) return std::nullopt;
  std::optional<unsigned long> bulunan;
  // XQueryTree lists children bottom to top, so walking from the end returns the topmost match;
  // only direct children of the root are searched.
  for (int i = int(adet) - 1; i >= 0 && !bulunan; --i) {  // topmost first
    XWindowAttributes oz{};
    if (!XGetWindowAttributes(x, cocuklar[i], &oz) || oz.map_state != IsViewable) continue;
    XTextProperty ozellik{};
    if (XGetWMName(x, cocuklar[i], &ozellik) && ozellik.value) {
      char** liste = nullptr;
      int n = 0;
      // Only the first string of the converted title is compared with the prefix.
      if (Xutf8TextPropertyToTextList(x, &ozellik, &liste, &n) == Success && n > 0) {
        if (QString::fromUtf8(liste[0]).startsWith(onek)) bulunan = cocuklar[i];
        XFreeStringList(liste);
      }
      XFree(ozellik.value);
    }
  }
  if (cocuklar) XFree(cocuklar);
  return bulunan;
}

std::optional<QRect> XGorunum::pencere(const QString& onek) {
  const auto p = _bul(onek);
  if (!p) return std::nullopt;
  Display* x = dpy();
  XWindowAttributes oz{};
  XGetWindowAttributes(x, *p, &oz);
  int kx = 0, ky = 0;
  Window cocuk = 0;
  // The window origin is translated to root coordinates; the size comes from its attributes and
  // excludes the border.
  XTranslateCoordinates(x, *p, DefaultRootWindow(x), 0, 0, &kx, &ky, &cocuk);
  return QRect(kx, ky, oz.width, oz.height);
}

bool XGorunum::kapat(const QString& onek) {
  const auto p = _bul(onek);
  // False when no viewable window's title starts with `onek`.
  return p && kapatIste(*p);
}

void XGorunum::fareTasi(int px, int py) {
  Display* x = dpy();
  // Screen -1 means the pointer's current screen; the coordinates are absolute.
  XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
  XFlush(x);
}

void XGorunum::tikla(int dugme) {
  Display* x = dpy();
  // Press and release are flushed separately so the server receives two distinct events.
  XTestFakeButtonEvent(x, dugme, True, CurrentTime);
  XFlush(x);
  XTestFakeButtonEvent(x, dugme, False, CurrentTime);
  XFlush(x);
}

void XGorunum::tus(const char* keysymAdi) {
  Display* x = dpy();
  const KeyCode kod = XKeysymToKeycode(x, XStringToKeysym(keysymAdi));
  // Unknown keysym names, or keysyms with no key on the current keymap, give 0 and send nothing.
  if (kod == 0) return;
  XTestFakeKeyEvent(x, kod, True, CurrentTime);
  XFlush(x);
  XTestFakeKeyEvent(x, kod, False, CurrentTime);
  XFlush(x);
}

void XGorunum::yaz(const QString& metin) {
  for (const QChar c : metin) {
    if (c == QLatin1Char(' ')) {
      tus("space");
      continue;
    }
    // The character itself is used as the keysym name, so letters and digits work ("a" names
    // keysym a), while characters whose one-letter text names no keysym are skipped by `tus`.
    const QByteArray ad = QString(c).toLatin1();
    tus(ad.constData());
  }
}

void XGorunum::desenGoster() {
  Display* x = dpy();
  const int w = genislik(), h = yukseklik();
  XSetWindowAttributes oz{};
  // override_redirect keeps the window manager from moving or decorating the window, so it stays
  // at 0,0 covering the whole screen.
  oz.override_redirect = True;
  oz.background_pixel = 0;
  _desen = XCreateWindow(x, DefaultRootWindow(x), 0, 0, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixel, &oz);
  XMapRaised(x, _desen);
  // Makes sure the map request is processed before anything is drawn.
  XSync(x, False);
  GC gc = XCreateGC(x, _desen, 0, nullptr);
  const unsigned long renkler[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int i = 0; i < 4; ++i) {
    XSetForeground(x, gc, renkler[i]);
    // Quadrants in order red, green, blue, yellow: top-left, top-right, bottom-left, bottom-right.
    // For example, with w=800 and h=600, i=3 fills 400×300 at (400,300).
    XFillRectangle(x, _desen, gc, (i % 2) * w / 2, (i / 2) * h / 2, w / 2, h / 2);
  }
  XFreeGC(x, gc);
  // Flushes the drawing so a following capture sees the pattern.
  XSync(x, False);
}

QPoint XGorunum::imlec() {
  Display* x = dpy();
  Window kok = 0, cocuk = 0;
  int kx = 0, ky = 0, px = 0, py = 0;
  unsigned maske = 0;
  XQueryPointer(x, DefaultRootWindow(x), &kok, &cocuk, &kx, &ky, &px, &py, &maske);
  // Returns root-relative coordinates and drops the window-relative ones.
  return QPoint(kx, ky);
}
