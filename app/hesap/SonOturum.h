#pragma once
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

// One entry of the account's session history as the portal returns it.
struct SonOturum {
  QString hostCihazNo;
  QString hostCihazAd;
  int hostPlatform = 0;
  QDateTime istekTarihi;
  bool cevrimici = false;

  // Throws std::runtime_error on a missing required key or a wrong type.
  static SonOturum json(const nlohmann::ordered_json& j);
};
