#include "cekirdek/JsonDosya.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace JsonDosya {

std::optional<nlohmann::ordered_json> oku(const QString& yol) {
  QFile f(yol);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray veri = f.readAll();
  auto j = nlohmann::ordered_json::parse(veri.begin(), veri.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

void baytYaz(const QString& yol, const QByteArray& veri) {
  QSaveFile f(yol);
  // The program's own files (status with the current password, identity,
  // history, favourites) are for this user only, whatever the umask.
  const bool acik = f.open(QIODevice::WriteOnly);
  if (acik) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!acik || f.write(veri) != veri.size() || !f.commit()) {
    throw std::runtime_error(("Dosya yazılamadı: " + yol + " (" + f.errorString() + ")").toStdString());
  }
}

void yaz(const QString& yol, const nlohmann::ordered_json& deger) {
  baytYaz(yol, QByteArray::fromStdString(deger.dump()));
}

}  // namespace JsonDosya
