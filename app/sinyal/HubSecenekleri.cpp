/*
 * Copies the contract's connection settings into hub options, building the URL from the server
 * root and the language code.
 */
#include "sinyal/HubSecenekleri.h"

#include <QRandomGenerator>
#include <QUrl>

signalr::HubConnectionOptions HubSecenekleri::kur(const QString& sunucuKoku, const QString& dilKodu,
                                                 const HubSozlesmesi::BaglantiAyarlari& a, std::function<bool()> surekli) {
  signalr::HubConnectionOptions o;
  o.url = QUrl(HubSozlesmesi::hubAdresi(sunucuKoku, dilKodu));
  o.negotiateTimeout = a.muzakereSuresi;
  o.reconnectDelays = a.yenidenBaglanmaGecikmeleri;
  // The lambda owns its own copy of the settings. Before each attempt, `surekli` may overwrite
  // that copy's flag, and a fresh random value in [0,1) is passed to the delay function for
  // jitter.
  o.nextRetryDelay = [a = HubSozlesmesi::BaglantiAyarlari(a), surekli = std::move(surekli)](int deneme) mutable {
    if (surekli) a.surekli = surekli();
    return HubSozlesmesi::yenidenBaglanmaGecikmesi(a, deneme, QRandomGenerator::global()->generateDouble());
  };
  o.serverTimeout = a.sunucuZamanAsimi;
  o.keepAliveInterval = a.canliTutma;
  return o;
}
