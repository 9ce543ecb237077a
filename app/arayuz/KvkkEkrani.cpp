/*
 * Builds the consent screen as a title bar over a scroll area whose centred column holds a ready
 * line, one card per pending notice, a safety-advice card and the "Devam" button. Each notice card
 * shows the notice text in a MetinKutusu and has an IsaretKutusu whose toggles are stored in
 * _isaretli by notice id, so answers survive a rebuild of the cards. After every change,
 * _durumuGuncelle works out whether the boxes and the button are enabled from _gonderiliyor and
 * devamEdilebilir. _devamEt hands one answer per shown notice to the host in the background.
 * _hostDegisti rebuilds the cards only when the host's pending list becomes a different, non-empty
 * list of ids.
 */
#include "arayuz/KvkkEkrani.h"

#include "arayuz/Kutu.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// Upper bound in pixels for a notice's text box. MetinKutusu starts at this height and only
// shrinks below it, in resizeEvent, when the text is shorter.
constexpr int enFazlaMetinYuksekligi = 220;

// The full text of a notice: bordered, selectable, at most 220 high with a
// scroll bar that is always there (so the text width never jumps).
class MetinKutusu : public QTextEdit {
 public:
  MetinKutusu(const QString& metin, QWidget* ust) : QTextEdit(ust) {
    setObjectName(QStringLiteral("kvkkMetni"));
    setReadOnly(true);
    setAcceptRichText(false);
    // Set as plain text, so any markup characters in a notice body appear literally instead of
    // being interpreted.
    setPlainText(metin);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // With the bar always shown, the viewport width is the same whether or not the text overflows,
    // so line wrapping, and with it the document height, stays put when the box shrinks.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(10);
    // Fixed vertical policy: the height comes only from setFixedHeight, here and in resizeEvent,
    // and never from the surrounding layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const TemaRenkleri r = temaRenkleri();
    setStyleSheet(QStringLiteral("QTextEdit { border: 1px solid %1; border-radius: 4px; background: %2; color: %3;"
                                 " font-size: 13px; }")
                      .arg(r.cerceve.name(), r.yuzeyDusuk.name(), r.govde.name()) +
                  kaydirmaCubuguStili());
    // Starts at the maximum; the first resize event then trims the box to the text's real height.
    setFixedHeight(enFazlaMetinYuksekligi);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QTextEdit::resizeEvent(e);
    // Short texts take only their own height; the width does not depend on it.
    const int kenarlar = height() - viewport()->height();
    const int icerik = qCeil(document()->size().height());
    const int yeni = qMin(enFazlaMetinYuksekligi, icerik + kenarlar);
    // setFixedHeight sends another resize event. That event computes the same value and stops
    // here, so the adjustment settles after one extra pass.
    if (yeni != height()) setFixedHeight(yeni);
  }
};

// The answer's check box: 18 units, rounded, filled with the brand colour
// and a white check mark when set; muted while the answers are being sent.
class IsaretKutusu : public QCheckBox {
 public:
  explicit IsaretKutusu(QWidget* ust) : QCheckBox(ust) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repaint the outline when the pointer enters
    // 20×20 leaves a 1 px margin on every side of the 18 px box, room for the focus ring drawn
    // around the whole widget.
    setFixedSize(20, 20);
  }
  QSize sizeHint() const override { return {20, 20}; }

 protected:
  // Any point in the widget counts as a hit, rather than only the indicator area the style would
  // choose.
  bool hitButton(const QPoint& nokta) const override { return rect().contains(nokta); }
  void paintEvent(QPaintEvent*) override {
    const TemaRenkleri r = temaRenkleri();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the outline's stroke on pixel centres so that antialiasing keeps
    // it crisp.
    const QRectF kutu = QRectF(1, 1, 18, 18).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor marka(ZelvanoTema::marka);
    // A disabled box (while sending) uses the brand colour at 45 % opacity, both as fill and as
    // the hover outline.
    if (!isEnabled()) marka.setAlphaF(0.45);
    if (isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(marka);
      p.drawRoundedRect(kutu, 3, 3);
      Simgeler::ciz(p, kutu.adjusted(2, 2, -2, -2), Simge::onay, Qt::white, layoutDirection());
    } else {
      // Outline colours: brand colour under the pointer, grey at rest, the field-outline colour
      // when disabled.
      p.setPen(QPen(isEnabled() ? (underMouse() ? marka : r.gri) : r.cerceve, 1.5));
      p.setBrush(r.yuzey);
      p.drawRoundedRect(kutu, 3, 3);
    }
    // The focus ring is drawn last, on top of either state, at 35 % brand opacity.
    if (hasFocus()) {
      QColor halka(ZelvanoTema::marka);
      halka.setAlphaF(0.35);
      p.setPen(QPen(halka, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
  }
};

// A label that toggles its check box when clicked, so the long, wrapping
// answer text works like the box's own label.
class IsaretEtiketi : public QLabel {
 public:
  IsaretEtiketi(const QString& metin, QCheckBox* kutu, QWidget* ust) : QLabel(metin, ust), _kutu(kutu) {
    setWordWrap(true);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Toggles only on a left-button release inside the label and only while the box is enabled, so
    // the label cannot change an answer during sending. toggle() emits toggled, which updates
    // _isaretli through the connection made in _kartlariKur.
    if (e->button() == Qt::LeftButton && _kutu->isEnabled() && rect().contains(e->position().toPoint()))
      _kutu->toggle();
    QLabel::mouseReleaseEvent(e);
  }

 private:
  QCheckBox* _kutu;
};

// Returns an outlined card on the theme's surface colour; the caller adds its layout and places
// it.
QFrame* kart(QWidget* ust, const QString& ad) {
  auto* k = new QFrame(ust);
  // Selected by name: a rule for all frames would reach the labels too.
  const TemaRenkleri r = temaRenkleri();
  k->setObjectName(ad);
  k->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 4px; }")
                       .arg(ad, r.yuzey.name(), r.cerceveAcik.name()));
  return k;
}

// The product name is passed as argument {0} rather than written into the translatable text.
QString hosGeldiniz() { return t("{0} — Hoş geldiniz", {QStringLiteral("Zelvano")}); }
QString hazir() { return t("{0} kullanıma hazır.", {QStringLiteral("Zelvano")}); }

}  // namespace

KvkkEkrani::KvkkEkrani(HostServisi& host, QWidget* sonda, QWidget* ust) : QWidget(ust), _host(host) {
  setObjectName(QStringLiteral("kvkkEkrani"));
  const TemaRenkleri r = temaRenkleri();
  // A plain QWidget subclass paints its style-sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("QWidget#kvkkEkrani { background: %1; }").arg(r.sayfa.name()));

  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(0);

  auto* cubuk = new QFrame(this);
  cubuk->setProperty("rol", "ustCubuk");
  cubuk->setFixedHeight(52);
  auto* cubukDuzen = new QHBoxLayout(cubuk);
  cubukDuzen->setContentsMargins(20, 0, 12, 0);
  auto* baslik = new QLabel(_yonlu(hosGeldiniz()), cubuk);
  baslik->setObjectName(QStringLiteral("kvkkBasligi"));
  yaziStili(baslik, 16, 700, r.baslik);
  cubukDuzen->addWidget(baslik, 1);
  // When given, sonda is placed in the bar and so gets the bar as its parent.
  if (sonda) cubukDuzen->addWidget(sonda);
  dikey->addWidget(cubuk);

  auto* kaydirma = new QScrollArea(this);
  // The content widget follows the viewport's width, so the column wraps its text instead of
  // scrolling sideways.
  kaydirma->setWidgetResizable(true);
  kaydirma->setFrameShape(QFrame::NoFrame);
  kaydirma->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  kaydirma->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }") +
                          kaydirmaCubuguStili());
  kaydirma->viewport()->setAutoFillBackground(false);
  dikey->addWidget(kaydirma, 1);

  // Created without a parent; setWidget below gives the scroll area ownership of it.
  auto* alan = new QWidget;
  alan->setAutoFillBackground(false);
  alan->setObjectName(QStringLiteral("kvkkAlani"));
  alan->setStyleSheet(QStringLiteral("QWidget#kvkkAlani { background: transparent; }"));
  auto* yatay = new QHBoxLayout(alan);
  yatay->setContentsMargins(24, 24, 24, 24);
  yatay->setSpacing(0);
  auto* sutun = new QWidget(alan);
  // The column is capped at 640 px. With stretch factors 1, 1000, 1 it takes nearly all the width
  // up to that cap, and the two equal stretches then centre it.
  sutun->setMaximumWidth(640);
  sutun->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  yatay->addStretch(1);
  yatay->addWidget(sutun, 1000);
  yatay->addStretch(1);
  kaydirma->setWidget(alan);

  auto* icerik = new QVBoxLayout(sutun);
  icerik->setContentsMargins(0, 0, 0, 0);
  icerik->setSpacing(16);

  auto* hazirSatiri = new QHBoxLayout;
  hazirSatiri->setSpacing(10);
  hazirSatiri->addWidget(new SimgeGorunumu(Simge::onayDairesi, 24, QColor(ZelvanoTema::yesil), sutun));
  auto* hazirMetni = new QLabel(_yonlu(hazir()), sutun);
  hazirMetni->setObjectName(QStringLiteral("kvkkHazir"));
  hazirMetni->setWordWrap(true);
  yaziStili(hazirMetni, 16, 700, r.baslik);
  hazirSatiri->addWidget(hazirMetni, 1);
  icerik->addLayout(hazirSatiri);

  // _kartlariKur uses _kartlar->parentWidget() as the parent of new cards, which gives sutun only
  // because this layout is nested in icerik.
  _kartlar = new QVBoxLayout;
  _kartlar->setSpacing(16);
  icerik->addLayout(_kartlar);

  // Safety advice: the scams this product is abused for start with a phone call.
  auto* guvenlik = kart(sutun, QStringLiteral("guvenlikKarti"));
  auto* gDuzen = new QHBoxLayout(guvenlik);
  gDuzen->setContentsMargins(16, 14, 16, 16);
  gDuzen->setSpacing(12);
  gDuzen->addWidget(new SimgeGorunumu(Simge::bilgi, 20, QColor(ZelvanoTema::marka), guvenlik), 0, Qt::AlignTop);
  auto* gSutun = new QVBoxLayout;
  gSutun->setSpacing(6);
  auto* gBaslik = new QLabel(t("Güvenli kullanım için"), guvenlik);
  gBaslik->setObjectName(QStringLiteral("guvenlikBasligi"));
  yaziStili(gBaslik, 14, 700, r.baslik);
  gSutun->addWidget(gBaslik);
  const QStringList maddeler{
      t("Bankalar, polis, savcılık, vergi dairesi ve kargo firmaları uzaktan bağlantı istemez."),
      t("Numaranızı ve parolanızı yalnız tanıdığınız kişilere verin."),
      t("Tanımadığınız biri bağlanmak isterse bağlantıyı kesip \"Bildir\" düğmesine basın."),
  };
  // Each advice line is a bullet label kept at the top next to a wrapping text label.
  for (const QString& madde : maddeler) {
    auto* satir = new QHBoxLayout;
    satir->setSpacing(8);
    auto* nokta = new QLabel(QStringLiteral("•"), guvenlik);
    yaziStili(nokta, 13, 700, r.govde);
    satir->addWidget(nokta, 0, Qt::AlignTop);
    auto* metin = new QLabel(madde, guvenlik);
    metin->setObjectName(QStringLiteral("guvenlikMaddesi"));
    metin->setWordWrap(true);
    yaziStili(metin, 13, 400, r.govde);
    satir->addWidget(metin, 1);
    gSutun->addLayout(satir);
  }
  gDuzen->addLayout(gSutun, 1);
  icerik->addWidget(guvenlik);

  // "Devam" with the arrow at the trailing end: the button's own direction is
  // flipped so Qt puts the icon after the text.
  _devam = new QPushButton(t("Devam"), sutun);
  _devam->setObjectName(QStringLiteral("devam"));
  _devam->setProperty("rol", "dolu");
  const Qt::LayoutDirection yon = layoutDirection();
  _devam->setLayoutDirection(yon == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
  // The icon is drawn for the screen's own direction yon, so the arrow still points forward even
  // though the button's direction is flipped.
  _devam->setIcon(Simgeler::ikon(Simge::ileri, 16, Qt::white, yon, Simgeler::Pasif::ayni));
  _devam->setIconSize(QSize(16, 16));
  _devam->setMinimumHeight(36);
  _devam->setCursor(Qt::PointingHandCursor);
  // The button carries its own colours; only the disabled look comes from the theme.
  _devam->setStyleSheet(QStringLiteral("QPushButton { background: #2a78d6; color: white; padding: 0 16px; min-height: 36px;"
                                       " border-radius: 4px; font-weight: 600; }"
                                       " QPushButton:hover { background: #2369bd; }"
                                       " QPushButton:disabled { background: %1; color: %2; }")
                            .arg(r.yuzeyEnYuksek.name(), r.gri.name()));
  connect(_devam, &QPushButton::clicked, this, &KvkkEkrani::_devamEt);
  auto* dugmeSatiri = new QHBoxLayout;
  dugmeSatiri->addStretch(1);
  dugmeSatiri->addWidget(_devam);
  icerik->addLayout(dugmeSatiri);
  icerik->addStretch(1);

  connect(&_host, &HostServisi::degisti, this, &KvkkEkrani::_hostDegisti);
  // Starts from the host's current pending list; later changes arrive through _hostDegisti.
  _metinler = _host.kvkkBekleyenler;
  _kartlariKur();
}

void KvkkEkrani::_hostDegisti() {
  // An emptied list means the answers went out and the home screen takes
  // over; until then the screen stays as it was, in its sending state.
  if (_host.kvkkBekleyenler.isEmpty()) return;
  QList<qint64> yeni;
  for (const auto& m : _host.kvkkBekleyenler) yeni << m.id;
  // Ids are compared in order. The same list, e.g. [3, 5] again, keeps the existing cards and
  // their scroll and selection; any difference in content or order rebuilds them.
  if (yeni == gosterilenler()) return;
  // _isaretli is not cleared, so answers for ids that are still shown are restored on the new
  // cards.
  _metinler = _host.kvkkBekleyenler;
  _kartlariKur();
}

void KvkkEkrani::_kartlariKur() {
  // Empties the layout item by item. Widgets are deleted later from the event loop rather than at
  // once, and each layout item is deleted here.
  while (QLayoutItem* o = _kartlar->takeAt(0)) {
    if (o->widget()) o->widget()->deleteLater();
    delete o;
  }
  // Reset so that _kutular lists only the boxes of the new cards, in notice order.
  _kutular.clear();
  const TemaRenkleri r = temaRenkleri();
  QWidget* sutun = _kartlar->parentWidget();
  for (const KvkkMetni& m : _metinler) {
    auto* k = kart(sutun, QStringLiteral("kvkkKarti"));
    k->setProperty("metinId", m.id);
    auto* duzen = new QVBoxLayout(k);
    duzen->setContentsMargins(16, 14, 16, 14);
    duzen->setSpacing(10);
    auto* baslik = new QLabel(_yonlu(m.baslik), k);
    baslik->setObjectName(QStringLiteral("kvkkMetinBasligi"));
    baslik->setWordWrap(true);
    // Plain text, so a notice title is shown as written and never read as markup.
    baslik->setTextFormat(Qt::PlainText);
    yaziStili(baslik, 14, 600, r.baslik);
    duzen->addWidget(baslik);
    duzen->addWidget(new MetinKutusu(m.icerik, k));

    auto* satir = new QHBoxLayout;
    satir->setSpacing(8);
    auto* kutu = new IsaretKutusu(k);
    kutu->setObjectName(QStringLiteral("kvkkIsaret"));
    kutu->setProperty("metinId", m.id);
    // Kind 1 gets the "read and understood" label and is the kind devamEdilebilir requires; every
    // other kind gets the optional-consent label.
    const QString etiket = m.tur == 1
                               ? t("Aydınlatma metnini okudum, anladım.")
                               : t("Açık rıza veriyorum (isteğe bağlı; vermemeniz uygulamayı kullanmanızı engellemez).");
    kutu->setAccessibleName(etiket);
    const auto it = _isaretli.find(m.id);
    // Restores an earlier answer; an id missing from _isaretli starts unchecked. This happens
    // before the toggled connection, so restoring does not write back or refresh the state.
    kutu->setChecked(it != _isaretli.end() && it->second);
    const qint64 id = m.id;
    // The id is captured by value. Each toggle records the answer and re-evaluates the button.
    connect(kutu, &QCheckBox::toggled, this, [this, id](bool deger) {
      _isaretli[id] = deger;
      _durumuGuncelle();
    });
    satir->addWidget(kutu, 0, Qt::AlignTop);
    auto* yazi = new IsaretEtiketi(etiket, kutu, k);
    yazi->setObjectName(QStringLiteral("kvkkIsaretMetni"));
    yaziStili(yazi, 13, 400, r.baslik);
    satir->addWidget(yazi, 1);
    duzen->addLayout(satir);
    _kartlar->addWidget(k);
    _kutular << kutu;
  }
  // Runs once after all cards exist, so the button reflects the restored answers.
  _durumuGuncelle();
}

QList<QCheckBox*> KvkkEkrani::isaretKutulari() const { return _kutular; }

QList<qint64> KvkkEkrani::gosterilenler() const {
  QList<qint64> idler;
  for (const auto& m : _metinler) idler << m.id;
  return idler;
}

// Only kind-1 notices must be checked; a missing or false entry blocks. Example: notices 1 (kind
// 1) and 2 (kind 2) with {2: true} give false, while {1: true} gives true. An empty list gives
// true.
bool KvkkEkrani::devamEdilebilir() const {
  for (const auto& m : _metinler) {
    if (m.tur != 1) continue;
    const auto it = _isaretli.find(m.id);
    if (it == _isaretli.end() || !it->second) return false;
  }
  return true;
}

void KvkkEkrani::_durumuGuncelle() {
  // While sending, every box and the button are disabled; otherwise the button follows
  // devamEdilebilir.
  for (QCheckBox* k : _kutular) k->setEnabled(!_gonderiliyor);
  _devam->setEnabled(!_gonderiliyor && devamEdilebilir());
}

void KvkkEkrani::_devamEt() {
  // Guards against a second click during sending and against an unmet required notice.
  if (_gonderiliyor || !devamEdilebilir()) return;
  _gonderiliyor = true;
  _durumuGuncelle();
  // One entry per shown notice, with false for unchecked or untouched ones; answers kept in
  // _isaretli for ids no longer shown are left out.
  std::map<qint64, bool> yanitlar;
  for (const auto& m : _metinler) {
    const auto it = _isaretli.find(m.id);
    yanitlar[m.id] = it != _isaretli.end() && it->second;
  }
  // A store that cannot be written ends here through the failure hook; the
  // screen then stays in its sending state.
  HataKancalari::arkaplanda(_host.kvkkYanitla(std::move(yanitlar)));
}
