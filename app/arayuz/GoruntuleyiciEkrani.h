#pragma once
// Shows one viewer service: a status card until the session is connected,
// then the remote picture with a floating toolbar and menu, turning local
// mouse, wheel and keys into control messages for the host.
#include "protokol/KontrolMesaji.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class GoruntuleyiciYoneticisi;
class GoruntuleyiciServisi;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class Saat;
class BaglantiKalitesi;
class SimgeAlani;
class YuzenCubuk;
class AktarimPaneli;
class Menu;
class CubukDugmesi;
class GoruntuRozeti;
class Solma;

class GoruntuleyiciEkrani : public QWidget {
  Q_OBJECT
 public:
  using Json = nlohmann::ordered_json;

  GoruntuleyiciEkrani(GoruntuleyiciYoneticisi& yonetici, GoruntuleyiciServisi& servis, QWidget* ust = nullptr);
  ~GoruntuleyiciEkrani() override;

  // Where the control messages go: by default the viewer service. The screen
  // applies the input gate before it hands a message over.
  std::function<void(const Kontrol::Mesaj&)> girdiGonder;
  std::function<QCoro::Task<void>()> panoGonder;
  // Switches the window's full-screen mode; by default this widget's window.
  std::function<void(bool)> pencereTamEkran;
  // Time source of the toolbar's hide timer (the system clock unless a test sets one).
  void saatAyarla(Saat* saat) { _saat = saat; }
  // Opens the picker of files to send: a file dialog unless a test replaces it.
  std::function<void()> dosyaSecimiAc;
  // Queues local files for the host while files can go; the picker and drops end here.
  void dosyalariGonder(const QStringList& yollar);
  BaglantiKalitesi* kaliteRozeti() const { return _kalite; }

  static constexpr int cubukGizlemeMs = 2500;
  static constexpr double enAzYakinlik = 1.0;
  static constexpr double enFazlaYakinlik = 5.0;
  static constexpr int kenarPayi = 48;  // edge panning band
  static constexpr int ustBolge = 56;   // pointer this close to the top shows the toolbar
  static constexpr int cubukPayi = 12;  // around the toolbar's place, the pointer shows it too

  // --- picture geometry
  // Where the remote picture lies in this widget without zoom ("contain"); empty without video.
  QRectF resimAlani() const;
  // Normalized remote position of a local point (zoom and pan applied), or none outside the picture.
  std::optional<QPointF> normalize(const QPointF& nokta) const { return _normalize(nokta); }
  std::optional<QPointF> _normalize(const QPointF& nokta) const;
  double yakinlik() const { return _yakinlik; }
  QPointF kaydirma() const { return _kaydirma; }
  void _yakinlikUygula(double yakinlik, QPointF kaydirma);
  void _olcekle(double yakinlik, QPointF nokta);
  void _yakinlikAdim(bool iceri);
  void _kenardaKaydir(QPointF nokta);
  void sigdir();
  void gercekBoyut();
  // Top offset that keeps the toolbar off the host's session strip; held
  // while the menu is open.
  int _ustBosluk() const;

  // --- input
  bool _girdiAcik() const;
  QSet<QString> basiliTuslar() const { return _basiliTuslar; }
  int basiliDugmeler() const { return _dugmeler; }
  void _tumunuBirak();
  void _tamEkran();
  struct Kisayol {
    QString etiket;  // already translated
    std::vector<QString> tuslar;
  };
  // The key combinations the host's system has (its platform number: 1
  // Windows, 5 Linux); for an unknown system the Windows ones.
  static std::vector<Kisayol> _kisayollar(int platform);
  void kisayolGonder(const Kisayol& k);

  // --- toolbar and menu
  bool cubukGorunur() const { return _cubukGorunur; }
  bool menuAcik() const { return _menuAcik; }
  // The pointer is over the toolbar or the open menu.
  bool _uzerinde() const;
  // Where the pointer brings the toolbar back: the top band and the toolbar's own place.
  bool _cubukBolgesinde(QPointF nokta) const;
  void _cubuguGoster();
  // Hides the toolbar when its time is up (the hide timer calls it).
  void _gizlemeDenetle();
  void menuAcKapat();
  void menuKapat();

  // --- pieces, for the shell and the tests
  QFrame* durumKarti() const { return _kart; }
  SimgeAlani* kartSimgesi() const { return _kartSimge; }
  QLabel* kartBasligi() const { return _kartBaslik; }
  QLabel* kartNumarasi() const { return _kartNumara; }
  QLabel* kartMetni() const { return _kartMetin; }
  // The card's error line: a refused password, the server's lock-out counting down.
  QLabel* kartHatasi() const { return _kartHata; }
  QLineEdit* parolaAlani() const { return _parola; }
  // Brings the lock-out countdown up to the service's clock (its timer calls it).
  void _kilitDenetle();
  // The card's visible buttons, in order.
  QList<QPushButton*> kartDugmeleri() const;
  YuzenCubuk* cubuk() const { return _cubuk; }
  Menu* menu() const { return _menu; }
  CubukDugmesi* sigdirDugmesi() const { return _sigdir; }
  AktarimPaneli* aktarimPaneli() const { return _aktarim; }
  QList<GoruntuRozeti*> rozetler() const;
  QStringList geciciBildirimler() const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  // Files dropped on the picture go to the host.
  void dragEnterEvent(QDragEnterEvent*) override;
  void dragMoveEvent(QDragMoveEvent*) override;
  void dropEvent(QDropEvent*) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab goes to the remote side

 private:
  struct ZincirAdimi {
    bool pano = false;
    Kontrol::Mesaj mesaj;
  };
  void yenile();
  void _kartYenile();
  void _bildirimler();
  void _geciciBildirimGoster(const QString& metin);
  void _yerlestir();
  void _menuKur();
  void _gorunurlukUygula();
  void _kareGeldi();
  void _kaliteYenile();
  QRectF _cizimAlani() const;
  void _gonder(const Kontrol::Mesaj& m);
  void _fareHareket(QPointF nokta);
  void _dugmeGuncelle(const QMouseEvent* olay);
  void _tus(QKeyEvent* olay);
  void _zincireEkle(bool pano, Kontrol::Mesaj mesaj);
  QCoro::Task<void> _zinciriIsle();
  void _hareketiGonder();

  GoruntuleyiciYoneticisi& _yonetici;
  QPointer<GoruntuleyiciServisi> _servis;
  Saat* _saat;
  std::shared_ptr<bool> _canli = std::make_shared<bool>(true);
  QString _numaraMetni;
  bool _bagliydi = false;
  QSize _kareBoyutu;
  BaglantiKalitesi* _kalite;
  QTimer* _kaliteZamanlayici;
  qint64 _sonKareUs = 0;  // when the picture last changed, on `_saat`

  // status card
  QFrame* _kart;
  SimgeAlani* _kartSimge;
  QLabel* _kartBaslik;
  QLabel* _kartNumara;
  QLabel* _kartMetin;
  QLabel* _kartHata;
  QLineEdit* _parola;
  QPushButton* _birinci;
  QPushButton* _ikinci;
  QTimer _kilitZamanlayici;
  int _kartDurumu = -1;  // the state the card last showed, to notice a new password card

  // connected layout
  YuzenCubuk* _cubuk;
  Menu* _menu;
  CubukDugmesi* _sigdir;
  GoruntuRozeti* _girisRozeti;
  GoruntuRozeti* _sinyalRozeti;
  AktarimPaneli* _aktarim;
  std::unique_ptr<Solma> _cubukSolma;
  std::unique_ptr<Solma> _menuSolma;
  QList<QPointer<QWidget>> _geciciler;

  // input state
  QSet<QString> _basiliTuslar;
  int _dugmeler = 0;
  int _yutulanDugmeler = 0;  // pressed over the hidden toolbar: kept from the remote side until released
  std::optional<QPointF> _bekleyenHareket;
  bool _hareketPlanli = false;
  QTimer _hareketZamanlayici;
  std::deque<ZincirAdimi> _zincir;
  bool _zincirCalisiyor = false;

  // view state
  double _yakinlik = 1.0;
  QPointF _kaydirma;
  QSize _alanBoyutu;
  bool _cubukGorunur = true;
  bool _menuAcik = false;
  bool _cubukUstunde = false;
  bool _menuUstunde = false;
  std::optional<int> _donukBosluk;
  qint64 _gizlemeAni = 0;  // µs of the clock
  QTimer _gizlemeZamanlayici;
};
