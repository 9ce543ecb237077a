#pragma once
#include "arayuz/Servisler.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class Ayarlar;
class HostServisi;
class KvkkEkrani;
class QLabel;
class QVBoxLayout;
class IstekKarti;
class KompaktPanel;
class OturumSeridi;
class BaglantiSorunu;

// Home screen of the window. On every change of the host service it chooses
// what fills the window: the consent screen while notices wait, the session
// strip while someone is connected (outside system mode), the compact host
// panel in system mode, otherwise the application shell with the connection
// problem and the incoming request above its content. A pending message of
// the host is shown once as a notice.
class AnaEkran : public QWidget {
  Q_OBJECT
 public:
  explicit AnaEkran(Servisler servisler, QWidget* ust = nullptr);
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
  OturumSeridi* serit() const;
  KompaktPanel* kompaktPanel() const;
  QWidget* evIcerigi() const { return _kabuk; }
  BaglantiSorunu* baglantiSorunu() const;
  IstekKarti* istekKarti() const;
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

  Servisler _servisler;
  Ayarlar& _ayarlarNesnesi;
  HostServisi& _host;
  Icerik _icerik;
  bool _icerikVar = false;
  QVBoxLayout* _duzen;
  QPointer<QWidget> _gecerli;
  QPointer<KvkkEkrani> _kvkk;
  QPointer<OturumSeridi> _serit;
  QPointer<KompaktPanel> _kompakt;
  QPointer<QWidget> _kabuk;
  QPointer<BaglantiSorunu> _sorun;
  QPointer<IstekKarti> _istek;
};
