/*
 * Shows one Simgeler icon at a fixed square size. A new colour repaints it, and the widget's
 * layout direction decides mirroring.
 */
#include "arayuz/SimgeGorunumu.h"

#include <QPainter>

SimgeGorunumu::SimgeGorunumu(Simge simge, int boyut, QColor renk, QWidget* ust)
    : QWidget(ust), _simge(simge), _boyut(boyut), _renk(std::move(renk)) {
  setFixedSize(boyut, boyut);
  setAttribute(Qt::WA_TranslucentBackground);
}

void SimgeGorunumu::renkAyarla(const QColor& renk) {
  _renk = renk;
  update();
}

void SimgeGorunumu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Simgeler::ciz(p, QRectF(rect()), _simge, _renk, layoutDirection());
}
