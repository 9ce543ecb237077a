#pragma once
#include <QPointer>
#include <QWidget>

class Ayarlar;
class HostServisi;
class KvkkEkrani;
class QFrame;
class QLabel;
class QTimer;
class QVBoxLayout;
class _IstekKarti;
class _Uyari;

// Home screen of the window. On every change of the host service it chooses
// what fills the window: the consent screen while notices wait, otherwise the
// top bar with the language picker over this device's card, with the
// connection problem and the incoming request above it. A pending message of
// the host is shown once as a notice.
class AnaEkran : public QWidget {
  Q_OBJECT
 public:
  AnaEkran(Ayarlar& ayarlar, HostServisi& host, QWidget* ust = nullptr);
  // How long a notice stays on screen; tests shorten it.
  static int bildirimSuresiMs;

  // What is on screen now (none when absent); out of line so that this
  // header needs only forward declarations.
  KvkkEkrani* kvkkEkrani() const;
  _Uyari* baglantiSorunu() const;
  _IstekKarti* istekKarti() const;
  QWidget* evIcerigi() const { return _ev; }
  QLabel* bildirim() const { return _bildirim; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void yenile();
  void _evYenile();
  QWidget* _dilSeciciKur();
  void _bildirimGoster(const QString& metin);
  void _bildirimYerlestir();

  Ayarlar& _ayarlar;
  HostServisi& _host;
  QFrame* _ustCubuk;
  QWidget* _ev;
  QWidget* _ustKartlar;
  QVBoxLayout* _ustKartDuzeni;
  QLabel* _numara;
  QLabel* _parola;
  QLabel* _durum;
  QPointer<KvkkEkrani> _kvkk;
  QPointer<_Uyari> _sorun;
  QPointer<_IstekKarti> _istek;
  QLabel* _bildirim;
  QTimer* _bildirimZamani;
};
