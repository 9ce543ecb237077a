/*
 * Opens an address with the program named in ZELVANO_TARAYICI, started detached, or else through
 * QDesktopServices, and returns whether the launch succeeded.
 */
#include "cekirdek/TarayiciAcici.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

bool TarayiciAcici::ac(const QString& adres) {
  const QString program = qEnvironmentVariable("ZELVANO_TARAYICI");
  if (!program.isEmpty()) {
    const QStringList argumanlar{adres};
    return QProcess::startDetached(program, argumanlar);
  }
  return QDesktopServices::openUrl(QUrl(adres, QUrl::StrictMode));
}
