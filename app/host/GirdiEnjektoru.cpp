/*
 * Turns the viewer's input messages, JSON objects whose "t" names the kind, into calls on the
 * injection methods, and keeps which buttons and keys are held so they can all be let go at once.
 * uygula reads fields through the helpers below, which throw std::invalid_argument on a wrong type
 * before anything is injected for that message. Pointer positions arrive as fractions and
 * hedefPiksel maps them onto the target screen or the primary screen. sonucBildir counts failures
 * in a row to raise one notice, and kuruKayit with kuruKayitEkle record input instead of injecting
 * it.
 */
#include "host/GirdiEnjektoru.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using nlohmann::ordered_json;

namespace {

// A missing key and a JSON null give the same nullptr, so callers treat null as absent.
const ordered_json* alan(const ordered_json& m, const char* anahtar) {
  const auto it = m.find(anahtar);
  if (it == m.end() || it->is_null()) return nullptr;
  return &*it;
}

// Required number: missing, null or non-numeric throws, so a "fare" message without x or y moves
// nothing.
double sayi(const ordered_json& m, const char* anahtar) {
  const ordered_json* j = alan(m, anahtar);
  if (!j || !j->is_number()) throw std::invalid_argument(std::string("sayi bekleniyordu: ") + anahtar);
  return j->get<double>();
}

// Integer keys that may be absent; fractions are cut towards zero.
int tamsayi(const ordered_json& m, const char* anahtar) {
  const ordered_json* j = alan(m, anahtar);
  if (!j) return 0;
  if (!j->is_number()) throw std::invalid_argument(std::string("sayi bekleniyordu: ") + anahtar);
  // Floats are cut towards zero, e.g. 3.9 gives 3 and -3.9 gives -3. A magnitude of 2147483647 or
  // more throws, and the negated test also rejects NaN.
  if (j->is_number_float()) {
    const double d = std::trunc(j->get<double>());
    if (!(std::abs(d) < 2147483647.0)) throw std::invalid_argument(std::string("sayi cok buyuk: ") + anahtar);
    return static_cast<int>(d);
  }
  // Integers saturate instead of throwing: unsigned values above 2147483647 become 2147483647, and
  // signed values are clamped to ±2147483647, so -2147483648 becomes -2147483647.
  if (j->is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(j->get<std::uint64_t>(), 2147483647));
  return static_cast<int>(std::clamp<std::int64_t>(j->get<std::int64_t>(), -2147483647, 2147483647));
}

QString metin(const ordered_json& m, const char* anahtar) {
  const ordered_json* j = alan(m, anahtar);
  if (!j) return {};
  if (!j->is_string()) throw std::invalid_argument(std::string("metin bekleniyordu: ") + anahtar);
  return QString::fromStdString(j->get<std::string>());
}

// Only the exact string "bas" means pressed; a missing "d", another type or any other text counts
// as a release.
bool basiliMi(const ordered_json& m) {
  const ordered_json* j = alan(m, "d");
  return j && j->is_string() && j->get<std::string>() == "bas";
}

// A non-object or a missing or non-string "t" gives an empty type, which matches no branch in
// uygula, so the message is ignored.
std::string tur(const ordered_json& m) {
  if (!m.is_object()) return {};
  const ordered_json* j = alan(m, "t");
  return j && j->is_string() ? j->get<std::string>() : std::string();
}

double kenet(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

GirdiEnjektoru::~GirdiEnjektoru() = default;

void GirdiEnjektoru::uygula(const ordered_json& mesaj) {
  const std::string t = tur(mesaj);
  if (t == "fare") {
    const auto [px, py] = hedefPiksel(sayi(mesaj, "x"), sayi(mesaj, "y"));
    fareTasi(px, py);
  } else if (t == "dugme") {
    const int b = tamsayi(mesaj, "b");
    const bool basili = basiliMi(mesaj);
    if (basili)
      basiliDugmeler.insert(b);
    else
      basiliDugmeler.erase(b);
    dugme(b, basili);
  } else if (t == "tekerlek") {
    tekerlek(tamsayi(mesaj, "dx"), tamsayi(mesaj, "dy"));
  } else if (t == "tus") {
    const QString kod = metin(mesaj, "k");
    const bool basili = basiliMi(mesaj);
    // A key is tracked only when tus accepts it, so codes it refuses never enter basiliTuslar and
    // hepsiniBirak never tries to release them.
    if (tus(kod, basili)) {
      if (basili)
        basiliTuslar.insert(kod);
      else
        basiliTuslar.erase(kod);
    }
  } else if (t == "metin") {
    QString m = metin(mesaj, "m");
    // The cut to metinSiniri comes first, so the emptiness check and the line split see at most
    // that many characters.
    if (m.size() > metinSiniri) m.truncate(metinSiniri);
    if (m.isEmpty()) return;
    // CRLF is folded first so "a\r\nb" gives one Enter. Each line break becomes an Enter press and
    // release, and empty lines type nothing: "a\n\nb" gives a, Enter, Enter, b.
    m.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList satirlar = m.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < satirlar.size(); ++i) {
      if (i > 0) {
        tus(QStringLiteral("Enter"), true);
        tus(QStringLiteral("Enter"), false);
      }
      if (!satirlar[i].isEmpty()) metinYaz(satirlar[i]);
    }
  }
}

std::pair<double, double> GirdiEnjektoru::hedefPiksel(double x, double y) const {
  x = kenet(x);
  y = kenet(y);
  if (hedefEkran) {
    const Ekran& e = *hedefEkran;
    // Scaling by w-1 puts fraction 1.0 on the last pixel: a screen at x=1920, 1920 wide, maps 1.0
    // to 1920+1919=3839. A zero size adds nothing.
    return {e.x + x * std::max(e.w - 1, 0), e.y + y * std::max(e.h - 1, 0)};
  }
  const auto [w, h] = _birincilEkranBoyutu();
  return {x * std::max(w - 1, 0), y * std::max(h - 1, 0)};
}

void GirdiEnjektoru::hepsiniBirak() {
  // The releases work from copies, and both sets are cleared afterwards whatever each release did.
  const std::set<QString> tuslar = basiliTuslar;
  for (const QString& kod : tuslar) tus(kod, false);
  basiliTuslar.clear();
  const std::set<int> dugmeler = basiliDugmeler;
  for (int b : dugmeler) dugme(b, false);
  basiliDugmeler.clear();
  // The failure count and notice flag are reset too, so a later run of failures can raise the
  // notice again.
  ardisikHata = 0;
  engelBildirildi = false;
}

void GirdiEnjektoru::sonucBildir(bool basarili) {
  if (basarili) {
    ardisikHata = 0;
    engelBildirildi = false;
    return;
  }
  ++ardisikHata;
  // The third failure in a row raises the notice. engelBildirildi keeps it to once until a success
  // or hepsiniBirak.
  if (ardisikHata > 2 && !engelBildirildi) {
    engelBildirildi = true;
    if (engelBildirimi) engelBildirimi();
  }
}

ordered_json GirdiEnjektoru::kuruKayit(const ordered_json& mesaj) const {
  ordered_json kayit = mesaj;
  // The record keeps the message and adds whole pixels: x=0.5 on a 1920-wide primary gives 959.5,
  // rounded to 960.
  if (tur(mesaj) == "fare") {
    const auto [px, py] = hedefPiksel(sayi(mesaj, "x"), sayi(mesaj, "y"));
    kayit["px"] = std::lround(px);
    kayit["py"] = std::lround(py);
  }
  return kayit;
}

void GirdiEnjektoru::kuruKayitEkle(QList<ordered_json>& girdiler, ordered_json kayit) {
  girdiler.append(std::move(kayit));
  while (girdiler.size() > kuruKayitSiniri) girdiler.removeFirst();
}
