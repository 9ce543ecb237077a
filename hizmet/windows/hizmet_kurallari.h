#pragma once
// The decisions of the Windows service program ZelvanoService.exe, free of system calls so
// that they are tested on their own: what its command line asks for, the ImagePath it
// installs, how it starts the application, which session it starts it in, what it does on
// each service control, and which folders it creates with which access rights.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hizmet_kurallari {

inline constexpr const wchar_t* hizmetAdi = L"ZelvanoService";
inline constexpr const wchar_t* gorunenAd = L"Zelvano Service";
inline constexpr const wchar_t* aciklama =
    L"Zelvano unattended access: runs Zelvano in system mode on the input desktop, the sign-in screen included.";
inline constexpr const wchar_t* hostYoluOneki = L"--Hizmet:HostYolu=";
inline constexpr const wchar_t* sunucuOneki = L"--Hizmet:Sunucu=";

// ---- the program's own command line (without the program path)

enum class Kip {
  kur,     // --kur --host=PATH [--sunucu=URL]: install or repair, start, wait until it runs
  kaldir,  // --kaldir: stop and remove
  hizmet,  // --Hizmet:HostYolu=PATH [--Hizmet:Sunucu=URL]: started by the service manager
  yardim,  // nothing of the above
  hatali,  // a mode without what it needs, or two modes at once
};
struct Argumanlar {
  Kip kip = Kip::yardim;
  std::wstring hostYolu;
  std::wstring sunucu;  // server base URL for the application; empty: its default
  std::wstring hata;    // for `hatali`
};
Argumanlar argumanlariOku(const std::vector<std::wstring>& argumanlar);

// An argument always in double quotes, by the rules Windows programs split their command
// line with (a path without blanks is quoted too: the service manager reads ImagePath up to
// the first blank of an unquoted path).
std::wstring tirnakIcinde(std::wstring_view arguman);

// "C:\…\ZelvanoService.exe" "--Hizmet:HostYolu=C:\…\ZelvanoApp.exe", then
// "--Hizmet:Sunucu=URL" when a server is given.
std::wstring imagePathKur(std::wstring_view hizmetExe, std::wstring_view hostYolu, std::wstring_view sunucu = {});

// ---- the system-mode application

// --sistem, --hizmet (the runner starts hidden and asks no running copy to show itself), the
// data folder of the system-mode process when there is one, and --sunucu= when given.
std::vector<std::wstring> uygulamaArgumanlari(const std::optional<std::wstring>& sistemVeriKlasoru,
                                              std::wstring_view sunucu = {});
std::wstring uygulamaKomutSatiri(std::wstring_view hostYolu, const std::vector<std::wstring>& argumanlar);

// The session the application belongs in: the one attached to the physical console. None
// while no session is attached (0xFFFFFFFF, e.g. while sessions switch).
std::optional<unsigned long> hedefOturum(unsigned long aktifKonsolOturumu);

// Whether the n-th end or failed start in a row goes to the event log: the first few and
// then every twentieth, so a program that keeps failing does not flood the log.
bool gunlugeYazilir(int ardisik);

// ---- service controls

enum class KontrolKarari {
  durdur,       // stop the application, report STOPPED
  uyandir,      // the console session may have changed: decide again now
  yanitla,      // nothing to do; NO_ERROR
  desteklenmez, // ERROR_CALL_NOT_IMPLEMENTED
};
KontrolKarari kontrolKarari(unsigned long kontrol, unsigned long olayTuru);
// SERVICE_ACCEPT_* of the controls above.
unsigned long kabulEdilenKontroller();

// ---- folders

enum class KlasorTuru {
  okunur,   // SYSTEM and Administrators full; Users read
  yazilir,  // Users add files and read everything; each creator owns its files
  alinir,   // the service writes; Users read and remove
  ozel,     // SYSTEM and Administrators only
};
// The folder's security descriptor (owner Administrators, protected DACL) in SDDL.
const wchar_t* sddl(KlasorTuru tur);

struct Klasor {
  std::wstring yol;
  KlasorTuru tur;
};

// Whether a channel folder named by ZELVANO_KANAL may be created and given our access
// rights: an absolute path below a drive or share root, no "." or ".." parts.
bool kanalYoluKabul(std::wstring_view yol);

// The session channel folder: ZELVANO_KANAL when set (none when `kanalYoluKabul` refuses
// it), else ProgramData\Zelvano\oturum; none without either. Empty texts count as absent.
std::optional<std::wstring> kanalKlasoru(std::wstring_view programData, std::wstring_view zelvanoKanal);

// Every folder the service provides, parents before children:
//   ProgramData\Zelvano                okunur
//   <channel>                          yazilir  (ZELVANO_KANAL, else ProgramData\Zelvano\oturum)
//   <channel>\komut, \cagri            yazilir  (the interface writes, the system takes)
//   <channel>\yanit, \indirilen        alinir   (the system writes, the interface takes)
//   ProgramData\Zelvano\guncelleme     okunur   (the service's status file)
//   ProgramData\Zelvano\guncelleme\gelen  yazilir (the application hands over packages)
//   ProgramData\Zelvano\sistem         ozel     (data of the system-mode process)
// Empty texts count as absent.
std::vector<Klasor> klasorPlani(std::wstring_view programData, std::wstring_view zelvanoKanal);

// The data folder of the system-mode process; none without ProgramData.
std::optional<std::wstring> sistemVeriKlasoru(std::wstring_view programData);

// What --kaldir removes: the channel (so that a normal start no longer turns into the
// interface of a service that is gone) and the update hand-off folder. The data folder of
// the system-mode process stays: it holds the device's identity.
std::vector<std::wstring> kaldirilacaklar(std::wstring_view programData, std::wstring_view zelvanoKanal);

}  // namespace hizmet_kurallari
