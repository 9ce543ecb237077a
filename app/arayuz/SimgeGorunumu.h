#pragma once
// One painted icon as a widget of its own size (see Simgeler).
#include "arayuz/Simgeler.h"

#include <QColor>
#include <QWidget>

class SimgeGorunumu : public QWidget {
  Q_OBJECT
 public:
  SimgeGorunumu(Simge simge, int boyut, QColor renk, QWidget* ust = nullptr);
  Simge simge() const { return _simge; }
  QColor renk() const { return _renk; }
  void renkAyarla(const QColor& renk);
  QSize sizeHint() const override { return {_boyut, _boyut}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Simge _simge;
  int _boyut;
  QColor _renk;
};
