// Connection attempts in one process on a small private X display, so that an
// accepted session really shares its screen and the end of a session comes
// with a live peer connection on both sides.
#include "XvfbEkrani.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  XvfbEkrani xvfb({.genislik = 320, .yukseklik = 240, .baglan = false});
  if (!xvfb.hazir()) {
    fprintf(stderr, "private X display did not come up\n");
    return 1;
  }
  qputenv("DISPLAY", xvfb.ad().toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("ZELVANO_ICE_ADRESLERI", "127.0.0.1");
  int sonuc = 0;
  {
    QGuiApplication uygulama(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    sonuc = RUN_ALL_TESTS();
  }
  xvfb.durdur();
  return sonuc;
}
