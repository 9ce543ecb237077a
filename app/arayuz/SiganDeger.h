#pragma once
#include <QLabel>

// A large selectable value (number, password) that shrinks its font to fit its width.
class SiganDeger : public QLabel {
  Q_OBJECT
 public:
  SiganDeger(int piksel, int kalinlik, qreal harfAraligi, QWidget* ust = nullptr);
  void degerAyarla(const QString& metin, const QColor& renk);
  int etkinPiksel() const { return _etkin; }
  QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void _sigdir();
  int _piksel;
  int _kalinlik;
  int _etkin = 0;
  QColor _renk;
};
