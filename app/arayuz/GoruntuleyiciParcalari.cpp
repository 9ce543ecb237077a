/*
 * Paints and wires the dark pieces that float over the remote picture: an icon disc that can turn
 * into a spinner, toolbar buttons and the toolbar itself, the scrolling menu panel and its rows,
 * monitor cards, a switch and the amber notices. Each piece draws itself with QPainter in the
 * KoyuKatman colours, most through yuvarlakKutu, which draws a rounded box with an optional
 * one-pixel edge. The toolbar and menu accept mouse-move and wheel events themselves so these stop
 * there instead of reaching the screen beneath. Both report the pointer entering and leaving
 * through their uzerinde and ayrildi signals. The menu's content is replaced whole through
 * icerikAyarla, and the scroll position survives the swap.
 */
#include "arayuz/GoruntuleyiciParcalari.h"

#include "arayuz/ZelvanoTema.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Builds a style-sheet rgba() string with all four channels as 0–255 integers, so (255,255,255,60)
// becomes "rgba(255,255,255,60)".
QString renkMetni(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The edge pen is dropped when kenar is fully transparent. The half-pixel inset puts a one-pixel
// pen on pixel centres, so the edge stays crisp and inside the widget.
void yuvarlakKutu(QPainter& p, const QRectF& r, qreal yaricap, const QColor& dolgu, const QColor& kenar) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(kenar.alpha() ? QPen(kenar, 1) : Qt::NoPen);
  p.setBrush(dolgu);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), yaricap, yaricap);
}

}  // namespace

// ---------------------------------------------------------------- icon / spinner

SimgeAlani::SimgeAlani(int boyut, QWidget* ust) : QWidget(ust), _boyut(boyut) {
  setFixedSize(boyut, boyut);
  // Each 33 ms tick (about 30 per second) adds 12 degrees, so the arc makes one full turn in 30
  // ticks, roughly one second.
  _dongu.setInterval(33);
  connect(&_dongu, &QTimer::timeout, this, [this] {
    _aci = (_aci + 12) % 360;
    update();
  });
}

void SimgeAlani::simgeAyarla(Simge simge, const QColor& renk) {
  // Switching to a still icon stops the timer, so an idle icon causes no repaints.
  _donen = false;
  _simge = simge;
  _renk = renk;
  _dongu.stop();
  update();
}

void SimgeAlani::donenAyarla(const QColor& renk) {
  _donen = true;
  _renk = renk;
  // The timer runs only while the widget is visible; if the spinner is set while hidden, showEvent
  // starts the timer later.
  if (isVisible()) _dongu.start();
  update();
}

void SimgeAlani::showEvent(QShowEvent*) {
  if (_donen) _dongu.start();
}
void SimgeAlani::hideEvent(QHideEvent*) { _dongu.stop(); }

void SimgeAlani::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  if (_donen) {
    // The pen width and the inset are both 10% of the size. For a 40-pixel disc that is a 4-pixel
    // pen on a circle inset 4 pixels, so the round caps stay inside the widget.
    const qreal k = _boyut * 0.1;
    const QRectF r = QRectF(rect()).adjusted(k, k, -k, -k);
    QColor iz = _renk;
    iz.setAlpha(40);
    p.setPen(QPen(iz, k, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(r);
    p.setPen(QPen(_renk, k, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree. The negated start makes the 100-degree arc turn
    // clockwise as _aci grows, over a faint full ring at alpha 40.
    p.drawArc(r, -_aci * 16, 100 * 16);
    return;
  }
  // A soft disc behind the icon, in the icon's colour.
  QColor zemin = _renk;
  zemin.setAlpha(30);
  p.setPen(Qt::NoPen);
  p.setBrush(zemin);
  p.drawEllipse(rect());
  // The icon is inset 24% on each side, so it fills the middle 52% of the disc: about 21 pixels in
  // a 40-pixel disc.
  const qreal k = _boyut * 0.24;
  Simgeler::ciz(p, QRectF(rect()).adjusted(k, k, -k, -k), _simge, _renk);
}

// ---------------------------------------------------------------- toolbar

CubukDugmesi::CubukDugmesi(Simge simge, const QString& etiket, const QString& ipucu, QWidget* ust)
    : QAbstractButton(ust), _simge(simge) {
  setText(etiket);
  setToolTip(ipucu);
  setCursor(Qt::PointingHandCursor);
  // With no focus policy, clicking the button does not take keyboard focus from the widget that
  // holds it.
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(sizeHint());
}

void CubukDugmesi::simgeAyarla(Simge simge) {
  _simge = simge;
  update();
}
void CubukDugmesi::renkAyarla(const QColor& renk) {
  _renk = renk;
  update();
}
void CubukDugmesi::zeminAyarla(bool zemin) {
  _zemin = zemin;
  update();
}

void CubukDugmesi::vurguAyarla(bool vurgu) {
  _vurgu = vurgu;
  update();
}

QSize CubukDugmesi::sizeHint() const {
  // An icon-only button is a 34-pixel square. With a label, the width is 34 for the icon, plus the
  // text width, plus 10 of right padding. The font matches the 13px DemiBold used in paintEvent,
  // so the measured width equals the drawn text.
  if (text().isEmpty()) return {34, 34};
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  return {34 + QFontMetrics(f).horizontalAdvance(text()) + 10, 34};
}

void CubukDugmesi::enterEvent(QEnterEvent* e) {
  _ustunde = true;
  update();
  QAbstractButton::enterEvent(e);
}
void CubukDugmesi::leaveEvent(QEvent* e) {
  _ustunde = false;
  update();
  QAbstractButton::leaveEvent(e);
}

void CubukDugmesi::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  if (_zemin) yuvarlakKutu(p, rect(), 8, KoyuKatman::arka, KoyuKatman::kenar);
  // The active highlight uses the brand colour at alpha 170, or 200 while pressed. Hover or press
  // without vurgu uses the faint white overlay instead.
  if (_vurgu || _ustunde || isDown()) {
    QColor z = _vurgu ? QColor(ZelvanoTema::marka) : KoyuKatman::arkaVurgu;
    if (_vurgu) z.setAlpha(isDown() ? 200 : 170);
    p.setPen(Qt::NoPen);
    p.setBrush(z);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
  // A disabled button is always drawn in soluk. An active one draws white over the brand fill.
  // Otherwise it uses the colour set by renkAyarla, which is yazi by default and red on the end
  // button.
  const QColor renk = isEnabled() ? (_vurgu ? QColor(Qt::white) : _renk) : KoyuKatman::soluk;
  // The 18-pixel icon box at (8,8) is centred in the 34-pixel height. The label starts at x=32,
  // just after it.
  Simgeler::ciz(p, QRectF(8, 8, 18, 18), _simge, renk);
  if (!text().isEmpty()) {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(renk);
    p.drawText(QRectF(32, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }
}

YuzenCubuk::YuzenCubuk(QWidget* ust) : QFrame(ust) {
  setObjectName(QStringLiteral("yuzenCubuk"));
  // The styled background is off because paintEvent draws the rounded box itself.
  setAttribute(Qt::WA_StyledBackground, false);
  // A click between the buttons would otherwise fall through to the remote computer.
  setAttribute(Qt::WA_NoMousePropagation, true);
  // Tracking makes moves with no button held still reach mouseMoveEvent, so uzerinde keeps firing
  // while the pointer rests over the bar.
  setMouseTracking(true);
  auto* satir = new QHBoxLayout(this);
  satir->setContentsMargins(5, 4, 5, 4);
  satir->setSpacing(2);
  _menu = new CubukDugmesi(Simge::menu, QString(), QString(), this);
  _menu->setObjectName(QStringLiteral("menuDugmesi"));
  _tamEkran = new CubukDugmesi(Simge::tamEkran, QString(), QString(), this);
  _tamEkran->setObjectName(QStringLiteral("tamEkranDugmesi"));
  _dosya = new CubukDugmesi(Simge::dosyaGonder, QString(), QString(), this);
  _dosya->setObjectName(QStringLiteral("dosyaDugmesi"));
  _bitir = new CubukDugmesi(Simge::dur, QString(), QString(), this);
  _bitir->setObjectName(QStringLiteral("bitirDugmesi"));
  _bitir->renkAyarla(QColor(ZelvanoTema::kirmizi));
  auto* ayrac = new QFrame(this);
  ayrac->setFixedSize(1, 20);
  ayrac->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(renkMetni(KoyuKatman::kenar)));
  satir->addWidget(_menu);
  satir->addWidget(_tamEkran);
  satir->addWidget(_dosya);
  satir->addWidget(ayrac);
  satir->addWidget(_bitir);
  // Moves over a child button go to that child, not to the bar's mouseMoveEvent. Tracking plus
  // this filter on each button re-emit uzerinde for them.
  for (QWidget* d : {static_cast<QWidget*>(_menu), static_cast<QWidget*>(_tamEkran), static_cast<QWidget*>(_dosya),
                     static_cast<QWidget*>(_bitir)}) {
    d->setMouseTracking(true);
    d->installEventFilter(this);
  }
}

void YuzenCubuk::paintEvent(QPaintEvent*) {
  QPainter p(this);
  yuvarlakKutu(p, rect(), 10, KoyuKatman::arka, KoyuKatman::kenar);
}

void YuzenCubuk::enterEvent(QEnterEvent* e) {
  emit uzerinde();
  QFrame::enterEvent(e);
}

void YuzenCubuk::leaveEvent(QEvent* e) {
  emit ayrildi();
  QFrame::leaveEvent(e);
}

void YuzenCubuk::mouseMoveEvent(QMouseEvent* e) {
  emit uzerinde();
  // Accepting the move keeps it from propagating to the screen beneath.
  e->accept();
}

// The wheel is swallowed so scrolling over the bar does not reach the screen beneath.
void YuzenCubuk::wheelEvent(QWheelEvent* e) { e->accept(); }

bool YuzenCubuk::eventFilter(QObject* nesne, QEvent* olay) {
  // The filter only watches. The event is passed on unchanged, so the buttons still get their
  // hover and clicks.
  if (olay->type() == QEvent::MouseMove || olay->type() == QEvent::Enter) emit uzerinde();
  return QFrame::eventFilter(nesne, olay);
}

// ---------------------------------------------------------------- menu

Menu::Menu(QWidget* ust) : QFrame(ust) {
  setObjectName(QStringLiteral("goruntuleyiciMenusu"));
  setFixedWidth(320);
  // Headings, labels and disabled buttons ignore clicks: they stop here, not on the remote side.
  setAttribute(Qt::WA_NoMousePropagation, true);
  auto* d = new QVBoxLayout(this);
  d->setContentsMargins(1, 1, 1, 1);
  // The scroll area holds the content page. widgetResizable makes the page take the viewport
  // width, and with the horizontal bar off the page can only scroll vertically.
  _alan = new QScrollArea(this);
  _alan->setFrameShape(QFrame::NoFrame);
  _alan->setWidgetResizable(true);
  _alan->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The panel paints the dark box; everything inside lets it show through.
  _alan->setAutoFillBackground(false);
  _alan->viewport()->setAutoFillBackground(false);
  // A transparent area with a thin 8-pixel bar and a translucent handle. The arrow buttons get
  // zero height, so only the handle shows.
  _alan->setStyleSheet(QStringLiteral(
                           "QScrollArea { background: transparent; border: none; }"
                           "QScrollBar:vertical { background: transparent; width: 8px; margin: 8px 2px 8px 0; }"
                           "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                           "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                           "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                           .arg(renkMetni(QColor(255, 255, 255, 60))));
  d->addWidget(_alan);
}

QWidget* Menu::widget() const { return _alan->widget(); }

void Menu::icerikAyarla(QWidget* icerik) {
  // The position is read before the swap and set again after it, so rebuilding the content after a
  // tap does not jump back to the top.
  const int konum = _alan->verticalScrollBar()->value();
  // takeWidget hands the old page back instead of letting setWidget delete it at once.
  QWidget* eski = _alan->takeWidget();
  _alan->setWidget(icerik);
  // setWidget turns the page's own background on: the panel shows through instead.
  icerik->setAutoFillBackground(false);
  _alan->verticalScrollBar()->setValue(konum);
  if (eski) {
    // May hold the button whose tap caused this rebuild.
    eski->hide();
    // deleteLater instead of delete: the old page may be inside the click handler of its own
    // button, and destroying it now would delete that button while its signal is still being
    // delivered.
    eski->deleteLater();
  }
}

int Menu::icerikYuksekligi() const {
  QWidget* w = _alan->widget();
  if (!w) return 0;
  // When the layout supports height-for-width (wrapped labels), the height is computed at
  // width()-2, the width inside the 1-pixel margins; otherwise the page's preferred height is
  // used. The +2 adds the margins back, so a 320-pixel menu lays its content out at 318.
  const int ic = w->layout() && w->layout()->hasHeightForWidth() ? w->layout()->totalHeightForWidth(width() - 2)
                                                                   : w->sizeHint().height();
  return ic + 2;
}

void Menu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  yuvarlakKutu(p, rect(), 10, KoyuKatman::arka, KoyuKatman::kenar);
}

void Menu::enterEvent(QEnterEvent* e) {
  emit uzerinde();
  QFrame::enterEvent(e);
}

void Menu::leaveEvent(QEvent* e) {
  emit ayrildi();
  QFrame::leaveEvent(e);
}

// Scrolled to its end, the list passes the wheel on: it ends here.
void Menu::wheelEvent(QWheelEvent* e) { e->accept(); }

// Label on the left in the faded colour, value right-aligned and bold, with a stretch between
// them.
BilgiSatiri::BilgiSatiri(const QString& etiket, const QString& deger, QWidget* ust) : QWidget(ust) {
  auto* satir = new QHBoxLayout(this);
  satir->setContentsMargins(0, 2, 0, 2);
  _etiket = new QLabel(etiket, this);
  _etiket->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                             .arg(renkMetni(KoyuKatman::soluk)));
  _deger = new QLabel(deger, this);
  _deger->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600; background: transparent;")
                            .arg(renkMetni(KoyuKatman::yazi)));
  _deger->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The value can be selected with the mouse, so the user can copy it.
  _deger->setTextInteractionFlags(Qt::TextSelectableByMouse);
  satir->addWidget(_etiket);
  satir->addStretch(1);
  satir->addWidget(_deger);
}

QString BilgiSatiri::etiket() const { return _etiket->text(); }
QString BilgiSatiri::deger() const { return _deger->text(); }

EkranKarti::EkranKarti(int numara, const QString& etiket, bool aktif, QWidget* ust)
    : QAbstractButton(ust), _numara(numara), _etiket(etiket), _aktif(aktif) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  // The tooltip carries the full label, because the painted label is elided when it is too long.
  setToolTip(etiket);
  setMinimumHeight(44);
}

void EkranKarti::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor marka(ZelvanoTema::marka);
  QColor dolgu = _aktif ? marka : KoyuKatman::arkaVurgu;
  // Active fill: brand colour at alpha 100, or 130 under the mouse. Inactive: the overlay at its
  // own alpha 30, or 50 under the mouse.
  if (_aktif) dolgu.setAlpha(underMouse() ? 130 : 100);
  else if (underMouse()) dolgu.setAlpha(50);
  yuvarlakKutu(p, rect(), 6, dolgu, _aktif ? marka : KoyuKatman::kenar);
  Simgeler::ciz(p, QRectF(10, (height() - 20) / 2.0, 20, 20), Simge::ekran, KoyuKatman::yazi);
  QFont f = font();
  f.setPixelSize(12);
  f.setWeight(QFont::Bold);
  p.setFont(f);
  p.setPen(KoyuKatman::yazi);
  // The monitor number is drawn centred over the 20-pixel icon, in a 16-pixel-high box that starts
  // one pixel higher than the icon.
  p.drawText(QRectF(10, (height() - 20) / 2.0 - 1, 20, 16), Qt::AlignCenter, QString::number(_numara));
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  // The label runs from x=36 to 6 pixels short of the right edge, with an ellipsis on the right
  // when it does not fit.
  const QRectF yazi(36, 0, width() - 42, height());
  p.drawText(yazi, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(f).elidedText(_etiket, Qt::ElideRight, int(yazi.width())));
}

MenuDugmesi::MenuDugmesi(const QString& metin, std::optional<Simge> simge, QWidget* ust)
    : QAbstractButton(ust), _simge(simge) {
  setText(metin);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setMinimumHeight(32);
}

void MenuDugmesi::vurguAyarla(bool vurgu) {
  _vurgu = vurgu;
  update();
}

QSize MenuDugmesi::sizeHint() const {
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  const int yazi = text().isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(text()) + 20;
  // The width is 32 for the icon slot when there is one, plus text width plus 20 when there is
  // text. An icon-only button is therefore 32×32.
  return {(_simge ? 32 : 0) + yazi + (text().isEmpty() ? 0 : 0), 32};
}

void MenuDugmesi::enterEvent(QEnterEvent* e) {
  _ustunde = true;
  update();
  QAbstractButton::enterEvent(e);
}
void MenuDugmesi::leaveEvent(QEvent* e) {
  _ustunde = false;
  update();
  QAbstractButton::leaveEvent(e);
}

void MenuDugmesi::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor marka(ZelvanoTema::marka);
  QColor dolgu = _vurgu ? marka : KoyuKatman::arkaVurgu;
  // Highlighted: brand colour at 140 when hovered and enabled, else 110. Not highlighted: the
  // overlay keeps its alpha 30 only when hovered and enabled, and drops to 18 otherwise.
  if (_vurgu) dolgu.setAlpha(_ustunde && isEnabled() ? 140 : 110);
  else if (!_ustunde || !isEnabled()) dolgu.setAlpha(18);
  // A transparent edge makes yuvarlakKutu skip the edge pen for plain buttons.
  yuvarlakKutu(p, rect(), 6, dolgu, _vurgu ? marka : QColor(0, 0, 0, 0));
  const QColor renk = isEnabled() ? KoyuKatman::yazi : QColor(255, 255, 255, 70);
  qreal x = 10;
  if (_simge) {
    const qreal boy = 18;
    // With no text the icon is centred. With text it sits 8 pixels from the left and the text
    // follows 8 pixels after it. Without an icon the text starts at x=10.
    const qreal sol = text().isEmpty() ? (width() - boy) / 2 : 8;
    Simgeler::ciz(p, QRectF(sol, (height() - boy) / 2, boy, boy), *_simge, renk);
    x = sol + boy + 8;
  }
  if (text().isEmpty()) return;
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(renk);
  const QRectF yazi(x, 0, width() - x - 8, height());
  p.drawText(yazi, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(yazi.width())));
}

Anahtar::Anahtar(QWidget* ust) : QAbstractButton(ust) {
  // As a checkable button, each click flips isChecked, and paintEvent draws from that state.
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(sizeHint());
}

void Anahtar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The track is inset 1 pixel at the sides and 2 at top and bottom, so the 38×22 switch draws a
  // 36×18 pill with 9-pixel rounding.
  const QRectF iz = QRectF(rect()).adjusted(1, 2, -1, -2);
  p.setPen(Qt::NoPen);
  if (!isEnabled()) p.setOpacity(0.45);
  p.setBrush(isChecked() ? QColor(ZelvanoTema::marka) : QColor(0x37, 0x39, 0x4D));
  p.drawRoundedRect(iz, iz.height() / 2, iz.height() / 2);
  // The knob is the track height minus 4 (14 pixels) and sits 2 pixels inside the left end when
  // off, the right end when on.
  const qreal d = iz.height() - 4;
  const qreal x = isChecked() ? iz.right() - 2 - d : iz.left() + 2;
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, iz.top() + 2, d, d));
}

// ---------------------------------------------------------------- notices

GoruntuRozeti::GoruntuRozeti(Simge simge, const QString& metin, QWidget* ust) : QFrame(ust), _simge(simge) {
  // The notice is transparent for the mouse, so clicks land on whatever lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setMaximumWidth(560);
  auto* satir = new QHBoxLayout(this);
  // The 40-pixel left margin leaves room for the 18-pixel icon that paintEvent draws at x=13.
  satir->setContentsMargins(40, 9, 14, 9);
  _metin = new QLabel(metin, this);
  _metin->setWordWrap(true);
  _metin->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;")
                            .arg(renkMetni(KoyuKatman::yazi)));
  satir->addWidget(_metin, 1);
}

QString GoruntuRozeti::metin() const { return _metin->text(); }

QSize GoruntuRozeti::boyut(int enFazla) const {
  // Polishing first applies the style sheet's 13px font before the text is measured.
  _metin->ensurePolished();
  const QMargins m = layout()->contentsMargins();
  const int dogal = _metin->fontMetrics().horizontalAdvance(_metin->text()) + m.left() + m.right() + 4;
  // The width is the single-line text width plus margins plus 4, clamped to between 80 and
  // enFazla. The height comes from the layout at that width, so wrapped lines count. Example: 300
  // pixels of text plus 54 of margins plus 4 gives 358; with enFazla 200 the width is 200 and the
  // text wraps.
  const int w = std::max(80, std::min(enFazla, dogal));
  return {w, layout()->totalHeightForWidth(w)};
}

void GoruntuRozeti::paintEvent(QPaintEvent*) {
  QPainter p(this);
  yuvarlakKutu(p, rect(), 8, KoyuKatman::arka, KoyuKatman::kenar);
  Simgeler::ciz(p, QRectF(13, (height() - 18) / 2.0, 18, 18), _simge, QColor(ZelvanoTema::kehribar));
}
