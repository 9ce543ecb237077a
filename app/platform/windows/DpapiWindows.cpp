/*
 * Wraps the Windows DPAPI helper for Qt byte arrays, passing the shared entropi() string with each
 * call. A failure throws DpapiHatasi, flagged true when protecting and false when unprotecting,
 * and carries the helper's error.
 */
#include "platform/Dpapi.h"
#include "platform/windows/yerel/dpapi_win.h"

namespace {
std::vector<unsigned char> vektor(const QByteArray& b) { return {b.begin(), b.end()}; }
}  // namespace

QByteArray Dpapi::koru(const QByteArray& veri) {
  const auto s = dpapi_win::koru(vektor(veri), entropi().toStdString());
  if (!s.basarili) throw DpapiHatasi(true, s.hata);
  return QByteArray(reinterpret_cast<const char*>(s.veri.data()), static_cast<qsizetype>(s.veri.size()));
}

QByteArray Dpapi::coz(const QByteArray& blob) {
  const auto s = dpapi_win::coz(vektor(blob), entropi().toStdString());
  if (!s.basarili) throw DpapiHatasi(false, s.hata);
  return QByteArray(reinterpret_cast<const char*>(s.veri.data()), static_cast<qsizetype>(s.veri.size()));
}
