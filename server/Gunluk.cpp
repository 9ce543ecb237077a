#include "Gunluk.h"

#include <QDateTime>

#include <cstdio>

void gunluk(const QString& metin)
{
    const QByteArray satir = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + ' '
                             + metin.toUtf8() + '\n';
    std::fwrite(satir.constData(), 1, static_cast<size_t>(satir.size()), stderr);
    std::fflush(stderr);
}
