#pragma once
// An independent X client on a display: a full-screen override-redirect
// window that takes the pointer and the keyboard focus and records the
// pointer, button and key events it receives, each key's symbol read when the
// event arrived. Optional child windows paint regions (one colour per
// monitor, say) and record too. Xlib types stay out of this header.
#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

struct _XDisplay;

// One received event.
struct XOlay {
  int tur = 0;               // KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify
  unsigned kod = 0;          // keycode or button
  int x = 0, y = 0;          // root coordinates
  unsigned durum = 0;        // modifier and button state before the event
  unsigned long sembol = 0;  // keysym of a key event (first level)
  char32_t karakter = 0;     // what the key event types, with the modifiers of the event
};

class XKayitPenceresi {
 public:
  using Olay = XOlay;

  // Opens its own connection to `ekran`.
  explicit XKayitPenceresi(const QString& ekran, const std::vector<QRect>& bolgeler = {},
                           const std::vector<QColor>& renkler = {});
  ~XKayitPenceresi();
  XKayitPenceresi(const XKayitPenceresi&) = delete;
  XKayitPenceresi& operator=(const XKayitPenceresi&) = delete;

  bool hazir() const { return _dpy != nullptr; }
  _XDisplay* dpy() const { return _dpy; }
  unsigned long pencere() const { return _pencere; }

  // Events that arrived since the last call. A round trip first, so every
  // event caused by a request that another client has already synced is included.
  std::vector<XOlay> topla();
  // Collects events while the Qt event loop runs, until `tamam` holds for all
  // events collected by this call or `sureMs` passed.
  bool bekle(const std::function<bool(const std::vector<XOlay>&)>& tamam, std::vector<XOlay>& olaylar,
             int sureMs = 5000);
  // Takes the keyboard focus back (another window may have taken it meanwhile).
  void odaklan();
  // Closes the connection (the window goes with it).
  void kapat();

 private:
  _XDisplay* _dpy = nullptr;
  unsigned long _pencere = 0;
};
