// Window modes on Windows: the runner's main window restyled with the Win32
// calls directly (a popup without frame and a tool window for the strip),
// placed with SetWindowPos so that neither z-order nor activation changes
// unless asked for.
#include "arayuz/PencereBoyutu.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include <windows.h>

namespace {

// The runner's main window (found once by the shared code), as a native handle.
// Asked of the QWindow: new flags may give it a new handle that QWidget::winId() does not report.
HWND anaPencere() {
  QWidget* w = PencereBoyutu::pencere();
  if (!w) return nullptr;
  w->winId();  // creates the native window if there is none yet
  return w->windowHandle() ? reinterpret_cast<HWND>(w->windowHandle()->winId()) : nullptr;
}

double olcek(HWND h) {
  const UINT dpi = GetDpiForWindow(h);
  return dpi ? dpi / 96.0 : 1.0;
}

RECT calismaAlani(HWND h) {
  MONITORINFO mi{sizeof(mi)};
  HMONITOR m = MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY);
  GetMonitorInfoW(m, &mi);
  return mi.rcWork;
}

std::optional<LONG_PTR> seritStili, seritEkStili;
struct TamEkranKaydi {
  LONG_PTR stil = 0, ekStil = 0;
  RECT konum{};
  bool buyutulmus = false;
};
std::optional<TamEkranKaydi> tamEkranKaydi;
struct Surukleme {
  POINT imlec;
  POINT pencere;
};
std::optional<Surukleme> surukleme;
QTimer* kareZamani = nullptr;

bool ustteMi(HWND h) { return (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace

void PencereBoyutu::_gorunumuKaydet() {
  if (oncekiGorunum || seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  oncekiGorunum = gorunumKodu(IsWindowVisible(h), IsIconic(h), GetForegroundWindow() == h);
}

void PencereBoyutu::_icGorunumuOturt() {
  HWND h = anaPencere();
  if (!h) return;
  HWND cocuk = GetWindow(h, GW_CHILD);
  if (!cocuk) return;
  RECT r{};
  GetClientRect(h, &r);
  // One pixel lower first: the content lays itself out again even when the size did not change.
  MoveWindow(cocuk, 0, 0, r.right, std::max<LONG>(0, r.bottom - 1), TRUE);
  MoveWindow(cocuk, 0, 0, r.right, r.bottom, TRUE);
}

void PencereBoyutu::_yeniKare() {
  HWND h = anaPencere();
  if (!h) return;
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (!kareZamani) {
    kareZamani = new QTimer(QCoreApplication::instance());
    kareZamani->setSingleShot(true);
    QObject::connect(kareZamani, &QTimer::timeout, [] {
      if (HWND w = anaPencere()) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    });
  }
  kareZamani->start(120);
}


void PencereBoyutu::seritAc(int genislik, int yukseklik) {
  if (sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  if (seritKipi && seritBoyutu == QSize(genislik, yukseklik)) return;
  if (!seritKipi) {
    _gorunumuKaydet();
    WINDOWPLACEMENT wp{sizeof(wp)};
    if (GetWindowPlacement(h, &wp)) {
      const RECT& n = wp.rcNormalPosition;
      normalKonum = QRect(n.left, n.top, n.right - n.left, n.bottom - n.top);
    }
    seritStili = GetWindowLongPtrW(h, GWL_STYLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
    seritEkStili = GetWindowLongPtrW(h, GWL_EXSTYLE);
    if (IsZoomed(h) || IsIconic(h)) ShowWindow(h, SW_RESTORE);
    SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowLongPtrW(h, GWL_EXSTYLE, *seritEkStili | WS_EX_TOOLWINDOW);
    seritKipi = true;
  }
  seritBoyutu = QSize(genislik, yukseklik);
  const RECT a = calismaAlani(h);
  const QRect r = seritKonumuHesapla(seritBoyutu, olcek(h), QRect(a.left, a.top, a.right - a.left, a.bottom - a.top),
                                     seritYeri);
  SetWindowPos(h, HWND_TOPMOST, r.x(), r.y(), r.width(), r.height(), SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  _icGorunumuOturt();
  _yeniKare();
}

void PencereBoyutu::seritiKoru() {
  if (!seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_POPUP)) {
    // Something restored it to a normal window: make it a strip again.
    seritKipi = false;
    const QSize b = seritBoyutu;
    seritBoyutu = QSize();
    seritAc(b.width(), b.height());
    return;
  }
  const bool gizliYaDaKucuk = !IsWindowVisible(h) || IsIconic(h);
  if (gizliYaDaKucuk) ShowWindow(h, IsIconic(h) ? SW_SHOWNOACTIVATE : SW_SHOWNA);
  if (gizliYaDaKucuk || !ustteMi(h)) {
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    _yeniKare();
  }
}

void PencereBoyutu::seritKapat() {
  if (!seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  SetWindowLongPtrW(h, GWL_STYLE, seritStili.value_or(WS_CAPTION | WS_SYSMENU) | WS_VISIBLE);
  SetWindowLongPtrW(h, GWL_EXSTYLE, seritEkStili.value_or(0));
  seritKipi = false;
  surukleme.reset();
  otoKonum.reset();
  if (!kabukKipi || !normalKonum) {
    const double o = olcek(h);
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, int(std::lround(700 * o)), int(std::lround(560 * o)),
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    SetWindowPos(h, HWND_NOTOPMOST, normalKonum->x(), normalKonum->y(), normalKonum->width(), normalKonum->height(),
                 SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  _icGorunumuOturt();
  _yeniKare();
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
  oncekiGorunumeDon();
}

std::optional<SeritDikdortgeni> PencereBoyutu::seritDikdortgeni() {
  if (!seritKipi || sistemKipi) return std::nullopt;
  HWND h = anaPencere();
  RECT r{};
  if (!h || !GetWindowRect(h, &r)) return std::nullopt;
  return SeritDikdortgeni{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void PencereBoyutu::seritSurukleBasla() {
  if (!seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  POINT imlec{};
  RECT r{};
  if (!h || !GetCursorPos(&imlec) || !GetWindowRect(h, &r)) return;
  surukleme = Surukleme{imlec, POINT{r.left, r.top}};
}

void PencereBoyutu::seritSurukle() {
  if (!surukleme || !seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  POINT imlec{};
  if (!h || !GetCursorPos(&imlec)) return;
  const QPoint hedef = surukleHedefi(QPoint(surukleme->pencere.x, surukleme->pencere.y),
                                     QPoint(surukleme->imlec.x, surukleme->imlec.y), QPoint(imlec.x, imlec.y),
                                     GetSystemMetrics(SM_YVIRTUALSCREEN));
  SetWindowPos(h, nullptr, hedef.x(), hedef.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  seritYeri = hedef;
}

void PencereBoyutu::seritSurukleBitir() { surukleme.reset(); }
bool PencereBoyutu::surukleniyor() { return surukleme.has_value(); }

void PencereBoyutu::oneGetir() {
  _gorunumuKaydet();
  if (sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  const bool gizliYaDaKucuk = !IsWindowVisible(h) || IsIconic(h);
  ShowWindow(h, IsIconic(h) ? SW_RESTORE : SW_SHOW);
  if (gizliYaDaKucuk) {
    _icGorunumuOturt();
    _yeniKare();
  }
  if (!seritKipi) {
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(h);
  }
}

void PencereBoyutu::oncekiGorunumeDon() {
  if (seritKipi || sistemKipi) return;
  const std::optional<int> g = oncekiGorunum;
  oncekiGorunum.reset();
  HWND h = anaPencere();
  if (!g || !h) return;
  switch (*g) {
    case arkada: SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); break;
    case kucultulmus: ShowWindow(h, SW_SHOWMINNOACTIVE); break;
    case gizli: ShowWindow(h, SW_HIDE); break;
    default: break;
  }
}

bool PencereBoyutu::gorunurMu() {
  if (sistemKipi) return false;
  HWND h = anaPencere();
  return h && IsWindowVisible(h) && !IsIconic(h);
}

bool PencereBoyutu::imlecUstunde() {
  if (sistemKipi) return true;
  HWND h = anaPencere();
  POINT p{};
  RECT r{};
  return h && GetCursorPos(&p) && GetWindowRect(h, &r) && PtInRect(&r, p);
}

void PencereBoyutu::istemciYuksekligi(double icerik) {
  icerikYuksekligi = icerik;
  if (seritKipi || kabukKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h || IsZoomed(h)) return;
  RECT dis{}, ic{};
  if (!GetWindowRect(h, &dis) || !GetClientRect(h, &ic)) return;
  const RECT a = calismaAlani(h);
  const QRect disR(dis.left, dis.top, dis.right - dis.left, dis.bottom - dis.top);
  const int cerceve = disR.height() - (ic.bottom - ic.top);
  const Uydurma u = yukseklikHesapla(icerik, enAzYukseklik, olcek(h), disR, cerceve,
                                     QRect(a.left, a.top, a.right - a.left, a.bottom - a.top), otoKonum);
  if (!u.uygula) return;
  SetWindowPos(h, nullptr, u.dis.x(), u.dis.y(), u.dis.width(), u.dis.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  otoKonum = u.dis.topLeft();
  _yeniKare();
}

void PencereBoyutu::enAz(double m) {
  enAzYukseklik = m;
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
}

void PencereBoyutu::tamEkranAc() {
  if (sistemKipi || seritKipi || tamEkranKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  TamEkranKaydi k;
  k.buyutulmus = IsZoomed(h);
  if (IsZoomed(h) || IsIconic(h)) ShowWindow(h, SW_RESTORE);
  GetWindowRect(h, &k.konum);
  k.stil = GetWindowLongPtrW(h, GWL_STYLE);
  k.ekStil = GetWindowLongPtrW(h, GWL_EXSTYLE);
  tamEkranKaydi = k;
  MONITORINFO mi{sizeof(mi)};
  GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
  SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  const RECT& m = mi.rcMonitor;
  SetWindowPos(h, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_FRAMECHANGED);
  tamEkranKipi = true;
}

void PencereBoyutu::tamEkranKapat() {
  if (!tamEkranKipi) return;
  HWND h = anaPencere();
  tamEkranKipi = false;
  const std::optional<TamEkranKaydi> k = tamEkranKaydi;
  tamEkranKaydi.reset();
  if (!h) return;
  SetWindowLongPtrW(h, GWL_STYLE, (k ? k->stil : WS_OVERLAPPEDWINDOW) | WS_VISIBLE);
  if (k) {
    SetWindowLongPtrW(h, GWL_EXSTYLE, k->ekStil);
    SetWindowPos(h, nullptr, k->konum.left, k->konum.top, k->konum.right - k->konum.left, k->konum.bottom - k->konum.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    if (k->buyutulmus) ShowWindow(h, SW_MAXIMIZE);
  } else {
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  _icGorunumuOturt();
  _yeniKare();
}
