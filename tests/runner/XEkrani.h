#pragma once
// A private Xvfb display for the runner's processes, and the few Xlib calls
// the tests need to look at and close their windows.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class XEkrani {
 public:
  XEkrani();
  ~XEkrani();
  bool hazir() const { return _baglanti != nullptr; }
  QString ad() const { return _ad; }  // ":N"

  enum class Durum { Yok, Gizli, Gorunur };
  // The top-level window titled "Zelvano" of process `pid`.
  Durum pencereDurumu(qint64 pid);
  // Asks the window manager's way (WM_DELETE_WINDOW) to close that window.
  bool kapat(qint64 pid);

 private:
  QTemporaryDir _dizin;
  QProcess _sunucu;
  QString _ad;
  void* _baglanti = nullptr;  // Display*
  std::optional<unsigned long> pencere(qint64 pid);
};
