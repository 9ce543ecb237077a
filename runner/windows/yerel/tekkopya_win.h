#pragma once
// Qt-free Win32 core of the runner: the single-copy decision per profile and mode and
// the few window rules the runner applies itself. Kept free of Qt so that it is built
// with mingw-w64 and tested under Wine.
#include <optional>
#include <string>
#include <vector>

namespace tekkopya_win {

enum class Karar { Calis, CalisKorumasiz, Cik };

struct Nesneler {
  void* mutex = nullptr;
  void* kapatildiOlayi = nullptr;
  unsigned gosterMesaji = 0;
};

// Registers "ZelvanoIstemciGoster-"+sonek, creates the mutex "Local\\ZelvanoIstemci-"+sonek with
// initial ownership and the manual-reset event "Local\\ZelvanoIstemciKapatildi-"+sonek, then decides:
// a new mutex → Calis; an existing one (183) → clear the event, broadcast the show message unless
// hizmet, wait up to beklemeMs: acquired with the event clear → Calis (mutex kept), acquired with the
// event set → release and Cik, timed out → Cik; access denied (5) → broadcast unless hizmet, Cik;
// any other failure → CalisKorumasiz. On Cik every handle is already closed (and nulled).
Karar karar(const std::wstring& sonek, bool hizmet, unsigned long beklemeMs, Nesneler& n);

void calismayaBasla(const Nesneler& n);     // clears the closed event before running
void kapatildiIsaretle(const Nesneler& n);  // the user closed the window: sets the event
void birak(Nesneler& n);                    // releases and closes the mutex, closes the event

// GetCommandLineW split with CommandLineToArgvW, without the program path, each argument converted
// to UTF-8 (at most 32767 characters read per argument; an argument that fails to convert is empty).
std::vector<std::string> argumanlar();
std::vector<std::string> argumanlar(const wchar_t* komutSatiri);

// Profile names are ASCII: widened character by character.
std::wstring genislet(const std::string& ascii);

// "AppsUseLightTheme" of the current user's personalisation key; none when it cannot be read.
std::optional<bool> acikTemaMi();

// Immersive dark mode (DWM attribute 20) = !acik when the theme value is known; nothing otherwise.
void baslikCubugunuAyarla(void* hwnd);

// Lets the show message through the privilege filter of the window (looked up at run time).
void gosterMesajinaIzinVer(void* hwnd, unsigned mesaj);

}  // namespace tekkopya_win
