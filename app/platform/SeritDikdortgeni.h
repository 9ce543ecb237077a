#pragma once
// Outer rectangle of the session strip window in device pixels: what the
// viewer is told so that its toolbar keeps clear of it.
#include <QRect>
#include <nlohmann/json.hpp>
#include <optional>

struct SeritDikdortgeni {
  int sol = 0;
  int ust = 0;
  int genislik = 0;
  int yukseklik = 0;

  bool operator==(const SeritDikdortgeni&) const = default;
  QRect rect() const { return QRect(sol, ust, genislik, yukseklik); }
  static SeritDikdortgeni from(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

  nlohmann::ordered_json toJson() const {
    nlohmann::ordered_json j;
    j["sol"] = sol;
    j["ust"] = ust;
    j["genislik"] = genislik;
    j["yukseklik"] = yukseklik;
    return j;
  }
  // None unless all four fields are whole numbers.
  static std::optional<SeritDikdortgeni> fromJson(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return std::nullopt;
    for (const char* k : {"sol", "ust", "genislik", "yukseklik"})
      if (!j.contains(k) || !j[k].is_number_integer()) return std::nullopt;
    return SeritDikdortgeni{j["sol"].get<int>(), j["ust"].get<int>(), j["genislik"].get<int>(), j["yukseklik"].get<int>()};
  }
};
