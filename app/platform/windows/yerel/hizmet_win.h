#pragma once
// Qt-free core of the Windows service control: asks "sc.exe" and "reg" whether the separate
// service ZelvanoService exists, runs and belongs to this installation, and installs or
// repairs it with administrator rights. Kept free of Qt so that it is built with mingw-w64
// and tested under Wine; the platform adapter only turns the results into its own types and
// texts and runs the blocking calls off the user-interface thread.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hizmet_win {

// What the application and the service agree on (cekirdek/HizmetSabitleri.h holds the same).
inline constexpr const wchar_t* hizmetAdi = L"ZelvanoService";
inline constexpr const wchar_t* hizmetProgrami = L"ZelvanoService.exe";
inline constexpr const wchar_t* kayitAnahtari = L"HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZelvanoService";
inline constexpr const wchar_t* kayitDegeri = L"ImagePath";
inline constexpr const wchar_t* hostYoluOneki = L"--Hizmet:HostYolu=";
inline constexpr unsigned long hizmetYokKodu = 1060;  // ERROR_SERVICE_DOES_NOT_EXIST

enum class HizmetDurumu { yok, calisiyor, durdu, bilinmiyor };

// ---- pure rules

// State from the exit code and the output of "sc.exe query ZelvanoService".
HizmetDurumu durumCoz(std::optional<unsigned long> cikisKodu, std::wstring_view cikti);

// Whether the ImagePath text (or the whole output of "reg query") names `exeYolu` after
// "--Hizmet:HostYolu=", ignoring letter case, slash direction and trailing backslashes.
bool hizmetEslesir(std::wstring_view imagePath, std::wstring_view exeYolu);

// Lower case, slashes turned into backslashes, trailing backslashes removed: the form in
// which two paths are compared.
std::wstring yolNormallestir(std::wstring_view yol);

// The service program next to the application executable.
std::wstring exeYolu(std::wstring_view uygulamaExe);

// The arguments of the elevated start that installs or repairs the service: "--kur",
// "--host=" + the application, and "--sunucu=" + a server base URL for the system-mode
// process when one is given.
std::vector<std::wstring> kurulumArgumanlari(std::wstring_view uygulamaExe, std::wstring_view sunucu = {});

// Output of a console tool as text: UTF-8 when it is valid UTF-8, else the OEM code page in
// which console tools write into a pipe.
std::wstring ciktiCoz(std::string_view bayt);

// ---- the system

struct AracSonucu {
  bool calisti = false;       // the tool could be started and ended in time
  unsigned long cikisKodu = 0;
  std::wstring cikti;         // standard output
};

// Runs a tool of the system folder (never one found through the search path or the working
// folder) hidden, collects its standard output and waits at most `sinir`.
AracSonucu aracCalistir(const std::wstring& aracAdi, const std::vector<std::wstring>& argumanlar,
                        std::chrono::milliseconds sinir = std::chrono::seconds(15));

// The resolved path of this process's executable.
std::wstring buProgram();

bool paketteVar(std::wstring_view uygulamaExe);
HizmetDurumu durum();
// The output of "reg query" for the service's ImagePath; none when the tool cannot be run or
// fails (no such key or value).
std::optional<std::wstring> kayitCiktisi();
bool buKurulumun(std::wstring_view uygulamaExe);

enum class OnarSonucu {
  tamam,        // the service runs
  dosyaYok,     // ZelvanoService.exe is not next to the application
  izinYok,      // the elevated start was refused or failed
  kurulamadi,   // started, but the service did not reach RUNNING in time
};

// What `onar` uses of the system; tests replace pieces.
struct OnarAraclari {
  // Starts the file with administrator rights, hidden; false when refused or failed.
  std::function<bool(const std::wstring& dosya, const std::vector<std::wstring>& argumanlar)> yoneticiBaslat;
  std::function<HizmetDurumu()> durumSor;
  std::function<void(std::chrono::milliseconds)> bekle;
  std::function<bool(const std::wstring& dosya)> dosyaVar;
};
OnarAraclari gercekAraclar();

inline constexpr int onarDenemeSayisi = 40;
inline constexpr std::chrono::milliseconds onarAraligi{500};

// The first part of the repair: the service program must lie next to `uygulamaExe`, and it is
// started with administrator rights. None: started (then wait for RUNNING). Blocks until the
// user has answered the elevation prompt: call it from a fresh worker thread.
std::optional<OnarSonucu> onarBaslat(const std::wstring& uygulamaExe, const OnarAraclari& araclar,
                                     std::wstring_view sunucu = {});

// The whole repair: `onarBaslat`, then up to `onarDenemeSayisi` questions `onarAraligi` apart
// until the service runs. Blocks for up to about 20 seconds.
OnarSonucu onar(const std::wstring& uygulamaExe, const OnarAraclari& araclar = gercekAraclar(),
                std::wstring_view sunucu = {});

}  // namespace hizmet_win
