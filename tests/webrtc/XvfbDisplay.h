#pragma once
// A private Xvfb server for the capture tests, and drawing on its root window.
#include <QColor>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

class XvfbDisplay {
 public:
  explicit XvfbDisplay(int width = 1280, int height = 720);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ready() const { return _display != nullptr; }
  QString name() const { return _name; }  // ":N"
  int width() const { return _width; }
  int height() const { return _height; }

  // Paints the rectangle of the root window and waits until the server did it.
  void fill(const QRect& rect, const QColor& color);

 private:
  QTemporaryDir _dir;
  QProcess _server;
  QString _name;
  int _width;
  int _height;
  void* _display = nullptr;  // Display*
};
