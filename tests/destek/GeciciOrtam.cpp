/*
 * Redirects HOME, the XDG folders and the program's variables into subfolders of a QTemporaryDir
 * and creates those folders. ayarla saves each old value, and the destructor restores them.
 */
#include "GeciciOrtam.h"

#include <QDir>
#include <QStandardPaths>

GeciciOrtam::GeciciOrtam() {
  ayarla("HOME", yol("ev"));
  ayarla("XDG_DATA_HOME", yol("ev/.local/share"));
  ayarla("XDG_CONFIG_HOME", yol("ev/.config"));
  ayarla("XDG_RUNTIME_DIR", yol("calisma"));
  ayarla("ZELVANO_PROGRAMDATA", yol("programdata"));
  ayarla("ZELVANO_GIZLI_SERVIS_YOK", QStringLiteral("1"));
  for (const char* k : {"ev", "ev/.local/share", "ev/.config", "calisma", "programdata"}) QDir().mkpath(yol(k));
  // Owner-only permissions, as XDG requires for the runtime directory.
  QFile::setPermissions(yol("calisma"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

GeciciOrtam::~GeciciOrtam() {
  // Restores in reverse so that a variable set twice, such as XDG_CONFIG_HOME after
  // configDegistir, ends with its first saved value.
  for (auto it = _eski.rbegin(); it != _eski.rend(); ++it) {
    if (it->second)
      qputenv(it->first.constData(), *it->second);
    else
      qunsetenv(it->first.constData());
  }
}

QString GeciciOrtam::yol(const QString& alt) const { return alt.isEmpty() ? _dizin.path() : _dizin.filePath(alt); }

void GeciciOrtam::configDegistir(const QString& alt) {
  QDir().mkpath(yol(alt));
  ayarla("XDG_CONFIG_HOME", yol(alt));
}

void GeciciOrtam::ayarla(const char* ad, const QString& deger) {
  std::optional<QByteArray> onceki;
  // nullopt marks an unset variable, so the destructor unsets it instead of setting it empty.
  if (qEnvironmentVariableIsSet(ad)) onceki = qgetenv(ad);
  _eski.append({QByteArray(ad), onceki});
  qputenv(ad, deger.toLocal8Bit());
}
