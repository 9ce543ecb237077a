/*
 * Captures up to 48 return addresses of the calling thread as symbol text, one per line.
 */
#include "platform/YiginIzi.h"

#include <QStringList>
#include <cstdlib>
#include <execinfo.h>

QString YiginIzi::al() {
  void* adresler[48];
  const int n = ::backtrace(adresler, 48);
  char** semboller = ::backtrace_symbols(adresler, n);
  QStringList satirlar;
  // Index 0 is al itself and is skipped. If the symbol lookup fails, the result is empty.
  for (int i = 1; i < n && semboller; ++i) satirlar << QString::fromLocal8Bit(semboller[i]);
  std::free(semboller);
  return satirlar.join(QLatin1Char('\n'));
}
