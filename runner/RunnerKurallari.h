#pragma once
// Start-up rules of the runner that need no toolkit and no OS: the flags read
// from the command line and the size of the main window. Shared by every
// platform build (the Windows cross build reuses them as they are).
#include <string>
#include <vector>

namespace RunnerKurallari {

inline constexpr const char* kHizmetBayragi = "--hizmet";
inline constexpr const char* kSistemBayragi = "--sistem";
inline constexpr const char* kProfilOneki = "--profil=";
inline constexpr const char* kSistemSoneki = "-sistem";

// Logical size of the main window and its title.
inline constexpr int kPencereGenisligi = 1120;
inline constexpr int kPencereYuksekligi = 740;
inline constexpr const char* kPencereBasligi = "Zelvano";

// How long a second copy waits for the running copy of its suffix to end.
inline constexpr unsigned long kVarsayilanBeklemeMs = 8000;

struct Bayraklar {
  bool hizmet = false;  // "--hizmet": no show request, start hidden
  bool sistem = false;  // "--sistem": system-mode copy, start hidden, never reacts to show requests
  std::string profil;   // rest of the first "--profil=" argument
  std::string sonek;    // one running copy per suffix: profile, plus "-sistem" in system mode
};

// Flags are exact, case-sensitive matches; the first "--profil=" wins.
Bayraklar bayraklar(const std::vector<std::string>& argumanlar);

// A rectangle in whole pixels.
struct Dikdortgen {
  int x = 0;
  int y = 0;
  int genislik = 0;
  int yukseklik = 0;
  bool operator==(const Dikdortgen&) const = default;
};

// Window geometry in logical pixels from the primary monitor's work area in
// physical pixels and its scale (DPI / 96): at most 1120 x 740, centred in
// the work area, never left of or above the logical origin.
Dikdortgen geometri(const Dikdortgen& calismaAlani, double olcek);

// The wait of a second copy: the given text when it is a positive whole
// number of milliseconds (tests shorten it), otherwise the default.
unsigned long beklemeSuresi(const char* ortamDegeri);

}  // namespace RunnerKurallari
