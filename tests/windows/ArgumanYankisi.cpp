// Test helper started by the shell tests: writes its working folder and the
// arguments it received (as the C runtime split them) to the file named by its
// first argument, each followed by a NUL, as UTF-16. Written under a temporary
// name first, so the test never reads half a file.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring hedef = argv[1];
  std::wstring icerik;
  wchar_t dizin[4096];
  const DWORD n = GetCurrentDirectoryW(4096, dizin);
  icerik.append(dizin, n < 4096 ? n : 0);
  icerik.push_back(L'\0');
  for (int i = 2; i < argc; ++i) {
    icerik += argv[i];
    icerik.push_back(L'\0');
  }
  const std::wstring gecici = hedef + L".yaziliyor";
  HANDLE h = CreateFileW(gecici.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD yazilan = 0;
  const DWORD boy = static_cast<DWORD>(icerik.size() * sizeof(wchar_t));
  const BOOL tamam = WriteFile(h, icerik.data(), boy, &yazilan, nullptr) && yazilan == boy;
  CloseHandle(h);
  if (!tamam) return 4;
  return MoveFileExW(gecici.c_str(), hedef.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
