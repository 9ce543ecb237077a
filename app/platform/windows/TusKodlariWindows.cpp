// On Windows the toolkit's native scan code is the set-1 scan code of the key message, with
// bit 8 for the E0 prefix.
#include "platform/TusKodlari.h"
#include "platform/windows/yerel/girdi_win.h"

std::optional<quint32> TusKodlari::fizikselTus(quint32 yerelTaramaKodu) {
  const auto ad = girdi_win::taramaAdi(yerelTaramaKodu);
  if (!ad) return std::nullopt;
  for (const auto& [tus, isim] : _tuslar())
    if (*ad == isim) return tus;
  return std::nullopt;
}
