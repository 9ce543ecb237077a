#pragma once
#include <QPainter>
#include <QWidget>

// Paints the four-colour "G" into a square.
class GoogleCizer {
 public:
  static void ciz(QPainter& p, const QRectF& alan);
};

// The Google logo of the sign-in button, 18 x 18.
class GoogleLogosu : public QWidget {
  Q_OBJECT
 public:
  explicit GoogleLogosu(QWidget* ust = nullptr);
  QSize sizeHint() const override { return {18, 18}; }
  static QIcon ikon();

 protected:
  void paintEvent(QPaintEvent*) override;
};
