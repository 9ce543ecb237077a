/*
 * Lists the monitors attached to the desktop as capture sources, keyed by display-device index,
 * with each one's position and size on the virtual desktop. Devices whose current mode cannot be
 * read are skipped, and if none remain, one source with id "0" and the primary screen's size is
 * returned.
 */
#include "platform/EkranKaynaklari.h"

#include <windows.h>

#include <map>

namespace EkranKaynaklari {

std::vector<EkranListesi::Kaynak> oku() {
  // Device rectangles by display-device index; the capturer's sources are
  // numbered by the same index.
  std::map<int, RECT> dikdortgenler;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW aygit{};
    aygit.cb = sizeof(aygit);  // 840
    if (!EnumDisplayDevicesW(nullptr, i, &aygit, 0)) break;
    if (!(aygit.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    DEVMODEW kip{};
    kip.dmSize = sizeof(kip);  // 220
    if (!EnumDisplaySettingsW(aygit.DeviceName, ENUM_CURRENT_SETTINGS, &kip)) continue;
    // Right and bottom are exclusive: a 1920x1080 monitor at (-1920, 0) becomes RECT{-1920, 0, 0,
    // 1080}, so width and height come back as 1920 and 1080.
    dikdortgenler[int(i)] = RECT{kip.dmPosition.x, kip.dmPosition.y, kip.dmPosition.x + LONG(kip.dmPelsWidth),
                                 kip.dmPosition.y + LONG(kip.dmPelsHeight)};
  }
  const RECT birincil{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  std::vector<EkranListesi::Kaynak> liste;
  for (const auto& [i, r] : dikdortgenler) {
    EkranListesi::Kaynak k;
    k.id = QString::number(i);
    k.x = r.left;
    k.y = r.top;
    k.w = r.right - r.left;
    k.h = r.bottom - r.top;
    liste.push_back(k);
  }
  if (liste.empty()) {
    EkranListesi::Kaynak k;
    k.id = QStringLiteral("0");
    k.w = birincil.right;
    k.h = birincil.bottom;
    liste.push_back(k);
  }
  return liste;
}

}  // namespace EkranKaynaklari
