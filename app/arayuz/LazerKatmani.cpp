/*
 * Paints the remote pointer as a translucent red glow with a firmer dot in its middle, on a widget
 * that ignores the mouse. The position is stored as fractions, and merkez scales them by the
 * current size on every use, so the dot follows resizes without being set again. konumAyarla
 * repaints only the squares around the old and new centres.
 */
#include "arayuz/LazerKatmani.h"

#include "arayuz/ZelvanoTema.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

LazerKatmani::LazerKatmani(QWidget* ust) : QWidget(ust) {
  setObjectName(QStringLiteral("lazerKatmani"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

std::optional<QPointF> LazerKatmani::merkez() const {
  if (!_konum) return std::nullopt;
  // Example: fractions (0.5, 0.25) in an 800×600 widget give the centre (400, 150).
  return QPointF(_konum->x() * width(), _konum->y() * height());
}

QRect LazerKatmani::_alan(const QPointF& m) const {
  // The dot and its glow.
  const double r = cap;
  // A square of side 2·cap around the centre, widened by 1 px for antialiasing. For centre (400,
  // 150) this is (376, 126, 48, 48), which becomes (375, 125, 50, 50).
  return QRectF(m.x() - r, m.y() - r, 2 * r, 2 * r).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void LazerKatmani::konumAyarla(std::optional<QPointF> konum) {
  // Identical positions, including two empty ones, cause no repaint.
  if (konum == _konum) return;
  // Repaint only where the dot was and where it is now.
  if (const auto m = merkez()) update(_alan(*m));
  _konum = konum;
  if (const auto m = merkez()) update(_alan(*m));
}

void LazerKatmani::paintEvent(QPaintEvent*) {
  const auto m = merkez();
  if (!m) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor kirmizi(ZelvanoTema::kirmizi);
  QRadialGradient parilti(*m, cap);
  QColor ic = kirmizi, dis = kirmizi;
  ic.setAlphaF(0.45);
  dis.setAlphaF(0.0);
  // The glow stays at 45 % opacity up to 40 % of radius cap, then fades to nothing at the edge;
  // the dot drawn over it has radius cap / 2 at 85 %.
  parilti.setColorAt(0.4, ic);
  parilti.setColorAt(1.0, dis);
  p.setPen(Qt::NoPen);
  p.setBrush(parilti);
  p.drawEllipse(*m, cap, cap);
  QColor nokta = kirmizi;
  nokta.setAlphaF(0.85);
  p.setBrush(nokta);
  p.drawEllipse(*m, cap / 2, cap / 2);
}
