/*
 * Runs byte sequences through CryptProtectData or CryptUnprotectData with the given entropy and no
 * user prompt. It returns the output bytes, or the last error, in a Sonuc. koru and coz differ
 * only in which of the two calls cagir makes.
 */
#include "dpapi_win.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <memory>

namespace dpapi_win {
namespace {

// Zero-initialised native copy of a byte sequence, freed in every case.
struct YerelBlob {
  std::unique_ptr<BYTE[]> tampon;
  DATA_BLOB blob{};
  // At least one byte is allocated, so an empty input still gets a valid pointer, with cbData 0.
  YerelBlob(const void* p, size_t n) : tampon(new BYTE[n ? n : 1]()) {
    if (n) std::memcpy(tampon.get(), p, n);
    blob.cbData = static_cast<DWORD>(n);
    blob.pbData = tampon.get();
  }
};

Sonuc cagir(bool koruma, const std::vector<unsigned char>& girdi, const std::string& entropi) {
  YerelBlob g(girdi.data(), girdi.size());
  YerelBlob e(entropi.data(), entropi.size());
  DATA_BLOB cikti{};
  BOOL ok = koruma ? CryptProtectData(&g.blob, nullptr, &e.blob, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &cikti)
                   : CryptUnprotectData(&g.blob, nullptr, &e.blob, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &cikti);
  Sonuc s;
  if (!ok) {
    s.hata = GetLastError();
    return s;
  }
  s.basarili = true;
  s.veri.assign(cikti.pbData, cikti.pbData + cikti.cbData);
  // The output buffer belongs to the system call and is freed only after the copy.
  LocalFree(cikti.pbData);
  return s;
}

}  // namespace

Sonuc koru(const std::vector<unsigned char>& veri, const std::string& entropi) { return cagir(true, veri, entropi); }
Sonuc coz(const std::vector<unsigned char>& blob, const std::string& entropi) { return cagir(false, blob, entropi); }

}  // namespace dpapi_win
