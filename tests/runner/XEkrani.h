#pragma once
// A private Xvfb display for the runner's processes, and the few Xlib calls
// the tests need to look at and close their windows.
#include "XvfbEkrani.h"

#include <optional>

class XEkrani : public XvfbEkrani {
 public:
  XEkrani() : XvfbEkrani(Secenekler{.genislik = 1280, .yukseklik = 1024, .hatalariYoksay = true}) {}

  enum class Durum { Yok, Gizli, Gorunur };
  // The top-level window titled "Zelvano" of process `pid`.
  Durum pencereDurumu(qint64 pid);
  // Asks the window manager's way (WM_DELETE_WINDOW) to close that window.
  bool kapat(qint64 pid);

 private:
  std::optional<unsigned long> pencere(qint64 pid);
};
