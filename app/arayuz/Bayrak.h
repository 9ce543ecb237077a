#pragma once
#include <QPainter>
#include <QString>
#include <QWidget>

// Painted flag of a language code, 20 x 14 with rounded corners.
class BayrakCizici {
 public:
  // Paints the flag into `alan` (already clipped to the rounded box by the caller).
  static void ciz(QPainter& p, const QRectF& alan, const QString& kod);
};

class Bayrak : public QWidget {
  Q_OBJECT
 public:
  explicit Bayrak(QString kod, QWidget* ust = nullptr);
  QSize sizeHint() const override { return {20, 14}; }
  // The flag as a pixmap for menus and icons.
  static QPixmap resim(const QString& kod, qreal olcek = 1.0);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _kod;
};
