// Stands in for ZelvanoApp.exe in the service tests. Leaves a marker next to itself with what
// it got and where it runs ("isaret-<pid>.txt", UTF-8, one "key=value" per line, written under
// a temporary name first), then waits until it is ended. When a file "hemen-cik" lies next to
// it, it ends at once with exit code 7 instead (a crashing application).
#include <windows.h>

#include <string>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring nesneAdi(HANDLE nesne) {
  wchar_t ad[256] = {};
  DWORD n = 0;
  if (!nesne || !GetUserObjectInformationW(nesne, UOI_NAME, ad, sizeof(ad) - sizeof(wchar_t), &n)) return L"?";
  return ad;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t yol[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, yol, MAX_PATH);
  std::wstring klasor(yol);
  klasor.resize(klasor.find_last_of(L'\\'));

  const DWORD pid = GetCurrentProcessId();
  DWORD oturum = 0xFFFFFFFF;
  ProcessIdToSessionId(pid, &oturum);
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  const unsigned long long zaman = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;

  std::string metin = "pid=" + std::to_string(pid) + "\noturum=" + std::to_string(oturum) +
                      "\nistasyon=" + utf8(nesneAdi(GetProcessWindowStation())) +
                      "\nmasaustu=" + utf8(nesneAdi(GetThreadDesktop(GetCurrentThreadId()))) +
                      "\nzaman=" + std::to_string(zaman) + "\n";
  for (int i = 1; i < argc; ++i) metin += "arg=" + utf8(argv[i]) + "\n";

  const std::wstring son = klasor + L"\\isaret-" + std::to_wstring(pid) + L".txt";
  const std::wstring gecici = son + L".tmp";
  HANDLE f = CreateFileW(gecici.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD yazilan = 0;
    WriteFile(f, metin.data(), DWORD(metin.size()), &yazilan, nullptr);
    CloseHandle(f);
    MoveFileExW(gecici.c_str(), son.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

  if (GetFileAttributesW((klasor + L"\\hemen-cik").c_str()) != INVALID_FILE_ATTRIBUTES) return 7;
  for (;;) Sleep(INFINITE);
}
