#pragma once
// Records of the account portal: the session, devices, address-book entries
// and the plan summary.
#include "protokol/HubSozlesmesi.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Expiry of a JWT from its "exp" claim, in local time; none when the token
// cannot be read. Never throws.
std::optional<QDateTime> jwtBitisi(const QString& token);

// The account session (immutable once built).
struct HesapOturumu {
  QString token;  // access token, sent as the "Bearer" credential
  QDateTime expiration;  // local time
  std::optional<QString> adSoyad;
  QString email;
  std::optional<QString> yenilemeBelirteci;  // refresh token

  // Reads a portal answer or the stored file; throws std::runtime_error when a
  // required key is missing or mistyped.
  static HesapOturumu json(const nlohmann::ordered_json& j);
  nlohmann::ordered_json json() const;
  QString gorunenAd() const;
};

// One device of the account.
struct HesapCihazi {
  QString cihazNo;
  QString ad;
  int platform = 0;
  bool cevrimici = false;
  static HesapCihazi json(const nlohmann::ordered_json& j);
};

// One entry of the account's address book. (`not_`: "not" is reserved in C++.)
struct AdresKaydi {
  qint64 id = 0;
  QString cihazNo;
  QString cihazAd;
  std::optional<QString> takmaAd;
  std::optional<QString> grup;
  std::optional<QString> not_;
  bool cevrimici = false;
  bool favori = false;
  int platform = 0;
  static AdresKaydi json(const nlohmann::ordered_json& j);
  QString gorunenAd() const;
};

