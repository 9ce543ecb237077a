/*
 * Builds the sign-in panel as a widget tree that `_kur` throws away and rebuilds whenever its
 * state changes: the wide or narrow form (split at `genisEsik`), the busy flag, the browser wait,
 * or the error text. Typed e-mail and password, remember-me and password visibility live in
 * members, so each rebuild puts them back into fresh widgets. `_gir` and `_googleIle` set the busy
 * state, rebuild, then run the account service call as a background coroutine. When it finishes,
 * the coroutine either calls the success callback or stores the returned error and rebuilds again.
 * A QPointer lets the coroutine notice that the panel was destroyed while it awaited.
 */
#include "arayuz/kabuk/GirisPaneli.h"

#include "arayuz/GoogleLogosu.h"
#include "arayuz/ZelvanoTema.h"
#include "arayuz/SimgeGorunumu.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "hesap/HesapServisi.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A small turning arc for busy buttons and the waiting view.
class Donen : public QWidget {
 public:
  // Spinner for busy buttons and the waiting view: a 270-degree arc that a timer parented to the
  // widget turns and repaints.
  Donen(int boyut, QColor renk, QWidget* ust) : QWidget(ust), _renk(std::move(renk)) {
    setFixedSize(boyut, boyut);
    auto* z = new QTimer(this);
    connect(z, &QTimer::timeout, this, [this] {
      // Steps 30 degrees every 80 ms, so one full turn is 12 ticks, or 960 ms; the modulo keeps
      // the angle in 0..330.
      _aci = (_aci + 30) % 360;
      update();
    });
    z->start(80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen width grows with the widget but never drops below 2: the 36 px waiting spinner gets 4
    // px, the 18 px button spinner gets 2 px. The arc's rectangle is inset by that width so the
    // round caps are not clipped at the edges.
    const qreal k = qMax(2.0, width() / 9.0);
    p.setPen(QPen(_renk, k, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree; negating the growing angle makes the start
    // point move clockwise.
    p.drawArc(QRectF(k, k, width() - 2 * k, height() - 2 * k), -_aci * 16, 270 * 16);
  }

 private:
  QColor _renk;
  int _aci = 0;
};

// Introduction column on a gradient of the primary colour.
class Tanitim : public QWidget {
 public:
  // Introduction column shown only in the wide form: a fixed 300 px wide title, three
  // icon-and-text rows and a closing note. All labels have transparent backgrounds so the painted
  // gradient shows through.
  explicit Tanitim(QWidget* ust) : QWidget(ust) {
    setObjectName(QStringLiteral("tanitim"));
    setFixedWidth(300);
    auto* d = new QVBoxLayout(this);
    d->setContentsMargins(24, 26, 24, 22);
    d->setSpacing(14);
    auto* baslik = new QLabel(t("{0} hesabınızla daha fazlası", {QStringLiteral("Zelvano")}), this);
    baslik->setWordWrap(true);
    baslik->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700; background: transparent;"));
    d->addWidget(baslik);
    d->addSpacing(4);
    const std::pair<Simge, QString> satirlar[] = {
        {Simge::ekranPaylasimiCizgi, t("Cihazlarınıza her yerden tek tıkla bağlanın")},
        {Simge::kisiler, t("Adres defteriniz ve favorileriniz her bilgisayarda aynı")},
        {Simge::onay, t("Planınızın hakları bu bilgisayarda da geçerli olur")},
    };
    for (const auto& [simge, metin] : satirlar) {
      auto* satir = new QHBoxLayout;
      satir->setSpacing(10);
      satir->addWidget(new SimgeGorunumu(simge, 18, Qt::white, this), 0, Qt::AlignTop);
      auto* e = new QLabel(metin, this);
      e->setWordWrap(true);
      e->setStyleSheet(QStringLiteral("color: white; font-size: 13px; background: transparent;"));
      satir->addWidget(e, 1);
      d->addLayout(satir);
    }
    d->addStretch(1);
    auto* alt = new QLabel(t("Giriş isteğe bağlıdır: hesapsız da bağlanabilir ve bağlantı kabul edebilirsiniz."), this);
    alt->setWordWrap(true);
    alt->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px; background: transparent;"));
    d->addWidget(alt);
  }

 protected:
  // Fills a 6 px rounded rectangle with a diagonal gradient that runs from the brand colour at the
  // top-left to that colour mixed 35% towards black at the bottom-right.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor m(ZelvanoTema::marka);
    QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
    g.setColorAt(0, m);
    g.setColorAt(1, ZelvanoTema::karisim(m, Qt::black, 0.35));
    QPainterPath yol;
    yol.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(yol, g);
  }
};

// Grey caption placed above each input field.
QLabel* alanEtiketi(const QString& metin, QWidget* ust) {
  auto* e = new QLabel(metin, ust);
  e->setStyleSheet(QStringLiteral("font-size: 13px; color: #8391a2;"));
  return e;
}

QPushButton* metinDugmesi(const QString& metin, QWidget* ust) {
  auto* d = new QPushButton(metin, ust);
  // Tags the button with the dynamic property `rol`, which style-sheet selectors can match; the
  // same property marks the framed and filled buttons further down.
  d->setProperty("rol", "metin");
  d->setCursor(Qt::PointingHandCursor);
  return d;
}

}  // namespace

GirisPaneli::GirisPaneli(HesapServisi& hesap, std::function<void()> girisYapildi, QWidget* ust)
    : QFrame(ust), _hesap(hesap), _girisYapildi(std::move(girisYapildi)) {
  setObjectName(QStringLiteral("girisPaneli"));
  setMaximumWidth(960);
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  setStyleSheet(QStringLiteral("QFrame#girisPaneli { background: %1; border: 1px solid %2; border-radius: 6px; }")
                    .arg(r.yuzey.name(), r.cerceveVaryant.name()));
  auto* golge = new QGraphicsDropShadowEffect(this);
  golge->setBlurRadius(18);
  golge->setOffset(0, 3);
  golge->setColor(QColor(0, 0, 0, 18));
  setGraphicsEffect(golge);
  // The e-mail field starts with the last e-mail the account service remembers, or empty when it
  // has none.
  _epostaMetni = _hesap.sonEposta.value_or(QString());
  // Default opener hands the portal address to the system browser.
  _webAc = [](const QString& adres) { QDesktopServices::openUrl(QUrl(adres)); };
  // Zero-margin layout that holds only the content widget `_kur` swaps in and out.
  auto* d = new QVBoxLayout(this);
  d->setContentsMargins(0, 0, 0, 0);
  // The first build is always narrow, because `_genis` starts false; the first resize to 720 px or
  // more rebuilds it wide.
  _kur();
}

GirisPaneli::~GirisPaneli() {
  // A browser sign-in still being waited on is cancelled in the service, so that it does not go on
  // waiting for a panel that no longer exists.
  if (_tarayiciBekleniyor) _hesap.tarayiciGirisiniIptal();
}

void GirisPaneli::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  // Only crossing the threshold triggers a rebuild: 700→730 rebuilds wide, while 800→900 or
  // 730→800 keep the current widgets.
  const bool genis = width() >= genisEsik;
  if (genis != _genis) {
    _genis = genis;
    // Rebuilt after this resize: the layout must not change inside its own pass.
    QTimer::singleShot(0, this, [this] { _kur(); });
  }
}

QWidget* GirisPaneli::_bekleme() {
  // Created without a parent; adding it to the form's layout reparents it into the content that
  // `_kur` later deletes as a whole.
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("bekleme"));
  auto* d = new QVBoxLayout(w);
  d->setContentsMargins(0, 24, 0, 24);
  d->setSpacing(12);
  d->addWidget(new Donen(36, QColor(ZelvanoTema::marka), w), 0, Qt::AlignHCenter);
  auto* baslik = new QLabel(t("Tarayıcıda devam edin"), w);
  baslik->setAlignment(Qt::AlignCenter);
  baslik->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(ZelvanoTema::renkler().yuzeyUstu.name()));
  d->addWidget(baslik);
  auto* metin = new QLabel(t("Tarayıcıda giriş yapın ve \"Uygulamada oturum aç\" deyin. Bitince buraya kendiliğinden dönülür."), w);
  metin->setWordWrap(true);
  metin->setAlignment(Qt::AlignCenter);
  metin->setMaximumWidth(440);
  d->addWidget(metin, 0, Qt::AlignHCenter);
  auto* satir = new QHBoxLayout;
  satir->setSpacing(10);
  satir->addStretch(1);
  auto* yeniden = new QPushButton(Simgeler::ikon(Simge::disAc, 16, QColor(ZelvanoTema::marka)), t("Tarayıcıyı yeniden aç"), w);
  yeniden->setObjectName(QStringLiteral("yenidenAc"));
  yeniden->setProperty("rol", "cerceveli");
  // The coroutine lambda captures nothing and takes the service pointer as a parameter. Parameters
  // are copied into the coroutine frame, whereas captures would live in the temporary lambda
  // object, which is destroyed while the task is still suspended.
  connect(yeniden, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda([](HesapServisi* h) -> QCoro::Task<void> { co_await h->tarayiciyiYenidenAc(); }(&_hesap)); });
  auto* vazgec = new QPushButton(t("Vazgeç"), w);
  vazgec->setObjectName(QStringLiteral("vazgec"));
  vazgec->setProperty("rol", "metin");
  // Only asks the service to cancel and leaves the view alone; the wait flag is cleared and the
  // form rebuilt by `_googleIle`'s coroutine once its awaited call returns without a session.
  connect(vazgec, &QPushButton::clicked, this, [this] { _hesap.tarayiciGirisiniIptal(); });
  satir->addWidget(yeniden);
  satir->addWidget(vazgec);
  satir->addStretch(1);
  d->addLayout(satir);
  return w;
}

void GirisPaneli::_kur() {
  // deleteLater rather than delete: `_kur` is often reached from a signal of a widget inside this
  // content, for example the sign-in button's clicked through `_gir`. Deleting at once would
  // destroy the sender while its signal is still running.
  if (_icerik) {
    _icerik->hide();
    layout()->removeWidget(_icerik);
    _icerik->deleteLater();
  }
  // Cleared first so the public accessors return null for widgets the new build lacks; for
  // example, the waiting view has no fields or buttons.
  _eposta = nullptr;
  _sifre = nullptr;
  _hatirla = nullptr;
  _giris = nullptr;
  _google = nullptr;
  _hataKutusu = nullptr;
  _tanitim = nullptr;
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();

  auto* icerik = new QWidget(this);
  // The width decides the form, not the other way round.
  icerik->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* satir = new QHBoxLayout(icerik);
  // Side margins are 28 px wide and 22 px narrow; top and bottom are 22 px in both.
  const int yan = _genis ? 28 : 22;
  satir->setContentsMargins(yan, 22, yan, 22);
  satir->setSpacing(28);
  if (_genis) {
    _tanitim = new Tanitim(icerik);
    satir->addWidget(_tanitim);
  }
  auto* form = new QWidget(icerik);
  satir->addWidget(form, 1);
  auto* d = new QVBoxLayout(form);
  d->setContentsMargins(0, 0, 0, 0);
  d->setSpacing(12);

  // The waiting view replaces the whole form column, but in the wide layout the introduction
  // column stays beside it.
  if (_tarayiciBekleniyor) {
    d->addWidget(_bekleme());
  } else {
    const auto baslik = [&] {
      auto* b = new QLabel(t("Oturum açın"), form);
      b->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(r.yuzeyUstu.name()));
      return b;
    };
    const auto hesapYok = [&] {
      auto* s = new QHBoxLayout;
      s->setSpacing(2);
      s->addWidget(new QLabel(t("Hesabınız yok mu?"), form));
      auto* olustur = metinDugmesi(t("Hesap oluştur"), form);
      olustur->setObjectName(QStringLiteral("hesapOlustur"));
      // The sign-up page is the account service's server address with `/kayit` appended, opened
      // through `_webAc` so tests can catch it.
      connect(olustur, &QPushButton::clicked, this, [this] { _webAc(_hesap.sunucu + QStringLiteral("/kayit")); });
      s->addWidget(olustur);
      return s;
    };
    // Wide puts the sign-up link on the title row; narrow adds it as a centred row at the very end
    // instead.
    if (_genis) {
      auto* ust = new QHBoxLayout;
      ust->addWidget(baslik());
      ust->addStretch(1);
      ust->addLayout(hesapYok());
      d->addLayout(ust);
    } else {
      d->addWidget(baslik());
    }

    // Logo and label in a row of their own: the button's icon would touch the text.
    _google = new QPushButton(form);
    _google->setObjectName(QStringLiteral("google"));
    _google->setProperty("rol", "cerceveli");
    _google->setAccessibleName(t("Google ile devam et"));
    {
      auto* ic = new QHBoxLayout(_google);
      ic->setContentsMargins(12, 0, 12, 0);
      ic->setSpacing(10);
      ic->addStretch(1);
      // Logo and label ignore the mouse, so clicks anywhere on the button reach the button itself.
      auto* logo = new GoogleLogosu(_google);
      logo->setAttribute(Qt::WA_TransparentForMouseEvents);
      ic->addWidget(logo);
      auto* etiket = new QLabel(t("Google ile devam et"), _google);
      etiket->setAttribute(Qt::WA_TransparentForMouseEvents);
      etiket->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: %1; background: transparent;")
                                .arg(_mesgul ? QStringLiteral("#8391a2") : r.yuzeyUstu.name()));
      ic->addWidget(etiket);
      ic->addStretch(1);
    }
    // Heights through the sheet: the application's sheet sets every button's minimum.
    _google->setStyleSheet(QStringLiteral("QPushButton { min-height: 40px; max-height: 40px; }"));
    // Disabled while busy so a second click cannot start another sign-in; `_googleIle` also
    // returns early when `_mesgul` is set.
    _google->setEnabled(!_mesgul);
    _google->setCursor(Qt::PointingHandCursor);
    connect(_google, &QPushButton::clicked, this, &GirisPaneli::_googleIle);
    d->addWidget(_google);
    auto* not_ = new QLabel(t("Tarayıcınızda açılır; Google hesabınız orada açıksa tek tıkla tamamlanır."), form);
    not_->setWordWrap(true);
    not_->setStyleSheet(QStringLiteral("font-size: 12px; color: #8391a2;"));
    d->addWidget(not_);

    auto* veya = new QHBoxLayout;
    veya->setSpacing(10);
    const auto cizgi = [&] {
      auto* c = new QFrame(form);
      c->setFixedHeight(1);
      c->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(r.cerceveVaryant.name()));
      return c;
    };
    veya->addWidget(cizgi(), 1);
    auto* veyaMetni = new QLabel(t("veya e-postayla"), form);
    veyaMetni->setStyleSheet(QStringLiteral("font-size: 12px; color: #8391a2;"));
    veya->addWidget(veyaMetni);
    veya->addWidget(cizgi(), 1);
    d->addLayout(veya);

    // Fields are filled from the stored texts, and their textChanged handlers keep those texts
    // current. This is how typed input survives a rebuild caused by a width change, an error or
    // the busy state.
    _eposta = new QLineEdit(_epostaMetni, form);
    _eposta->setObjectName(QStringLiteral("eposta"));
    _eposta->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _eposta->addAction(Simgeler::ikon(Simge::posta, 18, QColor(ZelvanoTema::gri)), QLineEdit::LeadingPosition);
    _eposta->setFixedHeight(36);
    connect(_eposta, &QLineEdit::textChanged, this, [this](const QString& m) { _epostaMetni = m; });
    _sifre = new QLineEdit(_sifreMetni, form);
    _sifre->setObjectName(QStringLiteral("sifre"));
    // Echo mode comes from `_sifreGizli`, so the chosen visibility also survives rebuilds.
    _sifre->setEchoMode(_sifreGizli ? QLineEdit::Password : QLineEdit::Normal);
    _sifre->addAction(Simgeler::ikon(Simge::kilit, 18, QColor(ZelvanoTema::gri)), QLineEdit::LeadingPosition);
    _sifre->setFixedHeight(36);
    // The trailing eye action's icon and tooltip describe what a click will do: while hidden it
    // offers "show", while shown it offers "hide".
    QAction* goster = _sifre->addAction(
        Simgeler::ikon(_sifreGizli ? Simge::gozCizgi : Simge::gozKapali, 18, QColor(ZelvanoTema::gri)),
        QLineEdit::TrailingPosition);
    goster->setObjectName(QStringLiteral("sifreGoster"));
    goster->setToolTip(_sifreGizli ? t("Şifreyi göster") : t("Şifreyi gizle"));
    connect(goster, &QAction::triggered, this, [this, goster] {
      // Toggles in place, without a rebuild, and updates the echo mode, icon and tooltip together
      // so they stay consistent.
      _sifreGizli = !_sifreGizli;
      _sifre->setEchoMode(_sifreGizli ? QLineEdit::Password : QLineEdit::Normal);
      goster->setIcon(Simgeler::ikon(_sifreGizli ? Simge::gozCizgi : Simge::gozKapali, 18, QColor(ZelvanoTema::gri)));
      goster->setToolTip(_sifreGizli ? t("Şifreyi göster") : t("Şifreyi gizle"));
    });
    connect(_sifre, &QLineEdit::textChanged, this, [this](const QString& m) { _sifreMetni = m; });
    // Enter in the e-mail field moves to the password; Enter in the password submits, exactly as
    // the button does.
    connect(_eposta, &QLineEdit::returnPressed, this, [this] { _sifre->setFocus(); });
    connect(_sifre, &QLineEdit::returnPressed, this, &GirisPaneli::_gir);
    // Stacks a caption 4 px above its field; wide places the two pairs side by side with equal
    // stretch, narrow places them one under the other.
    const auto alan = [&](const QString& etiket, QLineEdit* e) {
      auto* s = new QVBoxLayout;
      s->setSpacing(4);
      s->addWidget(alanEtiketi(etiket, form));
      s->addWidget(e);
      return s;
    };
    if (_genis) {
      auto* ikili = new QHBoxLayout;
      ikili->setSpacing(14);
      ikili->addLayout(alan(t("E-posta"), _eposta), 1);
      ikili->addLayout(alan(t("Şifre"), _sifre), 1);
      d->addLayout(ikili);
    } else {
      d->addLayout(alan(t("E-posta"), _eposta));
      d->addLayout(alan(t("Şifre"), _sifre));
    }

    _hatirla = new QCheckBox(t("Beni hatırla"), form);
    _hatirla->setObjectName(QStringLiteral("beniHatirla"));
    // Restored from `_hatirlaDegeri`, which starts true, so remember-me is ticked until the user
    // clears it.
    _hatirla->setChecked(_hatirlaDegeri);
    connect(_hatirla, &QCheckBox::toggled, this, [this](bool a) { _hatirlaDegeri = a; });
    auto* unuttum = metinDugmesi(t("Şifremi unuttum"), form);
    unuttum->setObjectName(QStringLiteral("sifremiUnuttum"));
    connect(unuttum, &QPushButton::clicked, this, [this] { _webAc(_hesap.sunucu + QStringLiteral("/sifremi-unuttum")); });

    // While busy, the button has no text and holds a white 18 px spinner centred by a layout
    // installed on the button itself.
    _giris = new QPushButton(_mesgul ? QString() : t("Giriş yap"), form);
    _giris->setObjectName(QStringLiteral("girisYap"));
    _giris->setProperty("rol", "dolu");
    _giris->setStyleSheet(QStringLiteral("QPushButton { min-height: 38px; max-height: 38px; }"));
    _giris->setEnabled(!_mesgul);
    _giris->setCursor(Qt::PointingHandCursor);
    if (_mesgul) {
      auto* icDuzen = new QHBoxLayout(_giris);
      icDuzen->setContentsMargins(0, 0, 0, 0);
      icDuzen->addWidget(new Donen(18, Qt::white, _giris), 0, Qt::AlignCenter);
    }
    connect(_giris, &QPushButton::clicked, this, &GirisPaneli::_gir);

    auto* satir2 = new QHBoxLayout;
    satir2->setSpacing(8);
    satir2->addWidget(_hatirla);
    // Wide: remember-me, forgot-password, a stretch, then a fixed 170 px sign-in button on one
    // row. Narrow: remember-me left, forgot-password right, and a full-width button below.
    if (_genis) {
      satir2->addWidget(unuttum);
      satir2->addStretch(1);
      _giris->setFixedWidth(170);
      satir2->addWidget(_giris);
      d->addLayout(satir2);
    } else {
      satir2->addStretch(1);
      satir2->addWidget(unuttum);
      d->addLayout(satir2);
      d->addWidget(_giris);
    }

    // The error box appears only for a non-empty message. Plain-text format keeps server-supplied
    // text from being read as rich text.
    if (_hata && !_hata->isEmpty()) {
      _hataKutusu = new QLabel(form);
      _hataKutusu->setObjectName(QStringLiteral("hataKutusu"));
      _hataKutusu->setWordWrap(true);
      _hataKutusu->setTextFormat(Qt::PlainText);
      _hataKutusu->setText(*_hata);
      _hataKutusu->setStyleSheet(QStringLiteral("QLabel#hataKutusu { background: %1; color: %2; border-radius: 4px; padding: 8px 10px; }")
                                     .arg(r.hataKap.name(QColor::HexArgb), r.hataKapUstu.name()));
      d->addWidget(_hataKutusu);
    }
    if (!_genis) {
      auto* s = hesapYok();
      s->insertStretch(0, 1);
      s->addStretch(1);
      d->addLayout(s);
    }
  }
  // A taller introduction column leaves its extra height below the form, not between its rows.
  d->addStretch(1);
  layout()->addWidget(icerik);
  _icerik = icerik;
}

void GirisPaneli::_gir() {
  if (_mesgul) return;
  // The e-mail counts as empty after trimming, but the password is checked untrimmed: an e-mail of
  // "  " fails, while a password of "  " is sent.
  if (_epostaMetni.trimmed().isEmpty() || _sifreMetni.isEmpty()) {
    _hata = t("E-posta ve şifrenizi yazın.");
    _kur();
    return;
  }
  // Busy state and rebuild happen before the call starts, so the spinner and disabled buttons show
  // at once and the old error disappears.
  _mesgul = true;
  _hata.reset();
  _kur();
  QPointer<GirisPaneli> ben(this);
  // The e-mail, password, remember flag and success callback are copied into coroutine parameters,
  // so later edits or the panel's destruction do not change the request.
  HataKancalari::arkaplanda([](QPointer<GirisPaneli> ben, HesapServisi* h, QString e, QString s, bool b,
                               std::function<void()> tamam) -> QCoro::Task<void> {
    // An empty result means success; otherwise the result is the error text to show.
    const std::optional<QString> sonuc = co_await h->girisYap(e, s, b);
    if (!sonuc) {
      // On success, only the copied callback runs; it does not use the panel, so it still runs if
      // the panel is already gone.
      if (tamam) tamam();
      co_return;
    }
    // On failure, the panel is touched only if it still exists; it then leaves the busy state and
    // rebuilds to show the error.
    if (!ben) co_return;
    ben->_mesgul = false;
    ben->_hata = sonuc;
    ben->_kur();
  }(ben, &_hesap, _epostaMetni, _sifreMetni, _hatirlaDegeri, _girisYapildi));
}

void GirisPaneli::_googleIle() {
  if (_mesgul) return;
  // Sets the busy and waiting flags together, so the rebuild shows the waiting view and the
  // destructor knows to cancel if the panel dies first.
  _mesgul = true;
  _tarayiciBekleniyor = true;
  _hata.reset();
  _kur();
  QPointer<GirisPaneli> ben(this);
  HataKancalari::arkaplanda([](QPointer<GirisPaneli> ben, HesapServisi* h, bool b, std::function<void()> tamam) -> QCoro::Task<void> {
    const std::optional<QString> sonuc = co_await h->tarayicilaGiris(b);
    // Success is judged by whether the service now holds a session, not by the returned value.
    if (h->oturum) {
      // The wait flag is cleared before the callback, so a panel destroyed afterwards does not
      // cancel a sign-in that has already finished.
      if (ben) ben->_tarayiciBekleniyor = false;
      if (tamam) tamam();
      co_return;
    }
    if (!ben) co_return;
    ben->_mesgul = false;
    ben->_tarayiciBekleniyor = false;
    // Back to the form with the result as its error; an empty result, as after a cancel, shows no
    // error box.
    ben->_hata = sonuc;
    ben->_kur();
  }(ben, &_hesap, _hatirlaDegeri, _girisYapildi));
}
