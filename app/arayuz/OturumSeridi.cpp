/*
 * Builds the screen-sharing strip: a bar with a drag handle, a pulsing dot, the status and
 * viewer's name, a key icon, the duration, optional control and file toggles and two end-session
 * buttons, with a request row below it. OturumSeridi::yenile is the single refresh path: its
 * one-second timer and HostServisi::degisti both call it. It re-reads the host, restyles the
 * toggles, places the thin file-progress line, shows or hides the request row and then asks
 * PencereBoyutu for the window size. The status text is also recomputed on every resize of its
 * label through the event filter. Dragging the window goes through PencereBoyutu's strip-drag
 * calls in the mouse handlers.
 */
#include "arayuz/OturumSeridi.h"

#include "arayuz/BildirDiyalogu.h"
#include "arayuz/Kutu.h"
#include "arayuz/OturumKutusu.h"
#include "platform/PencereBoyutu.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/Saat.h"
#include "dil/Dil.h"
#include "host/DosyaAlici.h"
#include "host/HostServisi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QColor kSeritArka(0x26, 0x2d, 0x37);
const QColor kSeritYazi(0xf1, 0xf3, 0xfa);
const QColor kSeritSoluk(0xaa, 0xb8, 0xc5);

// NoFocus keeps a click on a strip button from pulling keyboard focus into the strip's window.
QPushButton* seritDugmesi(const QString& metin, const QString& ad, const QString& stil, QWidget* ust) {
  auto* b = new QPushButton(metin, ust);
  b->setObjectName(ad);
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::NoFocus);
  b->setStyleSheet(stil);
  return b;
}

// Starts with a space because it is spliced through %1 into the first rule of each button style,
// right after that rule's padding, fixing every strip button at 26 px high.
const char* kDugmeOrtak = " min-height: 26px; max-height: 26px; border-radius: 4px; font-weight: 600; font-size: 12px;";

QString hayaletStil() {
  return QStringLiteral("QPushButton { background: rgba(255,255,255,0.08); border: none; color: #f1f3fa; padding: 0 8px;%1 }"
                        " QPushButton:hover { background: rgba(255,255,255,0.16); }")
      .arg(QLatin1String(kDugmeOrtak));
}
// yenile swaps the toggles between this style when their permission is off, inviting a click, and
// hayaletStil when it is on.
QString vurguStil() {
  return QStringLiteral("QPushButton { background: #2a78d6; border: none; color: white; padding: 0 8px;%1 }"
                        " QPushButton:hover { background: #2369bd; }")
      .arg(QLatin1String(kDugmeOrtak));
}

}  // namespace

// ---------------------------------------------------------------- pulse

NabizNoktasi::NabizNoktasi(QWidget* ust) : QWidget(ust) {
  setObjectName(QStringLiteral("nabizNoktasi"));
  setFixedSize(9, 9);
  // Two 1,200 ms animations play in sequence, 0.45 to 1.0 and back, so one full pulse takes 2,400
  // ms; each value step stores the opacity and repaints.
  auto* grup = new QSequentialAnimationGroup(this);
  for (const auto& [bas, son] : {std::pair{0.45, 1.0}, std::pair{1.0, 0.45}}) {
    auto* a = new QVariantAnimation(grup);
    a->setStartValue(bas);
    a->setEndValue(son);
    a->setDuration(1200);
    a->setEasingCurve(QEasingCurve::InOutSine);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      _opaklik = v.toReal();
      update();
    });
    grup->addAnimation(a);
  }
  // A loop count of -1 repeats the group until the dot is destroyed.
  grup->setLoopCount(-1);
  grup->start();
}

void NabizNoktasi::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_opaklik);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(ZelvanoTema::kirmizi));
  p.drawEllipse(QRectF(rect()));
}

// ---------------------------------------------------------------- request row

SeritIstekSatiri::SeritIstekSatiri(HostServisi& host, QWidget* ust) : QWidget(ust), _host(host) {
  setObjectName(QStringLiteral("seritIstekSatiri"));
  setFixedHeight(OturumSeridi::istekYuksekligi);
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(14, 8, 12, 10);
  dikey->setSpacing(4);
  _baslik = new QLabel(this);
  _baslik->setObjectName(QStringLiteral("seritIstekBasligi"));
  yaziStili(_baslik, 13, 700, kSeritYazi);
  dikey->addWidget(_baslik);
  _metin = new QLabel(this);
  _metin->setObjectName(QStringLiteral("seritIstekMetni"));
  _metin->setWordWrap(true);
  _metin->setTextFormat(Qt::RichText);
  _metin->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  yaziStili(_metin, 11, 400, kSeritSoluk);
  // At most five lines of text.
  _metin->setMaximumHeight(_metin->fontMetrics().lineSpacing() * 5 + 2);
  dikey->addWidget(_metin, 1);
  auto* dugmeler = new QHBoxLayout;
  dugmeler->setSpacing(8);
  dugmeler->addStretch(1);
  _reddet = seritDugmesi(t("Reddet"), QStringLiteral("seritIstekReddet"), hayaletStil(), this);
  _izinVer = seritDugmesi(t("İzin ver"), QStringLiteral("seritIstekIzinVer"), vurguStil(), this);
  // The row answers whichever request it shows: unattended access first, then elevation.
  connect(_reddet, &QPushButton::clicked, this, [this] {
    GelenOturum* o = _host.oturum();
    if (_host.kisitsizIsteyen())
      _host.kisitsizReddet();
    else if (o && o->yukseltmeIsteyen)
      o->yukseltmeyiReddet();
  });
  // Both grants run through HataKancalari::arkaplanda. Elevation is granted only when the host
  // reports the capability, the same condition under which yenile enables this button.
  connect(_izinVer, &QPushButton::clicked, this, [this] {
    GelenOturum* o = _host.oturum();
    if (_host.kisitsizIsteyen())
      HataKancalari::arkaplanda(_host.kisitsizIzinVer());
    else if (o && o->yukseltmeIsteyen && _host.yetenekler().yukseltme)
      HataKancalari::arkaplanda(_host.yukselt());
  });
  // Starts disabled; the yenile call below enables it only when a request can actually be granted.
  _izinVer->setEnabled(false);
  dugmeler->addWidget(_reddet);
  dugmeler->addWidget(_izinVer);
  dikey->addLayout(dugmeler);
  yenile();
}

void SeritIstekSatiri::yenile() {
  const GelenOturum* o = _host.oturum();
  // When both requests are pending, the unattended one is shown. When neither is, the labels keep
  // their last text; the strip hides the row in that case.
  if (const std::optional<QString> kisitsiz = _host.kisitsizIsteyen()) {
    // One answer at a time: a grant on its way to the server.
    _reddet->setEnabled(!_host.kisitsizIsleniyor);
    _izinVer->setEnabled(!_host.kisitsizIsleniyor);
    _baslik->setText(t("Erişim yetkisi isteği"));
    // The label renders rich text, so the viewer's name and both sentences are HTML-escaped and
    // only the bold tags added here take effect.
    _metin->setText(QStringLiteral("<b>%1</b>%2 %3")
                        .arg(kisitsiz->toHtmlEscaped(),
                             t(" bu bilgisayara bundan sonra parola ve onay sormadan bağlanabilmek istiyor.").toHtmlEscaped(),
                             t("İzin verirseniz bu kişinin hesabı parola girmeden bağlanabilir ve {0} bilgisayar açılınca "
                               "kendiliğinden başlar (Windows yönetici onayı sorulur). Bağlantılar sırasında ekranın üstünde "
                               "uyarı şeridi her zaman görünür. Bu izni istediğiniz an Ayarlar'dan kaldırabilirsiniz.",
                               {QStringLiteral("Zelvano")})
                                 .toHtmlEscaped()));
  } else if (o && o->yukseltmeIsteyen) {
    _reddet->setEnabled(true);
    // Only where this host can restart itself with administrator rights.
    _izinVer->setEnabled(_host.yetenekler().yukseltme);
    _baslik->setText(t("Yönetici izni isteği"));
    _metin->setText(t("{0} yönetici olarak çalışan pencereleri (ör. kurulum, Görev Yöneticisi) kontrol etmek istiyor. {1} "
                      "yönetici olarak yeniden başlar; bağlantı kısa süre kesilir ve aynı parolayla yeniden kurulur. Windows "
                      "ayrıca onay soracak.",
                      {*o->yukseltmeIsteyen, QStringLiteral("Zelvano")})
                        .toHtmlEscaped());
  }
}

void SeritIstekSatiri::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // lighter(112) makes the row 12 % brighter than the bar, setting it apart from the bar above.
  p.fillRect(rect(), kSeritArka.lighter(112));
}

// ---------------------------------------------------------------- strip

OturumSeridi::OturumSeridi(HostServisi& host, QWidget* ust) : QWidget(ust), _host(host) {
  setObjectName(QStringLiteral("oturumSeridi"));
  // paintEvent fills the whole rectangle, so Qt can skip clearing the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(0);

  _cubuk = new QWidget(this);
  _cubuk->setObjectName(QStringLiteral("seritCubugu"));
  _cubuk->setFixedHeight(cubukYuksekligi);
  _cubuk->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* satir = new QHBoxLayout(_cubuk);
  satir->setContentsMargins(4, 0, 7, 0);
  satir->setSpacing(7);
  auto* tutamac = new SimgeGorunumu(Simge::tutamac, 18, kSeritSoluk, _cubuk);
  tutamac->setObjectName(QStringLiteral("tutamac"));
  tutamac->setToolTip(t("Taşımak için sürükleyin"));
  tutamac->setCursor(Qt::SizeAllCursor);
  // Presses on the handle reach the strip, which drags the window.
  tutamac->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  satir->addWidget(tutamac);
  satir->addWidget(new NabizNoktasi(_cubuk));
  _durum = new QLabel(_cubuk);
  _durum->setObjectName(QStringLiteral("seritDurumu"));
  _durum->setTextFormat(Qt::PlainText);
  yaziStili(_durum, 12, 600, kSeritYazi);
  _durum->setMinimumWidth(40);
  // An Ignored horizontal policy stops long text from widening the bar. The label takes the
  // stretched space, and durumMetni elides the text to whatever width the label gets.
  _durum->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  satir->addWidget(_durum, 1);
  // The filter sees the label's resize events, so the text is elided again for each new width.
  _durum->installEventFilter(this);
  _anahtar = new SimgeGorunumu(Simge::anahtar, 14, QColor(ZelvanoTema::kehribar), _cubuk);
  _anahtar->setObjectName(QStringLiteral("seritAnahtari"));
  satir->addWidget(_anahtar);
  _sure = new QLabel(QStringLiteral("--:--"), _cubuk);
  _sure->setObjectName(QStringLiteral("seritSuresi"));
  yaziStili(_sure, 12, 600, kSeritSoluk);
  // Reserving the width of "00:00" plus 2 px keeps the mm:ss text from shifting the row as digits
  // change.
  _sure->setMinimumWidth(_sure->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 2);
  _sure->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  satir->addWidget(_sure);

  // The control toggle exists only when the host has the capability; otherwise _kontrol stays null
  // and yenile skips it.
  if (_host.yetenekler().kontrol) {
    _kontrol = seritDugmesi(QString(), QStringLiteral("seritKontrol"), hayaletStil(), _cubuk);
    _kontrol->setIconSize(QSize(16, 16));
    connect(_kontrol, &QPushButton::clicked, this, [this] {
      // Clicks toggle the permission only while a session is active; without one they are ignored.
      if (_host.aktifOturum) _host.kontrolIzniDegistir(!_host.kontrolIzni());
    });
    satir->addWidget(_kontrol);
  }
  if (_host.yetenekler().dosya) {
    _dosya = seritDugmesi(QString(), QStringLiteral("seritDosya"), hayaletStil(), _cubuk);
    _dosya->setIconSize(QSize(16, 16));
    connect(_dosya, &QPushButton::clicked, this, [this] {
      if (_host.aktifOturum) _host.dosyaIzniDegistir(!_host.dosyaIzni());
    });
    satir->addWidget(_dosya);
  }
  _kesVeBildir = seritDugmesi(t("Kes ve bildir"), QStringLiteral("seritKesVeBildir"),
                              QStringLiteral("QPushButton { background: transparent; border: 1px solid rgba(241,85,108,0.7);"
                                             " color: #ff8a9b; padding: 0 8px;%1 } QPushButton:hover { background: rgba(241,85,108,0.18); }")
                                  .arg(QLatin1String(kDugmeOrtak)),
                              _cubuk);
  // The text and the width with words are captured before _durumYaz can fold the button into an
  // icon. They are used to restore the words and to estimate the label's width in word mode.
  _kesVeBildirMetni = _kesVeBildir->text();
  _kesVeBildirGenisligi = _kesVeBildir->sizeHint().width();
  _kesVeBildir->setToolTip(_kesVeBildirMetni);
  _kesVeBildir->setAccessibleName(_kesVeBildirMetni);
  _kesVeBildir->setIconSize(QSize(14, 14));
  // The dialog belongs to the screen that holds this strip: the strip goes with the session.
  connect(_kesVeBildir, &QPushButton::clicked, this, &OturumSeridi::kesVeBildirIstendi);
  satir->addWidget(_kesVeBildir);
  _kes = seritDugmesi(t("Kes"), QStringLiteral("seritKes"),
                      QStringLiteral("QPushButton { background: #f1556c; border: none; color: white; padding: 0 12px;%1 }"
                                     " QPushButton:hover { background: #d94a60; }")
                          .arg(QLatin1String(kDugmeOrtak)),
                      _cubuk);
  // Ending the session runs through HataKancalari::arkaplanda, so the click handler returns at
  // once.
  connect(_kes, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_host.oturumuBitir()); });
  satir->addWidget(_kes);
  dikey->addWidget(_cubuk);

  // The thin file progress along the bar's bottom edge.
  _ilerleme = new QProgressBar(_cubuk);
  _ilerleme->setObjectName(QStringLiteral("seritIlerleme"));
  _ilerleme->setRange(0, 1000);
  _ilerleme->setTextVisible(false);
  _ilerleme->setStyleSheet(QStringLiteral("QProgressBar { background: transparent; border: none; }"
                                          " QProgressBar::chunk { background: #0acf97; }"));
  _ilerleme->hide();

  // The request row sits under the bar; the stretch below takes up any extra height of the window.
  _istek = new SeritIstekSatiri(_host, this);
  dikey->addWidget(_istek);
  dikey->addStretch(1);

  // A one-second tick keeps the duration current even when the host signals no change.
  _zaman = new QTimer(this);
  _zaman->setInterval(1000);
  connect(_zaman, &QTimer::timeout, this, &OturumSeridi::yenile);
  _zaman->start();
  connect(&_host, &HostServisi::degisti, this, &OturumSeridi::yenile);
  yenile();
}

int OturumSeridi::istenenYukseklik() const {
  const GelenOturum* o = _host.oturum();
  // The height is 40 px for the bar alone and 40 + 140 = 180 px while a request is pending.
  return cubukYuksekligi + (_host.kisitsizIsteyen() || (o && o->yukseltmeIsteyen) ? istekYuksekligi : 0);
}

void OturumSeridi::yenile() {
  // Without an active session, a default AktifOturum is used, so every field below reads its
  // default value instead of failing.
  const AktifOturum o = _host.aktifOturum.value_or(AktifOturum());
  const GelenOturum* gelen = _host.oturum();
  _durumYaz();
  _anahtar->setVisible(o.katilimsiz);
  // The time comes from OturumKutusu::saat, the clock shared with the session box, which must be
  // set before the first refresh.
  _sure->setText(_sureMetni(o.baglandiZamani, OturumKutusu::saat->simdi()));
  if (_kontrol) {
    const bool acik = _host.aktifOturum && _host.kontrolIzni();
    // When control is on, the button shows a mouse icon in the ghost style. When it is off, it
    // shows an eye icon in the accent style. The tooltip doubles as the accessible name.
    _kontrol->setIcon(Simgeler::ikon(acik ? Simge::fare : Simge::goz, 16, acik ? kSeritYazi : QColor(Qt::white),
                                     layoutDirection(), Simgeler::Pasif::ayni));
    _kontrol->setToolTip(acik ? t("Kontrolü kapat (yalnız izlesin)") : t("Kontrole izin ver"));
    _kontrol->setAccessibleName(_kontrol->toolTip());
    _kontrol->setStyleSheet(acik ? hayaletStil() : vurguStil());
  }
  if (_dosya) {
    // The file toggle is visible only when the active session allows files, but its state comes
    // from the host's dosyaIzni.
    _dosya->setVisible(o.dosyaIzinli);
    const bool acik = _host.dosyaIzni();
    _dosya->setIcon(Simgeler::ikon(Simge::dosya, 16, acik ? kSeritYazi : QColor(Qt::white), layoutDirection(),
                                   Simgeler::Pasif::ayni));
    _dosya->setToolTip(acik ? t("Dosya alımını kapat") : t("Dosya alımına izin ver"));
    _dosya->setAccessibleName(_dosya->toolTip());
    _dosya->setStyleSheet(acik ? hayaletStil() : vurguStil());
  }
  // The progress line follows the incoming session's file receiver. With no session, no receiver
  // or no ratio, the line is hidden.
  const DosyaAlici* alici = gelen ? gelen->dosyaAlicisi.data() : nullptr;
  const std::optional<double> oran = alici ? alici->ilerleme() : std::nullopt;
  _ilerleme->setVisible(oran.has_value());
  if (oran) {
    // Geometry is set on every refresh because the bar's width can change. A ratio of 0.375 gives
    // the value 375. raise keeps the line above the buttons.
    _ilerleme->setGeometry(0, cubukYuksekligi - 2, _cubuk->width(), 2);
    _ilerleme->setValue(int(*oran * 1000));
    _ilerleme->setToolTip(t("Alınıyor: {0}", {alici->ad().value_or(QString())}));
    _ilerleme->raise();
  }
  // The same condition as istenenYukseklik, so the row's visibility and the requested height
  // always agree.
  const bool istekVar = _host.kisitsizIsteyen() || (gelen && gelen->yukseltmeIsteyen);
  _istek->setVisible(istekVar);
  if (istekVar) _istek->yenile();
  // Sizing comes last, after the request row's visibility is settled, so istenenYukseklik reads
  // the final state.
  _boyutUygula();
}

// For a 200 px label, with the status at 180 px, the separator at 20 px and the name at 30 px, the
// whole text needs 230 px. That leaves 200 − 50 = 150 px for the status, which is elided to fit,
// followed by the full name.
QString OturumSeridi::durumMetni(const QString& durum, const QString& ad, const QFontMetrics& fm, int genislik) {
  const QString ayrac = QStringLiteral("  ·  ");
  if (ad.isEmpty()) return fm.elidedText(durum, Qt::ElideRight, genislik);
  if (fm.horizontalAdvance(durum + ayrac + ad) <= genislik) return durum + ayrac + ad;
  // Who is connected matters most: the status gives way first, and is left
  // out when not even a few letters of it would fit (the red edge and the
  // pulse still say that the screen is shared).
  const int kalan = genislik - fm.horizontalAdvance(ayrac + ad);
  // The status is kept only if its first three letters plus an ellipsis fit into the remaining
  // width; otherwise the name alone is elided to the full width.
  if (kalan >= fm.horizontalAdvance(durum.left(3) + QChar(0x2026)))
    return fm.elidedText(durum, Qt::ElideRight, kalan) + ayrac + ad;
  return fm.elidedText(ad, Qt::ElideRight, genislik);
}

void OturumSeridi::_durumYaz() {
  const AktifOturum o = _host.aktifOturum.value_or(AktifOturum());
  const QString durum = o.bagli ? t("Ekranınız paylaşılıyor") : t("Bağlanılıyor…");
  // In longer languages "cut and report" folds into an icon when the viewer's
  // name would not fit beside its words.
  const bool simdiSimgeli = _kesVeBildir && _kesVeBildir->text().isEmpty();
  // In icon mode the label is wider than it would be with words, by the button's word width minus
  // its icon width. Subtracting that difference gives the label's width in word mode, which keeps
  // the choice stable. For example, 110 − 40 = 70 px less.
  const int etiketMetinliyken =
      _durum->width() - (simdiSimgeli ? _kesVeBildirGenisligi - _kesVeBildir->sizeHint().width() : 0);
  // Before the first layout the label's width is 0, so the button never folds then. Only the name
  // is measured, not the status.
  const bool simgeli = _durum->width() > 0 && _durum->fontMetrics().horizontalAdvance(o.istemciAdi) > etiketMetinliyken;
  // The button changes only when the wanted mode differs from the current one. A button with no
  // original text is never touched.
  if (_kesVeBildir && !_kesVeBildirMetni.isEmpty() && simgeli != simdiSimgeli) {
    _kesVeBildir->setText(simgeli ? QString() : _kesVeBildirMetni);
    _kesVeBildir->setIcon(simgeli ? Simgeler::ikon(Simge::uyari, 14, QColor(0xff, 0x8a, 0x9b), layoutDirection(),
                                                   Simgeler::Pasif::ayni)
                                  : QIcon());
    // The label's new width brings another pass through here.
  }
  _durum->setText(durumMetni(durum, o.istemciAdi, _durum->fontMetrics(), _durum->width()));
  // The tooltip always carries the full status and name, whatever the elision cut from the label.
  _durum->setToolTip(o.istemciAdi.isEmpty() ? durum : durum + QStringLiteral("  ·  ") + o.istemciAdi);
}

bool OturumSeridi::eventFilter(QObject* nesne, QEvent* e) {
  if (nesne == _durum && e->type() == QEvent::Resize) _durumYaz();
  return QWidget::eventFilter(nesne, e);
}

void OturumSeridi::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The strip stays on top without taking focus, so its window is rarely the
  // active one; its buttons' tooltips must show all the same.
  window()->setAttribute(Qt::WA_AlwaysShowToolTips, true);
  yenile();
}

void OturumSeridi::_boyutUygula() {
  // Resizing happens only in strip mode, always at the fixed 560 px width and the height needed
  // now.
  if (PencereBoyutu::seritKipi) PencereBoyutu::seritAc(genislik, istenenYukseklik());
}

void OturumSeridi::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kSeritArka);
  // A red line on top: the screen is being shared.
  p.fillRect(QRect(0, 0, width(), 2), QColor(ZelvanoTema::kirmizi));
}

void OturumSeridi::mousePressEvent(QMouseEvent* e) {
  // Only a press with the left button alone starts a window drag; any other press gets the default
  // handling.
  if (e->button() != Qt::LeftButton || e->buttons() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  PencereBoyutu::seritSurukleBasla();
  e->accept();
}

void OturumSeridi::mouseMoveEvent(QMouseEvent* e) {
  if (PencereBoyutu::surukleniyor()) {
    PencereBoyutu::seritSurukle();
    e->accept();
    return;
  }
  QWidget::mouseMoveEvent(e);
}

void OturumSeridi::mouseReleaseEvent(QMouseEvent* e) {
  // Every release ends the drag, whichever button it is, so a drag cannot stay stuck.
  PencereBoyutu::seritSurukleBitir();
  QWidget::mouseReleaseEvent(e);
}
