/*
 * Starts Xvfb at 1280x720 without connecting to it. It opens the recording window only if the
 * server is ready, and closes that window's connection before stopping the server.
 */
#include "XSunucusu.h"

XSunucusu::XSunucusu(const QString& ekler)
    : _sunucu(XvfbEkrani::Secenekler{.genislik = genislik,
                                     .yukseklik = yukseklik,
                                     .ekler = ekler.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                     .baglan = false}) {
  if (_sunucu.hazir()) _kayit = std::make_unique<XKayitPenceresi>(_sunucu.ad());
}

void XSunucusu::durdur() {
  _kayit.reset();
  _sunucu.durdur();
}
