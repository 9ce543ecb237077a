#pragma once
// A private Xvfb display for a test or a benchmark: Xvfb picks a free display
// number itself and reports it on fd 3 once it accepts connections; no TCP
// listener. Its output goes to a log file that is printed only when the start
// fails. Xlib types stay out of this header: Xlib's macros clash with
// GoogleTest and Qt, so files that need them include <X11/...> last.
#include <QColor>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

struct _XDisplay;

class XvfbEkrani {
 public:
  struct Secenekler {
    int genislik = 1280;
    int yukseklik = 720;
    int derinlik = 24;
    // Further Xvfb arguments ("-extension XTEST" turns injection off).
    QStringList ekler = {};
    // RandR monitors, the first one primary; none: the server's single one.
    std::vector<QRect> monitorler = {};
    // Opens our own Xlib connection (dpy()); a caller that only hands the
    // display name on leaves it closed.
    bool baglan = true;
    // Ignores X errors process-wide: a window that goes away between two
    // requests is not a failure of the test (Xlib's default handler exits).
    bool hatalariYoksay = false;
    int sureMs = 10000;
  };

  XvfbEkrani() : XvfbEkrani(Secenekler{}) {}
  XvfbEkrani(int genislik, int yukseklik) : XvfbEkrani(Secenekler{.genislik = genislik, .yukseklik = yukseklik}) {}
  explicit XvfbEkrani(const Secenekler& s);
  ~XvfbEkrani();
  XvfbEkrani(const XvfbEkrani&) = delete;
  XvfbEkrani& operator=(const XvfbEkrani&) = delete;

  // Server up, monitors defined, our connection open (when asked for).
  bool hazir() const { return _hazir; }
  QString ad() const { return _ad; }  // ":N"
  int genislik() const { return _genislik; }
  int yukseklik() const { return _yukseklik; }
  _XDisplay* dpy() const { return _dpy; }
  // The Xvfb process (for measuring what it costs).
  qint64 sunucuPid() const { return _sunucu.processId(); }

  // Paints a rectangle of the root window and waits until the server did it.
  void boya(const QRect& alan, const QColor& renk);
  // Asks a top-level window to close the way a window manager's close box
  // does (WM_DELETE_WINDOW).
  bool kapatIste(unsigned long pencere);

  // Closes our connection, then ends the server.
  void durdur();

 private:
  QTemporaryDir _dizin;
  QProcess _sunucu;
  QString _ad;
  int _genislik;
  int _yukseklik;
  bool _hazir = false;
  _XDisplay* _dpy = nullptr;
};

// Defines RandR monitors on a display (as `xrandr --setmonitor` does); the first is primary.
bool monitorleriTanimla(const QString& ekran, const std::vector<QRect>& monitorler);

// A display name nobody serves.
QString bosXEkrani();
