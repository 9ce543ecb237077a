#pragma once
// Qt-free DPAPI wrapper so it can be built with mingw-w64 and tested under Wine.
#include <string>
#include <vector>

namespace dpapi_win {

struct Sonuc {
  bool basarili = false;
  unsigned long hata = 0;  // GetLastError() when the call failed
  std::vector<unsigned char> veri;
};

Sonuc koru(const std::vector<unsigned char>& veri, const std::string& entropi);
Sonuc coz(const std::vector<unsigned char>& blob, const std::string& entropi);

}  // namespace dpapi_win
