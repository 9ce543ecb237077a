/*
 * Decides which consent notices still need an answer at start-up, then sends stored answers to the
 * hub one at a time. An answer is marked as sent in the KvkkDeposu only after its call succeeds.
 */
#include "host/RizaAkisi.h"

#include "cekirdek/Ayarlar.h"
#include "protokol/HubSozlesmesi.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

#include <map>

QCoro::Task<QList<KvkkMetni>> RizaAkisi::bekleyenler(const Ayarlar& ayarlar, KvkkDeposu& depo) {
  QList<KvkkMetni> metinler;
  try {
    metinler = co_await KvkkDeposu::guncelMetinler(ayarlar.sunucuKoku());
  } catch (...) {
    co_return QList<KvkkMetni>();  // no notices reachable: start-up goes on, they are asked for next time
  }
  const QList<KvkkMetni> bekleyen = depo.yanitlanmamislar(metinler);
  // In system mode nothing is returned and no answer is recorded.
  if (bekleyen.isEmpty() || ayarlar.sistem) co_return QList<KvkkMetni>();
  if (ayarlar.kvkkOtomatik) {
    std::map<qint64, bool> hepsi;
    // Automatic mode records yes for every pending id in one call.
    for (const auto& m : bekleyen) hepsi[m.id] = true;
    depo.yanitla(hepsi);
    co_return QList<KvkkMetni>();
  }
  co_return bekleyen;
}

QCoro::Task<void> RizaAkisi::gonder(std::optional<KvkkDeposu>& depo, signalr::HubConnection* hub) {
  if (!depo || !hub) co_return;
  for (const auto& [id, kabul] : depo->gonderilmemisler()) {
    try {
      co_await hub->invoke(HubSozlesmesi::Yontem::RizaKaydet, HubSozlesmesi::argumanlar(id, kabul));
    } catch (...) {
      co_return;
    }
    // The store may have been reset while the call was awaited, so it is checked again before use.
    if (!depo) co_return;
    depo->gonderildi(id);
  }
}
