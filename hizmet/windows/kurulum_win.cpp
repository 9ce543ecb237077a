/*
 * Installs, repairs and removes the Windows service through the service control manager. kur
 * checks the host file and builds the ImagePath from this program's path. It then either stops and
 * reconfigures an existing service, or creates a new one, retrying while an old one is still
 * marked for deletion. Next it sets the description, the restart actions, the event source and the
 * folders, starts the service and polls until it reports RUNNING. kaldir stops and deletes the
 * service, drops the event source and removes the folders the rules list. Failures are logged and
 * mapped to the exit codes of the header.
 */
#include "kurulum_win.h"

#include "gunluk_win.h"
#include "hizmet_kurallari.h"
#include "klasor_win.h"

#include <windows.h>

#include <chrono>

namespace kurulum_win {

namespace {

using gunluk_win::hataMetni;
using gunluk_win::Tur;
namespace kural = hizmet_kurallari;

// Upper limits for polling the stop and the start; the start failure message says 20 seconds, so
// keep it in step with baslamaSiniriMs.
constexpr DWORD durmaSiniriMs = 20000;
constexpr DWORD baslamaSiniriMs = 20000;

// Owns one SC_HANDLE and closes it in its destructor, so every early return releases the handles;
// copying is deleted so no handle is closed twice.
struct Hizmet {
  SC_HANDLE h = nullptr;
  Hizmet() = default;
  explicit Hizmet(SC_HANDLE x) : h(x) {}
  Hizmet(const Hizmet&) = delete;
  Hizmet& operator=(const Hizmet&) = delete;
  ~Hizmet() {
    if (h) CloseServiceHandle(h);
  }
};

// Returns 0 when the query fails; no SERVICE_* state is 0, so a waiting caller just keeps polling
// until its limit.
DWORD durumu(SC_HANDLE h) {
  SERVICE_STATUS_PROCESS d{};
  DWORD n = 0;
  if (!QueryServiceStatusEx(h, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&d), sizeof(d), &n)) return 0;
  return d.dwCurrentState;
}

// Polls every 200 ms, checking the state before the deadline, so a zero limit still gives one
// check and a matching state always wins.
bool durumuBekle(SC_HANDLE h, DWORD istenen, DWORD sinirMs) {
  const ULONGLONG son = GetTickCount64() + sinirMs;
  for (;;) {
    if (durumu(h) == istenen) return true;
    if (GetTickCount64() >= son) return false;
    Sleep(200);
  }
}

// STOP is sent only when the service is neither stopped nor already stopping; the result of
// ControlService is ignored because the wait alone decides success.
bool durdurVeBekle(SC_HANDLE h) {
  const DWORD d = durumu(h);
  if (d == SERVICE_STOPPED) return true;
  if (d != SERVICE_STOP_PENDING) {
    SERVICE_STATUS s{};
    ControlService(h, SERVICE_CONTROL_STOP, &s);
  }
  return durumuBekle(h, SERVICE_STOPPED, durmaSiniriMs);
}

// The first call returns the size including the terminator, the second the length without it;
// example "C:\x\app.exe" gives n = 13, m = 12. Any failure, or a path that changed in between (m
// >= n), returns the input unchanged.
std::wstring tamYol(const std::wstring& yol) {
  const DWORD n = GetFullPathNameW(yol.c_str(), 0, nullptr, nullptr);
  if (n == 0) return yol;
  std::wstring s(n, L'\0');
  const DWORD m = GetFullPathNameW(yol.c_str(), n, s.data(), nullptr);
  if (m == 0 || m >= n) return yol;
  s.resize(m);
  return s;
}

// Restart the service when its process dies unexpectedly; the counter resets after a day.
void yenidenBaslatmaAyarla(SC_HANDLE h) {
  // Restarts after 5, 10 and 30 seconds; the service manager repeats the last action for every
  // later failure. dwResetPeriod is in seconds (86400).
  SC_ACTION eylemler[3] = {{SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 10000}, {SC_ACTION_RESTART, 30000}};
  SERVICE_FAILURE_ACTIONSW f{};
  f.dwResetPeriod = 24 * 60 * 60;
  f.cActions = 3;
  f.lpsaActions = eylemler;
  if (!ChangeServiceConfig2W(h, SERVICE_CONFIG_FAILURE_ACTIONS, &f))
    gunluk_win::yaz(Tur::uyari, L"Restart-on-failure could not be set: " + hataMetni(GetLastError()));
}

}  // namespace

void klasorleriHazirla() {
  // The channel comes from this process's ZELVANO_KANAL. hazirla goes on past failures, so each
  // Sorun becomes one warning and nothing here stops the caller.
  const auto plan = kural::klasorPlani(klasor_win::programData(), klasor_win::ortam(L"ZELVANO_KANAL"));
  for (const auto& s : klasor_win::hazirla(plan))
    gunluk_win::yaz(Tur::uyari, L"Folder " + s.yol + L": " + s.islem + L" failed: " + hataMetni(s.hata));
}

// Starts at MAX_PATH and doubles (260, 520, ...) while the result fills the whole buffer, which
// means it was cut off; a failed call gives an empty path.
std::wstring buProgram() {
  std::wstring yol(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, yol.data(), DWORD(yol.size()));
    if (n == 0) return {};
    if (n < yol.size()) {
      yol.resize(n);
      return yol;
    }
    yol.resize(yol.size() * 2);
  }
}

int kur(const std::wstring& hostArgumani, const std::wstring& sunucu) {
  // Made absolute so the ImagePath does not depend on the installer's current directory.
  const std::wstring host = tamYol(hostArgumani);
  const DWORD nitelik = GetFileAttributesW(host.c_str());
  if (nitelik == INVALID_FILE_ATTRIBUTES || (nitelik & FILE_ATTRIBUTE_DIRECTORY)) {
    gunluk_win::yaz(Tur::hata, L"Installation refused: the application " + host + L" does not exist.");
    return uygulamaYok;
  }
  const std::wstring program = buProgram();
  const std::wstring imagePath = kural::imagePathKur(program, host, sunucu);

  // CREATE_SERVICE is asked for even when repairing, so an unelevated run fails here with
  // yoneticiYok.
  Hizmet yonetici(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
  if (!yonetici.h) {
    gunluk_win::yaz(Tur::hata, L"The service manager refused the installation (administrator rights are needed): " +
                                   hataMetni(GetLastError()));
    return yoneticiYok;
  }

  Hizmet hizmet(OpenServiceW(yonetici.h, kural::hizmetAdi, SERVICE_ALL_ACCESS));
  if (hizmet.h) {
    // Repair: stopped first, so that the new ImagePath and program take effect.
    if (!durdurVeBekle(hizmet.h)) gunluk_win::yaz(Tur::uyari, L"The running service did not stop in time.");
    // L"\0" is an empty dependency list, clearing any dependencies; the nullptr arguments leave
    // the load order group and tag unchanged.
    if (!ChangeServiceConfigW(hizmet.h, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                              imagePath.c_str(), nullptr, nullptr, L"\0", L"LocalSystem", L"", kural::gorunenAd)) {
      gunluk_win::yaz(Tur::hata, L"Changing the service failed: " + hataMetni(GetLastError()));
      return kayitOlmadi;
    }
  } else {
    // Saved at once, before any later call can overwrite the last error.
    const DWORD acmaHatasi = GetLastError();
    if (acmaHatasi != ERROR_SERVICE_DOES_NOT_EXIST) {
      gunluk_win::yaz(Tur::hata, L"Opening the service failed: " + hataMetni(acmaHatasi));
      return acmaHatasi == ERROR_ACCESS_DENIED ? yoneticiYok : kayitOlmadi;
    }
    // A service that was just removed stays "marked for deletion" until its last handle is
    // closed: try again for a while.
    const ULONGLONG son = GetTickCount64() + 10000;
    // Only ERROR_SERVICE_MARKED_FOR_DELETE is retried, every 500 ms for about 10 seconds; any
    // other error ends the installation at once.
    for (;;) {
      hizmet.h = CreateServiceW(yonetici.h, kural::hizmetAdi, kural::gorunenAd, SERVICE_ALL_ACCESS,
                                SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, imagePath.c_str(),
                                nullptr, nullptr, nullptr, nullptr, nullptr);
      if (hizmet.h) break;
      const DWORD hata = GetLastError();
      if (hata != ERROR_SERVICE_MARKED_FOR_DELETE || GetTickCount64() >= son) {
        gunluk_win::yaz(Tur::hata, L"Creating the service failed: " + hataMetni(hata));
        return hata == ERROR_ACCESS_DENIED ? yoneticiYok : kayitOlmadi;
      }
      Sleep(500);
    }
  }

  // The field is declared non-const, hence the cast.
  SERVICE_DESCRIPTIONW aciklama{const_cast<wchar_t*>(kural::aciklama)};
  if (!ChangeServiceConfig2W(hizmet.h, SERVICE_CONFIG_DESCRIPTION, &aciklama))
    gunluk_win::yaz(Tur::uyari, L"The service description could not be set: " + hataMetni(GetLastError()));
  // The description, restart actions and event source only warn on failure; installation goes on.
  yenidenBaslatmaAyarla(hizmet.h);
  if (!gunluk_win::kaynagiKaydet(program))
    gunluk_win::yaz(Tur::uyari, L"The event source could not be registered.");
  // Also here, not only when the service starts: the application finds the update folder
  // right after a repair.
  klasorleriHazirla();

  if (!StartServiceW(hizmet.h, 0, nullptr)) {
    const DWORD hata = GetLastError();
    // Already running is accepted, e.g. when the repair's stop timed out; the wait below then
    // decides.
    if (hata != ERROR_SERVICE_ALREADY_RUNNING) {
      gunluk_win::yaz(Tur::hata, L"Starting the service failed: " + hataMetni(hata));
      return baslamadi;
    }
  }
  if (!durumuBekle(hizmet.h, SERVICE_RUNNING, baslamaSiniriMs)) {
    gunluk_win::yaz(Tur::hata, L"The service did not report RUNNING within 20 seconds.");
    return baslamadi;
  }
  gunluk_win::yaz(Tur::bilgi, L"Installed and running for " + host + L".");
  return tamam;
}

int kaldir() {
  // Removal needs only CONNECT; the service is opened with just the stop, query and delete rights.
  Hizmet yonetici(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!yonetici.h) {
    gunluk_win::yaz(Tur::hata, L"The service manager refused the removal: " + hataMetni(GetLastError()));
    return yoneticiYok;
  }
  Hizmet hizmet(OpenServiceW(yonetici.h, kural::hizmetAdi, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
  if (hizmet.h) {
    if (!durdurVeBekle(hizmet.h)) gunluk_win::yaz(Tur::uyari, L"The service did not stop in time; removing it anyway.");
    // A service already marked for deletion counts as removed.
    if (!DeleteService(hizmet.h) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) {
      const DWORD hata = GetLastError();
      gunluk_win::yaz(Tur::hata, L"Removing the service failed: " + hataMetni(hata));
      return hata == ERROR_ACCESS_DENIED ? yoneticiYok : kayitOlmadi;
    }
  } else if (GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST) {
    const DWORD hata = GetLastError();
    gunluk_win::yaz(Tur::hata, L"Opening the service failed: " + hataMetni(hata));
    return hata == ERROR_ACCESS_DENIED ? yoneticiYok : kayitOlmadi;
  }
  // Reached also when no service existed, so the event source and folders of a partial install are
  // removed too; folder failures only warn and tamam is still returned.
  gunluk_win::kaynagiSil();
  for (const std::wstring& k :
       kural::kaldirilacaklar(klasor_win::programData(), klasor_win::ortam(L"ZELVANO_KANAL"))) {
    if (!klasor_win::agaciSil(k)) gunluk_win::yaz(Tur::uyari, L"Folder " + k + L" could not be removed completely.");
  }
  return tamam;
}

}  // namespace kurulum_win
