#pragma once
#include <QWidget>

class Ayarlar;
class HostServisi;
class QLabel;

// Home screen of the window: top bar with the language picker, and this
// device's number, password and presence.
class AnaEkran : public QWidget {
  Q_OBJECT
 public:
  AnaEkran(Ayarlar& ayarlar, HostServisi& host, QWidget* ust = nullptr);
  // "123 456 789" for a nine-digit number.
  static QString numaraBicimi(const QString& no);

 private:
  void yenile();
  Ayarlar& _ayarlar;
  HostServisi& _host;
  QLabel* _numara;
  QLabel* _parola;
  QLabel* _durum;
};
