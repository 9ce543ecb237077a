/*
 * Keeps the host's session history as a list of entries: the constructor loads it from a JSON
 * file, and ekle appends one entry and rewrites the whole file. Both paths cap the list at enFazla
 * by dropping the oldest entries from the front. Both also convert the kind to and from its stored
 * name through turAdi and turCoz, so an entry whose name is not known is skipped on load.
 */
#include "host/OturumGecmisi.h"

#include "cekirdek/JsonDosya.h"
#include "protokol/JsonOku.h"

using nlohmann::ordered_json;

OturumGecmisi::OturumGecmisi(QString dosya) : _dosya(std::move(dosya)) {
  if (_dosya.isEmpty()) return;
  const std::optional<ordered_json> j = JsonDosya::oku(_dosya);
  // Anything other than an object holding a "kayitlar" array leaves the history empty instead of
  // failing.
  if (!j || !j->is_object() || !j->contains("kayitlar") || !(*j)["kayitlar"].is_array()) return;
  for (const ordered_json& e : (*j)["kayitlar"]) {
    const std::optional<QString> zaman = JsonOku::metin(e, "zaman");
    const std::optional<QString> tur = JsonOku::metin(e, "tur");
    const std::optional<Tur> t = tur ? turCoz(*tur) : std::nullopt;
    if (!zaman || !t) continue;  // an entry of a newer kind or a damaged one is left out
    Kayit k;
    // A time that does not parse gives an invalid QDateTime, and the entry is still kept.
    k.zaman = QDateTime::fromString(*zaman, Qt::ISODateWithMs);
    k.tur = *t;
    k.istemciAdi = JsonOku::metin(e, "istemciAdi").value_or(QString());
    k.istemciCihazNo = JsonOku::metin(e, "istemciCihazNo");
    k.oturum = JsonOku::metin(e, "oturum").value_or(QString());
    _kayitlar.append(std::move(k));
  }
  while (_kayitlar.size() > enFazla) _kayitlar.removeFirst();
}

QString OturumGecmisi::turAdi(Tur tur) {
  switch (tur) {
    case Tur::baglandi: return QStringLiteral("baglandi");
    case Tur::yanlisParola: return QStringLiteral("yanlisParola");
  }
  // Reached only for a value outside the two enumerators; the empty name it returns is never
  // matched by turCoz.
  return {};
}

// Tries each known kind in turn, so a kind added to the enum must also be listed here and in
// turAdi.
std::optional<OturumGecmisi::Tur> OturumGecmisi::turCoz(const QString& ad) {
  for (Tur t : {Tur::baglandi, Tur::yanlisParola})
    if (turAdi(t) == ad) return t;
  return std::nullopt;
}

void OturumGecmisi::ekle(Kayit kayit) {
  // The list is trimmed before the file is written, so the file never holds more than enFazla
  // entries; with 200 stored, adding one drops the oldest.
  _kayitlar.append(std::move(kayit));
  while (_kayitlar.size() > enFazla) _kayitlar.removeFirst();
  // A history with an empty path has already changed in memory and stops here.
  if (_dosya.isEmpty()) return;
  ordered_json liste = ordered_json::array();
  for (const Kayit& k : _kayitlar) {
    ordered_json e;
    e["zaman"] = k.zaman.toString(Qt::ISODateWithMs).toStdString();
    e["tur"] = turAdi(k.tur).toStdString();
    e["istemciAdi"] = k.istemciAdi.toStdString();
    // A missing device number is stored as JSON null rather than as an empty string.
    e["istemciCihazNo"] = k.istemciCihazNo ? ordered_json(k.istemciCihazNo->toStdString()) : ordered_json();
    e["oturum"] = k.oturum.toStdString();
    liste.push_back(std::move(e));
  }
  ordered_json j;
  j["kayitlar"] = std::move(liste);
  try {
    JsonDosya::yaz(_dosya, j);
  } catch (const std::exception&) {
    // The history is for the user's information: an unwritable file loses nothing else.
  }
}

OturumGecmisi::Kayit OturumGecmisi::kayit(Tur tur, const QDateTime& zaman, const QString& istemciAdi,
                                          const std::optional<QString>& istemciCihazNo, const QString& oturum) {
  Kayit k;
  k.zaman = zaman;
  k.tur = tur;
  k.istemciAdi = istemciAdi;
  k.istemciCihazNo = istemciCihazNo;
  k.oturum = oturum;
  return k;
}

QString OturumGecmisi::kimMetni(const QString& istemciAdi, const std::optional<QString>& istemciCihazNo) {
  if (!istemciCihazNo) return istemciAdi;
  const QString& no = *istemciCihazNo;
  // Only a nine-character number is grouped: "123456789" becomes "123 456 789", and a number of
  // any other length is shown as it is.
  const QString grup = no.size() == 9 ? no.left(3) + QLatin1Char(' ') + no.mid(3, 3) + QLatin1Char(' ') + no.mid(6) : no;
  // For example, the name "Lab" with that number gives "Lab (123 456 789)", and an empty name
  // gives only "123 456 789".
  return istemciAdi.isEmpty() ? grup : istemciAdi + QStringLiteral(" (") + grup + QLatin1Char(')');
}
