#pragma once
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class Ayarlar;
class HostServisi;
class KvkkEkrani;
class QLabel;
class QVBoxLayout;
class _IstekKarti;
class _KompaktPanel;
class _OturumSeridi;
class _BaglantiSorunu;

// Home screen of the window. On every change of the host service it chooses
// what fills the window: the consent screen while notices wait, the session
// strip while someone is connected (outside system mode), the compact host
// panel in system mode, otherwise the application shell with the connection
// problem and the incoming request above its content. A pending message of
// the host is shown once as a notice.
class AnaEkran : public QWidget {
  Q_OBJECT
 public:
  AnaEkran(Ayarlar& ayarlar, HostServisi& host, QWidget* ust = nullptr);
  // How long a notice stays on screen; tests shorten it.
  static int bildirimSuresiMs;
  // The service's web site behind "Destek"; an address that does not parse does nothing.
  static QString destekAdresi;

  enum class Icerik { kvkk, serit, kompakt, kabuk };
  // Which of the four fills the window for this state of the host.
  static Icerik icerikSecimi(const HostServisi& host);
  Icerik icerik() const { return _icerik; }

  // What is on screen now (none when absent).
  KvkkEkrani* kvkkEkrani() const;
  _OturumSeridi* serit() const;
  _KompaktPanel* kompaktPanel() const;
  QWidget* evIcerigi() const { return _kabuk; }
  _BaglantiSorunu* baglantiSorunu() const;
  _IstekKarti* istekKarti() const;
  // The notice showing now, or none.
  QLabel* bildirim() const;

  // Shows a notice in the window of `baglam` (the report result, messages).
  static void bildirimGoster(QWidget* baglam, const QString& metin, int sureMs);

  void destegeGit();
  // The settings dialog; finishes when it has closed and a chosen language is loaded.
  static QCoro::Task<void> _ayarlar(QPointer<QWidget> ust, Ayarlar* ayarlar);

 private:
  void yenile();
  void _icerikKur(Icerik yeni);
  void _kartlariYenile();
  QWidget* _dilSeciciKur();

  Ayarlar& _ayarlarNesnesi;
  HostServisi& _host;
  Icerik _icerik;
  bool _icerikVar = false;
  QVBoxLayout* _duzen;
  QPointer<QWidget> _gecerli;
  QPointer<KvkkEkrani> _kvkk;
  QPointer<_OturumSeridi> _serit;
  QPointer<_KompaktPanel> _kompakt;
  QPointer<QWidget> _kabuk;
  QPointer<_BaglantiSorunu> _sorun;
  QPointer<_IstekKarti> _istek;
};
