/*
 * Encodes and decodes the kontrol channel's messages as JSON objects whose "t" key names the kind.
 * Encoding maps each Mesaj alternative to its name through tur, and json then adds that kind's
 * fields. Decoding in coz reads "t" and lets cozTur pick the kind. The field readers throw
 * AlanHatasi on a malformed field, and coz turns that into Hata::alanHatali. Decoding is lenient
 * where a field has a usable default and strict only where a kind cannot do without it.
 */
#include "protokol/KontrolMesaji.h"

#include "protokol/JsonOku.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using nlohmann::ordered_json;

namespace Kontrol {

namespace {

// Overload set for std::visit: it inherits the call operator of every lambda passed, so one object
// handles each alternative. The deduction guide below lets Ziyaretci{...} deduce the lambda types.
template <class... F>
struct Ziyaretci : F... {
  using F::operator()...;
};
template <class... F>
Ziyaretci(F...) -> Ziyaretci<F...>;

// Positions travel with four decimals: finer than any screen, short on the wire.
double dortHane(double v) { return std::round(v * 10000.0) / 10000.0; }

std::string s(const QString& q) { return q.toStdString(); }

// Every encoded message starts with "t". Because ordered_json keeps insertion order, the kind is
// always the first key on the wire.
ordered_json tipli(const char* tur) {
  ordered_json j;
  j["t"] = tur;
  return j;
}

// Thrown by the field readers below and caught only in coz, where it becomes Hata::alanHatali.
struct AlanHatasi {};

// A number that must be there.
double gerekliSayi(const ordered_json& m, const char* k) {
  const auto v = JsonOku::sayi(m, k);
  if (!v) throw AlanHatasi{};
  return *v;
}

// An integer that may be absent (0); fractions cut towards zero, clamped to int.
int tamsayi(const ordered_json& m, const char* k) {
  // Examples: absent gives 0; 3.7 gives 3 and -3.7 gives -3; a float of 3e9 throws; an unsigned
  // 5000000000 becomes 2147483647; a signed -5000000000 becomes -2147483647; a string throws.
  const ordered_json* j = JsonOku::alan(m, k);
  if (!j) return 0;
  if (!j->is_number()) throw AlanHatasi{};
  if (j->is_number_float()) {
    const double d = std::trunc(j->get<double>());
    if (!(std::abs(d) < 2147483647.0)) throw AlanHatasi{};
    return static_cast<int>(d);
  }
  if (j->is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(j->get<std::uint64_t>(), 2147483647));
  return static_cast<int>(std::clamp<std::int64_t>(j->get<std::int64_t>(), -2147483647, 2147483647));
}

// A text that may be absent (empty) but is a string when present.
QString istegeBagliMetin(const ordered_json& m, const char* k) {
  const ordered_json* j = JsonOku::alan(m, k);
  if (!j) return {};
  if (!j->is_string()) throw AlanHatasi{};
  return QString::fromStdString(j->get<std::string>());
}

// A text or empty, whatever stands there.
QString metinYaDaBos(const ordered_json& m, const char* k) { return JsonOku::metin(m, k).value_or(QString()); }

// Only "bas" means pressed; any other value, or none, reads as released, matching the encoder,
// which writes "bas" or "birak".
bool basili(const ordered_json& m) { return JsonOku::metin(m, "d") == QStringLiteral("bas"); }

// A value shown as text: strings as they are, anything else as its JSON.
QString gosterim(const ordered_json& j) {
  // For example, an id sent as the number 2 becomes "2".
  return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString::fromStdString(j.dump());
}

// The list must be an array or the whole message is a field error. Entries that are not objects
// are skipped, and each entry field has a default: w and h are 0, birincil is false, and ad falls
// back to the id when absent or null.
std::optional<Mesaj> ekranlarCoz(const ordered_json& m) {
  const ordered_json* liste = JsonOku::alan(m, "liste");
  if (!liste || !liste->is_array()) throw AlanHatasi{};
  Ekranlar e;
  for (const ordered_json& x : *liste) {
    if (!x.is_object()) continue;
    EkranBilgisi b;
    b.id = gosterim(x.value("id", ordered_json()));
    const ordered_json ad = x.value("ad", ordered_json());
    b.ad = ad.is_null() ? b.id : gosterim(ad);
    b.w = int(JsonOku::tamsayi(x, "w").value_or(0));
    b.h = int(JsonOku::tamsayi(x, "h").value_or(0));
    b.birincil = JsonOku::dogruMu(x, "birincil");
    e.liste.push_back(std::move(b));
  }
  e.aktif = JsonOku::metin(m, "aktif");
  return e;
}

// An unknown kind gives none, which coz reports as Hata::turBilinmiyor. Kinds without fields
// ignore everything else in the object.
std::optional<Mesaj> cozTur(const std::string& t, const ordered_json& m) {
  if (t == "fare") return Fare{gerekliSayi(m, "x"), gerekliSayi(m, "y")};
  if (t == "dugme") return Dugme{tamsayi(m, "b"), basili(m)};
  if (t == "tekerlek") return Tekerlek{tamsayi(m, "dx"), tamsayi(m, "dy")};
  // Tus and Metin take an absent text as empty, while Pano below is a field error unless "metin"
  // is a text.
  if (t == "tus") return Tus{istegeBagliMetin(m, "k"), basili(m)};
  if (t == "metin") return Metin{istegeBagliMetin(m, "m")};
  if (t == "pano") {
    const auto metin = JsonOku::metin(m, "metin");
    if (!metin) throw AlanHatasi{};
    return Pano{*metin};
  }
  if (t == "ekranSec") return EkranSec{metinYaDaBos(m, "id")};
  if (t == "kisitsizIste") return KisitsizIste{};
  if (t == "yukseltIste") return YukseltIste{};
  if (t == "lazer") return Lazer{gerekliSayi(m, "x"), gerekliSayi(m, "y")};
  if (t == "lazerBitti") return LazerBitti{};
  if (t == "ekran") return EkranBoyutu{int(JsonOku::tamsayi(m, "w").value_or(0)), int(JsonOku::tamsayi(m, "h").value_or(0))};
  // platform is set only when "platform" is a number. kontrol keeps its default true unless
  // yetenekler.kontrol is a boolean. yetenekler is kept whole when it is an object.
  if (t == "hostDurum") {
    HostDurumu d;
    d.yukseltilmis = JsonOku::dogruMu(m, "yukseltilmis");
    d.girisEkrani = JsonOku::dogruMu(m, "girisEkrani");
    if (JsonOku::sayi(m, "platform")) d.platform = int(JsonOku::tamsayi(m, "platform").value_or(0));
    if (const ordered_json* y = JsonOku::alan(m, "yetenekler"); y && y->is_object()) {
      d.yetenekler = *y;
      if (const ordered_json* k = JsonOku::alan(*y, "kontrol"); k && k->is_boolean()) d.kontrol = k->get<bool>();
    }
    return d;
  }
  // A missing coordinate, or a width or height of 0 or less, decodes as no strip rather than an
  // error; for example w=0.5, h=0 gives alan none.
  if (t == "serit") {
    const auto x = JsonOku::sayi(m, "x"), y = JsonOku::sayi(m, "y"), w = JsonOku::sayi(m, "w"), h = JsonOku::sayi(m, "h");
    Serit r;
    if (x && y && w && h && *w > 0 && *h > 0) r.alan = QRectF(*x, *y, *w, *h);
    return r;
  }
  if (t == "ekranlar") return ekranlarCoz(m);
  if (t == "masaustuResmi") {
    const auto png = JsonOku::metin(m, "png");
    if (!png) throw AlanHatasi{};
    return MasaustuResmi{QByteArray::fromBase64(png->toLatin1())};
  }
  if (t == "girdiEngellendi") return GirdiEngellendi{};
  if (t == "kisitsizSonuc") return KisitsizSonuc{JsonOku::dogruMu(m, "basarili"), metinYaDaBos(m, "mesaj")};
  if (t == "yukseltSonuc") return YukseltSonuc{JsonOku::dogruMu(m, "basarili"), metinYaDaBos(m, "mesaj")};
  return std::nullopt;
}

}  // namespace

// std::visit needs a handler for every alternative, so a Mesaj type added without a name here does
// not compile. The names must match the strings cozTur compares against.
const char* tur(const Mesaj& m) {
  return std::visit(Ziyaretci{
                        [](const Fare&) { return "fare"; },
                        [](const Dugme&) { return "dugme"; },
                        [](const Tekerlek&) { return "tekerlek"; },
                        [](const Tus&) { return "tus"; },
                        [](const Metin&) { return "metin"; },
                        [](const Pano&) { return "pano"; },
                        [](const EkranSec&) { return "ekranSec"; },
                        [](const KisitsizIste&) { return "kisitsizIste"; },
                        [](const YukseltIste&) { return "yukseltIste"; },
                        [](const Lazer&) { return "lazer"; },
                        [](const LazerBitti&) { return "lazerBitti"; },
                        [](const EkranBoyutu&) { return "ekran"; },
                        [](const HostDurumu&) { return "hostDurum"; },
                        [](const Serit&) { return "serit"; },
                        [](const Ekranlar&) { return "ekranlar"; },
                        [](const MasaustuResmi&) { return "masaustuResmi"; },
                        [](const GirdiEngellendi&) { return "girdiEngellendi"; },
                        [](const KisitsizSonuc&) { return "kisitsizSonuc"; },
                        [](const YukseltSonuc&) { return "yukseltSonuc"; },
                    },
                    m);
}

ordered_json json(const Mesaj& mesaj) {
  ordered_json j = tipli(tur(mesaj));
  // The generic lambda at the end covers the kinds without fields (KisitsizIste, YukseltIste,
  // LazerBitti, GirdiEngellendi), which go out as {"t": kind} only.
  std::visit(Ziyaretci{
                 [&](const Fare& m) {
                   // Rounded to four decimals, for example 0.123456 becomes 0.1235.
                   j["x"] = dortHane(m.x);
                   j["y"] = dortHane(m.y);
                 },
                 [&](const Dugme& m) {
                   j["d"] = m.basili ? "bas" : "birak";
                   j["b"] = m.b;
                 },
                 [&](const Tekerlek& m) {
                   j["dx"] = m.dx;
                   j["dy"] = m.dy;
                 },
                 [&](const Tus& m) {
                   j["d"] = m.basili ? "bas" : "birak";
                   j["k"] = s(m.k);
                 },
                 [&](const Metin& m) { j["m"] = s(m.m); },
                 [&](const Pano& m) { j["metin"] = s(m.metin); },
                 [&](const EkranSec& m) { j["id"] = s(m.id); },
                 [&](const Lazer& m) {
                   j["x"] = m.x;
                   j["y"] = m.y;
                 },
                 [&](const EkranBoyutu& m) {
                   j["w"] = m.w;
                   j["h"] = m.h;
                 },
                 [&](const HostDurumu& m) {
                   j["yukseltilmis"] = m.yukseltilmis;
                   // girisEkrani and platform are written only when set; the decoder reads them
                   // back as false and none when absent.
                   if (m.girisEkrani) j["girisEkrani"] = true;
                   if (m.platform) j["platform"] = *m.platform;
                   j["yetenekler"] = m.yetenekler;
                 },
                 [&](const Serit& m) {
                   // With no area only "t" is sent, and the decoder turns the missing fields back
                   // into no area.
                   if (!m.alan) return;
                   j["x"] = dortHane(m.alan->x());
                   j["y"] = dortHane(m.alan->y());
                   j["w"] = dortHane(m.alan->width());
                   j["h"] = dortHane(m.alan->height());
                 },
                 [&](const Ekranlar& m) {
                   // aktif is always written, as null when no screen is active.
                   j["aktif"] = m.aktif ? ordered_json(s(*m.aktif)) : ordered_json();
                   ordered_json liste = ordered_json::array();
                   for (const EkranBilgisi& e : m.liste) {
                     ordered_json x;
                     x["id"] = s(e.id);
                     x["ad"] = s(e.ad);
                     x["w"] = e.w;
                     x["h"] = e.h;
                     x["birincil"] = e.birincil;
                     liste.push_back(std::move(x));
                   }
                   j["liste"] = std::move(liste);
                 },
                 [&](const MasaustuResmi& m) { j["png"] = m.png.toBase64().toStdString(); },
                 [&](const KisitsizSonuc& m) {
                   j["basarili"] = m.basarili;
                   j["mesaj"] = s(m.mesaj);
                 },
                 [&](const YukseltSonuc& m) {
                   j["basarili"] = m.basarili;
                   j["mesaj"] = s(m.mesaj);
                 },
                 [](const auto&) {},
             },
             mesaj);
  return j;
}

QString kodla(const Mesaj& m) { return QString::fromStdString(json(m).dump()); }

// hata means something only when mesaj is empty. A non-object stays jsonDegil, a missing or
// non-text "t" or an unknown kind gives turBilinmiyor, and a malformed field gives alanHatali.
// hata is set to turBilinmiyor before decoding, so a decoded message carries that value too.
Cozum coz(const ordered_json& j) {
  Cozum c;
  if (!j.is_object()) return c;
  const auto t = JsonOku::metin(j, "t");
  c.hata = Hata::turBilinmiyor;
  if (!t) return c;
  try {
    c.mesaj = cozTur(t->toStdString(), j);
  } catch (const AlanHatasi&) {
    c.hata = Hata::alanHatali;
  }
  return c;
}

Cozum coz(const QString& metin) {
  // Text that does not parse gives the default Cozum: no message and jsonDegil.
  const std::optional<ordered_json> j = JsonOku::ayristir(metin);
  if (!j) return Cozum{};
  return coz(*j);
}

}  // namespace Kontrol
