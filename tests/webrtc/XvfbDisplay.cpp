#include "XvfbDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>

namespace {
Display* dpy(void* p) { return static_cast<Display*>(p); }
}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) : _width(width), _height(height) {
  // Xvfb picks a free display number and writes it to fd 3; no TCP listener.
  const QString numberFile = _dir.filePath("display");
  const QString screen = QStringLiteral("%1x%2x24").arg(width).arg(height);
  _server.setProgram("/bin/sh");
  _server.setArguments({"-c", "exec Xvfb -displayfd 3 -nolisten tcp -screen 0 \"$2\" 3>\"$1\"", "sh", numberFile,
                        screen});
  _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  _server.start();
  if (!_server.waitForStarted(5000)) return;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000 && _server.state() == QProcess::Running) {
    QFile f(numberFile);
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray content = f.readAll();
      if (content.endsWith('\n')) {
        _name = ':' + QString::fromLatin1(content.trimmed());
        break;
      }
    }
    QThread::msleep(20);
  }
  if (_name.isEmpty()) return;
  _display = XOpenDisplay(_name.toLatin1().constData());
}

XvfbDisplay::~XvfbDisplay() {
  if (_display) XCloseDisplay(dpy(_display));
  if (_server.state() != QProcess::NotRunning) {
    _server.terminate();
    if (!_server.waitForFinished(5000)) {
      _server.kill();
      _server.waitForFinished(5000);
    }
  }
}

void XvfbDisplay::fill(const QRect& rect, const QColor& color) {
  if (!_display) return;
  Display* d = dpy(_display);
  const Window root = DefaultRootWindow(d);
  GC gc = XCreateGC(d, root, 0, nullptr);
  // 24-bit TrueColor: the pixel is 0xRRGGBB.
  XSetForeground(d, gc, (unsigned long)(color.red() << 16 | color.green() << 8 | color.blue()));
  XFillRectangle(d, root, gc, rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()));
  XFreeGC(d, gc);
  XSync(d, False);
}
