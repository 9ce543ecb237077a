#pragma once
// Turns the viewer's WebRTC statistics into 2-second samples of the incoming
// video, running averages and the telemetry summaries.
#include "webrtc/Stats.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace webrtc {
class PeerConnection;
}

struct AnlikIstatistik {
  double kareHizi = 0;
  double gidisDonus = 0;  // ms
  double titreme = 0;     // ms
  double paketKaybi = 0;  // percent
  double bitHizi = 0;     // kbit/s
  std::optional<QString> cozunurluk;
  std::optional<QString> codec;
  int baglantiTuru = 0;  // 0 unknown, 1 direct, 2 relayed
};

class WebRtcIstatistik {
 public:
  struct Ortalama {
    int sayi = 0;
    double kareHizi = 0, gidisDonus = 0, titreme = 0, paketKaybi = 0, bitHizi = 0;
    std::optional<AnlikIstatistik> son;
    void ekle(const AnlikIstatistik& a);
  };

  // Source of the sample time in milliseconds; tests replace it.
  std::function<qint64()> saat;
  WebRtcIstatistik();

  QCoro::Task<std::optional<AnlikIstatistik>> ornekle(webrtc::PeerConnection* pc);
  // The same from a report list already taken (used by ornekle).
  std::optional<AnlikIstatistik> ornekle(const webrtc::Stats& raporlar);
  std::optional<nlohmann::ordered_json> pencereOzeti();
  std::optional<nlohmann::ordered_json> oturumOzeti() const;
  QCoro::Task<std::optional<QString>> goruntuSayaclari(webrtc::PeerConnection* pc);
  static std::optional<QString> goruntuSayaclari(const webrtc::Stats& raporlar);

  static nlohmann::ordered_json ozet(const Ortalama& o, bool oturumSonu);

 private:
  struct Sayaclar {
    double paket = 0, bayt = 0, kare = 0, kayip = 0;
    qint64 zamanMs = 0;
  };
  std::optional<Sayaclar> _onceki;
  Ortalama _pencere;
  Ortalama _oturum;
};
