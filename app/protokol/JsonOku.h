#pragma once
// Reading values out of JSON received from outside (hub payloads, data-channel
// messages, server replies, files). One set of readers for the app and the server.
#include <QString>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace JsonOku {

// Text from outside parsed as JSON; none when it is not JSON or nests deeper
// than `enFazlaDerinlik`. The parser itself does not recurse, but copying or
// walking a tree a million levels deep would run out of stack.
template <class J = nlohmann::ordered_json>
std::optional<J> ayristir(std::string_view metin, int enFazlaDerinlik = 64) {
  bool cokDerin = false;
  const typename J::parser_callback_t denetim = [&cokDerin, enFazlaDerinlik](int derinlik, typename J::parse_event_t,
                                                                             J&) {
    if (derinlik < enFazlaDerinlik) return true;  // depth counts from 0
    cokDerin = true;
    return false;  // the deep part is not even kept
  };
  J j = J::parse(metin.begin(), metin.end(), denetim, /*allow_exceptions=*/false);
  if (j.is_discarded() || cokDerin) return std::nullopt;
  return j;
}
inline std::optional<nlohmann::ordered_json> ayristir(const QString& metin, int enFazlaDerinlik = 64) {
  const std::string s = metin.toStdString();
  return ayristir<nlohmann::ordered_json>(std::string_view(s), enFazlaDerinlik);
}

// Works for both nlohmann::json and nlohmann::ordered_json.
template <class J>
const J* alan(const J& nesne, const char* anahtar) {
  if (!nesne.is_object()) return nullptr;
  const auto it = nesne.find(anahtar);
  if (it == nesne.end() || it->is_null()) return nullptr;
  return &*it;
}

// JSON booleans count as true only when they are the JSON value true.
template <class J>
bool dogruMu(const J& j) {
  return j.is_boolean() && j.template get<bool>();
}
template <class J>
bool dogruMu(const J& nesne, const char* anahtar) {
  const J* j = alan(nesne, anahtar);
  return j && dogruMu(*j);
}

// A JSON number read as an integer (fractions cut towards zero), or none.
template <class J>
std::optional<qint64> tamsayi(const J& j) {
  if (j.is_number_unsigned()) {
    const std::uint64_t u = j.template get<std::uint64_t>();
    if (u > std::uint64_t(INT64_MAX)) return std::nullopt;
    return qint64(u);
  }
  if (j.is_number_integer()) return j.template get<qint64>();
  if (j.is_number_float()) {
    const double d = std::trunc(j.template get<double>());
    if (std::isfinite(d) && std::abs(d) < 9.2e18) return static_cast<qint64>(d);
  }
  return std::nullopt;
}
template <class J>
std::optional<qint64> tamsayi(const J& nesne, const char* anahtar) {
  const J* j = alan(nesne, anahtar);
  return j ? tamsayi(*j) : std::nullopt;
}

// A JSON number as a double, or none.
template <class J>
std::optional<double> sayi(const J& j) {
  if (!j.is_number()) return std::nullopt;
  return j.template get<double>();
}
template <class J>
std::optional<double> sayi(const J& nesne, const char* anahtar) {
  const J* j = alan(nesne, anahtar);
  return j ? sayi(*j) : std::nullopt;
}

// A JSON string, or none.
template <class J>
std::optional<QString> metin(const J& j) {
  if (j.is_string()) return QString::fromStdString(j.template get<std::string>());
  return std::nullopt;
}
template <class J>
std::optional<QString> metin(const J& nesne, const char* anahtar) {
  const J* j = alan(nesne, anahtar);
  return j ? metin(*j) : std::nullopt;
}

}  // namespace JsonOku
