#pragma once
// An independent X client on the host's display: a full-screen window (one
// colour per monitor, so the shared picture tells which monitor it shows) that
// records the pointer, button and key events it receives, with each key's
// symbol read when the event arrived, and that can read the clipboard.
#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct _XDisplay;

class XGozlemci {
 public:
  struct Olay {
    int tur = 0;        // KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify
    unsigned kod = 0;   // keycode or button
    int x = 0, y = 0;   // root coordinates
    unsigned durum = 0; // modifier and button state before the event
    unsigned long sembol = 0;  // keysym of a key event (first level)
    char32_t karakter = 0;     // what the key event types, with the modifiers of the event
  };

  // `bolgeler`: one rectangle per monitor, painted with the matching colour.
  XGozlemci(const QString& ekran, const std::vector<QRect>& bolgeler, const std::vector<QColor>& renkler);
  ~XGozlemci();
  XGozlemci(const XGozlemci&) = delete;
  XGozlemci& operator=(const XGozlemci&) = delete;

  bool hazir() const { return _dpy != nullptr; }
  std::vector<Olay> topla();
  // Collects events while the Qt event loop runs, until `tamam` holds for all
  // events collected by this call or `sureMs` passed.
  bool bekle(const std::function<bool(const std::vector<Olay>&)>& tamam, std::vector<Olay>& olaylar,
             int sureMs = 5000);
  std::pair<int, int> imlec();
  // Keycodes the server holds down now.
  std::vector<unsigned> basiliTuslar();
  // The CLIPBOARD's text as its owner hands it out; none when there is no owner or no text.
  std::optional<QString> pano(int sureMs = 3000);
  unsigned tusKodu(unsigned long sembol);
  // Takes the keyboard focus back (another window may have taken it meanwhile).
  void odaklan();

 private:
  _XDisplay* _dpy = nullptr;
  unsigned long _pencere = 0;
  std::vector<unsigned long> _parcalar;
  void _isle(void* olay, std::vector<Olay>& olaylar);
};

// Defines RandR monitors on a display (as `xrandr --setmonitor` does); the first is primary.
bool monitorleriTanimla(const QString& ekran, const std::vector<QRect>& monitorler);
