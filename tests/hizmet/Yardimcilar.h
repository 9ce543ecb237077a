#pragma once
// Shared pieces of the service tests: files, stand-in programs put first on
// PATH, what they recorded, and whether a process still lives.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

#include <csignal>
#include <sys/stat.h>

// Sets an environment variable for the life of the object, then restores it.
class OrtamDegiskeni {
 public:
  OrtamDegiskeni(const char* ad, const std::optional<QByteArray>& deger) : _ad(ad) {
    if (qEnvironmentVariableIsSet(ad)) _eski = qgetenv(ad);
    if (deger)
      qputenv(ad, *deger);
    else
      qunsetenv(ad);
  }
  ~OrtamDegiskeni() {
    if (_eski)
      qputenv(_ad, *_eski);
    else
      qunsetenv(_ad);
  }
  OrtamDegiskeni(const OrtamDegiskeni&) = delete;
  OrtamDegiskeni& operator=(const OrtamDegiskeni&) = delete;

 private:
  const char* _ad;
  std::optional<QByteArray> _eski;
};

inline bool dosyaYaz(const QString& yol, const QByteArray& veri) {
  QFile f(yol);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(veri) == veri.size();
}

inline QByteArray dosyaOku(const QString& yol) {
  QFile f(yol);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An executable shell script (a stand-in for a system tool).
inline bool betikYaz(const QString& yol, const QByteArray& govde) {
  if (!dosyaYaz(yol, "#!/bin/sh\n" + govde)) return false;
  return ::chmod(QFile::encodeName(yol).constData(), 0755) == 0;
}

// The line a stand-in appends per call: its arguments, each followed by \x1f.
inline constexpr const char* kayitSatiri = "{ for a in \"$@\"; do printf '%s\\037' \"$a\"; done; printf '\\n'; }";

// The calls recorded in `yol`, one argument list per call.
inline QList<QStringList> cagrilar(const QString& yol) {
  QList<QStringList> sonuc;
  for (const QByteArray& satir : dosyaOku(yol).split('\n')) {
    if (satir.isEmpty()) continue;
    QStringList argumanlar = QString::fromUtf8(satir).split(QChar(0x1f));
    argumanlar.removeLast();  // after the last separator
    sonuc << argumanlar;
  }
  return sonuc;
}

// Alive and not a zombie waiting for its parent.
inline bool yasiyor(qint64 pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  const QByteArray stat = dosyaOku(QStringLiteral("/proc/%1/stat").arg(pid));
  const qsizetype kapanis = stat.lastIndexOf(')');
  return kapanis < 0 || stat.mid(kapanis + 2, 1) != "Z";
}
