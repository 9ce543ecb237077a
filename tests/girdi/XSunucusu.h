#pragma once
// A private Xvfb server for the injection tests, with a full-screen window on it that records
// the pointer and key events it receives. Xlib types stay out of this header: Xlib's macros
// clash with GoogleTest and Qt, so test files include <X11/...> last.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

struct _XDisplay;

class XSunucusu {
 public:
  // One received event: type (KeyPress, ButtonPress, MotionNotify, ...), keycode or button,
  // root coordinates and the modifier/button state.
  struct Olay {
    int tur = 0;
    unsigned kod = 0;
    int x = 0;
    int y = 0;
    unsigned durum = 0;
  };

  static constexpr int genislik = 1280;
  static constexpr int yukseklik = 720;

  // `ekler`: further Xvfb arguments ("-extension XTEST" turns injection off).
  explicit XSunucusu(const QString& ekler = {});
  ~XSunucusu();
  XSunucusu(const XSunucusu&) = delete;
  XSunucusu& operator=(const XSunucusu&) = delete;

  bool hazir() const { return _dpy != nullptr; }
  QString ad() const { return _ad; }  // ":N"
  _XDisplay* dpy() const { return _dpy; }

  // Events that arrived since the last call. A round trip first, so every event caused by a
  // request that another client has already synced is included.
  std::vector<Olay> topla();
  // Collects events (running the Qt event loop meanwhile) until `tamam` holds for all events
  // collected by this call, at most `sureMs`.
  bool bekle(const std::function<bool(const std::vector<Olay>&)>& tamam, std::vector<Olay>& olaylar,
             int sureMs = 5000);

  // Ends the server (our own connection is closed first).
  void durdur();

 private:
  QTemporaryDir _dizin;
  QProcess _sunucu;
  QString _ad;
  _XDisplay* _dpy = nullptr;
  unsigned long _pencere = 0;
};

// A display name nobody serves.
QString bosXEkrani();
