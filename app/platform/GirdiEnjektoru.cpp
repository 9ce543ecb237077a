/*
 * Maps control-channel input messages onto the backend's pure virtual injections, and keeps the
 * keys and buttons the remote side holds so hepsiniBirak can release them. Pointer positions pass
 * through hedefPiksel, which clamps normalized coordinates and scales them onto the target or
 * primary screen; the dry-run record reuses it to add the pixel. sonucBildir counts consecutive
 * failed injections and calls engelBildirimi once per run of failures.
 */
#include "platform/GirdiEnjektoru.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <variant>

using nlohmann::ordered_json;

namespace {

// Out-of-range coordinates stick to the edge: -0.2 becomes 0 and 1.5 becomes 1.
double kenet(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

GirdiEnjektoru::~GirdiEnjektoru() = default;

void GirdiEnjektoru::uygula(const Kontrol::Fare& m) {
  const auto [px, py] = hedefPiksel(m.x, m.y);
  fareTasi(px, py);
}

void GirdiEnjektoru::uygula(const Kontrol::Dugme& m) {
  if (m.basili)
    basiliDugmeler.insert(m.b);
  else
    basiliDugmeler.erase(m.b);
  dugme(m.b, m.basili);
}

void GirdiEnjektoru::uygula(const Kontrol::Tekerlek& m) { tekerlek(m.dx, m.dy); }

void GirdiEnjektoru::uygula(const Kontrol::Tus& m) {
  // Only names the backend knows are tracked, since tus returns false and sends nothing for an
  // unknown key.
  if (tus(m.k, m.basili)) {
    if (m.basili)
      basiliTuslar.insert(m.k);
    else
      basiliTuslar.erase(m.k);
  }
}

void GirdiEnjektoru::uygula(const Kontrol::Metin& mesaj) {
  QString m = mesaj.m;
  // The limit is counted in UTF-16 units and applied before the empty check.
  if (m.size() > metinSiniri) m.truncate(metinSiniri);
  if (m.isEmpty()) return;
  m.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Example: "a\r\nb\n" becomes "a\nb\n", splits into "a", "b" and "", and types a, Enter, b,
  // Enter. An empty line sends only its Enter.
  const QStringList satirlar = m.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < satirlar.size(); ++i) {
    if (i > 0) {
      tus(QStringLiteral("Enter"), true);
      tus(QStringLiteral("Enter"), false);
    }
    if (!satirlar[i].isEmpty()) metinYaz(satirlar[i]);
  }
}

void GirdiEnjektoru::uygula(const Kontrol::Mesaj& m) {
  // Alternatives not listed here are ignored; this list must match girdiMi.
  std::visit(
      [this](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, Kontrol::Fare> || std::is_same_v<T, Kontrol::Dugme> ||
                      std::is_same_v<T, Kontrol::Tekerlek> || std::is_same_v<T, Kontrol::Tus> ||
                      std::is_same_v<T, Kontrol::Metin>)
          uygula(g);
      },
      m);
}

bool GirdiEnjektoru::girdiMi(const Kontrol::Mesaj& m) {
  return std::holds_alternative<Kontrol::Fare>(m) || std::holds_alternative<Kontrol::Dugme>(m) ||
         std::holds_alternative<Kontrol::Tekerlek>(m) || std::holds_alternative<Kontrol::Tus>(m) ||
         std::holds_alternative<Kontrol::Metin>(m);
}

std::pair<double, double> GirdiEnjektoru::hedefPiksel(double x, double y) const {
  x = kenet(x);
  y = kenet(y);
  if (hedefEkran) {
    const Ekran& e = *hedefEkran;
    // Scaling by w - 1 puts 1.0 on the last pixel: x 0.5 on a screen at 1920 with width 1920 gives
    // 1920 + 0.5 * 1919 = 2879.5. A zero-size screen maps everything to its origin.
    return {e.x + x * std::max(e.w - 1, 0), e.y + y * std::max(e.h - 1, 0)};
  }
  const auto [w, h] = _birincilEkranBoyutu();
  return {x * std::max(w - 1, 0), y * std::max(h - 1, 0)};
}

void GirdiEnjektoru::hepsiniBirak() {
  // Loops over a copy, so a release call that changes the set does not disturb the iteration.
  const std::set<QString> tuslar = basiliTuslar;
  for (const QString& kod : tuslar) tus(kod, false);
  basiliTuslar.clear();
  const std::set<int> dugmeler = basiliDugmeler;
  for (int b : dugmeler) dugme(b, false);
  basiliDugmeler.clear();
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
  // Three failures in a row trigger the notice once; it can fire again only after a success or
  // hepsiniBirak resets the flag.
  if (ardisikHata > 2 && !engelBildirildi) {
    engelBildirildi = true;
    if (engelBildirimi) engelBildirimi();
  }
}

ordered_json GirdiEnjektoru::kuruKayit(const Kontrol::Mesaj& mesaj, ordered_json kayit) const {
  if (const auto* f = std::get_if<Kontrol::Fare>(&mesaj)) {
    const auto [px, py] = hedefPiksel(f->x, f->y);
    // lround rounds halves away from zero, so 2879.5 is recorded as 2880.
    kayit["px"] = std::lround(px);
    kayit["py"] = std::lround(py);
  }
  return kayit;
}

void GirdiEnjektoru::kuruKayitEkle(QList<ordered_json>& girdiler, ordered_json kayit) {
  // Drops the oldest entries until at most kuruKayitSiniri remain.
  girdiler.append(std::move(kayit));
  while (girdiler.size() > kuruKayitSiniri) girdiler.removeFirst();
}
