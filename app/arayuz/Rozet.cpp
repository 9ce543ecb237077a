/*
 * Draws a small badge: a rounded rectangle filled with its colour at 15 % opacity, an optional 12
 * px icon on the leading side and bold 12 px text in the colour mixed towards black. Its size
 * follows the text, and ayarla changes the text and colour in place.
 */
#include "arayuz/Rozet.h"

#include "arayuz/ZelvanoTema.h"

#include <QPainter>
#include <QPainterPath>

Rozet::Rozet(QString metin, QColor renk, std::optional<Simge> simge, QWidget* ust)
    : QWidget(ust), _metin(std::move(metin)), _renk(std::move(renk)), _simge(simge) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Rozet::ayarla(const QString& metin, const QColor& renk) {
  _metin = metin;
  _renk = renk;
  // The width depends on the text, so the layout must query the size again.
  updateGeometry();
  update();
}

QFont Rozet::_yazi() const {
  QFont f = font();
  f.setPixelSize(12);  // 11.5 rounded up: pixel sizes are whole
  f.setBold(true);
  return f;
}

QSize Rozet::sizeHint() const {
  const QFontMetrics fm(_yazi());
  const int simge = _simge ? 12 + 4 : 0;
  // With an icon and text 40 px wide, the badge is 8 + 16 + 40 + 8 = 72 px wide.
  return {8 + simge + fm.horizontalAdvance(_metin) + 8, fm.height() + 6};
}

void Rozet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor arka = _renk;
  arka.setAlphaF(0.15);
  QPainterPath yol;
  yol.addRoundedRect(QRectF(rect()), 4, 4);
  p.fillPath(yol, arka);
  QRectF alan = QRectF(rect()).adjusted(8, 0, -8, 0);
  const bool sag = layoutDirection() == Qt::RightToLeft;
  if (_simge) {
    // In right-to-left layouts the icon moves to the right edge, and the text area shrinks from
    // that side.
    const QRectF s(sag ? alan.right() - 12 : alan.left(), (height() - 12) / 2.0, 12, 12);
    Simgeler::ciz(p, s, *_simge, _renk);
    alan.adjust(sag ? 0 : 16, 0, sag ? -16 : 0, 0);
  }
  p.setFont(_yazi());
  p.setPen(ZelvanoTema::karisim(_renk, Qt::black, 0.15));
  p.drawText(alan, Qt::AlignVCenter | Qt::AlignLeading, _metin);
}
