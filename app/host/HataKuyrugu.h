#pragma once
// Error reports on their way to the hub ("HataBildir"): the same category and
// text at most once a minute, at most `sinir` waiting with the oldest dropped
// first, sent in order whenever the hub is there.
#include "ZelvanoApi.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace signalr {
class HubConnection;
}

class ZELVANO_API HataKuyrugu {
 public:
  static constexpr std::size_t sinir = 20;

  // The report the hub takes: text capped at 500 and details at 4000 characters.
  static nlohmann::ordered_json rapor(const QString& kategori, const QString& mesaj, const std::optional<QString>& ayrinti,
                                      const QString& surum, const std::optional<QString>& oturumKimligi);
  // Queues `rapor` unless the same category and text were queued less than a
  // minute (of `simdiUs`, microseconds) ago; then it returns false.
  bool ekle(const QString& kategori, const QString& mesaj, nlohmann::ordered_json rapor, qint64 simdiUs);
  // Sends the waiting reports, oldest first, while `hub` gives a connection
  // (null while offline). One that fails stays first for the next time.
  QCoro::Task<void> gonder(std::function<signalr::HubConnection*()> hub);

  std::deque<nlohmann::ordered_json> raporlar;
  std::map<QString, qint64> sonBildirimler;  // category|text -> when

 private:
  bool _gonderiliyor = false;
};
