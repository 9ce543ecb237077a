#pragma once
// The host decodes a received control message once; one it cannot read never
// reaches the injector. Here such a message throws, so a test can say that
// nothing was sent.
#include "platform/GirdiEnjektoru.h"
#include "protokol/KontrolMesaji.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

inline std::optional<Kontrol::Mesaj> kontrol(const nlohmann::ordered_json& m) {
  const Kontrol::Cozum c = Kontrol::coz(m);
  if (!c.mesaj && c.hata == Kontrol::Hata::alanHatali) throw std::invalid_argument(m.dump());
  return c.mesaj;
}

inline void uygula(GirdiEnjektoru& e, const nlohmann::ordered_json& m) {
  if (const auto k = kontrol(m)) e.uygula(*k);
}
