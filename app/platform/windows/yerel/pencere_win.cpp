#include "pencere_win.h"

#include <algorithm>
#include <cmath>

namespace pencere_win {

namespace {

LONG_PTR stil(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
LONG_PTR ekStil(HWND h) { return GetWindowLongPtrW(h, GWL_EXSTYLE); }

}  // namespace

// ---- what the window is like now

Hal hal(HWND h) {
  Hal d;
  d.gorunur = IsWindowVisible(h);
  d.kucuk = IsIconic(h);
  d.buyuk = IsZoomed(h);
  d.onPlanda = GetForegroundWindow() == h;
  d.ustte = ustte(h);
  d.popup = (stil(h) & WS_POPUP) != 0;
  d.gorevCubugunda = (ekStil(h) & WS_EX_TOOLWINDOW) == 0;
  return d;
}

bool gorunur(HWND h) { return IsWindowVisible(h) && !IsIconic(h); }
bool buyutulmus(HWND h) { return IsZoomed(h); }
bool ustte(HWND h) { return (ekStil(h) & WS_EX_TOPMOST) != 0; }

bool imlecUstunde(HWND h) {
  const auto p = imlec();
  const auto r = dikdortgen(h);
  return p && r && PtInRect(&*r, *p);
}

std::optional<POINT> imlec() {
  POINT p{};
  if (!GetCursorPos(&p)) return std::nullopt;
  return p;
}

std::optional<RECT> dikdortgen(HWND h) {
  RECT r{};
  if (!GetWindowRect(h, &r)) return std::nullopt;
  return r;
}

std::optional<RECT> normalDikdortgen(HWND h) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  if (!GetWindowPlacement(h, &wp)) return std::nullopt;
  return wp.rcNormalPosition;
}

std::optional<int> cerceveYuksekligi(HWND h) {
  RECT dis{}, ic{};
  if (!GetWindowRect(h, &dis) || !GetClientRect(h, &ic)) return std::nullopt;
  return (dis.bottom - dis.top) - (ic.bottom - ic.top);
}

RECT calismaAlani(HWND h) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY), &mi);
  return mi.rcWork;
}

int sanalUst() { return GetSystemMetrics(SM_YVIRTUALSCREEN); }

double olcek(HWND h) {
  const UINT dpi = GetDpiForWindow(h);
  return dpi ? dpi / 96.0 : 1.0;
}

Stiller stiller(HWND h) { return {stil(h) & ~LONG_PTR(WS_MINIMIZE | WS_MAXIMIZE), ekStil(h)}; }

Stiller varsayilanStiller(HWND h, Varsayilan v) {
  if (v == Varsayilan::seritten) return {LONG_PTR(WS_CAPTION | WS_SYSMENU), 0};
  return {LONG_PTR(WS_OVERLAPPEDWINDOW), ekStil(h)};
}

// ---- what is done to it

void normaleDon(HWND h) { ShowWindow(h, SW_RESTORE); }

void seritStiliVer(HWND h, const Stiller& onceki) {
  SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowLongPtrW(h, GWL_EXSTYLE, onceki.ekStil | WS_EX_TOOLWINDOW);
}

void stilVer(HWND h, const Stiller& s) {
  SetWindowLongPtrW(h, GWL_STYLE, s.stil | WS_VISIBLE);
  SetWindowLongPtrW(h, GWL_EXSTYLE, s.ekStil);
}

bool seritiYerlestir(HWND h, const RECT& r) {
  return SetWindowPos(h, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void gorevCubugundanCikar(HWND h) { SetWindowLongPtrW(h, GWL_EXSTYLE, ekStil(h) | WS_EX_TOOLWINDOW); }

void usteAl(HWND h) { SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

void etkinlestirmedenGoster(HWND h) {
  // A minimized strip comes back at its own rectangle: the strip is its restored placement.
  ShowWindow(h, IsIconic(h) ? SW_SHOWNOACTIVATE : SW_SHOWNA);
}

void normalPencereyeYerlestir(HWND h, const std::optional<POINT>& yer, SIZE boyut) {
  if (yer)
    SetWindowPos(h, HWND_NOTOPMOST, yer->x, yer->y, boyut.cx, boyut.cy, SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, boyut.cx, boyut.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool tasi(HWND h, POINT yer) {
  return SetWindowPos(h, nullptr, yer.x, yer.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool yerlestir(HWND h, const RECT& r) {
  return SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void goster(HWND h) { ShowWindow(h, IsIconic(h) ? SW_RESTORE : SW_SHOW); }

void oneAl(HWND h) {
  // Topmost and back: raises it above the others even when this process is not in front.
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(h);
}

void altaIndir(HWND h) { SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
void kucult(HWND h) { ShowWindow(h, SW_SHOWMINNOACTIVE); }
void gizle(HWND h) { ShowWindow(h, SW_HIDE); }

void tamEkranaGec(HWND h) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
  SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  const RECT& m = mi.rcMonitor;
  SetWindowPos(h, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_FRAMECHANGED);
}

void yerlesimeDon(HWND h, const std::optional<RECT>& r) {
  if (!r) {
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return;
  }
  SetWindowPos(h, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER | SWP_FRAMECHANGED);
}

void buyut(HWND h) { ShowWindow(h, SW_MAXIMIZE); }

void icGorunumuOturt(HWND h) {
  HWND cocuk = GetWindow(h, GW_CHILD);
  if (!cocuk) return;
  RECT r{};
  if (!GetClientRect(h, &r)) return;
  MoveWindow(cocuk, 0, 0, r.right, std::max<LONG>(0, r.bottom - 1), TRUE);
  MoveWindow(cocuk, 0, 0, r.right, r.bottom, TRUE);
}

void yenidenCiz(HWND h, bool cerceve) {
  UINT bayrak = RDW_INVALIDATE | RDW_ALLCHILDREN;
  if (cerceve) bayrak |= RDW_FRAME | RDW_UPDATENOW;
  RedrawWindow(h, nullptr, nullptr, bayrak);
}

}  // namespace pencere_win
