/*
 * Holds the signed-out favourites in memory and mirrors them to a JSON array file: yukle replaces
 * the set from the file, and ayarla changes the set, notifies, then rewrites the whole array.
 */
#include "hesap/YerelFavoriler.h"

#include "cekirdek/JsonDosya.h"

#include <QDir>
#include <QFileInfo>

YerelFavoriler::YerelFavoriler(const QString& veriKlasoru, QObject* ust)
    : QObject(ust), _dosya(QDir(veriKlasoru).filePath(QStringLiteral("yerel-favoriler.json"))) {}

QCoro::Task<void> YerelFavoriler::yukle() {
  const std::optional<nlohmann::ordered_json> j = JsonDosya::oku(_dosya);
  // Only an array replaces the set; non-string entries are skipped and repeats keep their first
  // place, so ["a",1,"b","a"] loads as a, b. degisti is emitted even when nothing was loaded.
  if (j && j->is_array()) {
    QStringList yeni;
    for (const auto& e : *j) {
      if (!e.is_string()) continue;
      const QString no = QString::fromStdString(e.get<std::string>());
      if (!yeni.contains(no)) yeni.append(no);
    }
    _numaralar = yeni;
  }
  emit degisti();
  co_return;
}

bool YerelFavoriler::iceriyor(const QString& numara) const { return _numaralar.contains(numara); }

QCoro::Task<void> YerelFavoriler::ayarla(QString numara, bool favori) {
  if (favori) {
    if (!_numaralar.contains(numara)) _numaralar.append(numara);
  } else {
    _numaralar.removeAll(numara);
  }
  // Notifying before the write lets screens show the change even when the write then fails.
  emit degisti();
  nlohmann::ordered_json dizi = nlohmann::ordered_json::array();
  for (const QString& no : std::as_const(_numaralar)) dizi.push_back(no.toStdString());
  try {
    // mkpath creates any missing parent folders so the first save can succeed.
    QDir().mkpath(QFileInfo(_dosya).absolutePath());
    JsonDosya::yaz(_dosya, dizi);
  } catch (const std::exception&) {
    // The in-memory set keeps the change.
  }
  co_return;
}
