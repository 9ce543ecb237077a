#pragma once
// Qt-free core of the main window's modes on Windows: the always-on-top strip, bringing the
// window forward and back, dragging and full screen, done with plain Win32 calls on an HWND.
// Kept free of Qt so that it is built with mingw-w64 and tested under Wine; the state that
// outlives a call (saved styles, rectangles, the previous view) is kept by the caller.
#ifndef NOMINMAX
#define NOMINMAX  // Qt and the standard library use min and max as names
#endif
#include <windows.h>

#include <optional>

namespace pencere_win {

// Window style and extended style.
struct Stiller {
  LONG_PTR stil = 0;
  LONG_PTR ekStil = 0;
};

// What turning a window into the strip saved: its styles without the minimized and maximized
// bits, and its normal (restored) rectangle when the placement could be read.
struct SeritKaydi {
  Stiller stiller;
  std::optional<RECT> normal;
};

// Turns a normal window into the strip's style: restored when maximized or minimized, a
// visible popup without frame, and a tool window (no taskbar button). Does not place it.
SeritKaydi seritStiliniUygula(HWND h);
// Puts the strip at `hedef`, topmost, shown without activating it.
bool seritiYerlestir(HWND h, const RECT& hedef);

enum class Koruma {
  degismedi,
  duzeltildi,  // shown again or made topmost again: worth a redraw
  yenidenAc,   // no longer a popup (something restored it): the strip must be opened again
};
// Keeps the strip visible and on top without moving, resizing or activating it.
Koruma seritiKoru(HWND h);

// Gives the window its saved styles back (caption and system menu, and no extended style,
// when none were saved), visible, not topmost; at `normal` when given, otherwise
// 700 × 560 logical pixels at its current position.
void seritiKapat(HWND h, const std::optional<Stiller>& kayitli, const std::optional<RECT>& normal);

// How the window is shown now: 0 in front, 1 visible behind others, 2 minimized, 3 hidden.
enum Gorunum { onde = 0, arkada = 1, kucultulmus = 2, gizli = 3 };
int gorunum(HWND h);
// Returns the window to a view `gorunum` reported, without activating it (0 leaves it).
void gorunumeDon(HWND h, int kod);

// Shows the window (restored when minimized); outside the strip also raises it above the
// others and makes it the foreground window. True when it had been hidden or minimized.
bool oneGetir(HWND h, bool seritte);

bool gorunur(HWND h);  // visible and not minimized
bool buyutulmus(HWND h);
bool ustte(HWND h);    // topmost
bool imlecUstunde(HWND h);
std::optional<POINT> imlec();
std::optional<RECT> dikdortgen(HWND h);
// Outer minus client height.
std::optional<int> cerceveYuksekligi(HWND h);
// The work area of the window's monitor (the primary monitor when it is on none).
RECT calismaAlani(HWND h);
// Top edge of the virtual screen.
int sanalUst();
// The window's DPI / 96; 1 when unknown.
double olcek(HWND h);

// Moves without resizing, activating or changing the z-order.
bool tasi(HWND h, POINT yer);
// Moves and resizes without changing the z-order or activating it.
bool yerlestir(HWND h, const RECT& r);

// Sizes the window's child view to the client area; one pixel lower first so that the content
// lays itself out again even when the size did not change.
void icGorunumuOturt(HWND h);
// Invalidates the window and all its children; with `cerceve` the frame too, painted at once.
void yenidenCiz(HWND h, bool cerceve);

struct TamEkranKaydi {
  Stiller stiller;
  RECT konum{};
  bool buyutulmus = false;
};
// A visible popup covering the whole monitor the window is on, at the top of the z-order.
TamEkranKaydi tamEkranAc(HWND h);
// Back to the saved style, rectangle and maximized state (the overlapped-window style
// and the current rectangle when nothing was saved).
void tamEkranKapat(HWND h, const std::optional<TamEkranKaydi>& kayit);

}  // namespace pencere_win
