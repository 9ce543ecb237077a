// Sessions inside one process on a private two-monitor X display: the real
// reference server, a host that captures and injects on that display, a viewer
// in the same process, and an independent X client that watches what arrives.
#include "OturumDuzenegi.h"
#include "XvfbEkrani.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  XvfbEkrani xvfb({.genislik = OturumDuzenegi::genislik, .yukseklik = OturumDuzenegi::yukseklik,
                   .monitorler = OturumDuzenegi::monitorler(), .baglan = false});
  if (!xvfb.hazir()) {
    fprintf(stderr, "private X display with two monitors did not come up\n");
    return 1;
  }
  const QString ekran = xvfb.ad();
  // The host captures, injects and reads the clipboard on this display, as a desktop session would.
  qputenv("DISPLAY", ekran.toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int sonuc = 0;
  {
    QGuiApplication uygulama(argc, argv);
    OturumDuzenegi::xEkrani = ekran;
    ::testing::InitGoogleTest(&argc, argv);
    sonuc = RUN_ALL_TESTS();
  }
  xvfb.durdur();
  return sonuc;
}
