/*
 * Paints small flags for language codes using only QPainter primitives. BayrakCizici::ciz draws
 * one flag into any rectangle. kutuluCiz wraps it in a rounded clip and a faint outline, and both
 * the fixed 20 x 14 Bayrak widget and the resim pixmap go through kutuluCiz. Codes are compared on
 * the part before the first hyphen, and an unknown code gets a plain grey box.
 */
#include "arayuz/Bayrak.h"

#include <QPainterPath>
#include <cmath>

namespace {

// Stacks horizontal bands whose heights are shares of the total weight: weights 1, 2, 1 on a
// 14-high rectangle give 3.5, 7 and 3.5. Each band is drawn fazla taller, and the next band paints
// over the overlap, so antialiased edges leave no seam.
void seritlerYatay(QPainter& p, const QRectF& a, std::initializer_list<std::pair<QColor, double>> seritler, double fazla) {
  double toplam = 0;
  for (const auto& s : seritler) toplam += s.second;
  double y = a.top();
  for (const auto& [renk, pay] : seritler) {
    const double h = a.height() * pay / toplam;
    p.fillRect(QRectF(a.left(), y, a.width(), h + fazla), renk);
    y += h;
  }
}

// Ten points alternate between the outer and inner radius, 36 degrees apart, which gives five
// points. The angle starts at -90 degrees and y grows downward, so i = 0 sits straight above the
// centre.
void yildiz(QPainter& p, QPointF merkez, double dis, double ic, const QColor& renk) {
  QPainterPath yol;
  for (int i = 0; i < 10; ++i) {
    const double r = (i % 2 == 0) ? dis : ic;
    const double aci = -M_PI / 2 + i * M_PI / 5;  // first point up
    const QPointF nokta(merkez.x() + r * std::cos(aci), merkez.y() + r * std::sin(aci));
    if (i == 0)
      yol.moveTo(nokta);
    else
      yol.lineTo(nokta);
  }
  yol.closeSubpath();
  p.fillPath(yol, renk);
}

}  // namespace

void BayrakCizici::ciz(QPainter& p, const QRectF& a, const QString& kodTam) {
  // Only the text before the first hyphen counts, so pt-BR uses the pt drawing; a code with no
  // hyphen is used whole.
  const QString kod = kodTam.section(QLatin1Char('-'), 0, 0);
  const double w = a.width(), h = a.height(), x = a.left(), y = a.top();
  // save and restore keep the pen, brush and antialias changes from leaking into the caller's
  // painter.
  p.save();
  p.setPen(Qt::NoPen);
  p.setRenderHint(QPainter::Antialiasing);
  if (kod == QLatin1String("tr")) {
    p.fillRect(a, QColor(0xE3, 0x0A, 0x17));
    p.setBrush(Qt::white);
    // A white disc overlapped by a smaller, right-shifted disc in the background colour leaves a
    // crescent. All sizes are fractions of the height, so the shape scales with the rectangle.
    p.drawEllipse(QPointF(x + 0.38 * w, y + 0.5 * h), 0.25 * h, 0.25 * h);
    p.setBrush(QColor(0xE3, 0x0A, 0x17));
    p.drawEllipse(QPointF(x + 0.42 * w, y + 0.5 * h), 0.2 * h, 0.2 * h);
    yildiz(p, QPointF(x + 0.58 * w, y + 0.5 * h), 0.12 * h, 0.4 * 0.12 * h, Qt::white);
  } else if (kod == QLatin1String("en")) {
    // Thirteen stripes of h/13 each, every one 0.3 taller to hide seams. The canton covers the top
    // 7 stripes and 0.42 of the width.
    const double s = h / 13.0;
    for (int i = 0; i < 13; ++i)
      p.fillRect(QRectF(x, y + i * s, w, s + 0.3), i % 2 == 0 ? QColor(0xB2, 0x22, 0x34) : QColor(Qt::white));
    p.fillRect(QRectF(x, y, 0.42 * w, 7.0 / 13.0 * h), QColor(0x3C, 0x3B, 0x6E));
  } else if (kod == QLatin1String("es")) {
    seritlerYatay(p, a, {{QColor(0xAA, 0x15, 0x1B), 1}, {QColor(0xF1, 0xBF, 0x00), 2}, {QColor(0xAA, 0x15, 0x1B), 1}}, 0.5);
  } else if (kod == QLatin1String("pt")) {
    p.fillRect(a, QColor(0x00, 0x9C, 0x3B));
    QPolygonF romb({QPointF(x + 0.5 * w, y + 0.1 * h), QPointF(x + 0.92 * w, y + 0.5 * h),
                    QPointF(x + 0.5 * w, y + 0.9 * h), QPointF(x + 0.08 * w, y + 0.5 * h)});
    p.setBrush(QColor(0xFF, 0xDF, 0x00));
    p.drawPolygon(romb);
    p.setBrush(QColor(0x00, 0x27, 0x76));
    p.drawEllipse(QPointF(x + 0.5 * w, y + 0.5 * h), 0.22 * h, 0.22 * h);
  } else if (kod == QLatin1String("de")) {
    seritlerYatay(p, a, {{QColor(0, 0, 0), 1}, {QColor(0xDD, 0, 0), 1}, {QColor(0xFF, 0xCE, 0), 1}}, 0.5);
  } else if (kod == QLatin1String("fr")) {
    const QColor renkler[3] = {QColor(0x00, 0x55, 0xA4), QColor(Qt::white), QColor(0xEF, 0x41, 0x35)};
    // Vertical thirds, each 0.5 wider, for the same seam reason as the horizontal bands.
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(x + i * w / 3, y, w / 3 + 0.5, h), renkler[i]);
  } else if (kod == QLatin1String("ru")) {
    seritlerYatay(p, a, {{QColor(Qt::white), 1}, {QColor(0x00, 0x39, 0xA6), 1}, {QColor(0xD5, 0x2B, 0x1E), 1}}, 0.5);
  } else if (kod == QLatin1String("ar")) {
    p.fillRect(a, QColor(0x00, 0x6C, 0x35));
    // The pen is 8% of the height, so the lines are about 1.1 pixels thick at 14 pixels.
    QPen kalem(Qt::white, 0.08 * h);
    p.setPen(kalem);
    p.drawLine(QPointF(x + 0.25 * w, y + 0.38 * h), QPointF(x + 0.75 * w, y + 0.38 * h));
    p.drawLine(QPointF(x + 0.3 * w, y + 0.66 * h), QPointF(x + 0.72 * w, y + 0.66 * h));
  } else {
    p.fillRect(a, QColor(0xCE, 0xD4, 0xDA));
  }
  p.restore();
}

namespace {
void kutuluCiz(QPainter& p, const QRectF& a, const QString& kod) {
  QPainterPath kutu;
  kutu.addRoundedRect(a, 2, 2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The flag is clipped to the rounded box. The outline is drawn afterwards in a separate save
  // block with no clip, so its stroke is not cut off.
  p.setClipPath(kutu);
  BayrakCizici::ciz(p, a, kod);
  p.restore();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Black at alpha 31 gives a faint edge, so flags with white borders still stand out from a white
  // background.
  p.setPen(QPen(QColor(0, 0, 0, 31), 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(kutu);
  p.restore();
}
}  // namespace

Bayrak::Bayrak(QString kod, QWidget* ust) : QWidget(ust), _kod(std::move(kod)) { setFixedSize(20, 14); }

void Bayrak::paintEvent(QPaintEvent*) {
  QPainter p(this);
  kutuluCiz(p, QRectF(0, 0, width(), height()), _kod);
}

QPixmap Bayrak::resim(const QString& kod, qreal olcek) {
  // The pixmap has 20 x 14 times olcek device pixels, but with the device pixel ratio set the
  // painter still works in 20 x 14 logical units. At olcek 2 that is 40 x 28 pixels holding the
  // same drawing.
  QPixmap pm(QSize(20, 14) * olcek);
  pm.setDevicePixelRatio(olcek);
  // The transparent fill keeps the corners outside the rounded clip see-through.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  kutuluCiz(p, QRectF(0, 0, 20, 14), kod);
  return pm;
}
