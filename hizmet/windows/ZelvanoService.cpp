// ZelvanoService.exe: the Windows service that keeps Zelvano running in system mode on the
// console session's desktop, and its own installer.
//
//   ZelvanoService.exe --kur --host=C:\...\ZelvanoApp.exe [--sunucu=URL]   install or repair, start, wait
//   ZelvanoService.exe --kaldir                             stop and remove
//   ZelvanoService.exe "--Hizmet:HostYolu=C:\...\ZelvanoApp.exe"   (the service manager)
#include "Gozcu.h"
#include "cocuk_win.h"
#include "gunluk_win.h"
#include "hizmet_kurallari.h"
#include "klasor_win.h"
#include "kurulum_win.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace kural = hizmet_kurallari;
using gunluk_win::hataMetni;
using gunluk_win::Tur;

// The service's state between its threads: the handler thread only sets the events.
struct Hizmet {
  // Both values come from the service manager's command line and go into each start of the
  // application.
  std::wstring hostYolu;
  std::wstring sunucu;
  SERVICE_STATUS_HANDLE durumTutamagi = nullptr;
  HANDLE durOlayi = nullptr;      // manual reset: stop requested
  HANDLE uyandirOlayi = nullptr;  // auto reset: decide again (console session changed)
  // Raised on each pending status report so the service manager sees progress.
  DWORD kontrolNoktasi = 0;
};
Hizmet gHizmet;

// Controls are accepted only while running, so no stop or session event reaches kontrolIsle before
// hizmetAna has created the events. The checkpoint is zero for running and stopped and grows
// otherwise: start pending reports 1, a later stop pending 2.
void durumBildir(DWORD durum, DWORD cikisKodu = NO_ERROR, DWORD bekleme = 0) {
  SERVICE_STATUS s{};
  s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  s.dwCurrentState = durum;
  s.dwControlsAccepted = durum == SERVICE_RUNNING ? kural::kabulEdilenKontroller() : 0;
  s.dwWin32ExitCode = cikisKodu;
  s.dwWaitHint = bekleme;
  s.dwCheckPoint = (durum == SERVICE_RUNNING || durum == SERVICE_STOPPED) ? 0 : ++gHizmet.kontrolNoktasi;
  SetServiceStatus(gHizmet.durumTutamagi, &s);
}

// Runs on the handler thread; it only reports and sets events, and the gozet loop on the service
// thread does the work.
DWORD WINAPI kontrolIsle(DWORD kontrol, DWORD olayTuru, LPVOID, LPVOID) {
  switch (kural::kontrolKarari(kontrol, olayTuru)) {
    case kural::KontrolKarari::durdur:
      durumBildir(SERVICE_STOP_PENDING, NO_ERROR, 10000);
      SetEvent(gHizmet.durOlayi);
      return NO_ERROR;
    case kural::KontrolKarari::uyandir:
      SetEvent(gHizmet.uyandirOlayi);
      return NO_ERROR;
    case kural::KontrolKarari::yanitla:
      return NO_ERROR;
    case kural::KontrolKarari::desteklenmez:
      break;
  }
  return ERROR_CALL_NOT_IMPLEMENTED;
}

// Starts, watches, restarts and moves the application until the service is stopped.
void gozet() {
  // Built once: every start, in any session, uses the same command line.
  const std::wstring programData = klasor_win::programData();
  const std::wstring komutSatiri = kural::uygulamaKomutSatiri(
      gHizmet.hostYolu, kural::uygulamaArgumanlari(kural::sistemVeriKlasoru(programData), gHizmet.sunucu));
  Gozcu gozcu;
  std::optional<cocuk_win::Cocuk> cocuk;
  std::wstring sonBaslatmaHatasi;
  using Saat = std::chrono::steady_clock;

  for (;;) {
    // Each pass asks Gozcu again with the current time and the console session as mapped by
    // hedefOturum.
    const auto k = gozcu.karar(Saat::now(), kural::hedefOturum(WTSGetActiveConsoleSessionId()));
    if (k.eylem == Gozcu::Eylem::baslat) {
      cocuk_win::Baslatma b = cocuk_win::baslat(gHizmet.hostYolu, komutSatiri, k.oturum);
      if (b.tamam) {
        cocuk = b.cocuk;
        gozcu.basladi(Saat::now(), k.oturum);
        // _ardisik is zero only until the first end or failed start, so after that a successful
        // start is logged only when it follows a failed one.
        if (!sonBaslatmaHatasi.empty() || gozcu.ardisikKisaCalisma() == 0)
          gunluk_win::yaz(Tur::bilgi, L"Started " + komutSatiri + L" (process " + std::to_wstring(b.cocuk.pid) +
                                          L", session " + std::to_wstring(k.oturum) + L").");
        sonBaslatmaHatasi.clear();
      } else {
        gozcu.baslatilamadi(Saat::now());
        const std::wstring hata = std::wstring(b.adim) + L" failed: " + hataMetni(b.hata);
        // A new error text is always logged; the same one again only when gunlugeYazilir allows it
        // for the current count.
        if (hata != sonBaslatmaHatasi || kural::gunlugeYazilir(gozcu.ardisikKisaCalisma()))
          gunluk_win::yaz(Tur::hata, L"Starting " + gHizmet.hostYolu + L" in session " + std::to_wstring(k.oturum) +
                                         L": " + hata);
        sonBaslatmaHatasi = hata;
      }
      // Asking at once is safe: after a failed start karar returns a wait from the backoff.
      continue;
    }
    if (k.eylem == Gozcu::Eylem::durdur) {
      gunluk_win::yaz(Tur::bilgi, L"The console moved to session " + std::to_wstring(k.oturum) +
                                      L"; moving the application there.");
      if (cocuk) cocuk_win::durdur(*cocuk, 5000);
      cocuk.reset();
      // durduruldu clears the next start time, so the next karar starts the application in the new
      // session without delay.
      gozcu.durduruldu();
      continue;
    }

    HANDLE olaylar[3] = {gHizmet.durOlayi, gHizmet.uyandirOlayi, cocuk ? HANDLE(cocuk->surec) : nullptr};
    const DWORD n = cocuk ? 3 : 2;
    // The child's handle is in the list only while one runs. WaitForMultipleObjects reports the
    // lowest signalled index, so a stop request wins over a child that ended at the same time.
    const DWORD r = WaitForMultipleObjects(n, olaylar, FALSE, DWORD(k.bekleme.count()));
    // Only the stop event leaves the loop; a wake, a timeout or the child's end all go round to
    // ask again.
    if (r == WAIT_OBJECT_0) break;
    unsigned long kod = 0;
    // Checked on every wake, not only when the child's handle fired.
    if (cocuk && cocuk_win::bittiMi(*cocuk, kod)) {
      cocuk_win::durdur(*cocuk, 0);  // frees the handles; the job takes whatever it left behind
      cocuk.reset();
      gozcu.bitti(Saat::now());
      if (kural::gunlugeYazilir(gozcu.ardisikKisaCalisma()))
        gunluk_win::yaz(Tur::uyari, L"The application ended with exit code " + std::to_wstring(kod) +
                                        L"; starting it again in " +
                                        std::to_wstring(Gozcu::gecikme(gozcu.ardisikKisaCalisma(), {}).count()) +
                                        L" ms.");
    }
  }
  // On service stop the application gets 5000 ms to end before cocuk_win::durdur handles it.
  if (cocuk) cocuk_win::durdur(*cocuk, 5000);
}

void WINAPI hizmetAna(DWORD, LPWSTR*) {
  gHizmet.durumTutamagi = RegisterServiceCtrlHandlerExW(kural::hizmetAdi, kontrolIsle, nullptr);
  if (!gHizmet.durumTutamagi) {
    gunluk_win::yaz(Tur::hata, L"RegisterServiceCtrlHandlerExW failed: " + hataMetni(GetLastError()));
    return;
  }
  // The status handle must exist before any report, so the handler is registered first.
  durumBildir(SERVICE_START_PENDING, NO_ERROR, 10000);
  gHizmet.durOlayi = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gHizmet.uyandirOlayi = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!gHizmet.durOlayi || !gHizmet.uyandirOlayi) {
    const DWORD hata = GetLastError();
    gunluk_win::yaz(Tur::hata, L"CreateEventW failed: " + hataMetni(hata));
    // The failure code goes to the service manager along with the stopped state.
    durumBildir(SERVICE_STOPPED, hata);
    return;
  }
  // Its outcome is not checked; the service goes on to run either way.
  kurulum_win::klasorleriHazirla();
  durumBildir(SERVICE_RUNNING);
  gozet();
  durumBildir(SERVICE_STOPPED);
}

void kullanim() {
  gunluk_win::hataCikisinaYaz(
      L"ZelvanoService.exe --kur --host=<path of ZelvanoApp.exe> [--sunucu=<server URL>]\n"
      L"    install or repair and start the service\n"
      L"ZelvanoService.exe --kaldir\n"
      L"    stop and remove the service\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Skips the program name when there is one.
  const std::vector<std::wstring> argumanlar(argv + (argc > 0 ? 1 : 0), argv + argc);
  const kural::Argumanlar a = kural::argumanlariOku(argumanlar);
  switch (a.kip) {
    case kural::Kip::kur:
      return kurulum_win::kur(a.hostYolu, a.sunucu);
    case kural::Kip::kaldir:
      return kurulum_win::kaldir();
    case kural::Kip::hizmet: {
      gHizmet.hostYolu = a.hostYolu;
      gHizmet.sunucu = a.sunucu;
      SERVICE_TABLE_ENTRYW tablo[] = {{const_cast<wchar_t*>(kural::hizmetAdi), hizmetAna}, {nullptr, nullptr}};
      // The dispatcher blocks until hizmetAna returns, so true here means the service ran and
      // stopped.
      if (StartServiceCtrlDispatcherW(tablo)) return 0;
      const DWORD hata = GetLastError();
      // This error is what a run from a console gets, hence the plain hint instead of a log entry.
      if (hata == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT)
        gunluk_win::hataCikisinaYaz(L"ZelvanoService: runs only when the service manager starts it.\n");
      else
        gunluk_win::yaz(Tur::hata, L"StartServiceCtrlDispatcherW failed: " + hataMetni(hata));
      return 1;
    }
    case kural::Kip::hatali:
      gunluk_win::hataCikisinaYaz(L"ZelvanoService: " + a.hata + L"\n");
      kullanim();
      return 2;
    // Help falls through to the usage text and exit code 2 below.
    case kural::Kip::yardim:
      break;
  }
  kullanim();
  return 2;
}
