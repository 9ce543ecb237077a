/*
 * Reports platform number 1 named Windows, the host name, and the product name followed by the
 * kernel version.
 */
#include "platform/Platform.h"

#include <QSysInfo>

namespace Platform {
int numara() { return 1; }
QString adi() { return QStringLiteral("Windows"); }
QString bilgisayarAdi() { return QSysInfo::machineHostName(); }
QString isletimSistemiSurumu() { return QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion(); }
}  // namespace Platform
