/*
 * Implements both ends of the file-based session channel. The interface side writes commands,
 * calls, the strip, the wallpaper and a liveness mark. The system side takes commands and calls,
 * writes replies and the status. Every write first creates a new file under a temporary name and
 * then renames it, through `_geciciYaz` and `_atomikYaz`. Reads go through GuvenliDizin with a
 * size bound and an ownership rule. Takers remove each file before acting and act only on files
 * they removed. Calls and replies are paired by the id in their file names.
 */
#include "cekirdek/OturumKanali.h"

#include "cekirdek/HizmetSabitleri.h"
#include "cekirdek/KanalHatasi.h"
#include "platform/GuvenliDizin.h"
#include "platform/Klasorler.h"
#include "protokol/JsonOku.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>

using nlohmann::ordered_json;
using Sahiplik = GuvenliDizin::Sahiplik;
using Okuma = GuvenliDizin::Okuma;

namespace {

QString isim(const char* a) { return QString::fromLatin1(a); }

bool komutAdiMi(const QString& ad) {
  // Accepts names like "12000000-000003.json". The counter is padded to six digits but may grow
  // longer, hence up to 20.
  static const QRegularExpression bicim(QStringLiteral("^[0-9]{1,20}-[0-9]{6,20}\\.json$"));
  return bicim.match(ad).hasMatch();
}

// The id a call file's name stands for; none when the name is not "<id>.json".
std::optional<qint64> cagriAdiKimligi(const QString& ad) {
  // No leading zero, so "007.json" is foreign. "9999999999999999999.json" fits the pattern but
  // overflows qint64, so toLongLong fails and it is foreign too.
  static const QRegularExpression bicim(QStringLiteral("^([1-9][0-9]{0,18})\\.json$"));
  const auto m = bicim.match(ad);
  if (!m.hasMatch()) return std::nullopt;
  bool tamam = false;
  const qint64 id = m.captured(1).toLongLong(&tamam);
  if (!tamam) return std::nullopt;
  return id;
}

QString jsonAdi(qint64 id) { return QString::number(id) + QStringLiteral(".json"); }

// Whole number within int, or none.
std::optional<int> intAlan(const ordered_json& j, const char* k) {
  const ordered_json* v = JsonOku::alan(j, k);
  if (!v || !v->is_number_integer()) return std::nullopt;
  const auto t = JsonOku::tamsayi(*v);
  // Integral JSON only: 3.0 is refused, and 3000000000 is outside int, so it is refused as well.
  if (!t || *t < std::numeric_limits<int>::min() || *t > std::numeric_limits<int>::max()) return std::nullopt;
  return int(*t);
}

// A PNG starts with its signature and ends with the IEND chunk: a file cut
// short is not taken for a picture.
const QByteArray pngImzasi("\x89PNG\r\n\x1a\n", 8);
const QByteArray pngSonu("\x00\x00\x00\x00IEND\xae\x42\x60\x82", 12);

QCoro::Task<void> uyu(std::chrono::milliseconds sure) { co_await QCoro::sleepFor(sure); }

}  // namespace

OturumKanali::OturumKanali(QString dizin, Saat& saat, Bekleyici bekleyici)
    : _dizin(QDir::cleanPath(std::move(dizin))), _saat(&saat), _bekleyici(std::move(bekleyici)) {
  // An empty waiter is replaced by a real sleep on the Qt event loop.
  if (!_bekleyici) _bekleyici = uyu;
}

std::optional<QString> OturumKanali::varsayilanDizin(const QString& ortamDegeri,
                                                     const std::optional<QString>& paylasilanKok) {
  // A relative value is resolved against the current directory and cleaned, so "a/../b" becomes
  // "<cwd>/b".
  if (!ortamDegeri.isEmpty()) return QDir::cleanPath(QDir(ortamDegeri).absolutePath());
  if (paylasilanKok && !paylasilanKok->isEmpty())
    return QDir::cleanPath(QDir(*paylasilanKok).filePath(QString::fromLatin1(HizmetSabitleri::kanalAltKlasoru)));
  return std::nullopt;
}

std::optional<OturumKanali> OturumKanali::varsayilan(Saat& saat) {
  const auto d = varsayilanDizin(qEnvironmentVariable(HizmetSabitleri::kanalOrtamDegiskeni),
                                 Klasorler::paylasilanVeriKoku());
  if (!d) return std::nullopt;
  return OturumKanali(*d, saat);
}

bool OturumKanali::varMi() const { return QFileInfo(_dizin).isDir(); }

QString OturumKanali::indirilenKlasoru() const { return QDir(_dizin).filePath(isim(indirilenAdi)); }

QString OturumKanali::indirilenKlasoruHazirla() { return _alt(indirilenAdi, true)->yol(); }

// ---------------------------------------------------------------- helpers

std::unique_ptr<GuvenliDizin> OturumKanali::_kok(bool olustur) const { return GuvenliDizin::ac(_dizin, olustur); }

// Null when the root cannot be opened, which happens when it is missing and `olustur` is false.
std::unique_ptr<GuvenliDizin> OturumKanali::_alt(const char* alt, bool olustur) const {
  auto kok = _kok(olustur);
  if (!kok) return nullptr;
  return kok->altDizin(isim(alt), olustur);
}

QString OturumKanali::_rastgeleGecici(const QString& son) {
  // For example "durum.json.1a2b3c.tmp". Since the name does not end in ".json", the takers ignore
  // it.
  return son + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
}

QString OturumKanali::_geciciYaz(GuvenliDizin& d, const std::function<QString()>& gecici, const QByteArray& veri) {
  // Each attempt asks `gecici` again, so random names change between attempts. Only "already
  // exists" is retried, up to three attempts. Any other error is thrown at once.
  for (int deneme = 1;; ++deneme) {
    const QString g = gecici();
    try {
      d.yeniYaz(g, veri);
      return g;
    } catch (const std::filesystem::filesystem_error& e) {
      if (e.code() != std::errc::file_exists || deneme >= 3) throw;
      // A leftover of a write that never finished (or something put there):
      // never written into, only removed.
      d.sil(g);
    }
  }
}

void OturumKanali::_atomikYaz(GuvenliDizin& d, const QString& son, const std::function<QString()>& gecici,
                              const QByteArray& veri) {
  // If the rename fails, the temporary file is removed before rethrowing, so this write leaves
  // nothing behind.
  const QString g = _geciciYaz(d, gecici, veri);
  try {
    d.adDegistir(g, son);
  } catch (...) {
    d.sil(g);
    throw;
  }
}

// ---------------------------------------------------------------- interface side

void OturumKanali::komutYolla(const KanalKomutu& komut) {
  auto d = _alt(komutKlasoru, true);
  // Never backwards, even when the wall clock is set back: names keep the order of sending.
  _sonKomutUs = std::max(_saat->simdi().toMSecsSinceEpoch() * 1000, _sonKomutUs);
  // With _sonKomutUs = 12000000 and counter 3, the name is "12000000-000003.json". The counter
  // never resets, so two commands in the same microsecond still get different names. The temporary
  // ".<name>.tmp" is skipped by `komutlariAl`.
  const QString son = QString::number(_sonKomutUs) + QLatin1Char('-') +
                      QString::number(_komutSayaci++).rightJustified(6, QLatin1Char('0')) + QStringLiteral(".json");
  _atomikYaz(*d, son, [&] { return QLatin1Char('.') + son + QStringLiteral(".tmp"); }, KanalMesaji::kodla(komut));
}

void OturumKanali::cagriYolla(qint64 id, const QString& metod, const ordered_json& args) {
  // All checks run before any file is touched. `cagriCoz` is applied to the encoded form, so the
  // check is the same one the system side runs.
  if (id < 1) throw std::invalid_argument("call id below 1");
  if (!args.is_array()) throw std::invalid_argument("call arguments are not an array");
  const KanalCagrisi cagri{id, metod, args};
  const ordered_json j = KanalMesaji::json(cagri);
  if (!KanalMesaji::cagriCoz(j)) throw std::invalid_argument("not a hub method name");
  // The reply folder is not created just for this removal.
  if (auto yanitlar = _alt(yanitKlasoru, false)) yanitlar->sil(jsonAdi(id));
  auto d = _alt(cagriKlasoru, true);
  const QString son = jsonAdi(id);
  _atomikYaz(*d, son, [&] { return _rastgeleGecici(son); }, KanalMesaji::kodla(cagri));
}

std::optional<ordered_json> OturumKanali::yanitAl(qint64 id) {
  auto d = _alt(yanitKlasoru, false);
  if (!d) return std::nullopt;
  const QString son = jsonAdi(id);
  // A missing file leaves nothing to do. Anything else present is removed, even when unreadable or
  // carrying a wrong id, so a bad file cannot block this id on every poll.
  const GuvenliDizin::Okunan o = d->oku(son, yanitSiniri, Sahiplik::yonetimVeyaBiz);
  if (o.durum == Okuma::yok) return std::nullopt;
  d->sil(son);
  if (o.durum != Okuma::tamam) return std::nullopt;
  const auto j = KanalMesaji::ayristir(o.veri);
  if (!j) return std::nullopt;
  const auto y = KanalMesaji::yanitCoz(*j);
  if (!y || y->id != id) return std::nullopt;
  // The file is already gone, so the error is reported only once.
  if (y->hata) throw KanalHatasi(*y->hata);
  return y->sonuc;
}

std::optional<OturumDurumu> OturumKanali::durumOku() const {
  auto d = _kok(false);
  if (!d) return std::nullopt;
  const GuvenliDizin::Okunan o = d->oku(isim(durumDosyasi), durumSiniri, Sahiplik::yonetimVeyaBiz);
  // Age runs from the file's modification time to `_saat`. With the 8 s limit, a file modified 9 s
  // ago or 9 s in the future gives none, and one from 3 s ago is parsed.
  if (o.durum != Okuma::tamam || !o.degisme.isValid()) return std::nullopt;
  const qint64 yas = _saat->simdi().toMSecsSinceEpoch() - o.degisme.toMSecsSinceEpoch();
  if (yas > tazelikSiniri.count() || -yas > tazelikSiniri.count()) return std::nullopt;
  const auto j = KanalMesaji::ayristir(o.veri);
  if (!j) return std::nullopt;
  return KanalMesaji::durumCoz(*j);
}

void OturumKanali::canliIsaretiBirak() noexcept {
  try {
    auto d = _kok(true);
    // Written in place, not renamed: readers may see it partly written.
    d->yerindeYaz(isim(canliDosyasi), KanalMesaji::zamanYaz(_saat->simdi()).toUtf8());
  } catch (...) {
  }
}

void OturumKanali::seritYaz(const std::optional<SeritDikdortgeni>& dikdortgen) noexcept {
  try {
    if (!dikdortgen) {
      // Removing the strip never creates the directory.
      if (auto d = _kok(false)) d->sil(isim(seritDosyasi));
      return;
    }
    auto d = _kok(true);
    const QString son = isim(seritDosyasi);
    const QByteArray veri = QByteArray::fromStdString(dikdortgen->toJson().dump());
    // A failed rename removes the temporary file (inside _atomikYaz); the
    // strip is written again at its next move.
    _atomikYaz(*d, son, [&] { return _rastgeleGecici(son); }, veri);
  } catch (...) {
  }
}

// Unlike `seritYaz`, errors reach the caller.
void OturumKanali::duvarKagidiYaz(const QByteArray& png) {
  auto d = _kok(true);
  const QString son = isim(duvarDosyasi);
  _atomikYaz(*d, son, [&] { return _rastgeleGecici(son); }, png);
}

QStringList OturumKanali::indirilenDosyalari() const {
  QStringList sonuc;
  auto d = _alt(indirilenAdi, false);
  if (!d) return sonuc;
  QStringList adlar = d->adlar();
  // Name order makes the list stable from poll to poll. The path is rebuilt from the folder path
  // and a name found by listing it.
  std::sort(adlar.begin(), adlar.end());
  for (const QString& a : adlar) {
    if (a.endsWith(QLatin1String(indiriliyorUzantisi))) continue;
    if (!d->dosyaMi(a, Sahiplik::yonetimVeyaBiz)) continue;
    sonuc.append(QDir(d->yol()).filePath(a));
  }
  return sonuc;
}

// ---------------------------------------------------------------- system side

std::vector<KanalKomutu> OturumKanali::komutlariAl() {
  std::vector<KanalKomutu> sonuc;
  auto d = _alt(komutKlasoru, false);
  if (!d) return sonuc;
  QStringList adlar = d->adlar();
  // Temporary files are dropped from the list and left in place, so a write in progress is never
  // removed.
  adlar.erase(std::remove_if(adlar.begin(), adlar.end(),
                             [](const QString& a) { return !a.endsWith(QLatin1String(".json")); }),
              adlar.end());
  // Lexicographic order equals send order while the time parts have the same width.
  std::sort(adlar.begin(), adlar.end());  // time, then counter
  int alinan = 0;
  for (const QString& a : adlar) {
    if (alinan >= enFazlaBirGecis) break;
    const bool bizim = komutAdiMi(a);
    // A foreign name is removed without being read and does not count toward the per-pass limit.
    const GuvenliDizin::Okunan o = bizim ? d->oku(a, komutSiniri, Sahiplik::herkes) : GuvenliDizin::Okunan{};
    // Only a file this pass removed is acted on: one that cannot be removed
    // would otherwise repeat its command on every pass.
    if (!d->sil(a) || !bizim) continue;
    ++alinan;
    if (o.durum != Okuma::tamam) continue;
    const auto j = KanalMesaji::ayristir(o.veri);
    if (!j) continue;
    if (auto k = KanalMesaji::komutCoz(*j)) sonuc.push_back(std::move(*k));
  }
  return sonuc;
}

std::vector<KanalCagrisi> OturumKanali::cagrilariAl() {
  std::vector<KanalCagrisi> sonuc;
  auto d = _alt(cagriKlasoru, false);
  if (!d) return sonuc;
  struct Aday {
    QString ad;
    std::optional<qint64> id;
  };
  std::vector<Aday> adaylar;
  // Every ".json" name is a candidate. Names that are not a valid id get none and are only
  // removed.
  for (const QString& a : d->adlar()) {
    if (a.endsWith(QLatin1String(".json"))) adaylar.push_back({a, cagriAdiKimligi(a)});
  }
  // Foreign names first (they are only removed), then by id: the order of the calls.
  std::sort(adaylar.begin(), adaylar.end(), [](const Aday& x, const Aday& y) {
    if (x.id.has_value() != y.id.has_value()) return !x.id.has_value();
    // Ids compare as numbers, so "9.json" comes before "10.json" even though string order would
    // put it after.
    if (x.id && *x.id != *y.id) return *x.id < *y.id;
    return x.ad < y.ad;
  });
  int alinan = 0;
  for (const Aday& a : adaylar) {
    if (alinan >= enFazlaBirGecis) break;
    // Same take rule as commands: read first, then act only if this pass removed the file.
    const GuvenliDizin::Okunan o = a.id ? d->oku(a.ad, cagriSiniri, Sahiplik::herkes) : GuvenliDizin::Okunan{};
    if (!d->sil(a.ad) || !a.id) continue;
    ++alinan;
    if (o.durum != Okuma::tamam) continue;
    const auto j = KanalMesaji::ayristir(o.veri);
    if (!j) continue;
    auto c = KanalMesaji::cagriCoz(*j);
    // The reply goes to the name the caller waits on: a call claiming another id is not ours.
    if (c && c->id == *a.id) sonuc.push_back(std::move(*c));
  }
  return sonuc;
}

void OturumKanali::yanitYaz(const KanalYaniti& yanit) {
  auto d = _alt(yanitKlasoru, true);
  // The reply is named by the call's id, which is where `yanitAl` looks for it.
  const QString son = jsonAdi(yanit.id);
  _atomikYaz(*d, son, [&] { return _rastgeleGecici(son); }, KanalMesaji::kodla(yanit));
}

QCoro::Task<void> OturumKanali::durumYaz(OturumDurumu durum) {
  const QByteArray veri = KanalMesaji::kodla(durum);
  const QString son = isim(durumDosyasi);
  auto d = _kok(true);
  // The temporary file is written once; only the rename is retried. With 6 attempts and 40 ms
  // apart, there are five waits, at most about 200 ms of waiting. A failure of the first write is
  // thrown directly.
  const QString gecici = _geciciYaz(*d, [&] { return _rastgeleGecici(son); }, veri);
  for (int deneme = 1;; ++deneme) {
    try {
      d->adDegistir(gecici, son);
      co_return;
    } catch (const std::filesystem::filesystem_error&) {
      if (deneme >= durumDenemeSayisi) {
        d->sil(gecici);
        throw;
      }
    }
    // `_bekleyici` runs between attempts and uses this object, so the channel must outlive the
    // task.
    co_await _bekleyici(durumDenemeAraligi);
  }
}

void OturumKanali::artiklariTemizle() noexcept {
  try {
    auto d = _kok(false);
    if (!d) return;
    for (const QString& a : d->adlar()) {
      // Only status temporaries made by `_rastgeleGecici` match. Temporary files of other names
      // are left.
      if (a.startsWith(QLatin1String("durum.json.")) && a.endsWith(QLatin1String(".tmp"))) d->sil(a);
    }
  } catch (...) {
  }
}

std::optional<SeritDikdortgeni> OturumKanali::seritOku() const {
  auto d = _kok(false);
  if (!d) return std::nullopt;
  const GuvenliDizin::Okunan o = d->oku(isim(seritDosyasi), seritSiniri, Sahiplik::herkes);
  if (o.durum != Okuma::tamam) return std::nullopt;
  const auto j = KanalMesaji::ayristir(o.veri);
  if (!j || !j->is_object()) return std::nullopt;
  const auto sol = intAlan(*j, "sol");
  const auto ust = intAlan(*j, "ust");
  const auto genislik = intAlan(*j, "genislik");
  const auto yukseklik = intAlan(*j, "yukseklik");
  // All four fields must be integers within int. A negative width or height is refused, but a
  // negative sol or ust is accepted.
  if (!sol || !ust || !genislik || !yukseklik || *genislik < 0 || *yukseklik < 0) return std::nullopt;
  return SeritDikdortgeni{*sol, *ust, *genislik, *yukseklik};
}

std::optional<QByteArray> OturumKanali::duvarKagidiOku() const {
  auto d = _kok(false);
  if (!d) return std::nullopt;
  GuvenliDizin::Okunan o = d->oku(isim(duvarDosyasi), duvarSiniri, Sahiplik::herkes);
  // Checking both ends refuses a file that is cut short. `duvarSiniri` bounds the read, and the
  // bytes are moved out, not copied.
  if (o.durum != Okuma::tamam || !o.veri.startsWith(pngImzasi) || !o.veri.endsWith(pngSonu)) return std::nullopt;
  return std::move(o.veri);
}
