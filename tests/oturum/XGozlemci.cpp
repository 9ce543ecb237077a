/*
 * Reads the test display directly through Xlib, using the connection and window inherited from
 * XKayitPenceresi (dpy(), pencere()). It reports the pointer, the keys held down and keycodes for
 * keysyms, and it fetches CLIPBOARD text through a selection conversion onto the observer's own
 * window.
 */
#include "XGozlemci.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::pair<int, int> XGozlemci::imlec() {
  Window kok = 0, cocuk = 0;
  int kx = 0, ky = 0, px = 0, py = 0;
  unsigned maske = 0;
  // Uses the root coordinates, so a position on the second monitor reads as x ≥ 1280.
  XQueryPointer(dpy(), DefaultRootWindow(dpy()), &kok, &cocuk, &kx, &ky, &px, &py, &maske);
  return {kx, ky};
}

std::vector<unsigned> XGozlemci::basiliTuslar() {
  // 32 bytes carry 256 bits, one per keycode: keycode 38, for example, is bit 6 of byte 4.
  char harita[32] = {};
  XQueryKeymap(dpy(), harita);
  std::vector<unsigned> sonuc;
  for (unsigned k = 0; k < 256; ++k)
    if (harita[k / 8] & (1 << (k % 8))) sonuc.push_back(k);
  return sonuc;
}

unsigned XGozlemci::tusKodu(unsigned long sembol) { return XKeysymToKeycode(dpy(), sembol); }

// Asks the owner to convert CLIPBOARD to UTF8_STRING and store it in the ZELVANO_PANO property of
// the observer window. The answer arrives as a SelectionNotify event.
std::optional<QString> XGozlemci::pano(int sureMs) {
  Display* d = dpy();
  const Window p = pencere();
  const Atom pano = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom hedef = XInternAtom(d, "ZELVANO_PANO", False);
  if (XGetSelectionOwner(d, pano) == None) return std::nullopt;
  XConvertSelection(d, pano, utf8, hedef, p, CurrentTime);
  XFlush(d);
  QElapsedTimer sure;
  sure.start();
  XEvent e;
  // The owner may live in this very process: keep its event loop turning.
  while (!XCheckTypedWindowEvent(d, p, SelectionNotify, &e)) {
    if (sure.elapsed() > sureMs) return std::nullopt;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Waits up to 5 ms for X traffic, so the loop does not spin while the owner answers.
    pollfd b{ConnectionNumber(d), POLLIN, 0};
    ::poll(&b, 1, 5);
  }
  // A None property means the owner refused the conversion.
  if (e.xselection.property == None) return std::nullopt;
  Atom tur = None;
  int bicim = 0;
  unsigned long adet = 0, kalan = 0;
  unsigned char* veri = nullptr;
  // Reads up to 1<<24 32-bit units and deletes the property (True), so the next request starts
  // from an empty property.
  if (XGetWindowProperty(d, p, hedef, 0, 1 << 24, True, AnyPropertyType, &tur, &bicim, &adet, &kalan,
                         &veri) != Success)
    return std::nullopt;
  QString metin;
  // Only 8-bit data is decoded; any other format yields an empty string.
  if (veri && bicim == 8) metin = QString::fromUtf8(reinterpret_cast<const char*>(veri), static_cast<qsizetype>(adet));
  if (veri) XFree(veri);
  if (tur == XInternAtom(d, "INCR", False)) return std::nullopt;  // texts here stay below the incremental size
  return metin;
}
