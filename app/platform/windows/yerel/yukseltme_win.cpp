/*
 * Asks Win32 two things about the running process: whether its token is elevated, and where its
 * executable lies. Any failure comes back as an empty result.
 */
#include "yukseltme_win.h"

#include <windows.h>

#include <vector>

namespace yukseltme_win {

std::optional<bool> yukseltilmisMi() {
  HANDLE belirtec = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &belirtec)) return std::nullopt;
  TOKEN_ELEVATION yukseltme{};
  DWORD uzunluk = 0;
  const BOOL okundu = GetTokenInformation(belirtec, TokenElevation, &yukseltme, sizeof(yukseltme), &uzunluk);
  // Closed before the read result is checked, so the handle is released on both paths.
  CloseHandle(belirtec);
  if (!okundu) return std::nullopt;
  return yukseltme.TokenIsElevated != 0;
}

std::wstring kendiYolu() {
  // Long paths do not fit MAX_PATH: grow until the name is not cut.
  std::vector<wchar_t> tampon(MAX_PATH);
  for (int deneme = 0; deneme < 8; ++deneme) {
    const DWORD n = GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
    if (n == 0) return {};
    // A count equal to the buffer size means the name was cut: 260, then 520, and so on, for at
    // most eight tries.
    if (n < tampon.size()) return std::wstring(tampon.data(), n);
    tampon.resize(tampon.size() * 2);
  }
  return {};
}

}  // namespace yukseltme_win
