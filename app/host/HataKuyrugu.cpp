#include "host/HataKuyrugu.h"

#include "protokol/HubSozlesmesi.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

bool HataKuyrugu::ekle(const QString& kategori, const QString& mesaj, nlohmann::ordered_json rapor, qint64 simdiUs) {
  const QString anahtar = kategori + QLatin1Char('|') + mesaj;
  if (auto it = sonBildirimler.find(anahtar); it != sonBildirimler.end() && simdiUs - it->second < 60'000'000) return false;
  // Remembering every text for ever would only grow: past 200 it starts over.
  if (sonBildirimler.size() > 200) sonBildirimler.clear();
  sonBildirimler[anahtar] = simdiUs;
  while (raporlar.size() >= sinir) raporlar.pop_front();
  raporlar.push_back(std::move(rapor));
  return true;
}

QCoro::Task<void> HataKuyrugu::gonder(std::function<signalr::HubConnection*()> hub) {
  if (_gonderiliyor) co_return;
  _gonderiliyor = true;
  while (!raporlar.empty()) {
    signalr::HubConnection* h = hub();
    if (!h) break;
    try {
      co_await h->invoke(HubSozlesmesi::Yontem::HataBildir, HubSozlesmesi::argumanlar(raporlar.front()));
    } catch (...) {
      break;  // stays first in the queue
    }
    if (!raporlar.empty()) raporlar.pop_front();
  }
  _gonderiliyor = false;
}
