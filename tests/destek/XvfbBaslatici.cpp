/*
 * Runs Xvfb through /bin/sh so that the shell can open descriptor 3 on a number file. Xvfb writes
 * the display number it chose there, followed by a newline. The function polls that file every 20
 * ms until the line is complete, the process ends or sureMs passes. The number file and the stderr
 * log both live in klasor.
 */
#include "XvfbBaslatici.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

QString xvfbBaslat(QProcess& surec, const QString& klasor, int genislik, int yukseklik, const QString& ekler,
                   int sureMs) {
  const QString numaraDosyasi = QDir(klasor).filePath(QStringLiteral("xvfb-ekran"));
  const QString gunluk = QDir(klasor).filePath(QStringLiteral("xvfb.log"));
  surec.setProgram(QStringLiteral("/bin/sh"));
  // ekler is pasted into the command text, so the shell splits it into words; the number file path
  // arrives as $1.
  surec.setArguments({QStringLiteral("-c"),
                      QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp -screen 0 %1x%2x24 %3 3>\"$1\"")
                          .arg(genislik)
                          .arg(yukseklik)
                          .arg(ekler),
                      QStringLiteral("sh"), numaraDosyasi});
  // Xvfb tries the taken display numbers loudly; keep that out of the test output.
  surec.setStandardOutputFile(QProcess::nullDevice());
  surec.setStandardErrorFile(gunluk);
  surec.start();
  QString ad;
  if (surec.waitForStarted(5000)) {
    QElapsedTimer t;
    t.start();
    // A plain wait: callers may not run an event loop yet.
    while (t.elapsed() < sureMs && surec.state() == QProcess::Running) {
      QFile f(numaraDosyasi);
      if (f.open(QIODevice::ReadOnly)) {
        const QByteArray icerik = f.readAll();
        // A read made before the newline arrives could hold only part of the number, so only a
        // finished line counts.
        if (icerik.endsWith('\n')) {
          ad = QLatin1Char(':') + QString::fromLatin1(icerik.trimmed());
          break;
        }
      }
      QThread::msleep(20);
    }
  }
  // An empty name means failure: the log is printed to explain it.
  if (ad.isEmpty()) {
    QFile f(gunluk);
    if (f.open(QIODevice::ReadOnly)) qWarning("Xvfb did not start: %s", f.readAll().constData());
  }
  return ad;
}
