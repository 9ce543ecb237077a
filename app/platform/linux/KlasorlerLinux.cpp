/*
 * Resolves the program's Linux folders: a per-user data folder, a shared data root that an
 * environment variable can override, and the downloads folder with a home-relative fallback.
 */
#include "platform/Klasorler.h"

#include <QDir>
#include <QStandardPaths>

namespace Klasorler {

QString destekKlasoru() {
  // ~/.local/share/Zelvano (XDG_DATA_HOME respected).
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("Zelvano");
}

std::optional<QString> paylasilanVeriKoku() {
  // An empty variable counts as unset, so /var/lib is used.
  const QString kok = qEnvironmentVariable("ZELVANO_PROGRAMDATA");
  if (!kok.isEmpty()) return kok;
  return QStringLiteral("/var/lib");
}

QString indirilenler() {
  QString d = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (d.isEmpty()) d = QDir::home().filePath("Downloads");
  return d;
}

}  // namespace Klasorler
