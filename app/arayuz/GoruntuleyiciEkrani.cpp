/*
 * Shows a remote screen. It paints the latest frame from GoruntuleyiciServisi, fitted and
 * optionally zoomed, and sends mouse, wheel and key input back as Kontrol messages. Over the
 * picture it lays a status card while not connected, plus a fading toolbar and menu, temporary
 * notices, a quality badge, a fit button and a file-transfer panel. The service's degisti signal
 * runs yenile, which chooses card or picture and re-runs _yerlestir, while kareGeldi repaints only
 * the picture. Zoom (_yakinlik) and pan (_kaydirma) map the fitted rectangle to widget pixels, and
 * _normalize maps back to 0..1 picture coordinates. Keys pass through a queue run by a coroutine
 * so a paste waits for the clipboard, and the shared _canli flag stops that coroutine once the
 * screen is gone.
 */
#include "arayuz/GoruntuleyiciEkrani.h"

#include "arayuz/BaglantiKalitesi.h"
#include "arayuz/AktarimPaneli.h"
#include "arayuz/GoruntuleyiciParcalari.h"
#include "platform/PencereBoyutu.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/Saat.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "goruntuleyici/SonBaglanilanlar.h"
#include "platform/TusKodlari.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>


namespace {

Kontrol::Fare fareMesaji(const QPointF& n) { return {n.x(), n.y()}; }
Kontrol::Tus tusMesaji(bool bas, const QString& kod) { return {kod, bas}; }
Kontrol::Dugme dugmeMesaji(bool bas, int no) { return {no, bas}; }

// The percent sign comes first: 1.25 gives "%125" and 1 gives "%100".
QString yuzde(double yakinlik) { return QStringLiteral("%") + QString::number(std::lround(yakinlik * 100)); }

// Upper case by the rules of the shown language (Turkish "i" becomes "İ").
QString buyukHarf(const QString& s) { return Dil::locale().toUpper(s); }

}  // namespace

// Fades a floating piece in or out in 150 ms. While fully shown it draws
// without the effect, so the picture under it costs nothing extra; while
// hidden it is hidden, so it ignores the pointer.
class Solma : public QObject {
 public:
  // The effect starts disabled at opacity 1, so a piece that is never faded draws as if it had no
  // effect.
  explicit Solma(QWidget* w) : QObject(w), _w(w) {
    _etki = new QGraphicsOpacityEffect(w);
    _etki->setOpacity(1.0);
    _etki->setEnabled(false);
    w->setGraphicsEffect(_etki);
    _anim = new QPropertyAnimation(_etki, "opacity", this);
    _anim->setDuration(150);
    // A fade-in ends by turning the effect off again. A fade-out ends by hiding the widget.
    connect(_anim, &QPropertyAnimation::finished, this, [this] {
      if (_hedef) {
        _etki->setEnabled(false);
      } else {
        _w->hide();
      }
    });
  }
  void hedefle(bool gorunur) {
    // A repeat call is ignored only while already fading towards the same target or already at it.
    // Otherwise the fade starts from what shows now: 0 if hidden, 1 if shown without the effect,
    // or the current opacity mid-fade. Fading out at 0.4 and then asking to show animates from 0.4
    // to 1.
    if (gorunur == _hedef && (_anim->state() == QAbstractAnimation::Running || _w->isVisible() == gorunur)) return;
    _hedef = gorunur;
    const double simdi = _w->isVisible() ? (_etki->isEnabled() ? _etki->opacity() : 1.0) : 0.0;
    _anim->stop();
    _etki->setOpacity(simdi);
    _etki->setEnabled(true);
    // The widget is shown before fading in so the fade is visible. It is hidden only at the end of
    // a fade-out.
    if (gorunur) _w->show();
    _anim->setStartValue(simdi);
    _anim->setEndValue(gorunur ? 1.0 : 0.0);
    _anim->start();
  }
  bool hedef() const { return _hedef; }

 private:
  QWidget* _w;
  QGraphicsOpacityEffect* _etki;
  QPropertyAnimation* _anim;
  bool _hedef = true;
};

GoruntuleyiciEkrani::GoruntuleyiciEkrani(GoruntuleyiciYoneticisi& yonetici, GoruntuleyiciServisi& servis, QWidget* ust)
    : QWidget(ust), _yonetici(yonetici), _servis(&servis), _saat(&Saat::sistem()) {
  setObjectName(QStringLiteral("goruntuleyici"));
  // Every pixel is painted each time (picture, black bars or the page).
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(480, 320);
  _numaraMetni = numaraBicimi(servis.cihazNo);

  // girdiGonder, panoGonder, pencereTamEkran and dosyaSecimiAc are assigned their defaults here,
  // and every place that uses one first checks it is set.
  girdiGonder = [this](const Kontrol::Mesaj& m) {
    if (_servis) _servis->girdi(m);
  };
  // The task holds a QPointer, so a clipboard send started after the service is gone does nothing.
  panoGonder = [s = QPointer<GoruntuleyiciServisi>(&servis)]() -> QCoro::Task<void> {
    if (s) co_await s->panoGonder();
  };
  pencereTamEkran = [this](bool ac) {
    QWidget* w = window();
    // Inside the main window the window-size helper owns its modes; a window
    // of its own just switches.
    if (w == PencereBoyutu::pencere()) {
      if (ac)
        PencereBoyutu::tamEkranAc();
      else
        PencereBoyutu::tamEkranKapat();
      return;
    }
    if (ac)
      w->showFullScreen();
    else
      w->showNormal();
  };

  // --- status card
  _kart = new QFrame(this);
  _kart->setObjectName(QStringLiteral("durumKarti"));
  _kart->setProperty("rol", "kart");
  // The width is fixed at 400. The height is taken from the layout for that width in _yerlestir.
  _kart->setFixedWidth(400);
  auto* k = new QVBoxLayout(_kart);
  k->setContentsMargins(28, 26, 28, 22);
  k->setSpacing(8);
  _kartSimge = new SimgeAlani(52, _kart);
  _kartBaslik = new QLabel(_kart);
  _kartBaslik->setObjectName(QStringLiteral("kartBasligi"));
  _kartBaslik->setProperty("rol", "baslik");
  _kartBaslik->setAlignment(Qt::AlignCenter);
  _kartBaslik->setWordWrap(true);
  _kartNumara = new QLabel(_numaraMetni, _kart);
  _kartNumara->setObjectName(QStringLiteral("kartNumarasi"));
  _kartNumara->setAlignment(Qt::AlignCenter);
  _kartNumara->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; letter-spacing: 1px; color: #2a78d6;"));
  _kartMetin = new QLabel(_kart);
  _kartMetin->setObjectName(QStringLiteral("kartMetni"));
  _kartMetin->setWordWrap(true);
  _kartMetin->setAlignment(Qt::AlignCenter);
  _kartHata = new QLabel(_kart);
  _kartHata->setObjectName(QStringLiteral("kartHatasi"));
  _kartHata->setWordWrap(true);
  _kartHata->setAlignment(Qt::AlignCenter);
  _kartHata->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(QColor(ZelvanoTema::kirmizi).name()));
  _kartHata->hide();
  // The lock-out countdown refreshes every 250 ms while running. _kilitDenetle starts and stops
  // it.
  _kilitZamanlayici.setInterval(250);
  connect(&_kilitZamanlayici, &QTimer::timeout, this, &GoruntuleyiciEkrani::_kilitDenetle);
  _parola = new QLineEdit(_kart);
  _parola->setObjectName(QStringLiteral("parola"));
  _parola->setEchoMode(QLineEdit::Password);
  _parola->setPlaceholderText(t("Parola"));
  _parola->setAlignment(Qt::AlignCenter);
  _parola->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; min-height: 28px; font-size: 15px; }"));
  auto* dugmeler = new QHBoxLayout();
  dugmeler->setSpacing(8);
  _birinci = new QPushButton(_kart);
  _birinci->setObjectName(QStringLiteral("kartDugmesi1"));
  _birinci->setProperty("rol", "cerceveli");
  _ikinci = new QPushButton(_kart);
  _ikinci->setObjectName(QStringLiteral("kartDugmesi2"));
  _ikinci->setProperty("rol", "dolu");
  for (QPushButton* d : {_birinci, _ikinci}) {
    d->setCursor(Qt::PointingHandCursor);
    d->setMinimumWidth(110);
  }
  dugmeler->addStretch(1);
  dugmeler->addWidget(_birinci);
  dugmeler->addWidget(_ikinci);
  dugmeler->addStretch(1);
  k->addWidget(_kartSimge, 0, Qt::AlignHCenter);
  k->addSpacing(4);
  k->addWidget(_kartBaslik);
  k->addWidget(_kartNumara);
  k->addWidget(_kartMetin);
  k->addWidget(_kartHata);
  k->addSpacing(2);
  k->addWidget(_parola);
  k->addSpacing(8);
  k->addLayout(dugmeler);

  const auto parolaGonder = [this] {
    if (_servis) HataKancalari::arkaplanda(_servis->parolaGonder(_parola->text()));
  };
  connect(_parola, &QLineEdit::returnPressed, this, parolaGonder);
  // The first button closes the viewer, whatever its label says ("Vazgeç" or "Kapat").
  connect(_birinci, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_yonetici.kapat()); });
  connect(_ikinci, &QPushButton::clicked, this, [this, parolaGonder] {
    if (!_servis) return;
    // In the password state the second button sends the password. In the error and ended states it
    // retries.
    if (_servis->durum == GoruntuleyiciDurum::parolaGerekli) {
      parolaGonder();
      return;
    }
    // "Tekrar dene": a new viewer for the same number with an empty password.
    // Closing the viewer ends this screen too: the task holds only what it needs.
    const QString no = _servis->cihazNo;
    // The coroutine gets the manager by reference and the number by value, not this, because kapat
    // ends this screen before uzakBaglan runs.
    HataKancalari::arkaplanda([](GoruntuleyiciYoneticisi& y, QString no) -> QCoro::Task<void> {
      co_await y.kapat();
      const QString bos;
      co_await y.uzakBaglan(no, bos);
    }(_yonetici, no));
  });

  // --- connected layout: notices, fit button, toolbar and menu over the picture
  _girisRozeti = new GoruntuRozeti(Simge::kilit,
                            t("Karşı bilgisayar giriş ekranında. Art arda yanlış Windows parolası hesabı kilitleyebilir."),
                            this);
  _sinyalRozeti = new GoruntuRozeti(Simge::esitle, t("Sunucu bağlantısı yenileniyor; görüntü sürüyor…"), this);
  _girisRozeti->hide();
  _sinyalRozeti->hide();

  // The fit button shows only while zoomed in, and its text shows the current zoom.
  _sigdir = new CubukDugmesi(Simge::sigdir, yuzde(1), t("Sığdır"), this);
  _sigdir->setObjectName(QStringLiteral("sigdirDugmesi"));
  connect(_sigdir, &QAbstractButton::clicked, this, [this] { sigdir(); });
  _sigdir->zeminAyarla(true);
  _sigdir->hide();

  _cubuk = new YuzenCubuk(this);
  _cubuk->menuDugmesi()->setToolTip(t("Menü"));
  _cubuk->bitirDugmesi()->setText(t("Bitir"));
  _cubuk->bitirDugmesi()->setToolTip(t("Bağlantıyı bitir"));
  // The finish button is fixed to its size hint after its text is set, so the toolbar width does
  // not change later.
  _cubuk->bitirDugmesi()->setFixedSize(_cubuk->bitirDugmesi()->sizeHint());
  // While the pointer rests on the toolbar or the menu they stay; leaving starts the hide time.
  connect(_cubuk, &YuzenCubuk::uzerinde, this, [this] {
    _cubukUstunde = true;
    _cubuguGoster();
  });
  connect(_cubuk, &YuzenCubuk::ayrildi, this, [this] {
    _cubukUstunde = false;
    _cubuguGoster();
  });
  connect(_cubuk->menuDugmesi(), &QAbstractButton::clicked, this, &GoruntuleyiciEkrani::menuAcKapat);
  connect(_cubuk->tamEkranDugmesi(), &QAbstractButton::clicked, this, &GoruntuleyiciEkrani::_tamEkran);
  connect(_cubuk->bitirDugmesi(), &QAbstractButton::clicked, this,
          [this] { HataKancalari::arkaplanda(_yonetici.kapat()); });
  _cubuk->hide();

  _menu = new Menu(this);
  connect(_menu, &Menu::uzerinde, this, [this] {
    _menuUstunde = true;
    _cubuguGoster();
  });
  connect(_menu, &Menu::ayrildi, this, [this] {
    _menuUstunde = false;
    _cubuguGoster();
  });
  _menu->hide();
  _cubukSolma = std::make_unique<Solma>(_cubuk);
  _menuSolma = std::make_unique<Solma>(_menu);

  // Pointer moves go out at most once per display frame, always the latest.
  _hareketZamanlayici.setSingleShot(true);
  // A single-shot 16 ms timer: the first move arms it, and later moves only replace the pending
  // point.
  _hareketZamanlayici.setInterval(16);
  connect(&_hareketZamanlayici, &QTimer::timeout, this, &GoruntuleyiciEkrani::_hareketiGonder);
  _gizlemeZamanlayici.setSingleShot(true);
  connect(&_gizlemeZamanlayici, &QTimer::timeout, this, &GoruntuleyiciEkrani::_gizlemeDenetle);

  _kalite = new BaglantiKalitesi(this);
  _kalite->hide();
  // A picture that stops changing sends nothing, so staleness is looked at on a beat.
  _kaliteZamanlayici = new QTimer(this);
  _kaliteZamanlayici->setInterval(1000);
  connect(_kaliteZamanlayici, &QTimer::timeout, this, &GoruntuleyiciEkrani::_kaliteYenile);
  _kaliteZamanlayici->start();

  // --- files to the host: the toolbar button, drops on the picture, the transfer panel
  setAcceptDrops(true);
  _aktarim = new AktarimPaneli(this);
  // The panel follows the service's file sender. Its size changes re-run _yerlestir, and the
  // sender's notices become temporary toasts.
  _aktarim->bagla(&servis.dosyaGonderimi());
  _aktarim->hide();
  connect(_aktarim, &AktarimPaneli::yerlesimDegisti, this, &GoruntuleyiciEkrani::_yerlestir);
  connect(&servis.dosyaGonderimi(), &DosyaGonderimi::bildirim, this, &GoruntuleyiciEkrani::_geciciBildirimGoster);
  dosyaSecimiAc = [this] {
    // The dialog is non-modal and deletes itself on close. Chosen files go to dosyalariGonder,
    // which checks again that sending is possible.
    auto* d = new QFileDialog(window(), t("Gönderilecek dosyaları seçin"));
    d->setFileMode(QFileDialog::ExistingFiles);
    d->setAttribute(Qt::WA_DeleteOnClose);
    connect(d, &QFileDialog::filesSelected, this, &GoruntuleyiciEkrani::dosyalariGonder);
    d->open();
  };
  connect(_cubuk->dosyaDugmesi(), &QAbstractButton::clicked, this, [this] {
    if (dosyaSecimiAc) dosyaSecimiAc();
  });

  connect(&servis, &GoruntuleyiciServisi::degisti, this, &GoruntuleyiciEkrani::yenile);
  connect(&servis, &GoruntuleyiciServisi::kareGeldi, this, &GoruntuleyiciEkrani::_kareGeldi);
  // The first yenile sets the card or picture state. _cubuguGoster starts the toolbar's hide time.
  yenile();
  _cubuguGoster();
}

GoruntuleyiciEkrani::~GoruntuleyiciEkrani() {
  // Leaving the screen: nothing stays pressed on the remote side, and the
  // window does not stay in full screen.
  *_canli = false;
  _gizlemeZamanlayici.stop();
  _hareketZamanlayici.stop();
  if (_servis) {
    for (const QString& kod : std::as_const(_basiliTuslar)) _gonder(tusMesaji(false, kod));
    _basiliTuslar.clear();
    _zincir.clear();
    _tumunuBirak();
    // Full screen is left only if the service has it on, and the flag is cleared before the window
    // is switched back.
    if (_servis->tamEkran) {
      _servis->tamEkran = false;
      if (pencereTamEkran) pencereTamEkran(false);
    }
  }
}

// ---------------------------------------------------------------- state

void GoruntuleyiciEkrani::yenile() {
  if (!_servis) return;
  // The service learns the number when it starts connecting, after this screen exists.
  _numaraMetni = numaraBicimi(_servis->cihazNo);
  const bool bagli = _servis->durum == GoruntuleyiciDurum::bagli;
  // The card is visible exactly while not connected.
  _kart->setVisible(!bagli);
  if (!bagli) {
    // Leaving the connected state releases everything still held remotely and closes the menu.
    _tumunuBirak();
    _kartYenile();
    if (_menuAcik) menuKapat();
    // Full screen is for the picture only: leave it after this frame.
    if (_servis->tamEkran) {
      // This is deferred one event-loop turn and rechecks the state, since a reconnect may have
      // happened in between.
      QTimer::singleShot(0, this, [this] {
        if (_servis && _servis->tamEkran && _servis->durum != GoruntuleyiciDurum::bagli) _tamEkran();
      });
    }
  } else if (!_bagliydi) {
    setFocus(Qt::OtherFocusReason);
    _cubuguGoster();
  }
  _bagliydi = bagli;
  // The cross cursor appears only while connected with input allowed.
  setCursor(bagli && _girdiAcik() ? Qt::CrossCursor : Qt::ArrowCursor);

  auto* tam = _cubuk->tamEkranDugmesi();
  tam->simgeAyarla(_servis->tamEkran ? Simge::tamEkrandanCik : Simge::tamEkran);
  tam->setToolTip(_servis->tamEkran ? t("Tam ekrandan çık (F11)") : t("Tam ekran (F11)"));
  // Files only while they can go; the reason when the host takes none.
  CubukDugmesi* dosya = _cubuk->dosyaDugmesi();
  // Enabling follows dosyaGonderilebilir and the tooltip follows dosyaAlimiAcik, so a button
  // disabled for another reason still reads "Dosya gönder".
  dosya->setEnabled(_servis->dosyaGonderilebilir());
  dosya->setToolTip(_servis->dosyaAlimiAcik ? t("Dosya gönder") : t("Karşı taraf dosya alımına izin vermiyor."));
  _girisRozeti->setVisible(bagli && _servis->girisEkrani);
  _sinyalRozeti->setVisible(bagli && _servis->sinyalYenileniyor);
  _kaliteYenile();
  // _bildirimler consumes the service's one-shot flags, so each notice shows once.
  _bildirimler();
  // An open menu is rebuilt so its sections match the new state.
  if (_menuAcik) _menuKur();
  _gorunurlukUygula();
  _yerlestir();
  update();
}

void GoruntuleyiciEkrani::_kartYenile() {
  const GoruntuleyiciDurum d = _servis->durum;
  const QColor marka(ZelvanoTema::marka);
  QString baslik;
  // Only the error and ended states rename the first button to "Kapat". Waiting for approval and
  // connecting leave ikinci empty, which hides the second button.
  QString birinci = t("Vazgeç");
  QString ikinci;
  switch (d) {
    case GoruntuleyiciDurum::parolaGerekli:
      baslik = t("Parola gerekiyor");
      ikinci = t("Bağlan");
      _kartSimge->simgeAyarla(Simge::kilit, marka);
      break;
    case GoruntuleyiciDurum::hata:
      baslik = t("Bağlanılamadı");
      birinci = t("Kapat");
      ikinci = t("Tekrar dene");
      _kartSimge->simgeAyarla(Simge::kopukBaglanti, QColor(ZelvanoTema::kirmizi));
      break;
    case GoruntuleyiciDurum::bitti:
      baslik = t("Oturum sona erdi");
      birinci = t("Kapat");
      ikinci = t("Tekrar dene");
      // A check only for a session someone closed; a lost one is no success.
      if (_servis->olaganBitis)
        _kartSimge->simgeAyarla(Simge::onayDairesiCizgi, QColor(ZelvanoTema::yesil));
      else
        _kartSimge->simgeAyarla(Simge::kopukBaglanti, QColor(ZelvanoTema::kehribar));
      break;
    case GoruntuleyiciDurum::onayBekleniyor:
      baslik = t("Onay bekleniyor");
      _kartSimge->donenAyarla(marka);
      break;
    default:
      baslik = _servis->yenidenBaglanmaSonu ? t("Yeniden bağlanılıyor…") : t("Bağlanılıyor…");
      _kartSimge->donenAyarla(marka);
      break;
  }
  _kartBaslik->setText(baslik);
  _kartNumara->setText(_numaraMetni);
  _kartNumara->setVisible(!_numaraMetni.isEmpty());
  // A lock-out counts down on the card instead of the server's fixed text.
  const bool kilitli = _servis->kilitBitisi.has_value();
  // Priority order: the password prompt first, then nothing during a lock-out (the countdown goes
  // in the error label), then the server's message if any.
  QString metin = d == GoruntuleyiciDurum::parolaGerekli ? t("Karşı taraf parola istiyor. Ekranındaki parolayı girin.")
                  : kilitli                              ? QString()
                                                         : _servis->mesaj.value_or(QString());
  _kartMetin->setText(metin);
  _kartMetin->setVisible(!metin.isEmpty());
  const bool parolaVar = d == GoruntuleyiciDurum::parolaGerekli;
  // Asked again (a refused password): the same card, the field empty for the next try.
  if (parolaVar && _kartDurumu != int(d)) _parola->clear();
  _kartDurumu = int(d);
  _parola->setVisible(parolaVar);
  _birinci->setText(birinci);
  _ikinci->setText(ikinci);
  _ikinci->setVisible(!ikinci.isEmpty());
  _kilitDenetle();
  // Focus is deferred until the field has been shown and laid out.
  if (parolaVar) QTimer::singleShot(0, _parola, [p = _parola] { p->setFocus(Qt::OtherFocusReason); });
}

void GoruntuleyiciEkrani::_kilitDenetle() {
  if (!_servis) return;
  const GoruntuleyiciDurum d = _servis->durum;
  // The lock-out counts only on the password and error cards. In other states kalan is 0 and the
  // timer stops.
  const bool kartta = d == GoruntuleyiciDurum::parolaGerekli || d == GoruntuleyiciDurum::hata;
  const int kalan = kartta ? _servis->kilitKalanSaniye() : 0;
  QString hata;
  // While locked, the countdown replaces the password error. Each 250 ms tick rewrites it, so the
  // seconds count down on screen.
  if (kalan > 0)
    hata = t("Çok fazla hatalı parola denemesi. {0} saniye sonra yeniden deneyin.", {QString::number(kalan)});
  else if (d == GoruntuleyiciDurum::parolaGerekli)
    hata = _servis->parolaHatasi.value_or(QString());
  _kartHata->setText(hata);
  _kartHata->setVisible(!hata.isEmpty());
  // Trying again waits for the end of the lock-out.
  _ikinci->setEnabled(kalan == 0);
  if (kalan > 0 && !_kilitZamanlayici.isActive()) _kilitZamanlayici.start();
  if (kalan == 0) _kilitZamanlayici.stop();
}

QList<QPushButton*> GoruntuleyiciEkrani::kartDugmeleri() const {
  QList<QPushButton*> l;
  // isHidden tests the explicit hide flag, so the answer is right even while the screen itself is
  // not shown.
  for (QPushButton* d : {_birinci, _ikinci})
    if (!d->isHidden()) l << d;
  return l;
}

QList<GoruntuRozeti*> GoruntuleyiciEkrani::rozetler() const {
  QList<GoruntuRozeti*> l;
  for (GoruntuRozeti* r : {_girisRozeti, _sinyalRozeti})
    if (!r->isHidden()) l << r;
  return l;
}

void GoruntuleyiciEkrani::_bildirimler() {
  // One text is collected per set flag, and all flags are then cleared, so each event becomes
  // exactly one toast. The toasts are shown on the next event-loop turn.
  QStringList metinler;
  if (_servis->panoAlindi) metinler << t("Karşı tarafın panosu kopyalandı.");
  if (_servis->girdiEngellendi)
    metinler << t("Karşı bilgisayar fare ve klavyeyi kabul etmiyor (ör. kilit ekranı ya da yönetici penceresi).");
  if (_servis->kontrolIzniDegisti)
    metinler << (*_servis->kontrolIzniDegisti ? t("Karşı taraf fare ve klavye kontrolüne yeniden izin verdi.")
                                              : t("Karşı taraf fare ve klavye kontrolünü kapattı."));
  if (_servis->hesapBaglandi)
    metinler << t("Hesabınız ({0}) bu cihaza bağlandı: bu cihaz artık parola sormadan bağlanabileceğiniz cihazlar "
                  "arasında.",
                  {*_servis->hesapBaglandi});
  _servis->hesapBaglandi.reset();
  _servis->panoAlindi = false;
  _servis->girdiEngellendi = false;
  _servis->kontrolIzniDegisti.reset();
  for (const QString& m : std::as_const(metinler))
    QTimer::singleShot(0, this, [this, m] { _geciciBildirimGoster(m); });
}

void GoruntuleyiciEkrani::_geciciBildirimGoster(const QString& metin) {
  auto* b = new QLabel(metin, this);
  b->setObjectName(QStringLiteral("geciciBildirim"));
  b->setWordWrap(true);
  b->setAttribute(Qt::WA_TransparentForMouseEvents);
  b->setStyleSheet(QStringLiteral("QLabel { background: #313a46; color: white; font-size: 13px;"
                                  " border-radius: 4px; padding: 12px 16px; }"));
  // Toasts are at most 340 px wide and keep 16 px on each side in a narrow screen. Being
  // transparent to the mouse, they never block input to the picture.
  b->setFixedWidth(std::min(340, width() - 32));
  b->adjustSize();
  // Entries whose label has already been deleted (now null) are dropped before the new one is
  // added.
  _geciciler.removeAll(nullptr);
  _geciciler << b;
  b->show();
  b->raise();
  // After 4 s the toast is removed from the list, deleted and the rest restacked. The timer's
  // context is the label, so it ends with it.
  QTimer::singleShot(4000, b, [this, b] {
    _geciciler.removeAll(b);
    b->deleteLater();
    _yerlestir();
  });
  _yerlestir();
}

QStringList GoruntuleyiciEkrani::geciciBildirimler() const {
  QStringList l;
  // Returns the texts of the toasts still alive, oldest first.
  for (const auto& b : _geciciler)
    if (auto* e = qobject_cast<QLabel*>(b.data())) l << e->text();
  return l;
}

// ---------------------------------------------------------------- layout

void GoruntuleyiciEkrani::resizeEvent(QResizeEvent*) {
  // Only a real size change resets zoom, and the reset is deferred one event-loop turn. Zoom and
  // pan are measured against the old fitted rectangle.
  if (size() != _alanBoyutu) {
    _alanBoyutu = size();
    // A zoom belongs to the old size: back to fit after this frame.
    if (_yakinlik != 1.0) QTimer::singleShot(0, this, [this] { sigdir(); });
  }
  _yerlestir();
}

void GoruntuleyiciEkrani::_yerlestir() {
  const int W = width(), H = height();
  if (!_kart->isHidden()) {
    const int h = _kart->layout()->totalHeightForWidth(_kart->width());
    // The card is centred. When it is taller than the screen, its top is pinned at 0.
    _kart->setGeometry((W - _kart->width()) / 2, std::max(0, (H - h) / 2), _kart->width(), h);
  }
  const int ust = _ustBosluk();
  _cubuk->adjustSize();
  const QSize c = _cubuk->sizeHint();
  // The toolbar is centred, 8 px from the top, pushed down by _ustBosluk when the host's strip is
  // there.
  _cubuk->setGeometry((W - c.width()) / 2, 8 + ust, c.width(), c.height());

  const int menuUst = 8 + ust + c.height() + 6;
  const int enFazla = std::max(200, H - 80);
  // The menu sits 6 px below the toolbar. Its height is its content plus 2, capped at H - 80 but
  // never below 200: for H = 600 the cap is 520.
  const int menuH = std::min(enFazla, std::max(1, _menu->icerikYuksekligi() + 2));
  _menu->setGeometry((W - _menu->width()) / 2, menuUst, _menu->width(), menuH);

  // Notices start at 56 px (plus the same shift as the toolbar), each at most 560 wide, with a 6
  // px gap between them.
  int y = 56 + ust;
  for (GoruntuRozeti* r : {_girisRozeti, _sinyalRozeti}) {
    if (r->isHidden()) continue;
    const QSize b = r->boyut(std::min(560, W - 32));
    r->setGeometry((W - b.width()) / 2, y, b.width(), b.height());
    y += r->height() + 6;
  }

  const bool bagli = _servis && _servis->durum == GoruntuleyiciDurum::bagli;
  _sigdir->setVisible(bagli && _yakinlik > 1.0);
  _sigdir->setText(yuzde(_yakinlik));
  _sigdir->setFixedSize(_sigdir->sizeHint());
  _sigdir->move(W - _sigdir->width() - 8, 8);
  _aktarim->setVisible(bagli && _aktarim->gosterilmeli());
  if (!_aktarim->isHidden())
    _aktarim->setGeometry(W - _aktarim->width() - 12, H - _aktarim->height() - 12, _aktarim->width(), _aktarim->height());

  int alt = H - 40;
  // Notices stack above the transfer panel where they would cover it.
  if (!_aktarim->isHidden() && (W + std::min(340, W - 32)) / 2 > _aktarim->x()) alt = std::min(alt, _aktarim->y() - 8);
  // Oldest toasts sit lowest and newer ones stack upwards, 8 px apart.
  for (const auto& b : std::as_const(_geciciler)) {
    if (!b) continue;
    b->move((W - b->width()) / 2, alt - b->height());
    alt -= b->height() + 8;
  }
  // Stacking: the picture's overlays above it, the menu over the notices.
  _aktarim->raise();
  _kalite->move(8, H - _kalite->height() - 8);
  for (QWidget* w : {static_cast<QWidget*>(_kalite), static_cast<QWidget*>(_girisRozeti),
                     static_cast<QWidget*>(_sinyalRozeti), static_cast<QWidget*>(_sigdir),
                     static_cast<QWidget*>(_cubuk), static_cast<QWidget*>(_menu)})
    w->raise();
  for (const auto& b : std::as_const(_geciciler))
    if (b) b->raise();
}

void GoruntuleyiciEkrani::_gorunurlukUygula() {
  const bool bagli = _servis && _servis->durum == GoruntuleyiciDurum::bagli;
  // When not connected, both pieces fade out whatever their flags say.
  _cubukSolma->hedefle(bagli && _cubukGorunur);
  _menuSolma->hedefle(bagli && _menuAcik);
  _cubuk->menuDugmesi()->vurguAyarla(_menuAcik);
}

// ---------------------------------------------------------------- picture

QRectF GoruntuleyiciEkrani::resimAlani() const {
  if (!_servis || _servis->sonKare.isNull()) return {};
  const double w = _servis->sonKare.width(), h = _servis->sonKare.height();
  if (w <= 0 || h <= 0 || width() <= 0 || height() <= 0) return {};
  // Fitting uses the smaller ratio. A 1920x1080 frame in a 1000x700 screen gives s = 0.5208, a
  // 1000x562.5 picture and 68.75 px bars above and below.
  const double s = std::min(width() / w, height() / h);
  return QRectF((width() - w * s) / 2, (height() - h * s) / 2, w * s, h * s);
}

QRectF GoruntuleyiciEkrani::_cizimAlani() const {
  const QRectF r = resimAlani();
  if (r.isEmpty()) return {};
  // The zoom scales from the widget origin and the pan offset is then added. _normalize undoes
  // exactly this.
  return QRectF(r.topLeft() * _yakinlik + _kaydirma, r.size() * _yakinlik);
}

void GoruntuleyiciEkrani::_kaliteYenile() {
  const bool bagli = _servis && _servis->durum == GoruntuleyiciDurum::bagli;
  const bool gorunur = bagli && _servis->akisVar;
  if (gorunur) {
    // _sonKareUs of 0 means unknown. When the stream is first seen, the age starts at 0 instead of
    // counting from the clock's origin.
    if (_sonKareUs == 0) _sonKareUs = _saat->simdiUs();
    // The age is passed in milliseconds, from microseconds divided by 1000.
    _kalite->ayarla(_servis->sonOlcum, (_saat->simdiUs() - _sonKareUs) / 1000);
    _kalite->move(8, height() - _kalite->height() - 8);
  } else {
    _sonKareUs = 0;
  }
  _kalite->setVisible(gorunur);
}

void GoruntuleyiciEkrani::_kareGeldi() {
  // The time is recorded before the checks, so the age stays right even while the screen is hidden
  // or not yet connected.
  _sonKareUs = _saat->simdiUs();
  if (!_servis || _servis->durum != GoruntuleyiciDurum::bagli || !isVisible()) return;
  const QSize boyut = _servis->sonKare.size();
  if (boyut != _kareBoyutu) {
    // A new video size moves the picture and what depends on it.
    _kareBoyutu = boyut;
    // A new frame size changes the fitted rectangle, so a zoom is dropped and everything is placed
    // again.
    if (_yakinlik != 1.0) sigdir();
    _yerlestir();
    update();
    return;
  }
  // Only the picture changed; the black bars stay as they are.
  update(_cizimAlani().toAlignedRect() & rect());
}

void GoruntuleyiciEkrani::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const bool bagli = _servis && _servis->durum == GoruntuleyiciDurum::bagli;
  // The page colour shows while the card is up. A connected screen with no frame yet is all black.
  if (!bagli) {
    p.fillRect(e->rect(), palette().window());
    return;
  }
  const QImage& kare = _servis->sonKare;
  const QRectF hedef = _cizimAlani();
  if (hedef.isEmpty()) {
    p.fillRect(e->rect(), Qt::black);
    return;
  }
  // Black only where the picture does not cover whole pixels.
  const QRect ic(int(std::ceil(hedef.left())), int(std::ceil(hedef.top())),
                 int(std::floor(hedef.right())) - int(std::ceil(hedef.left())),
                 int(std::floor(hedef.bottom())) - int(std::ceil(hedef.top())));
  const QRegion bos = QRegion(e->rect()) - QRegion(ic);
  for (const QRect& r : bos) p.fillRect(r, Qt::black);
  // The frame is RGB32 like the backing store: drawn without a conversion,
  // bilinear when scaled, and only the part that the update needs.
  p.setClipRect(e->rect());
  // Smoothing is used only when the picture is scaled, and is skipped when drawn at its own size.
  p.setRenderHint(QPainter::SmoothPixmapTransform, hedef.size() != QSizeF(kare.size()));
  p.drawImage(hedef, kare);
}

// ---------------------------------------------------------------- zoom and pan

void GoruntuleyiciEkrani::_yakinlikUygula(double z, QPointF istenen) {
  const QRectF r = resimAlani();
  // Zooms up to 1.001 snap back to fit with no pan.
  if (z > 1.001 && !r.isEmpty()) {
    _yakinlik = z;
    const auto eksen = [z](double a, double l, double L, double iste) {
      // On each axis, a zoomed picture at least as large as the view has its offset clamped so it
      // always covers the view. With a=0, l=1000, L=1000 and z=2, the offset stays between -1000
      // and 0. A smaller picture is centred instead.
      if (L <= l * z) return std::clamp(iste, L - (a + l) * z, -a * z);
      return (L - l * z) / 2 - a * z;
    };
    _kaydirma = QPointF(eksen(r.left(), r.width(), width(), istenen.x()),
                        eksen(r.top(), r.height(), height(), istenen.y()));
  } else {
    _yakinlik = 1.0;
    _kaydirma = QPointF();
  }
  if (_menuAcik) _menuKur();
  _yerlestir();
  update();
}

void GoruntuleyiciEkrani::_olcekle(double z, QPointF p) {
  // The zoom is held between enAzYakinlik and enFazlaYakinlik before anything else.
  z = std::clamp(z, enAzYakinlik, enFazlaYakinlik);
  // The point p keeps the same picture spot under it. With p 500, offset 0 and a zoom going from 1
  // to 2, the new offset is 500 - 500*2 = -500.
  const QPointF istenen = p - (p - _kaydirma) * (z / _yakinlik);
  _yakinlikUygula(z, istenen);
}

void GoruntuleyiciEkrani::_yakinlikAdim(bool iceri) {
  // Steps are x1.25 in and x0.8 out, around the screen's centre. 0.8 is the inverse, so in then
  // out returns to the same zoom.
  _olcekle(_yakinlik * (iceri ? 1.25 : 0.8), QPointF(width() / 2.0, height() / 2.0));
}

void GoruntuleyiciEkrani::sigdir() { _yakinlikUygula(1.0, QPointF()); }

void GoruntuleyiciEkrani::gercekBoyut() {
  const QRectF r = resimAlani();
  if (r.isEmpty() || !_servis) return;
  // The zoom at which one frame pixel meets one device pixel, never below fit. A 1920 wide frame
  // fitted to 960 logical px at ratio 1 gives z = 2.
  const double z = std::max(1.0, _servis->sonKare.width() / (r.width() * devicePixelRatioF()));
  _olcekle(z, QPointF(width() / 2.0, height() / 2.0));
}

void GoruntuleyiciEkrani::_kenardaKaydir(QPointF n) {
  const double W = width(), H = height();
  QPointF yeni = _kaydirma;
  // The pointer's depth into the kenarPayi band on each side moves the pan by that much.
  // _yakinlikUygula then clamps it at the picture's edge.
  if (n.x() < kenarPayi)
    yeni.rx() += kenarPayi - n.x();
  else if (n.x() > W - kenarPayi)
    yeni.rx() -= n.x() - (W - kenarPayi);
  if (n.y() < kenarPayi)
    yeni.ry() += kenarPayi - n.y();
  else if (n.y() > H - kenarPayi)
    yeni.ry() -= n.y() - (H - kenarPayi);
  if (yeni != _kaydirma) _yakinlikUygula(_yakinlik, yeni);
}

std::optional<QPointF> GoruntuleyiciEkrani::_normalize(const QPointF& nokta) const {
  const QRectF r = resimAlani();
  if (r.isEmpty()) return std::nullopt;
  // Undoes pan and zoom, then the fit. Points on the bars or beyond the picture give nullopt and
  // so send nothing.
  const QPointF p = (nokta - _kaydirma) / _yakinlik;
  const double x = (p.x() - r.left()) / r.width(), y = (p.y() - r.top()) / r.height();
  if (x < 0 || x > 1 || y < 0 || y > 1) return std::nullopt;
  return QPointF(x, y);
}

int GoruntuleyiciEkrani::_ustBosluk() const {
  // While the menu is open, the value frozen when it opened is returned.
  if (_donukBosluk) return *_donukBosluk;
  if (!_servis || !_servis->serit) return 0;
  const QRectF r = resimAlani();
  if (r.isEmpty()) return 0;
  const QRectF& s = *_servis->serit;
  // serit is given as fractions of the frame and is mapped to widget pixels through fit, zoom and
  // pan.
  const auto esle = [&](double fx, double fy) {
    return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height()) * _yakinlik + _kaydirma;
  };
  const QPointF sol = esle(s.left(), s.top()), sag = esle(s.left() + s.width(), s.top() + s.height());
  const double b = width() / 2.0, c = std::min(b, 190.0);
  // If the strip overlaps the middle band (up to 190 px either side of centre) and lies partly
  // between y 0 and 64, the toolbar moves to 4 px below its bottom.
  if (sag.x() > b - c && sol.x() < b + c && sol.y() < 64 && sag.y() > 0) return int(std::ceil(sag.y())) + 4;
  return 0;
}

// ---------------------------------------------------------------- input

bool GoruntuleyiciEkrani::_girdiAcik() const { return _servis && _servis->_girdiAcik(); }

void GoruntuleyiciEkrani::_gonder(const Kontrol::Mesaj& m) {
  // Messages are dropped while the service has input closed or no sender is set.
  if (_girdiAcik() && girdiGonder) girdiGonder(m);
}

void GoruntuleyiciEkrani::_hareketiGonder() {
  // Only the newest pending point is sent, and nothing is sent if a button change has already
  // taken it.
  _hareketPlanli = false;
  if (!_bekleyenHareket) return;
  const QPointF n = *_bekleyenHareket;
  _bekleyenHareket.reset();
  _gonder(fareMesaji(n));
}

void GoruntuleyiciEkrani::_fareHareket(QPointF p) {
  // The toolbar check runs for every move, inside the picture or not.
  if (_cubukBolgesinde(p)) _cubuguGoster();
  // Edge panning applies only while zoomed in.
  if (_yakinlik > 1.0) _kenardaKaydir(p);
  const auto n = _normalize(p);
  // Moves off the picture or while input is closed are not queued.
  if (!n || !_girdiAcik()) return;
  _bekleyenHareket = n;
  if (!_hareketPlanli) {
    _hareketPlanli = true;
    _hareketZamanlayici.start();
  }
}

void GoruntuleyiciEkrani::_dugmeGuncelle(const QMouseEvent* e) {
  if (e->deviceType() != QInputDevice::DeviceType::Mouse) return;  // touch and pen are not mice
  const int basili = int(e->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
  // A button whose press only showed the toolbar stays unknown to the remote side until released.
  _yutulanDugmeler &= basili;
  const int yeni = basili & ~_yutulanDugmeler;
  // Nothing is sent unless the set of reported buttons differs from the last one sent (_dugmeler).
  if (yeni == _dugmeler) return;
  if (const auto n = _normalize(e->position())) {
    // The press lands where the pointer is now; an older pending move would come after it.
    _bekleyenHareket.reset();
    _gonder(fareMesaji(*n));
  }
  // Primary, middle, secondary: mask bits 1, 4, 2 are button numbers 0, 1, 2.
  const std::pair<int, int> sira[] = {{1, 0}, {4, 1}, {2, 2}};
  for (const auto& [bit, no] : sira) {
    const bool once = _dugmeler & bit, simdi = yeni & bit;
    // One up or down message goes out per changed button, in the fixed order primary, middle,
    // secondary.
    if (once != simdi) _gonder(dugmeMesaji(simdi, no));
  }
  _dugmeler = yeni;
}

void GoruntuleyiciEkrani::mousePressEvent(QMouseEvent* e) {
  e->accept();
  // The hidden toolbar takes no pointer: a press on its place is meant for it,
  // so it shows the toolbar instead of clicking whatever lies beneath remotely.
  const int dugme = int(e->button() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
  const bool bagli = _servis && _servis->durum == GoruntuleyiciDurum::bagli;
  // Only a pointer-button press counts here, and only while connected with the toolbar hidden.
  if (bagli && dugme && !_cubukGorunur && _cubuk->geometry().contains(e->position().toPoint())) {
    _yutulanDugmeler |= dugme;
    _cubuguGoster();
    return;
  }
  // Any other press closes an open menu and takes keyboard focus before being sent.
  if (_menuAcik) menuKapat();
  setFocus(Qt::MouseFocusReason);
  _dugmeGuncelle(e);
}

void GoruntuleyiciEkrani::mouseMoveEvent(QMouseEvent* e) {
  // Button state is rechecked on moves only while some button is held, and the move itself is
  // handled after that.
  if (e->buttons() != Qt::NoButton) _dugmeGuncelle(e);
  _fareHareket(e->position());
  e->accept();
}

void GoruntuleyiciEkrani::mouseReleaseEvent(QMouseEvent* e) {
  // Each release goes through the same comparison, which sends the button-up or clears a swallowed
  // bit.
  _dugmeGuncelle(e);
  e->accept();
}

void GoruntuleyiciEkrani::wheelEvent(QWheelEvent* e) {
  e->accept();
  // Scroll amounts in logical pixels, positive towards the user and to the
  // right; a notch of a classic wheel (120) is 20 pixels.
  const QPointF delta = !e->pixelDelta().isNull() ? -QPointF(e->pixelDelta()) : -QPointF(e->angleDelta()) / 6.0;
  if (e->modifiers() & Qt::ControlModifier) {
    // Ctrl with the wheel zooms around the pointer instead of scrolling. Turning the wheel away
    // from the user gives a negative delta and zooms in by 1.25. The opposite direction zooms out
    // by 0.8.
    _olcekle(_yakinlik * (delta.y() >= 0 ? 0.8 : 1.25), e->position());
    return;
  }
  // Amounts go out times 6, so a 20 px notch is sent as 120.
  _gonder(Kontrol::Tekerlek{int(std::lround(delta.x() * 6)), int(std::lround(delta.y() * 6))});
}

bool GoruntuleyiciEkrani::event(QEvent* e) {
  // Window shortcuts never see a key meant for the remote side.
  if (e->type() == QEvent::ShortcutOverride) {
    e->accept();
    return true;
  }
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    // Keys are taken here before QWidget::event, which would use Tab and Backtab to move focus
    // instead of delivering them.
    _tus(static_cast<QKeyEvent*>(e));
    return true;
  }
  return QWidget::event(e);
}

// Both handlers forward to _tus, for key events that reach them without passing through event().
void GoruntuleyiciEkrani::keyPressEvent(QKeyEvent* e) { _tus(e); }
void GoruntuleyiciEkrani::keyReleaseEvent(QKeyEvent* e) { _tus(e); }

void GoruntuleyiciEkrani::_tus(QKeyEvent* e) {
  e->accept();
  const bool basildi = e->type() == QEvent::KeyPress;
  // Escape on the password card gives up, as its "Vazgeç" does.
  if (basildi && e->key() == Qt::Key_Escape && _servis && _servis->durum == GoruntuleyiciDurum::parolaGerekli) {
    // Escape cancels once per physical press, and auto-repeats are ignored.
    if (!e->isAutoRepeat()) _birinci->click();
    return;
  }
  // Qt reports auto-repeat as press/release pairs: the release is not a key-up.
  if (!basildi && e->isAutoRepeat()) return;
  const auto kod = TusKodlari::olaydan(*e);
  // F11 toggles local full screen and is never sent to the remote side, in either press or
  // release.
  if (e->key() == Qt::Key_F11 || kod == QLatin1String("F11")) {
    if (basildi && !e->isAutoRepeat()) _tamEkran();
    return;
  }
  // A key with no code, or any key while input is closed, is neither sent nor recorded as held.
  if (!kod || !_girdiAcik()) return;
  // A paste is the first press of Ctrl+V or Shift+Insert. It is queued so the clipboard goes out
  // before the key.
  const bool yapistir = basildi && !e->isAutoRepeat() &&
                        ((*kod == QLatin1String("KeyV") && (e->modifiers() & Qt::ControlModifier)) ||
                         (*kod == QLatin1String("Insert") && (e->modifiers() & Qt::ShiftModifier)));
  // Held keys are tracked as a set, so auto-repeat presses add nothing new and each key gets one
  // release on focus loss or teardown.
  if (basildi)
    _basiliTuslar.insert(*kod);
  else
    _basiliTuslar.remove(*kod);
  _zincireEkle(yapistir, tusMesaji(basildi, *kod));
}

void GoruntuleyiciEkrani::_zincireEkle(bool pano, Kontrol::Mesaj mesaj) {
  _zincir.push_back(ZincirAdimi{pano, std::move(mesaj)});
  // A runner is started only when none is running. A running one picks up the new step from the
  // shared queue.
  if (!_zincirCalisiyor) HataKancalari::arkaplanda(_zinciriIsle());
}

QCoro::Task<void> GoruntuleyiciEkrani::_zinciriIsle() {
  // Key messages leave one after another; a paste first sends the clipboard
  // and waits for it, so the remote side pastes what is here.
  const std::shared_ptr<bool> canli = _canli;
  _zincirCalisiyor = true;
  while (*canli && !_zincir.empty()) {
    ZincirAdimi adim = std::move(_zincir.front());
    _zincir.pop_front();
    if (adim.pano && panoGonder) {
      QCoro::Task<void> gorev = panoGonder();
      // The next key waits for the clipboard send to finish, and the flag is checked again after
      // it.
      co_await std::move(gorev);
      if (!*canli) co_return;
    }
    _gonder(adim.mesaj);
  }
  _zincirCalisiyor = false;
}

void GoruntuleyiciEkrani::_tumunuBirak() {
  const QSet<QString> tuslar = std::exchange(_basiliTuslar, {});
  // Key-ups go through the queue so they follow any keys still waiting. Button-ups are sent at
  // once.
  for (const QString& kod : tuslar) _zincireEkle(false, tusMesaji(false, kod));
  const std::pair<int, int> sira[] = {{1, 0}, {4, 1}, {2, 2}};
  for (const auto& [bit, no] : sira)
    if (_dugmeler & bit) _gonder(dugmeMesaji(false, no));
  _dugmeler = 0;
}

void GoruntuleyiciEkrani::focusOutEvent(QFocusEvent* e) {
  // Losing focus releases everything, so no key or button stays held remotely while another window
  // takes the keyboard.
  _tumunuBirak();
  QWidget::focusOutEvent(e);
}

void GoruntuleyiciEkrani::_tamEkran() {
  if (!_servis) return;
  const bool ac = !_servis->tamEkran;
  // The window is switched first, then the flag is flipped and degisti emitted, so yenile updates
  // the button's icon and tooltip.
  if (pencereTamEkran) pencereTamEkran(ac);
  _servis->tamEkran = ac;
  emit _servis->degisti();
  if (_servis && _servis->durum == GoruntuleyiciDurum::bagli) setFocus(Qt::OtherFocusReason);
}

std::vector<GoruntuleyiciEkrani::Kisayol> GoruntuleyiciEkrani::_kisayollar(int platform) {
  // Each entry lists key codes pressed in order. Platform 5 gets the launcher list, and every
  // other platform gets the Start-menu list.
  std::vector<Kisayol> l;
  if (platform == 5) {
    // A Linux desktop has no Start menu or Task Manager: its own launcher and run dialog.
    l.push_back({t("Uygulama menüsü (Super)"), {QStringLiteral("MetaLeft")}});
    l.push_back({QStringLiteral("Alt + Tab"), {QStringLiteral("AltLeft"), QStringLiteral("Tab")}});
    l.push_back({t("Komut çalıştır (Alt + F2)"), {QStringLiteral("AltLeft"), QStringLiteral("F2")}});
    l.push_back({t("Pencereyi kapat (Alt + F4)"), {QStringLiteral("AltLeft"), QStringLiteral("F4")}});
    return l;
  }
  l.push_back({t("Başlat menüsü (Win)"), {QStringLiteral("MetaLeft")}});
  l.push_back({QStringLiteral("Alt + Tab"), {QStringLiteral("AltLeft"), QStringLiteral("Tab")}});
  l.push_back({t("Masaüstünü göster (Win + D)"), {QStringLiteral("MetaLeft"), QStringLiteral("KeyD")}});
  l.push_back({t("Görev Yöneticisi (Ctrl + Shift + Esc)"),
               {QStringLiteral("ControlLeft"), QStringLiteral("ShiftLeft"), QStringLiteral("Escape")}});
  l.push_back({t("Pencereyi kapat (Alt + F4)"), {QStringLiteral("AltLeft"), QStringLiteral("F4")}});
  return l;
}

void GoruntuleyiciEkrani::kisayolGonder(const Kisayol& k) {
  // Keys go down in order and up in reverse: Ctrl, Shift, Esc down, then Esc, Shift, Ctrl up. All
  // go through the queue, after any keys already waiting.
  for (const QString& tus : k.tuslar) _zincireEkle(false, tusMesaji(true, tus));
  for (auto it = k.tuslar.rbegin(); it != k.tuslar.rend(); ++it) _zincireEkle(false, tusMesaji(false, *it));
  menuKapat();
  setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- toolbar and menu

void GoruntuleyiciEkrani::_cubuguGoster() {
  _gizlemeZamanlayici.stop();
  // The deadline is kept in microseconds on _saat's clock, and _gizlemeDenetle compares against it
  // when the timer fires.
  _gizlemeAni = _saat->simdiUs() + qint64(cubukGizlemeMs) * 1000;
  const bool degisti = !_cubukGorunur;
  _cubukGorunur = true;
  // The fade is triggered only when the toolbar was hidden. A call while it is shown only pushes
  // the deadline back.
  if (degisti) _gorunurlukUygula();
  _gizlemeZamanlayici.start(cubukGizlemeMs);
}

bool GoruntuleyiciEkrani::_uzerinde() const {
  // The pointer counts as resting only on a piece that is actually shown, so stale hover flags of
  // a hidden piece do not keep the toolbar.
  return (_cubukUstunde && _cubuk->isVisible()) || (_menuUstunde && _menuAcik && _menu->isVisible());
}

bool GoruntuleyiciEkrani::_cubukBolgesinde(QPointF p) const {
  if (p.y() < ustBolge) return true;
  // Below the host's strip the toolbar sits lower than the top band: its
  // column from the top down to it counts as well, hidden or not.
  const QRect c = _cubuk->geometry();
  // The column is the toolbar's width widened by cubukPayi on each side, from the top down to
  // cubukPayi below the toolbar.
  return QRectF(c.left() - cubukPayi, 0, c.width() + 2 * cubukPayi, c.bottom() + 1 + cubukPayi).contains(p);
}

void GoruntuleyiciEkrani::_gizlemeDenetle() {
  if (!_cubukGorunur) return;
  // The pointer on the toolbar or the open menu keeps it; leaving starts the time again.
  if (_uzerinde()) return;
  const qint64 kalanUs = _gizlemeAni - _saat->simdiUs();
  if (kalanUs > 0) {
    // The timer may fire before the recorded deadline, so it is re-armed for the rest, rounded up
    // to whole milliseconds: 1500 µs becomes 2 ms.
    _gizlemeZamanlayici.start(int((kalanUs + 999) / 1000));
    return;
  }
  // An open menu keeps the toolbar; closing the menu starts the timer again.
  if (_menuAcik) return;
  _cubukGorunur = false;
  _gorunurlukUygula();
}

void GoruntuleyiciEkrani::menuAcKapat() {
  if (_menuAcik) {
    menuKapat();
    return;
  }
  // The open menu stays where it opened: zooming from it moves the strip in
  // the picture, and the menu would jump away from under the pointer.
  _donukBosluk = _ustBosluk();
  _menuAcik = true;
  _menuKur();
  _gorunurlukUygula();
  _yerlestir();
  _cubuguGoster();
}

void GoruntuleyiciEkrani::menuKapat() {
  if (!_menuAcik) return;
  _menuAcik = false;
  _menuUstunde = false;
  // Closing releases the frozen gap and restarts the hide time, so the toolbar stays a while after
  // the menu goes.
  _donukBosluk.reset();
  _gorunurlukUygula();
  _yerlestir();
  _cubuguGoster();
}

void GoruntuleyiciEkrani::_menuKur() {
  if (!_servis) return;
  GoruntuleyiciServisi& s = *_servis;
  // A fresh content widget is built on every call and handed to the menu, so each rebuild reflects
  // the current state and zoom.
  auto* icerik = new QWidget;
  auto* v = new QVBoxLayout(icerik);
  v->setContentsMargins(14, 12, 14, 14);
  v->setSpacing(6);
  const auto bolum = [&](const QString& baslik) {
    auto* l = new QLabel(buyukHarf(baslik), icerik);
    l->setObjectName(QStringLiteral("menuBolumu"));
    l->setProperty("anahtar", baslik);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 1px;"
                                    " background: transparent; padding-top: 6px;")
                         .arg(KoyuKatman::soluk.name()));
    v->addWidget(l);
  };

  // Screens: only when there is a choice.
  if (s.ekranlar.size() >= 2) {
    bolum(t("Ekranlar"));
    auto* izgara = new QGridLayout;
    izgara->setSpacing(6);
    int i = 0;
    for (const UzakEkran& e : s.ekranlar) {
      // The host names its screens in its own language; the viewer says it in its own.
      const QString etiket = e.birincil ? t("Birincil") : t("Ekran {0}{1}", {i + 1, QString()});
      auto* kart = new EkranKarti(i + 1, etiket, s.aktifEkran && *s.aktifEkran == e.id, icerik);
      kart->setObjectName(QStringLiteral("ekranKarti"));
      const QString id = e.id;
      // The card captures only the screen's id, and selecting it also closes the menu.
      connect(kart, &QAbstractButton::clicked, this, [this, id] {
        if (_servis) _servis->ekranSec(id);
        menuKapat();
      });
      // Screen cards fill a two-column grid: 0 at (0,0), 1 at (0,1), 2 at (1,0).
      izgara->addWidget(kart, i / 2, i % 2);
      ++i;
    }
    v->addLayout(izgara);
  }

  // View.
  bolum(t("Görünüm"));
  auto* gorunum = new QHBoxLayout;
  gorunum->setSpacing(6);
  auto* sigdirD = new MenuDugmesi(t("Sığdır"), Simge::sigdir, icerik);
  sigdirD->setObjectName(QStringLiteral("menuSigdir"));
  // "Sığdır" is highlighted only while the zoom is exactly 1.
  sigdirD->vurguAyarla(_yakinlik == 1.0);
  connect(sigdirD, &QAbstractButton::clicked, this, [this] {
    sigdir();
    menuKapat();
  });
  auto* gercek = new MenuDugmesi(t("Gerçek boyut"), Simge::gercekBoyut, icerik);
  gercek->setObjectName(QStringLiteral("menuGercekBoyut"));
  connect(gercek, &QAbstractButton::clicked, this, [this] {
    gercekBoyut();
    menuKapat();
  });
  gorunum->addWidget(sigdirD, 1);
  gorunum->addWidget(gercek, 1);
  v->addLayout(gorunum);
  auto* yakin = new QHBoxLayout;
  yakin->setSpacing(6);
  auto* uzak = new MenuDugmesi(QString(), Simge::eksi, icerik);
  uzak->setObjectName(QStringLiteral("menuUzaklastir"));
  uzak->setToolTip(t("Uzaklaştır"));
  uzak->setFixedWidth(40);
  // Zooming out is disabled at fit. Zooming in is always enabled, and _olcekle holds the result at
  // the upper limit.
  uzak->setEnabled(_yakinlik > 1.0);
  connect(uzak, &QAbstractButton::clicked, this, [this] { _yakinlikAdim(false); });
  auto* oran = new QLabel(yuzde(_yakinlik), icerik);
  oran->setObjectName(QStringLiteral("menuYakinlik"));
  oran->setAlignment(Qt::AlignCenter);
  oran->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600; background: transparent;")
                          .arg(KoyuKatman::yazi.name()));
  auto* yakinD = new MenuDugmesi(QString(), Simge::arti, icerik);
  yakinD->setObjectName(QStringLiteral("menuYakinlastir"));
  yakinD->setToolTip(t("Yakınlaştır"));
  yakinD->setFixedWidth(40);
  connect(yakinD, &QAbstractButton::clicked, this, [this] { _yakinlikAdim(true); });
  yakin->addWidget(uzak);
  yakin->addWidget(oran, 1);
  yakin->addWidget(yakinD);
  v->addLayout(yakin);

  // Shortcuts: keys the local system would keep for itself.
  // Shown but disabled while input cannot go through, so the user sees why.
  if (s.kanalAcik && s.kontrolAcik && s.uzakPlatform != 3) {
    bolum(t("Kısayollar"));
    for (const Kisayol& k : _kisayollar(s.uzakPlatform)) {
      auto* d = new MenuDugmesi(k.etiket, Simge::klavye, icerik);
      d->setObjectName(QStringLiteral("kisayol"));
      d->setEnabled(_girdiAcik());
      connect(d, &QAbstractButton::clicked, this, [this, k] { kisayolGonder(k); });
      v->addWidget(d);
    }
  }

  // Control. When the host's user has taken it away, the switch stays visible,
  // off and locked, with the reason under it.
  if (s.kanalAcik) {
    bolum(t("Kontrol"));
    auto* satir = new QHBoxLayout;
    auto* etiket = new QLabel(t("Fare ve klavye kontrolü"), icerik);
    etiket->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;")
                              .arg(KoyuKatman::yazi.name()));
    auto* anahtar = new Anahtar(icerik);
    anahtar->setObjectName(QStringLiteral("kontrolAnahtari"));
    // The switch is on only when the host allows control and it is enabled locally. It cannot be
    // changed while the host disallows it.
    anahtar->setChecked(s.kontrolIzinli && s.kontrolAcik);
    anahtar->setEnabled(s.kontrolIzinli);
    connect(anahtar, &QAbstractButton::clicked, this, [this](bool acik) {
      if (_servis) _servis->kontrolAyarla(acik);
    });
    satir->addWidget(etiket, 1);
    satir->addWidget(anahtar);
    v->addLayout(satir);
    if (!s.kontrolIzinli) {
      auto* neden = new QLabel(t("Karşı taraf fare ve klavye kontrolüne izin vermiyor."), icerik);
      neden->setObjectName(QStringLiteral("kontrolKapaliNedeni"));
      neden->setWordWrap(true);
      neden->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                               .arg(KoyuKatman::soluk.name()));
      v->addWidget(neden);
    }
  }

  // Files.
  if (s.kanalAcik) {
    bolum(t("Dosyalar"));
    auto* gonder = new MenuDugmesi(t("Dosya gönder"), Simge::dosyaGonder, icerik);
    gonder->setObjectName(QStringLiteral("menuDosyaGonder"));
    gonder->setEnabled(s.dosyaGonderilebilir());
    connect(gonder, &QAbstractButton::clicked, this, [this] {
      menuKapat();
      if (dosyaSecimiAc) dosyaSecimiAc();
    });
    v->addWidget(gonder);
    if (!s.dosyaAlimiAcik) {
      auto* neden = new QLabel(t("Karşı taraf dosya alımına izin vermiyor."), icerik);
      neden->setObjectName(QStringLiteral("dosyaKapaliNedeni"));
      neden->setWordWrap(true);
      neden->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                               .arg(KoyuKatman::soluk.name()));
      v->addWidget(neden);
    }
  }

  // Connection information.
  bolum(t("Bağlantı bilgisi"));
  const auto satirEkle = [&](const QString& etiket, const QString& deger) {
    auto* b = new BilgiSatiri(etiket, deger, icerik);
    b->setObjectName(QStringLiteral("bilgiSatiri"));
    v->addWidget(b);
  };
  satirEkle(t("Cihaz"), _numaraMetni);
  if (s.sonOlcum) {
    const AnlikIstatistik& o = *s.sonOlcum;
    // A connection type of 2 is shown as TURN and anything else as P2P.
    satirEkle(t("Bağlantı yolu"), o.baglantiTuru == 2 ? QStringLiteral("TURN") : QStringLiteral("P2P"));
    satirEkle(t("Kare hızı"), QString::number(std::lround(o.kareHizi)) + QStringLiteral(" fps"));
    satirEkle(t("Gecikme"), QString::number(std::lround(o.gidisDonus)) + QStringLiteral(" ms"));
    satirEkle(t("Çözünürlük"),
              o.cozunurluk && !o.cozunurluk->isEmpty() ? *o.cozunurluk : QStringLiteral("—"));
    // bitHizi is divided by 1000 with one decimal: 2500 shows as "2.5 Mbps". Packet loss appears
    // only above 0.5.
    satirEkle(t("Bit hızı"), QString::number(o.bitHizi / 1000.0, 'f', 1) + QStringLiteral(" Mbps"));
    if (o.paketKaybi > 0.5) satirEkle(t("Paket kaybı"), QStringLiteral("%") + QString::number(o.paketKaybi, 'f', 1));
  }
  v->addStretch(1);
  _menu->icerikAyarla(icerik);
  _yerlestir();
}

// ---------------------------------------------------------------- files

namespace {
// The local files among dragged addresses.
QStringList yerelDosyalar(const QMimeData* veri) {
  QStringList l;
  // A null mime object or one without URLs gives an empty list, and non-local URLs are skipped.
  if (!veri || !veri->hasUrls()) return l;
  for (const QUrl& u : veri->urls())
    if (u.isLocalFile()) l << u.toLocalFile();
  return l;
}
}  // namespace

void GoruntuleyiciEkrani::dosyalariGonder(const QStringList& yollar) {
  // Files are silently ignored while sending is not possible. Focus returns here so keys keep
  // reaching the remote side after the dialog.
  if (!_servis || !_servis->dosyaGonderilebilir()) return;
  _servis->dosyaGonderimi().ekle(yollar);
  setFocus(Qt::OtherFocusReason);
}

void GoruntuleyiciEkrani::dragEnterEvent(QDragEnterEvent* e) {
  // A drag is accepted only while sending is possible and at least one dragged item is a local
  // file.
  if (_servis && _servis->dosyaGonderilebilir() && !yerelDosyalar(e->mimeData()).isEmpty())
    e->acceptProposedAction();
  else
    e->ignore();
}

void GoruntuleyiciEkrani::dragMoveEvent(QDragMoveEvent* e) {
  // The same check runs on each move, so the accepted state follows any change in the service
  // during the drag.
  if (_servis && _servis->dosyaGonderilebilir() && !yerelDosyalar(e->mimeData()).isEmpty())
    e->acceptProposedAction();
  else
    e->ignore();
}

void GoruntuleyiciEkrani::dropEvent(QDropEvent* e) {
  const QStringList yollar = yerelDosyalar(e->mimeData());
  // The drop is checked again before sending, and only the local files are passed on.
  if (yollar.isEmpty() || !_servis || !_servis->dosyaGonderilebilir()) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  dosyalariGonder(yollar);
}
