/*
 * Gives the per-user support folder as Zelvano under the generic data location, the shared data
 * root from ProgramData (none when unset or empty), and the downloads folder.
 */
#include "platform/Klasorler.h"

#include <QDir>
#include <QStandardPaths>

namespace Klasorler {

QString destekKlasoru() {
  // %APPDATA%\Zelvano
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("Zelvano");
}

std::optional<QString> paylasilanVeriKoku() {
  const QString kok = qEnvironmentVariable("ProgramData");
  if (kok.isEmpty()) return std::nullopt;
  return kok;
}

QString indirilenler() {
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

}  // namespace Klasorler
