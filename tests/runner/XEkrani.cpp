/*
 * Finds a process's top-level X window by checking the root's direct children for a _NET_WM_PID
 * matching the pid and the title "Zelvano". Both the state query and the close request go through
 * that lookup, so each call searches the tree again.
 */
#include "XEkrani.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::optional<unsigned long> XEkrani::pencere(qint64 pid) {
  Display* d = dpy();
  if (!d) return std::nullopt;
  const Atom pidAtomu = XInternAtom(d, "_NET_WM_PID", False);
  Window kok = 0, ust = 0;
  Window* cocuklar = nullptr;
  unsigned adet = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &kok, &ust, &cocuklar, &adet)) return std::nullopt;
  std::optional<unsigned long> bulunan;
  // The loop stops at the first matching window; deeper windows are never searched.
  for (unsigned i = 0; i < adet && !bulunan; ++i) {
    Atom tur = 0;
    int bicim = 0;
    unsigned long n = 0, kalan = 0;
    unsigned char* veri = nullptr;
    if (XGetWindowProperty(d, cocuklar[i], pidAtomu, 0, 1, False, XA_CARDINAL, &tur, &bicim, &n, &kalan, &veri) ==
            Success &&
        veri && n == 1 && bicim == 32) {
      // Xlib returns format-32 property data as an array of long, so one long is read here.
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
  if (!XGetWindowAttributes(dpy(), *p, &oz)) return Durum::Yok;
  // Any map state other than IsViewable, such as unmapped or an unviewable ancestor, counts as
  // hidden.
  return oz.map_state == IsViewable ? Durum::Gorunur : Durum::Gizli;
}

bool XEkrani::kapat(qint64 pid) {
  const auto p = pencere(pid);
  return p && kapatIste(*p);
}
