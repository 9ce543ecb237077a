/*
 * Keeps the user's answers to the server's personal-data notices in kvkk.json and fetches the
 * current notices. Answers live in a map keyed by id plus `_sira`, the order in which ids were
 * first answered. Every id in `_sira` has a map entry and none appears twice; `yukle` and
 * `yanitla` both keep this. `yanitla` and `gonderildi` rewrite the whole file through `kaydet`.
 */
#include "cekirdek/KvkkDeposu.h"

#include "cekirdek/Http.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/SunucuYaniti.h"

#include <QDir>
#include <algorithm>

using nlohmann::ordered_json;

KvkkDeposu KvkkDeposu::yukle(const QString& veriKlasoru) {
  KvkkDeposu d;
  d._dosya = QDir(veriKlasoru).filePath(QStringLiteral("kvkk.json"));
  const auto j = JsonDosya::oku(d._dosya);
  // A missing, unparsable or wrongly shaped file gives an empty store that still knows its path,
  // so the first answer creates the file.
  if (!j || !j->is_object()) return d;
  const auto y = j->find("yanitlar");
  if (y == j->end() || !y->is_object()) return d;
  for (const auto& [anahtar, deger] : y->items()) {
    bool tamam = false;
    // Keys must be decimal ids: "42" gives 42, and "abc" is skipped.
    const qint64 id = QString::fromStdString(anahtar).toLongLong(&tamam);
    if (!tamam || !deger.is_object()) continue;
    Yanit yanit;
    // Only the JSON value true counts, so a missing field or "yes" reads as false.
    yanit.kabul = JsonDosya::dogruMu(deger.value("kabul", ordered_json()));
    yanit.gonderildi = JsonDosya::dogruMu(deger.value("gonderildi", ordered_json()));
    if (!d._yanitlar.count(id)) d._sira.push_back(id);
    d._yanitlar[id] = yanit;
  }
  return d;
}

QCoro::Task<QList<KvkkMetni>> KvkkDeposu::guncelMetinler(QString sunucuKoku) {
  const QUrl adres(sunucuKoku + QStringLiteral("/api/kvkk/guncel"));
  const Http::Basliklar basliklar;
  const QByteArray govde;
  const HttpYanit yanit = co_await Http::istek(Http::ag(), "GET", adres, basliklar, govde, std::chrono::milliseconds(15000));
  const auto zarf = apiGovdesi(yanit.durum, yanit.govde);
  QList<KvkkMetni> liste;
  const auto basari = zarf.find("success");
  // A false or missing success, or a non-array data, gives an empty list rather than an error.
  if (basari == zarf.end() || !JsonDosya::dogruMu(*basari)) co_return liste;
  const auto veri = zarf.find("data");
  if (veri == zarf.end() || !veri->is_array()) co_return liste;
  for (const auto& m : *veri) {
    if (!m.is_object()) continue;
    const auto id = m.find("id");
    if (id == m.end() || !id->is_number()) continue;
    KvkkMetni k;
    // A floating id is truncated: 7.9 becomes 7.
    k.id = id->is_number_integer() ? id->get<qint64>() : static_cast<qint64>(id->get<double>());
    const auto tur = m.find("tur");
    // A missing type reads as 0, which is not the information-notice type 1.
    k.tur = (tur != m.end() && tur->is_number()) ? static_cast<int>(tur->get<double>()) : 0;
    if (auto b = m.find("baslik"); b != m.end() && b->is_string()) k.baslik = QString::fromStdString(b->get<std::string>());
    if (auto i = m.find("icerik"); i != m.end() && i->is_string()) k.icerik = QString::fromStdString(i->get<std::string>());
    liste.append(k);
  }
  co_return liste;
}

QList<KvkkMetni> KvkkDeposu::yanitlanmamislar(const QList<KvkkMetni>& metinler) const {
  QList<KvkkMetni> l;
  for (const auto& m : metinler)
    if (!yanitlandi(m.id)) l.append(m);
  return l;
}

// Re-answering an id overwrites it and clears `gonderildi`, so it is sent again, but it keeps its
// first position. If `kaydet` throws, memory has already changed.
void KvkkDeposu::yanitla(const std::map<qint64, bool>& yanitlar) {
  for (const auto& [id, kabul] : yanitlar) {
    if (!_yanitlar.count(id)) _sira.push_back(id);
    _yanitlar[id] = Yanit{kabul, false};
  }
  kaydet();
}

std::vector<std::pair<qint64, bool>> KvkkDeposu::gonderilmemisler() const {
  std::vector<std::pair<qint64, bool>> m;
  for (qint64 id : _sira) {
    // Cannot throw, because every id in `_sira` has an entry.
    const auto& y = _yanitlar.at(id);
    if (!y.gonderildi) m.emplace_back(id, y.kabul);
  }
  return m;
}

void KvkkDeposu::gonderildi(qint64 id) {
  auto it = _yanitlar.find(id);
  // An unknown id changes nothing and writes nothing.
  if (it == _yanitlar.end()) return;
  it->second.gonderildi = true;
  kaydet();
}

// Produces {"yanitlar":{"42":{"kabul":true,"gonderildi":false}}}, with keys in `_sira` order
// because ordered_json keeps insertion order.
void KvkkDeposu::kaydet() const {
  ordered_json y = ordered_json::object();
  for (qint64 id : _sira) {
    const auto& yanit = _yanitlar.at(id);
    ordered_json e;
    e["kabul"] = yanit.kabul;
    e["gonderildi"] = yanit.gonderildi;
    y[std::to_string(id)] = e;
  }
  ordered_json j;
  j["yanitlar"] = y;
  JsonDosya::yaz(_dosya, j);
}
