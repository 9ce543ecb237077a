#pragma once
#include <QString>
#include <optional>

// The user's desktop as the operating system describes it.
namespace Masaustu {

// Name of the desktop that receives input now ("Default", "Winlogon" on
// Windows); none when it cannot be read.
std::optional<QString> etkinMasaustuAdi();
// Whether that desktop is the sign-in screen. Only a system-mode process can
// be there.
bool girisEkraniMi(const std::optional<QString>& masaustuAdi);
// Path of the wallpaper picture; none when the desktop has none or it is not known.
std::optional<QString> duvarKagidiYolu();

}  // namespace Masaustu
