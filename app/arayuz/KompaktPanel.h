#pragma once
// The compact host panel of a system-mode process: a one-column window with
// this device's number and password, the incoming request and the running
// session; its window height follows the content.
#include "arayuz/IstekKarti.h"
#include "arayuz/Kutu.h"
#include "arayuz/OturumKutusu.h"
#include "arayuz/kabuk/KimlikKutusu.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class Ayarlar;
class HostServisi;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Rozet;
class BaglantiSorunu;
class LazerKatmani;

// Placement rules of the panel, apart from any widget.
namespace IcerikDuzeni {
inline constexpr int genisEsik = 560;
inline constexpr int enFazlaGenislik = 620;
inline constexpr int aralik = 12;
inline constexpr int reklamEnAz = 130;
inline constexpr int reklamVarsayilan = 230;
// Wide from 560 on.
bool genisMi(int kullanilabilirGenislik);
// Padding around the column: 18 when wide, else 10.
int dolgu(int kullanilabilirGenislik);
// Height left for the ad under the boxes (never below 0) and whether it is drawn.
struct ReklamYeri {
  int yukseklik;
  bool cizilir;
};
ReklamYeri reklamYeri(int toplamYukseklik, int kutularYuksekligi);
// Wanted client height: top bar + 2 × padding + boxes, plus 12 and the ad's
// natural height (230 when that is below 130 or unknown) when an ad is placed.
double istenenYukseklik(int ustCubuk, int dolgu, int kutular, bool reklamVar, std::optional<int> reklamDogal);
}  // namespace IcerikDuzeni

// The compact top bar: mark, name, status badge, elevation, support, settings.
class UstCubuk : public QWidget {
  Q_OBJECT
 public:
  UstCubuk(HostServisi& host, std::function<void()> destek, std::function<void()> ayarlar, QWidget* ust = nullptr);
  void yenile();
  Rozet* durumRozeti() const { return _rozet; }
  QPushButton* yukseltDugmesi() const { return _yukselt; }
  QWidget* yonetimSimgesi() const { return _yonetici; }
  QPushButton* destekDugmesi() const { return _destek; }
  QPushButton* ayarlarDugmesi() const { return _ayarlar; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  HostServisi& _host;
  Rozet* _rozet;
  QWidget* _yonetici = nullptr;
  QPushButton* _yukselt = nullptr;
  QPushButton* _destek;
  QPushButton* _ayarlar;
};

class KompaktPanel : public QWidget {
  Q_OBJECT
 public:
  KompaktPanel(Ayarlar& ayarlar, HostServisi& host, std::function<void()> destek = {}, std::function<void()> ayarlarAc = {},
                QWidget* ust = nullptr);

  // Rebuilds the column from the host service.
  void yenile();
  // Computes the wanted height and hands it to the window.
  void _pencereyiUydur();
  double sonIstenenYukseklik() const { return _sonIstenen; }

  bool genis() const { return _genis; }
  int dolgu() const;
  UstCubuk* ustCubuk() const { return _ust; }
  QWidget* kutular() const { return _kutular; }
  // The boxes in their order on screen.
  QList<QWidget*> siradakiKutular() const;
  KimlikKutusu* kimlikKutusu() const { return _kimlik; }
  Kutu* adimlar() const { return _adimlar; }
  IstekKarti* istekKarti() const { return _istek; }
  OturumKutusu* oturumKutusu() const { return _oturum; }
  Uyari* guvenlikUyarisi() const { return _guvenlik; }
  LazerKatmani* lazer() const { return _lazer; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _genislikUygula();
  Ayarlar& _ayarlar;
  HostServisi& _host;
  UstCubuk* _ust;
  QScrollArea* _kaydirma;
  QWidget* _govde;
  QWidget* _kutular;
  QVBoxLayout* _kutuDuzeni;
  bool _genis = false;
  double _sonIstenen = 0;
  QPointer<BaglantiSorunu> _sorun;
  QPointer<OturumKutusu> _oturum;
  QPointer<KisitsizIstekKarti> _kisitsiz;
  QPointer<IstekKarti> _istek;
  QPointer<KimlikKutusu> _kimlik;
  QPointer<Kutu> _adimlar;
  Uyari* _guvenlik;
  LazerKatmani* _lazer;
};

// The steps box "Nasıl çalışır?".
Kutu* Adimlar(QWidget* ust = nullptr);
// The security warning under the boxes.
Uyari* GuvenlikUyarisi(QWidget* ust = nullptr);
