#include "XvfbDisplay.h"

#include "XvfbBaslatici.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>

namespace {
Display* dpy(void* p) { return static_cast<Display*>(p); }
}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) : _width(width), _height(height) {
  _name = xvfbBaslat(_server, _dir.path(), width, height);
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
