/*
 * Encodes and strictly decodes the channel's JSON messages: commands, calls with their replies,
 * and the session status with its nested request, session and account list. Each decoder runs
 * inside a try block, and the field readers throw the private Bozuk on any value of the wrong
 * type. One mistyped field therefore turns the whole message into none, while absent or null
 * fields take defaults. Booleans read through dogru never throw; anything but true counts as
 * false. Times travel as local ISO text with milliseconds through zamanYaz and zamanOku.
 */
#include "protokol/KanalMesaji.h"

#include "protokol/JsonOku.h"

#include <QRegularExpression>

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

using nlohmann::ordered_json;

namespace KanalMesaji {

namespace {

// A value of the wrong type somewhere: the whole file is unreadable.
struct Bozuk {};

// A single table maps each command kind to its wire name and is used in both directions by ad and
// turBul. The declared size of 11 must match the number of entries.
constexpr std::array<std::pair<KomutTuru, const char*>, 11> turAdlari{{
    {KomutTuru::kabul, "kabul"},
    {KomutTuru::ret, "ret"},
    {KomutTuru::bitir, "bitir"},
    {KomutTuru::kontrol, "kontrol"},
    {KomutTuru::ekranSec, "ekranSec"},
    {KomutTuru::kotuyeKullanim, "kotuyeKullanim"},
    {KomutTuru::ayarDegisti, "ayarDegisti"},
    {KomutTuru::kisitsizVer, "kisitsizVer"},
    {KomutTuru::kisitsizRed, "kisitsizRed"},
    {KomutTuru::parolaYenile, "parolaYenile"},
    {KomutTuru::dosyaIzni, "dosyaIzni"},
}};

std::string s(const QString& q) { return q.toStdString(); }

// A text that may be absent (or null) but is a text when present.
std::optional<QString> metinAlan(const ordered_json& j, const char* k) {
  const ordered_json* v = JsonOku::alan(j, k);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw Bozuk{};
  return QString::fromStdString(v->get<std::string>());
}

std::optional<bool> boolAlan(const ordered_json& j, const char* k) {
  const ordered_json* v = JsonOku::alan(j, k);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) throw Bozuk{};
  return v->get<bool>();
}

// A whole number that may be absent; fractions and numbers beyond 64 bits are refused.
std::optional<qint64> tamAlan(const ordered_json& j, const char* k) {
  const ordered_json* v = JsonOku::alan(j, k);
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    // Above the qint64 maximum this throws, whereas JsonOku::tamsayi returns none and boyutOku
    // clamps. For example, 2^63 makes the message unreadable.
    if (u > std::uint64_t(std::numeric_limits<qint64>::max())) throw Bozuk{};
    return qint64(u);
  }
  if (v->is_number_integer()) return v->get<qint64>();
  // Floats, even 3.0, throw, as does every non-number.
  throw Bozuk{};
}

qint64 gerekliTam(const ordered_json& j, const char* k) {
  const auto v = tamAlan(j, k);
  // A required field throws when it is absent or null, not only when it is mistyped.
  if (!v) throw Bozuk{};
  return *v;
}

// Sub-object: absent or null is none, anything but an object is wrong.
const ordered_json* nesneAlan(const ordered_json& j, const char* k) {
  const ordered_json* v = JsonOku::alan(j, k);
  // Returns null for an absent or null value, so callers test the pointer before decoding the
  // sub-object.
  if (v && !v->is_object()) throw Bozuk{};
  return v;
}

bool dogru(const ordered_json& j, const char* k) { return JsonOku::dogruMu(j, k); }

// Hub method names are identifiers; anything else is not a call of ours.
bool metodGecerli(const QString& m) {
  // The name must start with a letter, followed by letters, digits or underscores, 1 to 128
  // characters in all. For example, "Kabul" passes, while "1x" and "a.b" do not.
  static const QRegularExpression bicim(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,127}$"));
  return bicim.match(m).hasMatch();
}

KanalIstek istekCoz(const ordered_json& j) {
  KanalIstek i;
  // Absent request fields fall back to empty text. A mistyped one still throws out through
  // durumCoz's try block.
  i.oturum = metinAlan(j, "oturum").value_or(QString());
  i.istemciAdi = metinAlan(j, "istemciAdi").value_or(QString());
  i.istemciCihazNo = metinAlan(j, "istemciCihazNo");
  i.hesapMi = dogru(j, "hesapMi");
  i.personelMi = dogru(j, "personelMi");
  i.dogrulandi = dogru(j, "dogrulandi");
  return i;
}

KanalOturum oturumCoz(const ordered_json& j) {
  KanalOturum o;
  o.oturum = metinAlan(j, "oturum").value_or(QString());
  o.istemciAdi = metinAlan(j, "istemciAdi").value_or(QString());
  o.bagli = dogru(j, "bagli");
  o.katilimsiz = dogru(j, "katilimsiz");
  o.hesapMi = dogru(j, "hesapMi");
  o.personelMi = dogru(j, "personelMi");
  o.kisitsizVerildi = dogru(j, "kisitsizVerildi");
  o.dosyaIzinli = dogru(j, "dosyaIzinli");
  // The connection time is read leniently: a non-text value or an unparsable time just leaves it
  // unset.
  if (const auto z = JsonOku::metin(j, "baglandiZamani")) o.baglandiZamani = zamanOku(*z);
  o.kisitsizIsteyen = metinAlan(j, "kisitsizIsteyen");
  o.yetkiHesapId = tamAlan(j, "yetkiHesapId");
  o.yetkiEposta = metinAlan(j, "yetkiEposta");
  return o;
}

}  // namespace

std::optional<ordered_json> ayristir(const QByteArray& veri) {
  // Parses the raw bytes under the channel's depth limit; invalid or too deeply nested input gives
  // none.
  return JsonOku::ayristir<ordered_json>(std::string_view(veri.constData(), size_t(veri.size())), enFazlaDerinlik);
}

const char* ad(KomutTuru tur) {
  for (const auto& [t, a] : turAdlari)
    if (t == tur) return a;
  // A kind missing from the table is written as ayarDegisti.
  return "ayarDegisti";
}

std::optional<KomutTuru> turBul(const QString& ad) {
  for (const auto& [t, a] : turAdlari)
    if (ad == QLatin1String(a)) return t;
  return std::nullopt;
}

// ---------------------------------------------------------------- commands

ordered_json json(const KanalKomutu& k) {
  ordered_json j = ordered_json::object();
  j["t"] = ad(k.t);
  if (k.oturum) j["oturum"] = s(*k.oturum);
  if (k.acik) j["acik"] = *k.acik;
  if (k.ekranId) j["ekranId"] = s(*k.ekranId);
  if (k.kategori) j["kategori"] = *k.kategori;
  if (k.aciklama) j["aciklama"] = s(*k.aciklama);
  return j;
}

std::optional<KanalKomutu> komutCoz(const ordered_json& j) {
  if (!j.is_object()) return std::nullopt;
  try {
    const auto t = metinAlan(j, "t");
    if (!t) return std::nullopt;
    KanalKomutu k;
    // An unknown "t" text decodes as ayarDegisti rather than refusing the command. Only a missing
    // "t" refuses it, and a non-text one throws.
    k.t = turBul(*t).value_or(KomutTuru::ayarDegisti);
    k.oturum = metinAlan(j, "oturum");
    k.acik = boolAlan(j, "acik");
    k.ekranId = metinAlan(j, "ekranId");
    if (const auto kat = tamAlan(j, "kategori")) {
      // A category outside int range refuses the command instead of being cut; 3000000000 is one
      // example.
      if (*kat < std::numeric_limits<int>::min() || *kat > std::numeric_limits<int>::max()) return std::nullopt;
      k.kategori = int(*kat);
    }
    k.aciklama = metinAlan(j, "aciklama");
    return k;
  } catch (const Bozuk&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- calls and replies

ordered_json json(const KanalCagrisi& c) {
  ordered_json j = ordered_json::object();
  j["id"] = c.id;
  j["metod"] = s(c.metod);
  // An args value that is not an array is sent as an empty array.
  j["args"] = c.args.is_array() ? c.args : ordered_json::array();
  return j;
}

std::optional<KanalCagrisi> cagriCoz(const ordered_json& j) {
  if (!j.is_object()) return std::nullopt;
  try {
    KanalCagrisi c;
    // The id is required and must be a whole number, so 1.5 or "7" makes the call none.
    c.id = gerekliTam(j, "id");
    const auto metod = metinAlan(j, "metod");
    if (!metod || !metodGecerli(*metod)) return std::nullopt;
    c.metod = *metod;
    if (const ordered_json* a = JsonOku::alan(j, "args")) {
      // args is optional, but when present and not null it must be an array.
      if (!a->is_array()) return std::nullopt;
      c.args = *a;
    }
    return c;
  } catch (const Bozuk&) {
    return std::nullopt;
  }
}

ordered_json json(const KanalYaniti& y) {
  ordered_json j = ordered_json::object();
  j["id"] = y.id;
  // A reply carries either hata or sonuc, and sonuc is written even when it is null.
  if (y.hata) {
    j["hata"] = s(*y.hata);
  } else {
    j["sonuc"] = y.sonuc;
  }
  return j;
}

std::optional<KanalYaniti> yanitCoz(const ordered_json& j) {
  if (!j.is_object()) return std::nullopt;
  try {
    KanalYaniti y;
    y.id = gerekliTam(j, "id");
    y.hata = metinAlan(j, "hata");
    // sonuc is read only when there is no error text, and it may be any JSON type. A null hata
    // counts as absent.
    if (!y.hata) {
      const auto it = j.find("sonuc");
      if (it != j.end()) y.sonuc = *it;
    }
    return y;
  } catch (const Bozuk&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- status

ordered_json json(const KanalIstek& i) {
  ordered_json j = ordered_json::object();
  j["oturum"] = s(i.oturum);
  j["istemciAdi"] = s(i.istemciAdi);
  // Absent optional fields are left out rather than written as null, while the flags are always
  // written.
  if (i.istemciCihazNo) j["istemciCihazNo"] = s(*i.istemciCihazNo);
  j["hesapMi"] = i.hesapMi;
  j["personelMi"] = i.personelMi;
  j["dogrulandi"] = i.dogrulandi;
  return j;
}

ordered_json json(const KanalOturum& o) {
  ordered_json j = ordered_json::object();
  j["oturum"] = s(o.oturum);
  j["istemciAdi"] = s(o.istemciAdi);
  j["bagli"] = o.bagli;
  j["katilimsiz"] = o.katilimsiz;
  j["hesapMi"] = o.hesapMi;
  j["personelMi"] = o.personelMi;
  j["kisitsizVerildi"] = o.kisitsizVerildi;
  j["dosyaIzinli"] = o.dosyaIzinli;
  // A set but invalid time is left out, as if unset.
  if (o.baglandiZamani && o.baglandiZamani->isValid()) j["baglandiZamani"] = s(zamanYaz(*o.baglandiZamani));
  if (o.kisitsizIsteyen) j["kisitsizIsteyen"] = s(*o.kisitsizIsteyen);
  if (o.yetkiHesapId) j["yetkiHesapId"] = *o.yetkiHesapId;
  if (o.yetkiEposta) j["yetkiEposta"] = s(*o.yetkiEposta);
  return j;
}

ordered_json json(const OturumDurumu& d) {
  ordered_json j = ordered_json::object();
  j["pid"] = d.pid;
  j["cihazNo"] = s(d.cihazNo);
  j["parola"] = s(d.parola);
  j["durum"] = s(d.durum);
  if (d.hata) j["hata"] = s(*d.hata);
  if (d.istek) j["istek"] = json(*d.istek);
  if (d.oturum) j["oturum"] = json(*d.oturum);
  j["kontrolAcik"] = d.kontrolAcik;
  j["cevrimici"] = d.cevrimici;
  j["dosyaIzni"] = d.dosyaIzni;
  ordered_json hesaplar = ordered_json::array();
  for (const KanalHesap& h : d.hesaplar) {
    ordered_json x = ordered_json::object();
    x["id"] = h.id;
    x["eposta"] = s(h.eposta);
    hesaplar.push_back(std::move(x));
  }
  j["hesaplar"] = std::move(hesaplar);
  return j;
}

std::optional<OturumDurumu> durumCoz(const ordered_json& j) {
  if (!j.is_object()) return std::nullopt;
  try {
    OturumDurumu d;
    // A missing pid becomes 0 and missing texts become empty, but mistyped values still throw.
    d.pid = tamAlan(j, "pid").value_or(0);
    d.cihazNo = metinAlan(j, "cihazNo").value_or(QString());
    d.parola = metinAlan(j, "parola").value_or(QString());
    d.durum = metinAlan(j, "durum").value_or(QString());
    d.hata = metinAlan(j, "hata");
    if (const ordered_json* i = nesneAlan(j, "istek")) d.istek = istekCoz(*i);
    if (const ordered_json* o = nesneAlan(j, "oturum")) d.oturum = oturumCoz(*o);
    d.kontrolAcik = dogru(j, "kontrolAcik");
    d.cevrimici = dogru(j, "cevrimici");
    d.dosyaIzni = dogru(j, "dosyaIzni");
    if (const ordered_json* h = JsonOku::alan(j, "hesaplar")) {
      // A hesaplar that is not an array, or any single bad entry in it, refuses the whole status.
      // Each entry needs a whole-number id.
      if (!h->is_array()) return std::nullopt;
      for (const ordered_json& x : *h) {
        if (!x.is_object()) return std::nullopt;
        d.hesaplar.push_back(KanalHesap{gerekliTam(x, "id"), metinAlan(x, "eposta").value_or(QString())});
      }
    }
    return d;
  } catch (const Bozuk&) {
    return std::nullopt;
  }
}

// Written in local time with milliseconds. zamanOku reads the trimmed text in the same format and
// also returns local time.
QString zamanYaz(const QDateTime& zaman) { return zaman.toLocalTime().toString(Qt::ISODateWithMs); }

std::optional<QDateTime> zamanOku(const QString& metin) {
  const QDateTime z = QDateTime::fromString(metin.trimmed(), Qt::ISODateWithMs);
  // Text that does not parse as an ISO time gives none instead of an invalid QDateTime.
  if (!z.isValid()) return std::nullopt;
  return z.toLocalTime();
}

}  // namespace KanalMesaji
