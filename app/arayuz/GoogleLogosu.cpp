/*
 * Paints a four-coloured ring with a horizontal bar from the centre to the right edge, either into
 * a fixed 18 x 18 widget or into a QIcon holding 1x and 2x pixmaps. Both paths use the same
 * drawing routine.
 */
#include "arayuz/GoogleLogosu.h"

#include <QIcon>
#include <QPainterPath>
#include <QPixmap>

void GoogleCizer::ciz(QPainter& p, const QRectF& a) {
  const qreal k = 0.2 * a.width();
  // The stroke is 20% of the width, and the arc rectangle is inset by half a stroke so the thick
  // pen stays inside the area. For 18 px: k = 3.6 and the arc runs from 1.8 to 16.2.
  const QRectF yay = a.adjusted(k / 2, k / 2, -k / 2, -k / 2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Angles run clockwise from the positive x axis; Qt counts counter-clockwise in 1/16 degrees.
  const auto parca = [&](QRgb renk, qreal bas, qreal uzunluk) {
    p.setPen(QPen(QColor(renk), k, Qt::SolidLine, Qt::FlatCap));
    // Negating turns the clockwise degrees into Qt's counter-clockwise sixteenths: a start of 45
    // becomes -720.
    p.drawArc(yay, qRound(-bas * 16), qRound(-uzunluk * 16));
  };
  // The four segments cover 0 to 315 degrees back to back, leaving 315 to 360 undrawn.
  parca(0xFF4285F4, 0, 45);
  parca(0xFF34A853, 45, 90);
  parca(0xFFFBBC05, 135, 80);
  parca(0xFFEA4335, 215, 100);
  p.setPen(Qt::NoPen);
  // The bar is k thick, centred on the middle line, and runs from the centre to the right edge.
  p.fillRect(QRectF(a.center().x(), a.center().y() - k / 2, a.right() - a.center().x(), k), QColor(0xFF4285F4));
  p.restore();
}

GoogleLogosu::GoogleLogosu(QWidget* ust) : QWidget(ust) { setFixedSize(18, 18); }

void GoogleLogosu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  GoogleCizer::ciz(p, QRectF(0, 0, width(), height()));
}

QIcon GoogleLogosu::ikon() {
  QIcon ikon;
  // Each scale draws the same 18 x 18 logical picture, so the icon stays sharp on high-density
  // screens.
  for (qreal olcek : {1.0, 2.0}) {
    QPixmap pm(QSize(18, 18) * olcek);
    pm.setDevicePixelRatio(olcek);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    GoogleCizer::ciz(p, QRectF(0, 0, 18, 18));
    p.end();
    ikon.addPixmap(pm);
  }
  return ikon;
}
