#pragma once
// Qt-free Win32 side of the main window's modes: what the window modes read from an HWND and
// what they do to it, one plain call (or a fixed pair) each. It decides nothing: which mode,
// size, place and z-order, and whether to restore, are the window modes' rules
// (platform/PencereBoyutu); the state that outlives a call is kept there too. Kept free of Qt
// so that it is built with mingw-w64 and tested under Wine.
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

// ---- what the window is like now

struct Hal {
  bool gorunur = false;         // WS_VISIBLE, possibly minimized
  bool kucuk = false;           // minimized
  bool buyuk = false;           // maximized
  bool onPlanda = false;        // the foreground window
  bool ustte = false;           // topmost
  bool popup = false;           // WS_POPUP: still the strip's style
  bool gorevCubugunda = false;  // no WS_EX_TOOLWINDOW: it has a taskbar button
};
Hal hal(HWND h);

bool gorunur(HWND h);  // visible and not minimized
bool buyutulmus(HWND h);
bool ustte(HWND h);    // topmost
bool imlecUstunde(HWND h);
std::optional<POINT> imlec();
std::optional<RECT> dikdortgen(HWND h);
// The rectangle the window has when restored (its placement's normal position).
std::optional<RECT> normalDikdortgen(HWND h);
// Outer minus client height.
std::optional<int> cerceveYuksekligi(HWND h);
// The work area of the window's monitor (the primary monitor when it is on none).
RECT calismaAlani(HWND h);
// Top edge of the virtual screen.
int sanalUst();
// The window's DPI / 96; 1 when unknown.
double olcek(HWND h);
// Style without the minimized and maximized bits, and extended style.
Stiller stiller(HWND h);
// The normal style for a window that has none saved: caption and system menu without an
// extended style after the strip; the overlapped-window style, extended style unchanged, after
// full screen.
enum class Varsayilan { seritten, tamEkrandan };
Stiller varsayilanStiller(HWND h, Varsayilan v);

// ---- what is done to it

// Restored from maximized or minimized.
void normaleDon(HWND h);
// A visible popup without frame and a tool window (no taskbar button) on top of `onceki`'s
// extended style. Not placed yet.
void seritStiliVer(HWND h, const Stiller& onceki);
// The given style, visible, and extended style.
void stilVer(HWND h, const Stiller& s);
// Puts the strip at `hedef`, topmost, shown without activating it.
bool seritiYerlestir(HWND h, const RECT& hedef);
// Adds the tool-window extended style: no taskbar button.
void gorevCubugundanCikar(HWND h);
// Topmost again; not moved, sized or activated.
void usteAl(HWND h);
// Shown without being activated; a minimized window comes back at its restored rectangle.
void etkinlestirmedenGoster(HWND h);
// Not topmost, at `yer` (where it is when none) and `boyut` large, not activated; the frame
// is recomputed for a style given back just before.
void normalPencereyeYerlestir(HWND h, const std::optional<POINT>& yer, SIZE boyut);
// Moves without resizing, activating or changing the z-order.
bool tasi(HWND h, POINT yer);
// Moves and resizes without changing the z-order or activating it.
bool yerlestir(HWND h, const RECT& r);
// Shown, restored when minimized.
void goster(HWND h);
// Raised above the others, even when this process is not in front, and made the foreground window.
void oneAl(HWND h);
// Bottom of the z-order, not activated.
void altaIndir(HWND h);
// Minimized, not activated.
void kucult(HWND h);
void gizle(HWND h);
// A visible popup covering the whole monitor the window is on, at the top of the z-order.
void tamEkranaGec(HWND h);
// At `r` (where and as large as it is when none), frame recomputed, z-order unchanged.
void yerlesimeDon(HWND h, const std::optional<RECT>& r);
void buyut(HWND h);

// Sizes the window's child view to the client area; one pixel lower first so that the content
// lays itself out again even when the size did not change.
void icGorunumuOturt(HWND h);
// Invalidates the window and all its children; with `cerceve` the frame too, painted at once.
void yenidenCiz(HWND h, bool cerceve);

}  // namespace pencere_win
