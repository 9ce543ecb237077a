#pragma once
// What the system-mode and the interface-mode process tell each other through
// the session channel's files: commands, hub calls and their replies, and the
// status. One encoder and one decoder per form; no other code writes or parses
// these files' JSON. Files come from another process, so every decoder treats
// its input as untrusted: wrong types give no value, nothing throws.
#include "ZelvanoApi.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// Kinds of command, in their fixed order.
enum class KomutTuru {
  kabul,
  ret,
  bitir,
  kontrol,
  ekranSec,
  kotuyeKullanim,
  ayarDegisti,
  kisitsizVer,
  kisitsizRed,
  parolaYenile,
  dosyaIzni,
};

// One command of the interface process ("komut" folder).
struct KanalKomutu {
  KomutTuru t = KomutTuru::ayarDegisti;
  std::optional<QString> oturum;  // request or session id
  std::optional<bool> acik;
  std::optional<QString> ekranId;
  std::optional<int> kategori;
  std::optional<QString> aciklama;

  bool operator==(const KanalKomutu&) const = default;
};

// One hub call relayed by the system process ("cagri" folder).
struct KanalCagrisi {
  qint64 id = 0;
  QString metod;
  nlohmann::ordered_json args = nlohmann::ordered_json::array();

  bool operator==(const KanalCagrisi&) const = default;
};

// The answer to one call ("yanit" folder): `hata` when set, else `sonuc` (may be null).
struct KanalYaniti {
  qint64 id = 0;
  nlohmann::ordered_json sonuc;
  std::optional<QString> hata;

  bool operator==(const KanalYaniti&) const = default;
};

// A pending incoming request, as the status shows it.
struct KanalIstek {
  QString oturum;
  QString istemciAdi;
  std::optional<QString> istemciCihazNo;
  bool hesapMi = false;
  bool personelMi = false;
  bool dogrulandi = false;

  bool operator==(const KanalIstek&) const = default;
};

// The current session, as the status shows it.
struct KanalOturum {
  QString oturum;
  QString istemciAdi;
  bool bagli = false;
  bool katilimsiz = false;
  bool hesapMi = false;
  bool personelMi = false;
  bool kisitsizVerildi = false;
  bool dosyaIzinli = false;
  std::optional<QDateTime> baglandiZamani;
  std::optional<QString> kisitsizIsteyen;
  std::optional<qint64> yetkiHesapId;
  std::optional<QString> yetkiEposta;

  bool operator==(const KanalOturum&) const = default;
};

// An account authorized for unattended access.
struct KanalHesap {
  qint64 id = 0;
  QString eposta;

  bool operator==(const KanalHesap&) const = default;
};

// "durum.json": the system process's state for the interface process.
struct OturumDurumu {
  qint64 pid = 0;
  QString cihazNo;
  QString parola;
  QString durum;
  std::optional<QString> hata;
  std::optional<KanalIstek> istek;
  std::optional<KanalOturum> oturum;
  bool kontrolAcik = false;
  bool cevrimici = false;
  bool dosyaIzni = false;
  std::vector<KanalHesap> hesaplar;

  bool operator==(const OturumDurumu&) const = default;
};

namespace KanalMesaji {

// Nesting deeper than this is refused: the values are dumped and compared
// recursively later, and no message of the channel comes near it.
inline constexpr int enFazlaDerinlik = 64;

// The JSON of a file's bytes, or none when it is not JSON or nests too deeply.
ZELVANO_API std::optional<nlohmann::ordered_json> ayristir(const QByteArray& veri);

// Name of a command kind ("kabul", …) and back; an unknown name gives none.
ZELVANO_API const char* ad(KomutTuru tur);
ZELVANO_API std::optional<KomutTuru> turBul(const QString& ad);

// Commands. Fields are written only when set. Reading: an unknown `t` is read
// as "ayarDegisti"; a missing or non-text `t`, or a field of the wrong type,
// gives none.
ZELVANO_API nlohmann::ordered_json json(const KanalKomutu& k);
ZELVANO_API std::optional<KanalKomutu> komutCoz(const nlohmann::ordered_json& j);

// Calls. Reading: `id` a whole number, `metod` a non-empty text, `args` an
// array (absent: empty), else none.
ZELVANO_API nlohmann::ordered_json json(const KanalCagrisi& c);
ZELVANO_API std::optional<KanalCagrisi> cagriCoz(const nlohmann::ordered_json& j);

// Replies. Writing puts `hata` instead of `sonuc` when it is set. Reading: `id`
// a whole number; `hata` a text when present (it wins over `sonuc`); an absent
// `sonuc` reads as null.
ZELVANO_API nlohmann::ordered_json json(const KanalYaniti& y);
ZELVANO_API std::optional<KanalYaniti> yanitCoz(const nlohmann::ordered_json& j);

// Status, keys in their fixed order. Reading is lenient about absence (a
// missing or null text is "", a missing or non-true bool is false, a missing
// `pid` is 0, an unparsable `baglandiZamani` is none) but a value of the wrong
// type makes the whole status unreadable (none).
ZELVANO_API nlohmann::ordered_json json(const KanalIstek& i);
ZELVANO_API nlohmann::ordered_json json(const KanalOturum& o);
ZELVANO_API nlohmann::ordered_json json(const OturumDurumu& d);
ZELVANO_API std::optional<OturumDurumu> durumCoz(const nlohmann::ordered_json& j);

// Compact JSON text of any of the above, as written into the files.
template <class T>
QByteArray kodla(const T& deger) {
  return QByteArray::fromStdString(json(deger).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// ISO 8601 local time with milliseconds, as the channel writes times; and back
// (none when it does not parse).
ZELVANO_API QString zamanYaz(const QDateTime& zaman);
ZELVANO_API std::optional<QDateTime> zamanOku(const QString& metin);

}  // namespace KanalMesaji
