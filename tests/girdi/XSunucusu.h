#pragma once
// A private Xvfb server for the injection tests, with a full-screen window on it that records
// the pointer and key events it receives. Xlib types stay out of this header: Xlib's macros
// clash with GoogleTest and Qt, so test files include <X11/...> last.
#include "XKayitPenceresi.h"
#include "XvfbEkrani.h"

#include <QString>

#include <memory>

class XSunucusu {
 public:
  using Olay = XOlay;

  static constexpr int genislik = 1280;
  static constexpr int yukseklik = 720;

  // `ekler`: further Xvfb arguments ("-extension XTEST" turns injection off).
  explicit XSunucusu(const QString& ekler = {});
  XSunucusu(const XSunucusu&) = delete;
  XSunucusu& operator=(const XSunucusu&) = delete;

  bool hazir() const { return _sunucu.hazir() && _kayit && _kayit->hazir(); }
  QString ad() const { return _sunucu.ad(); }  // ":N"
  _XDisplay* dpy() const { return _kayit ? _kayit->dpy() : nullptr; }

  std::vector<Olay> topla() { return _kayit ? _kayit->topla() : std::vector<Olay>{}; }
  bool bekle(const std::function<bool(const std::vector<Olay>&)>& tamam, std::vector<Olay>& olaylar,
             int sureMs = 5000) {
    return _kayit && _kayit->bekle(tamam, olaylar, sureMs);
  }

  // Ends the server (our own connection is closed first).
  void durdur();

 private:
  XvfbEkrani _sunucu;
  std::unique_ptr<XKayitPenceresi> _kayit;
};
