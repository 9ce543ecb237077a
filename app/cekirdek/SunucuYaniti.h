#pragma once
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Result of classifying a low-level connection failure.
struct BaglantiHatasi {
  QString metin;
  std::optional<QString> kod;  // "CERTIFICATE_VERIFY_FAILED", "DNS", "BAGLANTI" or none
};

// Unpacks an API reply into its envelope object; anything that is not a JSON
// object fails with a KullaniciHatasi whose text depends on the status code.
nlohmann::ordered_json apiGovdesi(int durumKodu, const QByteArray& govde);

// Caller rule: "data" when "success" is JSON true, else throws KullaniciHatasi
// with "message" when it is a string, else with the given default text.
nlohmann::ordered_json apiVerisi(const nlohmann::ordered_json& zarf, const QString& varsayilanHata);

// Host name of a URL, or none when it does not parse or has no host.
std::optional<QString> sunucuAdi(const QString& url);

BaglantiHatasi baglantiHatasiCoz(const QString& hata, const std::optional<QString>& sunucuAdi);

// Text of a failure for display: the message of a KullaniciHatasi, otherwise the
// exception's text with a leading "...Exception: " word removed.
QString hataMetni(const std::exception& e);
