#pragma once
#include <QWidget>

class Ayarlar;

// Home screen of the window. Grows with the host and viewer screens; for now it
// carries the top bar with the language picker and the version.
class AnaEkran : public QWidget {
  Q_OBJECT
 public:
  AnaEkran(Ayarlar& ayarlar, QWidget* ust = nullptr);

 private:
  Ayarlar& _ayarlar;
};
