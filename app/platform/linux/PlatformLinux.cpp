/*
 * Reports fixed Linux identity values and the host name. The OS description is the pretty product
 * name followed by the kernel type and version in parentheses.
 */
#include "platform/Platform.h"

#include <QSysInfo>

namespace Platform {
int numara() { return 5; }
QString adi() { return QStringLiteral("Linux"); }
QString bilgisayarAdi() { return QSysInfo::machineHostName(); }
QString isletimSistemiSurumu() {
  return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
         QSysInfo::kernelVersion() + QLatin1Char(')');
}
}  // namespace Platform
