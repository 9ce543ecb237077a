#pragma once
// The hub connection's options from the contract's connection settings, the
// same for host and viewer: address with the language, time-outs, keep-alive
// and the reconnect policy with its jitter.
#include "protokol/HubSozlesmesi.h"
#include "signalr/HubConnection.h"

#include <functional>

namespace HubSecenekleri {
// `surekli`, when given, is asked at each reconnect attempt whether to keep
// trying without the ceiling (a viewer whose picture still runs).
signalr::HubConnectionOptions kur(const QString& sunucuKoku, const QString& dilKodu,
                                  const HubSozlesmesi::BaglantiAyarlari& ayarlar, std::function<bool()> surekli = {});
}  // namespace HubSecenekleri
