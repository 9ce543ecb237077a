#include "RunnerYerel.h"

#include "yerel/tekkopya_win.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>

#include <objbase.h>
#include <windows.h>

#ifndef WM_DWMCOLORIZATIONCOLORCHANGED
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#endif

namespace RunnerYerel {

void surecBaslangici() {
  // A console for diagnostics: the parent's, or a new one under a debugger.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent() && AllocConsole()) {
    FILE* f = nullptr;
    freopen_s(&f, "CONOUT$", "w", stdout);
    freopen_s(&f, "CONOUT$", "w", stderr);
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void surecSonu() { CoUninitialize(); }

std::vector<std::string> argumanlar(int, char**) {
  // argv is in the ANSI code page; the command line itself is UTF-16.
  return tekkopya_win::argumanlar();
}

// Windows ends a GUI process through its windows (WM_CLOSE, WM_ENDSESSION),
// which the main window's rules already cover.
void sonlandirmaIstegiKur() {}

namespace {

bool araclarStili(HWND hwnd) { return hwnd && (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }

HWND hwndOf(const QWidget* w) { return w ? reinterpret_cast<HWND>(w->internalWinId()) : nullptr; }

// Title bar colours follow the theme; in strip mode the system menu's
// minimise and close (Alt+F4, the close box) do nothing.
class PencereFiltresi final : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit PencereFiltresi(QWidget* pencere) : QObject(pencere), _pencere(pencere) {
    pencere->installEventFilter(this);
  }

  // Qt recreates the native window when the library changes its type.
  bool eventFilter(QObject*, QEvent* olay) override {
    if (olay->type() == QEvent::WinIdChange && _pencere && _pencere->internalWinId())
      tekkopya_win::baslikCubugunuAyarla(hwndOf(_pencere));
    return false;
  }

  bool nativeEventFilter(const QByteArray& tur, void* mesaj, qintptr* sonuc) override {
    if (tur != "windows_generic_MSG" || !_pencere) return false;
    const MSG* m = static_cast<const MSG*>(mesaj);
    const HWND hwnd = hwndOf(_pencere);
    if (!hwnd || m->hwnd != hwnd) return false;
    switch (m->message) {
      case WM_DWMCOLORIZATIONCOLORCHANGED:
        tekkopya_win::baslikCubugunuAyarla(hwnd);
        return false;
      case WM_SYSCOMMAND: {
        const WPARAM komut = m->wParam & 0xFFF0;
        const bool arac = araclarStili(hwnd) || _pencere->windowType() == Qt::Tool;
        if (arac && (komut == SC_MINIMIZE || komut == SC_CLOSE)) {
          if (sonuc) *sonuc = 0;
          return true;
        }
        return false;
      }
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> _pencere;
};

}  // namespace

void pencereyiHazirla(QWidget* pencere) {
  if (!pencere) return;
  tekkopya_win::baslikCubugunuAyarla(reinterpret_cast<void*>(pencere->winId()));
  // Owned by the window; removes itself from the application when it goes.
  QCoreApplication::instance()->installNativeEventFilter(new PencereFiltresi(pencere));
}

bool aracPenceresiStiliVar(const QWidget* pencere) {
  if (!pencere || !pencere->internalWinId()) return false;
  return araclarStili(reinterpret_cast<HWND>(pencere->internalWinId()));
}

}  // namespace RunnerYerel
