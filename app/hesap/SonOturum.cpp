/*
 * Builds a SonOturum from one JSON object of the session history, throwing std::runtime_error when
 * the value is not an object or when hostCihazNo or istekTarihi is missing, has the wrong type or
 * is not a valid date.
 */
#include "hesap/SonOturum.h"

#include "cekirdek/JsonDosya.h"

#include <cmath>
#include <stdexcept>

using nlohmann::ordered_json;

namespace {

// Marked noreturn, so after each check the caller can dereference the found iterator without a
// further test.
[[noreturn]] void hatali(const char* anahtar) {
  throw std::runtime_error(std::string("FormatException: oturum kaydında eksik ya da hatalı alan: ") + anahtar);
}

}  // namespace

SonOturum SonOturum::json(const ordered_json& j) {
  if (!j.is_object()) throw std::runtime_error("FormatException: oturum kaydı bir nesne değil");
  SonOturum s;
  const auto no = j.find("hostCihazNo");
  if (no == j.end() || !no->is_string()) hatali("hostCihazNo");
  s.hostCihazNo = QString::fromStdString(no->get<std::string>());
  // Optional field: a missing or non-string value leaves the empty default rather than throwing.
  if (const auto ad = j.find("hostCihazAd"); ad != j.end() && ad->is_string())
    s.hostCihazAd = QString::fromStdString(ad->get<std::string>());
  if (const auto p = j.find("hostPlatform"); p != j.end() && p->is_number()) {
    const double d = p->get<double>();
    // Finite numbers are truncated toward zero (2.9 gives 2, -1.5 gives -1); NaN or infinity gives
    // 0.
    s.hostPlatform = std::isfinite(d) ? int(std::trunc(d)) : 0;
  }
  const auto tarih = j.find("istekTarihi");
  if (tarih == j.end() || !tarih->is_string()) hatali("istekTarihi");
  QDateTime z = QDateTime::fromString(QString::fromStdString(tarih->get<std::string>()), Qt::ISODateWithMs);
  if (!z.isValid()) hatali("istekTarihi");
  // A string that parses but is not a valid time throws too; valid times are stored converted to
  // local time.
  s.istekTarihi = z.toLocalTime();
  // An absent key keeps false; a present one is judged by JsonDosya::dogruMu whatever its type.
  if (const auto c = j.find("cevrimici"); c != j.end()) s.cevrimici = JsonDosya::dogruMu(*c);
  return s;
}
