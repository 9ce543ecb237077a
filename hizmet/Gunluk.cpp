#include "Gunluk.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>

void Gunluk::yaz(const QString& satir) const {
  const QByteArray metin = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                            QStringLiteral(" zelvano-hizmet: ") + satir + QLatin1Char('\n'))
                               .toUtf8();
  if (_dosya) {
    // Opened for each line, so a rotated file is picked up and nothing is held open.
    QFile f(*_dosya);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
      f.write(metin);
      return;
    }
  }
  std::fwrite(metin.constData(), 1, static_cast<size_t>(metin.size()), stderr);
  std::fflush(stderr);
}
