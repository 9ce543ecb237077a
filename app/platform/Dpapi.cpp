/*
 * Builds the error raised when protecting or unprotecting fails, and supplies the entropy bytes
 * passed to every call.
 */
#include "platform/Dpapi.h"

#ifndef ZELVANO_DPAPI_ENTROPI
// Can be set at build time; data protected under one value does not open under another.
#define ZELVANO_DPAPI_ENTROPI "nivora-kelpu-dastimo-zq84"
#endif

namespace {
QString hataMetni(bool sifreleme, unsigned long kod) {
  return QStringLiteral("DPAPI ") + (sifreleme ? QString::fromUtf8("şifreleme") : QString::fromUtf8("çözme")) +
         QString::fromUtf8(" başarısız (hata ") + QString::number(kod) + QStringLiteral(").");
}
}  // namespace

// The message is built twice: once as std::string for what(), and once kept as a QString for
// metin().
DpapiHatasi::DpapiHatasi(bool sifreleme, unsigned long kod)
    : std::runtime_error(hataMetni(sifreleme, kod).toStdString()), _kod(kod), _metin(hataMetni(sifreleme, kod)) {}

QByteArray Dpapi::entropi() { return QByteArrayLiteral(ZELVANO_DPAPI_ENTROPI); }
