/*
 * Converts the file-channel message variant to and from JSON. json picks the alternative with
 * get_if and writes its fields under the type tag "t", and kodla dumps that to text. coz reads the
 * tag, dispatches on it and fills the matching struct, giving defaults for missing fields. It
 * refuses only an object without a text "t", an unknown tag, or a "dosyaBasla" without a text id;
 * the other kinds accept an absent id. The text overload first refuses anything that is not JSON
 * or is nested too deep.
 */
#include "protokol/DosyaMesaji.h"

#include "protokol/JsonOku.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using nlohmann::ordered_json;

namespace DosyaKanali {

namespace {

// A size: values beyond what a size can be stay beyond it (and are refused later).
std::optional<qint64> boyutOku(const ordered_json& j) {
  // An unsigned value above the qint64 maximum is clamped, not refused. For example, 2^64-1
  // becomes 9223372036854775807, so it still exceeds any acceptable size.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
  }
  if (j.is_number_integer()) return j.get<qint64>();
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    // Finite floats are clamped to ±9e18 before truncation, so the cast cannot overflow. For
    // example, 12.7 becomes 12 and 1e30 becomes 9e18. NaN and infinity give none, which coz turns
    // into -1.
    return qint64(std::trunc(std::clamp(d, -9.0e18, 9.0e18)));
  }
  return std::nullopt;
}

ordered_json tipli(const char* tur, const QString& id) {
  ordered_json m = ordered_json::object();
  m["t"] = tur;
  m["id"] = id.toStdString();
  return m;
}

}  // namespace

ordered_json json(const Mesaj& mesaj) {
  if (const auto* m = std::get_if<Basla>(&mesaj)) {
    ordered_json j = tipli("dosyaBasla", m->id);
    j["ad"] = m->ad.toStdString();
    j["boyut"] = m->boyut;
    return j;
  }
  if (const auto* m = std::get_if<Bitti>(&mesaj)) {
    ordered_json j = ordered_json::object();
    j["t"] = "dosyaBitti";
    // An absent id or hash is written as JSON null rather than left out, and the same holds for
    // Iptal's id.
    j["id"] = m->id ? ordered_json(m->id->toStdString()) : ordered_json();
    j["sha256"] = m->sha256 ? ordered_json(m->sha256->toStdString()) : ordered_json();
    return j;
  }
  if (const auto* m = std::get_if<Iptal>(&mesaj)) {
    ordered_json j = ordered_json::object();
    j["t"] = "dosyaIptal";
    j["id"] = m->id ? ordered_json(m->id->toStdString()) : ordered_json();
    return j;
  }
  if (const auto* m = std::get_if<Hazir>(&mesaj)) return tipli("dosyaHazir", m->id);
  if (const auto* m = std::get_if<Alindi>(&mesaj)) {
    ordered_json j = tipli("dosyaAlindi", m->id);
    j["ad"] = m->ad.toStdString();
    return j;
  }
  const auto& m = std::get<Hata>(mesaj);
  ordered_json j = ordered_json::object();
  j["t"] = "dosyaHata";
  j["id"] = m.id;
  j["mesaj"] = m.mesaj.toStdString();
  return j;
}

QString kodla(const Mesaj& m) { return QString::fromStdString(json(m).dump()); }

ordered_json hamKimlik(const ordered_json& j) {
  const ordered_json* id = JsonOku::alan(j, "id");
  return id ? *id : ordered_json();
}

std::optional<Mesaj> coz(const ordered_json& j) {
  const std::optional<QString> tur = JsonOku::metin(j, "t");
  if (!tur) return std::nullopt;
  if (*tur == QLatin1String("dosyaBasla")) {
    const std::optional<QString> id = JsonOku::metin(j, "id");
    if (!id) return std::nullopt;
    const ordered_json* b = JsonOku::alan(j, "boyut");
    // Only the id is required. A missing or non-text name becomes "dosya".
    return Basla{*id, JsonOku::metin(j, "ad").value_or(QStringLiteral("dosya")), b ? boyutOku(*b).value_or(-1) : -1};
  }
  if (*tur == QLatin1String("dosyaBitti")) return Bitti{JsonOku::metin(j, "id"), JsonOku::metin(j, "sha256")};
  if (*tur == QLatin1String("dosyaIptal")) return Iptal{JsonOku::metin(j, "id")};
  if (*tur == QLatin1String("dosyaHazir")) return Hazir{JsonOku::metin(j, "id").value_or(QString())};
  if (*tur == QLatin1String("dosyaAlindi"))
    return Alindi{JsonOku::metin(j, "id").value_or(QString()), JsonOku::metin(j, "ad").value_or(QString())};
  // Unlike every other kind, an error keeps its id in whatever JSON type it arrived, read through
  // hamKimlik.
  if (*tur == QLatin1String("dosyaHata")) return Hata{hamKimlik(j), JsonOku::metin(j, "mesaj").value_or(QString())};
  return std::nullopt;
}

// Depth-limited: an error's id is copied and sent back whatever it holds.
std::optional<Mesaj> coz(const QString& metin) {
  const std::optional<ordered_json> j = JsonOku::ayristir(metin);
  if (!j) return std::nullopt;
  return coz(*j);
}

}  // namespace DosyaKanali
