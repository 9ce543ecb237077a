#pragma once
#include "arayuz/Kutu.h"

class HostServisi;
class QLabel;
class QPushButton;
class SiganDeger;

// "Bağlantı bilgileri": this device's number and one-time password in the
// compact host panel. Side by side when the layout is wide, else stacked.
class KimlikKutusu : public Kutu {
  Q_OBJECT
 public:
  KimlikKutusu(HostServisi& host, bool genis, QWidget* ust = nullptr);

  bool genis() const { return _genis; }
  // The panel tells the box again when its width class changes.
  void genisAyarla(bool genis);
  // Reads the host again (the box also listens to the host itself).
  void yenile();

  SiganDeger* numaraEtiketi() const { return _numara; }
  SiganDeger* parolaEtiketi() const { return _parola; }
  QPushButton* numaraKopyalaDugmesi() const { return _numaraKopyala; }
  QPushButton* yeniParolaDugmesi() const { return _yeniParola; }

 private:
  void _duzenKur();
  HostServisi& _host;
  bool _genis;
  QWidget* _alanlar = nullptr;
  SiganDeger* _numara = nullptr;
  SiganDeger* _parola = nullptr;
  QPushButton* _numaraKopyala = nullptr;
  QPushButton* _yeniParola = nullptr;
};
