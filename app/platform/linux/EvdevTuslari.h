#pragma once
// Key names (W3C UI Events "code" values) to Linux evdev key codes, the physical positions the
// X server's keycodes are made from (X keycode = evdev code + 8).
#include <QString>

#include <optional>
#include <vector>

class EvdevTuslari {
 public:
  struct Girdi {
    const char* ad;
    int kod;
  };
  static constexpr int xFarki = 8;

  // The 104 names, in PC scan-code order.
  static const std::vector<Girdi>& tablo();
  static std::optional<int> kod(const QString& ad);
  static std::optional<QString> ad(int kod);
};
