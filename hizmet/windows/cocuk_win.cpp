/*
 * Starts a program as a child of the service in a chosen session on the interactive desktop, then
 * polls it or ends it. baslat copies the calling process's token into a primary token and moves
 * that token into the target session. It then creates a job that kills its processes when closed,
 * starts the program suspended, puts it into the job and resumes it. The returned Cocuk holds the
 * process and job handles until durdur closes both and empties it. Tutamak closes whatever is
 * still open on each early return, and birak hands the job handle over to the result.
 */
#include "cocuk_win.h"

#include <windows.h>

#include <vector>

namespace cocuk_win {

namespace {

// Owns one handle and closes it on destruction. Copying is deleted so that two owners never close
// the same handle. birak gives up ownership without closing.
struct Tutamak {
  HANDLE h = nullptr;
  Tutamak() = default;
  Tutamak(const Tutamak&) = delete;
  Tutamak& operator=(const Tutamak&) = delete;
  ~Tutamak() {
    if (h) CloseHandle(h);
  }
  HANDLE birak() {
    HANDLE x = h;
    h = nullptr;
    return x;
  }
};

// Everything before the last separator of either kind: "C:\a\b.exe" gives "C:\a". Without a
// separator the result is empty, and baslat then passes no working folder.
std::wstring klasoru(const std::wstring& exe) {
  const auto ayrac = exe.find_last_of(L"\\/");
  return ayrac == std::wstring::npos ? std::wstring() : exe.substr(0, ayrac);
}

// Reads GetLastError right away. In `return hata(...)` this runs before the local Tutamak
// destructors call CloseHandle, so the failing call's code is kept.
Baslatma hata(const wchar_t* adim) {
  Baslatma b;
  b.adim = adim;
  b.hata = GetLastError();
  return b;
}

}  // namespace

Baslatma baslat(const std::wstring& exe, const std::wstring& komutSatiri, unsigned long oturum) {
  Tutamak kendi, belirtec;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &kendi.h)) return hata(L"OpenProcessToken");
  if (!DuplicateTokenEx(kendi.h,
                        TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT |
                            TOKEN_ADJUST_SESSIONID,
                        nullptr, SecurityImpersonation, TokenPrimary, &belirtec.h))
    return hata(L"DuplicateTokenEx");
  // A service runs in session 0, which has no interactive desktop; the console session's
  // desktop needs a token of that session (setting it needs SeTcbPrivilege, which
  // LocalSystem holds).
  DWORD mevcut = 0, uzunluk = 0;
  // The session id is written only when it cannot be read or differs from `oturum`.
  if (!GetTokenInformation(belirtec.h, TokenSessionId, &mevcut, sizeof(mevcut), &uzunluk) || mevcut != oturum) {
    DWORD hedef = oturum;
    if (!SetTokenInformation(belirtec.h, TokenSessionId, &hedef, sizeof(hedef)))
      return hata(L"SetTokenInformation(TokenSessionId)");
  }

  Tutamak is;
  // The job is optional: if creating or configuring it fails, the child runs without one and
  // Cocuk.is stays null.
  is.h = CreateJobObjectW(nullptr, nullptr);
  if (is.h) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION sinir{};
    sinir.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(is.h, JobObjectExtendedLimitInformation, &sinir, sizeof(sinir))) {
      CloseHandle(is.h);
      is.h = nullptr;
    }
  }

  std::wstring masaustu = L"winsta0\\default";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.lpDesktop = masaustu.data();
  // CreateProcessAsUserW may write into the command line, so it gets a writable, null-terminated
  // copy rather than the string's own buffer.
  std::vector<wchar_t> satir(komutSatiri.begin(), komutSatiri.end());
  satir.push_back(L'\0');
  const std::wstring klasor = klasoru(exe);
  PROCESS_INFORMATION pi{};
  // Suspended until it is in the job, so that nothing it starts escapes the job.
  if (!CreateProcessAsUserW(belirtec.h, exe.c_str(), satir.data(), nullptr, nullptr, FALSE,
                            CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr,
                            klasor.empty() ? nullptr : klasor.c_str(), &si, &pi))
    return hata(L"CreateProcessAsUserW");
  // If the process cannot join the job, the job holds nothing, so closing it ends nothing. The
  // child then runs unjobbed, as when the job could not be made.
  if (is.h && !AssignProcessToJobObject(is.h, pi.hProcess)) {
    CloseHandle(is.h);
    is.h = nullptr;
  }
  // The primary thread's handle is needed only to resume it. The process handle is kept instead.
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);

  Baslatma b;
  b.tamam = true;
  b.cocuk.surec = pi.hProcess;
  b.cocuk.is = is.birak();
  b.cocuk.pid = pi.dwProcessId;
  b.cocuk.oturum = oturum;
  return b;
}

// Never blocks (zero timeout). It returns false for a null handle or a running process and writes
// `cikisKodu` only when it returns true.
bool bittiMi(const Cocuk& c, unsigned long& cikisKodu) {
  if (!c.surec || WaitForSingleObject(c.surec, 0) != WAIT_OBJECT_0) return false;
  DWORD kod = 0;
  GetExitCodeProcess(c.surec, &kod);
  cikisKodu = kod;
  return true;
}

// The job is ended first so that grandchildren go too. The process itself is ended only if it has
// not signalled yet, then waited for. Resetting `c` makes a second call do nothing.
void durdur(Cocuk& c, unsigned long beklemeMs) {
  if (c.is) TerminateJobObject(c.is, 0);
  if (c.surec) {
    if (WaitForSingleObject(c.surec, 0) != WAIT_OBJECT_0) TerminateProcess(c.surec, 0);
    WaitForSingleObject(c.surec, beklemeMs);
    CloseHandle(c.surec);
  }
  // Closing the job ends whatever of it is still left (KILL_ON_JOB_CLOSE).
  if (c.is) CloseHandle(c.is);
  c = Cocuk{};
}

}  // namespace cocuk_win
