#pragma once
// A rectangle of the desktop to capture, in virtual-desktop pixels.
#include <QString>

namespace webrtc {

struct ScreenSource {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int maxFps = 30;
  bool drawCursor = true;
  QString display;  // X display name (":1"); empty: $DISPLAY. Unused on Windows.
};

}  // namespace webrtc
