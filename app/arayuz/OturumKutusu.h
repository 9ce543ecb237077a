#pragma once
// The running session and the viewer's requests as cards of the main screen:
// the session box, the unattended-access request card and the account
// counter chip; plus the duration text and the switch they share with the strip.
#include "arayuz/Kutu.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <optional>

class HostServisi;
class QProgressBar;
class QPushButton;
class QTimer;
class Saat;

// "--:--" without a start; "mm:ss" under one hour; "h:mm:ss" from one hour on.
QString _sureMetni(const std::optional<QDateTime>& baslangic, const QDateTime& simdi);

// An on/off switch.
class IzinAnahtari : public QAbstractButton {
  Q_OBJECT
 public:
  explicit IzinAnahtari(QWidget* ust = nullptr);
  QSize sizeHint() const override { return {36, 20}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

class OturumKutusu : public Kutu {
  Q_OBJECT
 public:
  explicit OturumKutusu(HostServisi& host, QWidget* ust = nullptr);
  // Time source of the duration; tests set their own.
  static Saat* saat;

  // Reads the host again; also run every second for the duration.
  void yenile();
  QLabel* sureEtiketi() const { return _sure; }
  IzinAnahtari* kontrolAnahtari() const { return _kontrol; }
  IzinAnahtari* dosyaAnahtari() const { return _dosya; }
  QLabel* dosyaAciklamasi() const { return _dosyaAciklama; }
  QPushButton* kesVeBildirDugmesi() const { return _kesVeBildir; }
  QPushButton* kesDugmesi() const { return _kes; }

 private:
  HostServisi& _host;
  QString _oturum;
  std::optional<QDateTime> _baslangic;
  QLabel* _sure;
  QLabel* _ad;
  QWidget* _personelRozeti;
  QWidget* _onaysizRozeti;
  IzinAnahtari* _kontrol = nullptr;
  IzinAnahtari* _dosya = nullptr;
  QLabel* _dosyaAciklama = nullptr;
  QWidget* _dosyaSatiri;
  QLabel* _dosyaAdi;
  QProgressBar* _ilerleme;
  QPushButton* _kesVeBildir;
  QPushButton* _kes;
  QTimer* _zaman;
};

class KisitsizIstekKarti : public Kutu {
  Q_OBJECT
 public:
  explicit KisitsizIstekKarti(HostServisi& host, QWidget* ust = nullptr);
  void yenile();
  QPushButton* izinVerDugmesi() const { return _izinVer; }
  QPushButton* reddetDugmesi() const { return _reddet; }

 private:
  HostServisi& _host;
  QLabel* _metin;
  QPushButton* _izinVer;
  QPushButton* _reddet;
};

// "{0} hesap" chip; highlighted from one account on.
class Sayac : public QLabel {
  Q_OBJECT
 public:
  explicit Sayac(int sayi, QWidget* ust = nullptr);
  bool vurgulu() const { return _vurgulu; }

 private:
  bool _vurgulu;
};

