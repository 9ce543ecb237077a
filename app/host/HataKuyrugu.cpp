/*
 * Builds the hub's error reports and queues them with a per-text throttle, then drains the queue
 * through the hub one call at a time. ekle decides whether a report enters raporlar. gonder sends
 * the front and removes it only after the call returns, and _gonderiliyor lets just one drain run
 * at once.
 */
#include "host/HataKuyrugu.h"

#include "platform/Platform.h"
#include "protokol/HubSozlesmesi.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

nlohmann::ordered_json HataKuyrugu::rapor(const QString& kategori, const QString& mesaj,
                                          const std::optional<QString>& ayrinti, const QString& surum,
                                          const std::optional<QString>& oturumKimligi) {
  using nlohmann::ordered_json;
  ordered_json r;
  r["kaynak"] = 1;
  r["kategori"] = kategori.toStdString();
  r["mesaj"] = mesaj.left(500).toStdString();
  // Absent details and an empty version become JSON null, not an empty string.
  r["ayrinti"] = ayrinti ? ordered_json(ayrinti->left(4000).toStdString()) : ordered_json();
  r["surum"] = surum.isEmpty() ? ordered_json() : ordered_json(surum.toStdString());
  r["platform"] = Platform::numara();
  r["oturumKimligi"] = oturumKimligi ? ordered_json(oturumKimligi->toStdString()) : ordered_json();
  return r;
}

bool HataKuyrugu::ekle(const QString& kategori, const QString& mesaj, nlohmann::ordered_json rapor, qint64 simdiUs) {
  const QString anahtar = kategori + QLatin1Char('|') + mesaj;
  // Same category and text within 60 s are refused: queued at 10,000,000 µs, a repeat at
  // 69,999,999 is refused and one at 70,000,000 is accepted. A refusal does not move the stored
  // time.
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
    // The hub is asked again on every round, so losing it between sends stops the drain and leaves
    // the rest queued.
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
