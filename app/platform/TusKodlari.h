#pragma once
// The viewer sends keys by position: the code name of the physical key (W3C UI Events "code"),
// whatever the local layout prints on it. A key without a name here is never sent.
#include "ZelvanoApi.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;

class ZELVANO_API TusKodlari {
 public:
  // Physical keys are USB HID keyboard usages with the usage page in the high half
  // (0x00070004 is the key labelled A on a US keyboard).
  static constexpr quint32 hidSayfasi = 0x00070000;

  // Code name of a physical key, none for keys without an entry.
  static std::optional<QString> domTusKodu(quint32 fizikselTus);
  // The 104 entries (physical key, code name) in PC scan-code order.
  static const std::vector<std::pair<quint32, const char*>>& _tuslar();

  // Physical key of the toolkit's native scan code (QKeyEvent::nativeScanCode); defined per OS.
  static std::optional<quint32> fizikselTus(quint32 yerelTaramaKodu);
  // Code name of a key event's physical key.
  static std::optional<QString> olaydan(const QKeyEvent& olay);
};
