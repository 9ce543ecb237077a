#include "kabuk_win.h"

#include "tirnak_win.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace kabuk_win {

// The structure the shell expects (112 bytes on 64-bit Windows).
static_assert(sizeof(void*) != 8 || sizeof(SHELLEXECUTEINFOW) == 112, "SHELLEXECUTEINFOW has an unexpected size");

bool baslat(const std::wstring& dosya, const std::vector<std::wstring>& argumanlar,
            const std::optional<std::wstring>& calismaDizini, const std::wstring& fiil, bool gizli) {
  // Every text lives in a std::wstring of this frame: freed on every way out.
  const std::wstring parametreler = tirnak_win::parametreMetni(argumanlar);
  SHELLEXECUTEINFOW bilgi{};
  bilgi.cbSize = sizeof(bilgi);
  bilgi.fMask = 0;
  bilgi.hwnd = nullptr;
  bilgi.lpVerb = fiil.c_str();
  bilgi.lpFile = dosya.c_str();
  bilgi.lpParameters = parametreler.c_str();
  bilgi.lpDirectory = calismaDizini ? calismaDizini->c_str() : nullptr;
  bilgi.nShow = gizli ? SW_HIDE : SW_SHOWNORMAL;
  return ShellExecuteExW(&bilgi) != FALSE;
}

bool ayriIsteBaslat(const std::wstring& dosya, const std::vector<std::wstring>& argumanlar, bool gizli) {
  // The shell's elevation prompt needs COM on the thread that asks.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const bool basladi = baslat(dosya, argumanlar, std::nullopt, L"runas", gizli);
  if (SUCCEEDED(com)) CoUninitialize();
  return basladi;
}

}  // namespace kabuk_win
