/*
 * Picks the screenshot folder from the environment, else the build-time default, and creates it.
 */
#include "EkranKlasoru.h"

#include <QDir>

QString ekranKlasoru() {
  const QString ortam = qEnvironmentVariable("ZELVANO_EKRAN_GORUNTULERI");
  const QString k = ortam.isEmpty() ? QStringLiteral(ZELVANO_EKRAN_KLASORU) : ortam;
  QDir().mkpath(k);
  return k;
}
