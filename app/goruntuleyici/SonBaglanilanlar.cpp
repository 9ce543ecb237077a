/*
 * Keeps two small stores in the data folder. One is a JSON array of up to twenty recently
 * connected device numbers, newest first. The other is a folder of PNG previews named by device
 * number. Reading tolerates damaged input: it accepts bare number strings as well as objects,
 * drops entries without a nine-digit number, and lets unusable fields fall back to defaults. ekle
 * rewrites the whole file, while each successful preview write bumps a counter and emits it.
 */
#include "goruntuleyici/SonBaglanilanlar.h"

#include "cekirdek/CihazKimligi.h"
#include "cekirdek/JsonDosya.h"

#include <QDir>
#include <QFile>
#include <QPixmapCache>

using nlohmann::ordered_json;

// Splits exactly nine characters into groups of three, for example "123456789" becomes "123 456
// 789"; it does not check for digits.
QString numaraBicimi(const QString& no) {
  if (no.size() != 9) return no;
  return no.left(3) + QLatin1Char(' ') + no.mid(3, 3) + QLatin1Char(' ') + no.mid(6);
}

SonBaglanilanlar::SonBaglanilanlar(QString veriKlasoru)
    : _dosya(QDir(veriKlasoru).filePath(QStringLiteral("son-baglanilanlar.json"))) {}

QList<YerelBaglanti> SonBaglanilanlar::okuHemen() const {
  QList<YerelBaglanti> liste;
  const auto j = JsonDosya::oku(_dosya);
  if (!j || !j->is_array()) return liste;
  for (const auto& e : *j) {
    // Only kept entries count toward the cap, so skipped invalid entries never push valid ones
    // out.
    if (liste.size() >= sinir) break;
    if (e.is_string()) {
      const QString no = QString::fromStdString(e.get<std::string>());
      // A bare string yields a number with an empty name, platform 0 and no time.
      if (CihazKimligi::dokuzRakamMi(no)) liste.append(YerelBaglanti{no, QString(), 0, std::nullopt});
      continue;
    }
    if (!e.is_object() || !e.contains("no") || !e["no"].is_string()) continue;
    YerelBaglanti b;
    b.no = QString::fromStdString(e["no"].get<std::string>());
    if (!CihazKimligi::dokuzRakamMi(b.no)) continue;
    if (e.contains("ad") && e["ad"].is_string()) b.ad = QString::fromStdString(e["ad"].get<std::string>());
    // Platform is read as a double and truncated, so 2.7 gives 2.
    if (e.contains("platform") && e["platform"].is_number()) b.platform = int(e["platform"].get<double>());
    if (e.contains("zaman") && e["zaman"].is_string()) {
      const QDateTime z = QDateTime::fromString(QString::fromStdString(e["zaman"].get<std::string>()), Qt::ISODateWithMs);
      // An unparsable time leaves zaman empty rather than dropping the entry.
      if (z.isValid()) b.zaman = z;
    }
    liste.append(b);
  }
  return liste;
}

QCoro::Task<QList<YerelBaglanti>> SonBaglanilanlar::oku() const { co_return okuHemen(); }

QCoro::Task<void> SonBaglanilanlar::ekle(QString no, int platform) {
  QList<YerelBaglanti> liste = okuHemen();
  // An existing entry is removed before prepending, so a reconnected device moves to the front
  // instead of appearing twice; the new entry has an empty name.
  liste.removeIf([&](const YerelBaglanti& b) { return b.no == no; });
  liste.prepend(YerelBaglanti{no, QString(), platform, QDateTime::currentDateTime()});
  ordered_json dizi = ordered_json::array();
  // With 20 entries already stored and a new number, this writes the first 20 and drops the
  // oldest.
  for (int i = 0; i < liste.size() && i < sinir; ++i) {
    const auto& b = liste[i];
    ordered_json e;
    e["no"] = b.no.toStdString();
    e["ad"] = b.ad.toStdString();
    e["platform"] = b.platform;
    // A missing time is written as JSON null, which okuHemen then skips because it is not a
    // string.
    e["zaman"] = b.zaman ? ordered_json(b.zaman->toString(Qt::ISODateWithMs).toStdString()) : ordered_json();
    dizi.push_back(e);
  }
  try {
    JsonDosya::yaz(_dosya, dizi);
  } catch (...) {
    // The list is a convenience; a failed write loses only this entry.
  }
  co_return;
}

Onizlemeler::Onizlemeler(QString veriKlasoru, QObject* ust)
    : QObject(ust), _klasor(QDir(veriKlasoru).filePath(QStringLiteral("onizleme"))) {}

bool Onizlemeler::yazHemen(const QString& no, const QByteArray& png) {
  // Rejects numbers that are not nine digits and pictures larger than 524288 bytes.
  if (!CihazKimligi::dokuzRakamMi(no) || png.size() > sinir) return false;
  try {
    QDir().mkpath(_klasor);
    JsonDosya::baytYaz(QDir(_klasor).filePath(no + QStringLiteral(".png")), png);
  } catch (...) {
    return false;
  }
  // Only a successful write bumps the counter, and the signal carries the new count.
  ++degisti;
  emit degistiSinyali(degisti);
  return true;
}

QCoro::Task<void> Onizlemeler::yaz(QString no, QByteArray png) {
  yazHemen(no, png);
  co_return;
}

// No number check is made here; the path is returned only when the file exists.
std::optional<QString> Onizlemeler::dosya(const QString& no) const {
  const QString yol = QDir(_klasor).filePath(no + QStringLiteral(".png"));
  if (!QFile::exists(yol)) return std::nullopt;
  return yol;
}
