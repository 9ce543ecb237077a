/*
 * Owns a private Xvfb process and, optionally, its own Xlib connection to it. The constructor
 * starts the server with a display-number handshake over descriptor 3. It then, in order, defines
 * RandR monitors through a separate short-lived connection, installs the ignoring error handler if
 * asked and opens its own connection. hazir becomes true only when every requested step succeeded.
 * durdur undoes this in reverse: the connection first, then the server, going from terminate to
 * kill. The free functions monitorleriTanimla and bosXEkrani work on any display name.
 */
#include "XvfbEkrani.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Returning 0 lets Xlib carry on after any protocol error; the handler applies to the whole
// process, not only this connection.
int hataYoksay(Display*, XErrorEvent*) { return 0; }

// Returns ":N", or an empty text when Xvfb did not come up within `sureMs`.
QString baslat(QProcess& surec, const QString& klasor, const XvfbEkrani::Secenekler& s) {
  // Unlike xvfbBaslat, ekler is appended to the argument list after the number file path, and
  // shift removes that path, so {"-extension", "XTEST"} reaches Xvfb as exactly those two
  // arguments.
  const QString numaraDosyasi = QDir(klasor).filePath(QStringLiteral("xvfb-ekran"));
  const QString gunluk = QDir(klasor).filePath(QStringLiteral("xvfb.log"));
  surec.setProgram(QStringLiteral("/bin/sh"));
  // The shell only opens fd 3 on the number file; "$@" carries the extra arguments unsplit.
  surec.setArguments(QStringList{QStringLiteral("-c"),
                                 QStringLiteral("f=$1; shift; exec Xvfb -displayfd 3 -nolisten tcp -screen 0 "
                                                "%1x%2x%3 \"$@\" 3>\"$f\"")
                                     .arg(s.genislik)
                                     .arg(s.yukseklik)
                                     .arg(s.derinlik),
                                 QStringLiteral("sh"), numaraDosyasi} +
                     s.ekler);
  // Xvfb tries the taken display numbers loudly; keep that out of the test output.
  surec.setStandardOutputFile(QProcess::nullDevice());
  surec.setStandardErrorFile(gunluk);
  surec.start();
  QString ad;
  if (surec.waitForStarted(5000)) {
    QElapsedTimer t;
    t.start();
    // A plain wait: callers may not run an event loop yet.
    while (t.elapsed() < s.sureMs && surec.state() == QProcess::Running) {
      QFile f(numaraDosyasi);
      if (f.open(QIODevice::ReadOnly)) {
        const QByteArray icerik = f.readAll();
        // A read made before the newline arrives could hold only part of the number, so only a
        // finished line counts.
        if (icerik.endsWith('\n')) {
          ad = QLatin1Char(':') + QString::fromLatin1(icerik.trimmed());
          break;
        }
      }
      QThread::msleep(20);
    }
  }
  if (ad.isEmpty()) {
    QFile f(gunluk);
    if (f.open(QIODevice::ReadOnly)) qWarning("Xvfb did not start: %s", f.readAll().constData());
  }
  return ad;
}

}  // namespace

XvfbEkrani::XvfbEkrani(const Secenekler& s) : _genislik(s.genislik), _yukseklik(s.yukseklik) {
  _ad = baslat(_sunucu, _dizin.path(), s);
  if (_ad.isEmpty()) return;
  // A failure here leaves hazir false, but the server keeps running until durdur or the
  // destructor.
  if (!s.monitorler.empty() && !monitorleriTanimla(_ad, s.monitorler)) {
    qWarning("RandR monitors could not be defined on %s", qPrintable(_ad));
    return;
  }
  if (s.baglan) {
    if (s.hatalariYoksay) XSetErrorHandler(hataYoksay);
    _dpy = XOpenDisplay(_ad.toLatin1().constData());
    if (!_dpy) return;
  }
  _hazir = true;
}

XvfbEkrani::~XvfbEkrani() { durdur(); }

void XvfbEkrani::durdur() {
  // hazir drops first, so it is false even while shutdown is still in progress.
  _hazir = false;
  if (_dpy) {
    XCloseDisplay(_dpy);
    _dpy = nullptr;
  }
  // terminate sends SIGTERM; if Xvfb has not exited within 5 seconds, kill sends SIGKILL.
  if (_sunucu.state() != QProcess::NotRunning) {
    _sunucu.terminate();
    if (!_sunucu.waitForFinished(5000)) {
      _sunucu.kill();
      _sunucu.waitForFinished(5000);
    }
  }
}

void XvfbEkrani::boya(const QRect& alan, const QColor& renk) {
  if (!_dpy) return;
  const Window kok = DefaultRootWindow(_dpy);
  // For renk (255, 128, 0) the pixel is 0xFF8000. The GC lives for one call only, and XSync waits
  // until the fill is processed, so a capture taken right after it sees the fill.
  GC gc = XCreateGC(_dpy, kok, 0, nullptr);
  // 24-bit TrueColor: the pixel is 0xRRGGBB.
  XSetForeground(_dpy, gc, static_cast<unsigned long>(renk.red() << 16 | renk.green() << 8 | renk.blue()));
  XFillRectangle(_dpy, kok, gc, alan.x(), alan.y(), static_cast<unsigned>(alan.width()),
                 static_cast<unsigned>(alan.height()));
  XFreeGC(_dpy, gc);
  XSync(_dpy, False);
}

// With an empty event mask the event goes only to the client that created the window; true means
// only that Xlib accepted the event, not that the window closed.
bool XvfbEkrani::kapatIste(unsigned long pencere) {
  if (!_dpy) return false;
  XEvent olay{};
  olay.xclient.type = ClientMessage;
  olay.xclient.window = pencere;
  olay.xclient.message_type = XInternAtom(_dpy, "WM_PROTOCOLS", False);
  olay.xclient.format = 32;
  olay.xclient.data.l[0] = static_cast<long>(XInternAtom(_dpy, "WM_DELETE_WINDOW", False));
  olay.xclient.data.l[1] = CurrentTime;
  const bool gitti = XSendEvent(_dpy, pencere, False, NoEventMask, &olay) != 0;
  XFlush(_dpy);
  return gitti;
}

bool monitorleriTanimla(const QString& ekran, const std::vector<QRect>& monitorler) {
  Display* d = XOpenDisplay(ekran.toLatin1().constData());
  if (!d) return false;
  int olay = 0, hata = 0, ana = 0, alt = 0;
  // Monitors need RandR 1.5; the test accepts 1.5 and above as well as any 2.x.
  bool tamam = XRRQueryExtension(d, &olay, &hata) && XRRQueryVersion(d, &ana, &alt) && (ana > 1 || alt >= 5);
  XRRScreenResources* kaynaklar = tamam ? XRRGetScreenResources(d, DefaultRootWindow(d)) : nullptr;
  for (size_t i = 0; tamam && i < monitorler.size(); ++i) {
    // The first one takes over the screen's output, so the server's automatic
    // monitor for it goes away instead of overlapping ours.
    const bool cikisli = i == 0 && kaynaklar && kaynaklar->noutput > 0;
    // Only the first monitor gets an output slot.
    XRRMonitorInfo* m = XRRAllocateMonitor(d, cikisli ? 1 : 0);
    if (cikisli) m->outputs[0] = kaynaklar->outputs[0];
    const QRect& r = monitorler[i];
    // A fixed prefix plus i + 1 gives each monitor a distinct name atom.
    const std::string ad = "ZELVANO-" + std::to_string(i + 1);
    m->name = XInternAtom(d, ad.c_str(), False);
    m->primary = i == 0;
    m->automatic = False;
    m->x = r.x();
    m->y = r.y();
    m->width = r.width();
    m->height = r.height();
    // The physical size in millimetres is a quarter of the pixel size: 1920 px gives 480 mm.
    m->mwidth = r.width() / 4;
    m->mheight = r.height() / 4;
    XRRSetMonitor(d, DefaultRootWindow(d), m);
    XFree(m);
  }
  if (kaynaklar) XRRFreeScreenResources(kaynaklar);
  if (tamam) {
    // Monitors belong to the client that made them: keep them after we go.
    XSetCloseDownMode(d, RetainPermanent);
    XSync(d, False);
    int adet = 0;
    XRRMonitorInfo* liste = XRRGetMonitors(d, DefaultRootWindow(d), False, &adet);
    // Success means the server now lists exactly as many monitors as were requested, so a leftover
    // automatic monitor makes it fail.
    tamam = liste && adet == static_cast<int>(monitorler.size());
    if (liste) XRRFreeMonitors(liste);
  }
  XCloseDisplay(d);
  return tamam;
}

// Scans display numbers 4000 to 4999 for one that has neither a socket nor a lock file; if all of
// them are taken it still returns :4999.
QString bosXEkrani() {
  for (int n = 4000; n < 5000; ++n)
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
      return QStringLiteral(":%1").arg(n);
  return QStringLiteral(":4999");
}
