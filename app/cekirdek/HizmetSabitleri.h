#pragma once
// What the application and the separate Windows service agree on. Both sides
// must use exactly these names; change them only together with the service.

namespace HizmetSabitleri {

inline constexpr const char* hizmetAdi = "ZelvanoService";
inline constexpr const char* hizmetProgrami = "ZelvanoService.exe";
inline constexpr const char* kurArgumani = "--kur";
inline constexpr const char* hostArgumani = "--host=";
// Marker in the service's ImagePath followed by the application executable's path.
inline constexpr const char* imagePathHostOneki = "--Hizmet:HostYolu=";
inline constexpr const char* kayitAnahtari = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZelvanoService";
inline constexpr const char* kayitDegeri = "ImagePath";
inline constexpr int hizmetYokCikisKodu = 1060;          // sc.exe query of a service that is not installed
inline constexpr int hizmetBaslamaSuresiSn = 20;         // RUNNING expected within this time after install
inline constexpr const char* sistemArgumani = "--sistem";

// Session channel between the system-mode and the interface-mode process,
// relative to the shared data root (ProgramData on Windows).
inline constexpr const char* kanalAltKlasoru = "Zelvano/oturum";
inline constexpr const char* kanalOrtamDegiskeni = "ZELVANO_KANAL";
inline constexpr const char* canlilikDosyasi = "arayuz.canli";
inline constexpr int canlilikAraligiMs = 2000;

// Update hand-off folder of the service, relative to the shared data root.
inline constexpr const char* guncellemeAltKlasoru = "Zelvano/guncelleme";
inline constexpr const char* guncellemeGelenKlasoru = "gelen";
inline constexpr const char* guncellemeDurumDosyasi = "durum.json";
inline constexpr int guncellemeDurumSuresiSn = 60;

}  // namespace HizmetSabitleri
