#include "pencere_win.h"

#include <algorithm>
#include <cmath>

namespace pencere_win {

namespace {

LONG_PTR stil(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
LONG_PTR ekStil(HWND h) { return GetWindowLongPtrW(h, GWL_EXSTYLE); }

}  // namespace

SeritKaydi seritStiliniUygula(HWND h) {
  SeritKaydi k;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  if (GetWindowPlacement(h, &wp)) k.normal = wp.rcNormalPosition;
  k.stiller = {stil(h) & ~LONG_PTR(WS_MINIMIZE | WS_MAXIMIZE), ekStil(h)};
  if (IsZoomed(h) || IsIconic(h)) ShowWindow(h, SW_RESTORE);
  SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowLongPtrW(h, GWL_EXSTYLE, k.stiller.ekStil | WS_EX_TOOLWINDOW);
  return k;
}

bool seritiYerlestir(HWND h, const RECT& r) {
  return SetWindowPos(h, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

Koruma seritiKoru(HWND h) {
  if (!(stil(h) & WS_POPUP)) return Koruma::yenidenAc;
  const bool kucuk = IsIconic(h);
  const bool gizliYaDaKucuk = kucuk || !IsWindowVisible(h);
  // A minimized strip comes back at its own rectangle: the strip is its restored placement.
  if (gizliYaDaKucuk) ShowWindow(h, kucuk ? SW_SHOWNOACTIVATE : SW_SHOWNA);
  if (!gizliYaDaKucuk && ustte(h)) return Koruma::degismedi;
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return Koruma::duzeltildi;
}

void seritiKapat(HWND h, const std::optional<Stiller>& kayitli, const std::optional<RECT>& normal) {
  SetWindowLongPtrW(h, GWL_STYLE, (kayitli ? kayitli->stil : LONG_PTR(WS_CAPTION | WS_SYSMENU)) | WS_VISIBLE);
  SetWindowLongPtrW(h, GWL_EXSTYLE, kayitli ? kayitli->ekStil : 0);
  if (normal) {
    const RECT& n = *normal;
    SetWindowPos(h, HWND_NOTOPMOST, n.left, n.top, n.right - n.left, n.bottom - n.top,
                 SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    const double o = olcek(h);
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, int(std::lround(700 * o)), int(std::lround(560 * o)),
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}

int gorunum(HWND h) {
  if (!IsWindowVisible(h)) return gizli;
  if (IsIconic(h)) return kucultulmus;
  return GetForegroundWindow() == h ? onde : arkada;
}

void gorunumeDon(HWND h, int kod) {
  switch (kod) {
    case arkada: SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); break;
    case kucultulmus: ShowWindow(h, SW_SHOWMINNOACTIVE); break;
    case gizli: ShowWindow(h, SW_HIDE); break;
    default: break;
  }
}

bool oneGetir(HWND h, bool seritte) {
  const bool kucuk = IsIconic(h);
  const bool gizliYaDaKucuk = kucuk || !IsWindowVisible(h);
  ShowWindow(h, kucuk ? SW_RESTORE : SW_SHOW);
  if (!seritte) {
    // Topmost and back: raises it above the others even when this process is not in front.
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(h);
  }
  return gizliYaDaKucuk;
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

bool tasi(HWND h, POINT yer) {
  return SetWindowPos(h, nullptr, yer.x, yer.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool yerlestir(HWND h, const RECT& r) {
  return SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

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

TamEkranKaydi tamEkranAc(HWND h) {
  TamEkranKaydi k;
  k.buyutulmus = IsZoomed(h);
  if (k.buyutulmus || IsIconic(h)) ShowWindow(h, SW_RESTORE);
  GetWindowRect(h, &k.konum);
  k.stiller = {stil(h), ekStil(h)};
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
  SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  const RECT& m = mi.rcMonitor;
  SetWindowPos(h, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_FRAMECHANGED);
  return k;
}

void tamEkranKapat(HWND h, const std::optional<TamEkranKaydi>& k) {
  SetWindowLongPtrW(h, GWL_STYLE, (k ? k->stiller.stil : LONG_PTR(WS_OVERLAPPEDWINDOW)) | WS_VISIBLE);
  if (!k) {
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return;
  }
  SetWindowLongPtrW(h, GWL_EXSTYLE, k->stiller.ekStil);
  const RECT& r = k->konum;
  SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_FRAMECHANGED);
  if (k->buyutulmus) ShowWindow(h, SW_MAXIMIZE);
}

}  // namespace pencere_win
