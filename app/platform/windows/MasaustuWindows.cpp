/*
 * Reads the input desktop's name, treats winlogon in any letter case as the sign-in screen, and
 * reads the wallpaper path. Each query yields no value when its system call fails.
 */
#include "platform/Masaustu.h"

#include <windows.h>

namespace Masaustu {

std::optional<QString> etkinMasaustuAdi() {
  HDESK masaustu = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (!masaustu) return std::nullopt;
  wchar_t ad[256] = {};
  DWORD gereken = 0;
  // The size passed holds back one wchar_t of the zeroed buffer, so the name always ends in a
  // zero.
  const BOOL tamam = GetUserObjectInformationW(masaustu, UOI_NAME, ad, sizeof(ad) - sizeof(wchar_t), &gereken);
  CloseDesktop(masaustu);
  if (!tamam) return std::nullopt;
  return QString::fromWCharArray(ad);
}

bool girisEkraniMi(const std::optional<QString>& masaustuAdi) {
  return masaustuAdi && masaustuAdi->toLower() == QLatin1String("winlogon");
}

std::optional<QString> duvarKagidiYolu() {
  wchar_t yol[261] = {};
  if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, 260, yol, 0)) return std::nullopt;
  const QString s = QString::fromWCharArray(yol);
  if (s.isEmpty()) return std::nullopt;
  return s;
}

}  // namespace Masaustu
