/*
 * Keeps the authorised accounts in memory and mirrors each change into one protected item through
 * GuvenliDepo. yukle deletes the older items and parses the stored list. ekle, kaldir and
 * sunucuylaBudama edit the list, and _kaydet writes it as JSON or deletes the item when the list
 * is empty.
 */
#include "host/YetkiliHesaplar.h"

#include "protokol/JsonOku.h"

#include <nlohmann/json.hpp>

QCoro::Task<YetkiliHesaplar> YetkiliHesaplar::yukle(std::shared_ptr<GuvenliDepo> depo) {
  YetkiliHesaplar y;
  y._depo = std::move(depo);
  // Items of older versions that granted access another way: they must not linger.
  for (const char* eski : {"katilimsiz", "hesap-guven"}) {
    try {
      co_await y._depo->sil(QString::fromLatin1(eski));
    } catch (...) {
    }
  }
  try {
    // A missing item leaves the list empty, and so does one that is present but does not parse.
    if (const std::optional<QByteArray> veri = co_await y._depo->oku(QString::fromLatin1(ogeAdi)))
      y._liste = coz(*veri).value_or(QList<YetkiliHesap>());
  } catch (...) {
    // Unreadable: nobody is authorised, and the item is left for a later version.
  }
  co_return y;
}

std::optional<QList<YetkiliHesap>> YetkiliHesaplar::coz(const QByteArray& metin) {
  const std::optional<nlohmann::ordered_json> j =
      JsonOku::ayristir<nlohmann::ordered_json>(std::string_view(metin.constData(), size_t(metin.size())));
  if (!j || !j->is_array()) return std::nullopt;
  QList<YetkiliHesap> liste;
  for (const auto& e : *j) {
    // One bad element rejects the whole list rather than keeping the readable ones.
    if (!e.is_object()) return std::nullopt;
    const std::optional<qint64> id = JsonOku::tamsayi(e, "id");
    if (!id) return std::nullopt;
    const auto eposta = e.find("eposta");
    // eposta may be absent, null or a string; absent and null both become an empty text.
    if (eposta != e.end() && !eposta->is_string() && !eposta->is_null()) return std::nullopt;
    liste.append({*id, JsonOku::metin(e, "eposta").value_or(QString())});
  }
  return liste;
}

QByteArray YetkiliHesaplar::yaz(const QList<YetkiliHesap>& liste) {
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const YetkiliHesap& h : liste) {
    nlohmann::ordered_json e;
    e["id"] = h.id;
    e["eposta"] = h.eposta.toStdString();
    j.push_back(std::move(e));
  }
  return QByteArray::fromStdString(j.dump());
}

QCoro::Task<void> YetkiliHesaplar::ekle(qint64 id, QString eposta) {
  // Adding an id that is already present replaces its entry and moves it to the end, so each id
  // appears once.
  _liste.removeIf([id](const YetkiliHesap& h) { return h.id == id; });
  _liste.append({id, std::move(eposta)});
  co_await _kaydet();
}

QCoro::Task<void> YetkiliHesaplar::kaldir(qint64 id) {
  _liste.removeIf([id](const YetkiliHesap& h) { return h.id == id; });
  co_await _kaydet();
}

bool YetkiliHesaplar::iceriyor(std::optional<qint64> id) const {
  return id && std::any_of(_liste.begin(), _liste.end(), [&](const YetkiliHesap& h) { return h.id == *id; });
}

QCoro::Task<bool> YetkiliHesaplar::sunucuylaBudama(std::set<qint64> sunucudakiler) {
  // removeIf returns how many entries it removed; zero means nothing changed, so nothing is saved
  // and the result is false.
  if (_liste.removeIf([&](const YetkiliHesap& h) { return !sunucudakiler.contains(h.id); }) == 0) co_return false;
  co_await _kaydet();
  co_return true;
}

QCoro::Task<void> YetkiliHesaplar::_kaydet() {
  // The last authorisation removed leaves nothing behind.
  if (_liste.isEmpty())
    co_await _depo->sil(QString::fromLatin1(ogeAdi));
  else
    co_await _depo->yaz(QString::fromLatin1(ogeAdi), yaz(_liste));
}
