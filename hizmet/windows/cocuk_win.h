#pragma once
// The system-mode application as a child of the service: started under the service's own
// account (LocalSystem) in the console session on the interactive desktop, so that it can
// follow the input desktop onto the sign-in screen; kept in a job object so that stopping it,
// or the service going away, ends whatever it started too.
#include <string>

namespace cocuk_win {

struct Cocuk {
  void* surec = nullptr;  // process handle: signalled when it ends
  void* is = nullptr;     // job object; null when the process could not be put into one
  unsigned long pid = 0;
  unsigned long oturum = 0;
};

struct Baslatma {
  bool tamam = false;
  const wchar_t* adim = L"";  // the call that failed
  unsigned long hata = 0;
  Cocuk cocuk;
};

// Starts `komutSatiri` (the program is `exe`, working folder its folder) in session `oturum`
// on "winsta0\default": the service's token duplicated, its session id set to `oturum`,
// CreateProcessAsUserW.
Baslatma baslat(const std::wstring& exe, const std::wstring& komutSatiri, unsigned long oturum);

// Exit code of a child that has ended; none while it runs.
bool bittiMi(const Cocuk& c, unsigned long& cikisKodu);

// Ends the child and everything in its job, waits up to `beklemeMs` for it, and frees the
// handles. A child that has ended already is only freed.
void durdur(Cocuk& c, unsigned long beklemeMs);

}  // namespace cocuk_win
