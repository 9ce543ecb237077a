#pragma once
#include <QFrame>

class HostServisi;
class QLabel;
class QPushButton;
class QBoxLayout;
class Rozet;
class SiganDeger;

// "Bu bilgisayar": this device's number and one-time password at the top of
// the shell, with the state of the host and copy buttons.
class BuCihazKarti : public QFrame {
  Q_OBJECT
 public:
  explicit BuCihazKarti(HostServisi& host, QWidget* ust = nullptr);
  void yenile();

  SiganDeger* numara() const { return _numara; }
  SiganDeger* parola() const { return _parola; }
  QPushButton* numaraKopyala() const { return _numaraKopyala; }
  QPushButton* parolaKopyala() const { return _parolaKopyala; }
  QPushButton* yeniParola() const { return _yeniParola; }
  QLabel* durumMetni() const { return _durumMetni; }
  bool yanYana() const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  HostServisi& _host;
  QBoxLayout* _kutular;
  QLabel* _durumNokta;
  QLabel* _durumMetni;
  SiganDeger* _numara;
  SiganDeger* _parola;
  QPushButton* _numaraKopyala;
  QPushButton* _parolaKopyala;
  QPushButton* _yeniParola;
};
