/*
 * Creates the planned folders with the access rights each one calls for, deletes folder trees, and
 * finds ProgramData and environment values. hazirla goes through the plan in order and collects a
 * Sorun for each problem instead of stopping, so one bad folder does not stop the rest. An
 * existing entry is inspected through a handle that does not follow reparse points. A link or file
 * in the folder's place is removed and the folder created anew. agaciSil removes links as entries
 * and never descends through them.
 */
#include "klasor_win.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

namespace klasor_win {

namespace {

// Converts SDDL to a descriptor that LocalFree releases. On failure `sd` is null, and hazirla
// reports that.
struct Tanimlayici {
  PSECURITY_DESCRIPTOR sd = nullptr;
  explicit Tanimlayici(const wchar_t* sddl) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) sd = nullptr;
  }
  Tanimlayici(const Tanimlayici&) = delete;
  Tanimlayici& operator=(const Tanimlayici&) = delete;
  ~Tanimlayici() {
    if (sd) LocalFree(sd);
  }
};

// "C:\a\b" gives "C:\a", while "C:\a" gives empty (its separator sits at index 2), so a drive root
// is never created.
std::wstring ustKlasor(const std::wstring& yol) {
  const auto ayrac = yol.find_last_of(L"\\/");
  if (ayrac == std::wstring::npos || ayrac < 3) return {};  // "C:\" has no parent we create
  return yol.substr(0, ayrac);
}

// Missing parents of a folder named from outside (ZELVANO_KANAL): ordinary folders that
// inherit whatever their place gives.
void ustleriOlustur(const std::wstring& yol) {
  // Climbs to the first existing ancestor, then creates folders downward with default security.
  // Failures are ignored here and surface when the folder itself is created.
  const std::wstring ust = ustKlasor(yol);
  if (ust.empty() || GetFileAttributesW(ust.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  ustleriOlustur(ust);
  CreateDirectoryW(ust.c_str(), nullptr);
}

// A link, a junction or a file where the folder belongs: removed (the link itself).
bool yabanciyiKaldir(const std::wstring& yol, DWORD nitelik) {
  // A directory entry (a junction or directory link) goes through RemoveDirectoryW, which removes
  // the link, not its target. A file has its read-only attribute cleared first so that DeleteFileW
  // can remove it.
  if (nitelik & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(yol.c_str()) != FALSE;
  SetFileAttributesW(yol.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(yol.c_str()) != FALSE;
}

void hazirla(const hizmet_kurallari::Klasor& k, std::vector<Sorun>& sorunlar) {
  Tanimlayici t(hizmet_kurallari::sddl(k.tur));
  if (!t.sd) {
    sorunlar.push_back({k.yol, L"ConvertStringSecurityDescriptorToSecurityDescriptorW", GetLastError()});
    return;
  }
  ustleriOlustur(k.yol);
  // Each pass creates the folder, reports a problem, secures the existing folder, or removes an
  // intruder and tries again. Three passes bound a loop where the entry keeps coming back.
  for (int deneme = 0; deneme < 3; ++deneme) {
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), t.sd, FALSE};
    if (CreateDirectoryW(k.yol.c_str(), &sa)) return;  // new: born with its rights
    const DWORD hata = GetLastError();
    if (hata != ERROR_ALREADY_EXISTS) {
      sorunlar.push_back({k.yol, L"CreateDirectoryW", hata});
      return;
    }
    // It exists: look at what it is through a handle that does not follow a link, and set
    // the rights through the same handle, so nothing can be swapped in between.
    const HANDLE h = CreateFileW(k.yol.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      sorunlar.push_back({k.yol, L"CreateFileW", GetLastError()});
      return;
    }
    BY_HANDLE_FILE_INFORMATION bilgi{};
    const bool bilgiVar = GetFileInformationByHandle(h, &bilgi) != FALSE;
    const DWORD nitelik = bilgiVar ? bilgi.dwFileAttributes : 0;
    const bool gercekKlasor =
        bilgiVar && (nitelik & FILE_ATTRIBUTE_DIRECTORY) && !(nitelik & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!gercekKlasor) {
      CloseHandle(h);
      if (!bilgiVar || !yabanciyiKaldir(k.yol, nitelik)) {
        sorunlar.push_back({k.yol, L"remove a link or file in the folder's place", GetLastError()});
        return;
      }
      continue;  // and create it
    }
    BOOL var = FALSE, varsayilan = FALSE;
    PACL dacl = nullptr;
    PSID sahip = nullptr;
    // The owner and DACL pointers point into t.sd and stay valid while `t` lives.
    GetSecurityDescriptorDacl(t.sd, &var, &dacl, &varsayilan);
    GetSecurityDescriptorOwner(t.sd, &sahip, &varsayilan);
    DWORD r = SetSecurityInfo(h, SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              sahip, nullptr, dacl, nullptr);
    if (r != ERROR_SUCCESS) {
      // Without the right to choose the owner the rights still count.
      const DWORD ilk = r;
      r = SetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, dacl, nullptr);
      // When only the owner could not be set, its error is recorded next to the success. When both
      // attempts fail, only the second error is recorded, below.
      if (r == ERROR_SUCCESS) sorunlar.push_back({k.yol, L"SetSecurityInfo (owner)", ilk});
    }
    CloseHandle(h);
    if (r != ERROR_SUCCESS) sorunlar.push_back({k.yol, L"SetSecurityInfo", r});
    return;
  }
  sorunlar.push_back({k.yol, L"CreateDirectoryW (something keeps taking its place)", ERROR_ALREADY_EXISTS});
}

// A folder that is already gone counts as emptied. Each entry is tried even after a failure:
// `tamam` stands last in each && so the recursion and removal still run.
bool icerigiSil(const std::wstring& yol) {
  WIN32_FIND_DATAW v{};
  const HANDLE ara = FindFirstFileExW((yol + L"\\*").c_str(), FindExInfoBasic, &v, FindExSearchNameMatch, nullptr, 0);
  if (ara == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool tamam = true;
  do {
    const std::wstring ad = v.cFileName;
    if (ad == L"." || ad == L"..") continue;
    const std::wstring tam = yol + L"\\" + ad;
    const DWORD n = v.dwFileAttributes;
    if ((n & FILE_ATTRIBUTE_DIRECTORY) && !(n & FILE_ATTRIBUTE_REPARSE_POINT)) {
      tamam = icerigiSil(tam) && tamam;
      tamam = RemoveDirectoryW(tam.c_str()) && tamam;
    } else {
      tamam = yabanciyiKaldir(tam, n) && tamam;
    }
  } while (FindNextFileW(ara, &v));
  FindClose(ara);
  return tamam;
}

}  // namespace

std::vector<Sorun> hazirla(const std::vector<hizmet_kurallari::Klasor>& plan) {
  std::vector<Sorun> sorunlar;
  for (const auto& k : plan) hazirla(k, sorunlar);
  return sorunlar;
}

// A missing path counts as removed. A file or link is removed as the entry itself, and a real
// folder is emptied before being removed.
bool agaciSil(const std::wstring& yol) {
  const DWORD n = GetFileAttributesW(yol.c_str());
  if (n == INVALID_FILE_ATTRIBUTES) return true;
  if (!(n & FILE_ATTRIBUTE_DIRECTORY) || (n & FILE_ATTRIBUTE_REPARSE_POINT)) return yabanciyiKaldir(yol, n);
  const bool icerik = icerigiSil(yol);
  return RemoveDirectoryW(yol.c_str()) && icerik;
}

std::wstring programData() {
  PWSTR yol = nullptr;
  std::wstring s;
  // KF_FLAG_DONT_VERIFY returns the path without checking that it exists. The buffer is freed
  // whether or not the call succeeded. An empty result falls back to the ProgramData environment
  // variable.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DONT_VERIFY, nullptr, &yol)) && yol) s = yol;
  CoTaskMemFree(yol);
  return s.empty() ? ortam(L"ProgramData") : s;
}

std::wstring ortam(const wchar_t* ad) {
  // The first call returns the size including the terminator, the second the length without it. A
  // value that grew between the calls (m >= n) gives empty, as does a missing variable.
  const DWORD n = GetEnvironmentVariableW(ad, nullptr, 0);
  if (n == 0) return {};
  std::wstring s(n, L'\0');
  const DWORD m = GetEnvironmentVariableW(ad, s.data(), n);
  if (m == 0 || m >= n) return {};
  s.resize(m);
  return s;
}

}  // namespace klasor_win
