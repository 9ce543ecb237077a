/*
 * Lists the monitors of the default X display with the rectangles RandR reports for them. Each id
 * is the monitor's index in RandR's list as text. When RandR is absent or reports no monitors, a
 * single entry the size of the default screen is returned. The list is empty only when the display
 * cannot be opened.
 */
#include "platform/EkranKaynaklari.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace EkranKaynaklari {

std::vector<EkranListesi::Kaynak> oku() {
  std::vector<EkranListesi::Kaynak> liste;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return liste;
  const Window kok = DefaultRootWindow(d);
  int olay = 0, hata = 0, adet = 0;
  XRRMonitorInfo* monitorler = nullptr;
  // Passing True asks RandR for active monitors only. Without the extension, monitorler stays
  // null, the loop does nothing, and the fallback below applies.
  if (XRRQueryExtension(d, &olay, &hata)) monitorler = XRRGetMonitors(d, kok, True, &adet);
  for (int i = 0; monitorler && i < adet; ++i) {
    EkranListesi::Kaynak k;
    k.id = QString::number(i);
    k.x = monitorler[i].x;
    k.y = monitorler[i].y;
    k.w = monitorler[i].width;
    k.h = monitorler[i].height;
    liste.push_back(k);
  }
  if (monitorler) XRRFreeMonitors(monitorler);
  // The fallback entry sets only its id and size.
  if (liste.empty()) {
    // A server without RandR monitors is one screen.
    EkranListesi::Kaynak k;
    k.id = QStringLiteral("0");
    k.w = DisplayWidth(d, DefaultScreen(d));
    k.h = DisplayHeight(d, DefaultScreen(d));
    liste.push_back(k);
  }
  XCloseDisplay(d);
  return liste;
}

}  // namespace EkranKaynaklari
