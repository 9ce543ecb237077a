/*
 * Small widgets of the application shell, each laying out or painting itself by fixed pixel
 * arithmetic. Remote numbers are filtered to digits, grouped in threes, and their caret is kept
 * next to the digit it followed. The tab strips, page tabs and account button read theme colours
 * at every paint; the tabs and account button mirror their x positions for right-to-left layouts.
 * Cards are placed by hand in a grid whose measurements come from `UygulamaKabugu`. One wrapper
 * keeps a child centred in whatever height the scroll area has left below it.
 */
#include "arayuz/kabuk/KabukParcalari.h"

#include "arayuz/SimgeGorunumu.h"
#include "arayuz/ZelvanoTema.h"
#include "arayuz/kabuk/UygulamaKabugu.h"
#include "dil/Dil.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// --- remote number filter

QValidator::State NumaraSuzgeci::validate(QString& girdi, int& konum) const {
  // Drops every character that is not an ASCII digit, counting how many kept digits lay before the
  // caret, trims any overflow, regroups, and maps the caret back. Any input is thus turned into an
  // acceptable value, so the result is always Acceptable.
  QString rakamlar;
  int once = 0;  // digits before the caret
  for (int i = 0; i < girdi.size(); ++i) {
    const QChar c = girdi.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
    rakamlar += c;
    if (i < konum) ++once;
  }
  if (rakamlar.size() > enFazlaRakam) {
    // What does not fit is dropped from the insertion point, as a paste would overflow.
    const int fazla = int(rakamlar.size()) - enFazlaRakam;
    // Example: with 2 digits too many and 5 digits before the caret, kes is 3, so the two digits
    // just before the caret are removed. When there are fewer digits before the caret than
    // overflow, kes is 0 and the removal starts at the beginning. The upper bound keeps the range
    // inside the string.
    const int kes = qBound(0, once - fazla, int(rakamlar.size()) - fazla);
    rakamlar.remove(kes, fazla);
    once = kes;
  }
  // The grouped string replaces the input entirely, so pasted blanks, dashes or letters never
  // remain.
  girdi = gruplu(rakamlar);
  // Right after the digit it followed, never after the blank that ends a group.
  konum = once + (once > 0 ? (once - 1) / 3 : 0);
  return Acceptable;
}

void NumaraSuzgeci::fixup(QString& girdi) const {
  // Runs the same cleanup with the caret assumed at the end of the text.
  int k = int(girdi.size());
  validate(girdi, k);
}

QString NumaraSuzgeci::gruplu(const QString& rakamlar) {
  QString s;
  for (int i = 0; i < rakamlar.size(); ++i) {
    // A blank goes before every third digit after the first: "1234567" becomes "123 456 7"; with
    // no digits the result is empty.
    if (i > 0 && i % 3 == 0) s += QLatin1Char(' ');
    s += rakamlar.at(i);
  }
  return s;
}

NumaraAlani::NumaraAlani(QWidget* ust) : QLineEdit(ust) {}

void NumaraAlani::keyPressEvent(QKeyEvent* e) {
  // Only plain keys with no selection are adjusted; with a selection or modifiers the key goes
  // straight to QLineEdit.
  if (!hasSelectedText() && e->modifiers() == Qt::NoModifier) {
    const QString s = text();
    const int k = cursorPosition();
    // The blank would come back at once: step over it so the key takes a digit.
    if (e->key() == Qt::Key_Backspace && k > 0 && s.at(k - 1) == QLatin1Char(' '))
      setCursorPosition(k - 1);
    else if (e->key() == Qt::Key_Delete && k < s.size() && s.at(k) == QLatin1Char(' '))
      setCursorPosition(k + 1);
  }
  QLineEdit::keyPressEvent(e);
}

// Wraps the text in Unicode FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE, so its direction
// comes from its own first strong character and it does not reorder with the surrounding text.
QString kendiYonundeYalit(const QString& metin) { return QChar(0x2068) + metin + QChar(0x2069); }

// --- window tab strip

namespace {

class PencereSekmesi : public QAbstractButton {
 public:
  PencereSekmesi(Simge simge, QWidget* ust) : QAbstractButton(ust), _simge(simge) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFixedHeight(36);
  }
  // `sagPay` is extra width reserved at the text's end for a child button: 0 for the home tab and
  // 26 for the remote tab's close button.
  void ayarla(const QString& metin, bool etkin, int sagPay) {
    setText(metin);
    _etkin = etkin;
    _sagPay = sagPay;
    updateGeometry();
    update();
  }
  bool etkin() const { return _etkin; }
  QSize sizeHint() const override {
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    // Width is 14 padding + 16 icon + 8 gap + bold text + 14 padding + reserved space, capped at
    // 260. Text of 100 px gives 152 for the home tab and 178 for the remote tab; longer names are
    // elided at paint time.
    return {qMin(260, 14 + 16 + 8 + QFontMetrics(f).horizontalAdvance(text()) + 14 + _sagPay), 36};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The active tab gets the surface colour with a 2 px primary line on top; an inactive tab is
    // filled only while the mouse is over it.
    if (_etkin) {
      p.fillRect(rect(), r.yuzey);
      p.fillRect(QRect(0, 0, width(), 2), r.birincil);
    } else if (underMouse()) {
      p.fillRect(rect(), r.yuzeyKabEnYuksek);
    }
    const bool sag = layoutDirection() == Qt::RightToLeft;
    const QColor renk = _etkin ? r.yuzeyUstu : r.yuzeyUstuVaryant;
    // The icon sits 14 px in from the leading edge: at the left normally, at the right in
    // right-to-left layouts.
    const int x = sag ? width() - 14 - 16 : 14;
    Simgeler::ciz(p, QRectF(x, 10, 16, 16), _simge, _etkin ? r.birincil : renk);
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(_etkin);
    // Active text is bold, inactive text demi-bold, with the active colour also applied to the
    // icon.
    f.setWeight(_etkin ? QFont::Bold : QFont::DemiBold);
    p.setFont(f);
    p.setPen(renk);
    // The text gets whatever width is left after padding, icon, gap and reserved space. In
    // right-to-left the reserved space lies on the left, so the text starts after it.
    const int metinGen = width() - 14 - 16 - 8 - 14 - _sagPay;
    const QRect alan(sag ? 14 + _sagPay : 14 + 16 + 8, 0, metinGen, height());
    // Isolated: a device number's groups keep their order in a right-to-left window.
    p.drawText(alan, Qt::AlignVCenter | Qt::AlignLeading,
               kendiYonundeYalit(QFontMetrics(f).elidedText(text(), Qt::ElideRight, metinGen)));
  }

 private:
  Simge _simge;
  bool _etkin = false;
  int _sagPay = 0;
};

}  // namespace

// The close button is a child of the remote tab, so it moves with that tab. Clicking the home tab
// calls `sec(false)`, clicking the remote tab calls `sec(true)`, and the close button calls
// `kapat`.
SekmeSeridi::SekmeSeridi(std::function<void(bool)> sec, std::function<void()> kapat, QWidget* ust) : QWidget(ust) {
  setObjectName(QStringLiteral("sekmeSeridi"));
  setFixedHeight(36);
  auto* satir = new QHBoxLayout(this);
  satir->setContentsMargins(8, 0, 8, 0);
  satir->setSpacing(2);
  auto* ev = new PencereSekmesi(Simge::ev, this);
  ev->setObjectName(QStringLiteral("evSekmesi"));
  auto* uzak = new PencereSekmesi(Simge::ekran, this);
  uzak->setObjectName(QStringLiteral("uzakSekmesi"));
  _ev = ev;
  _uzak = uzak;
  _kapat = new QToolButton(uzak);
  _kapat->setObjectName(QStringLiteral("baglantiyiBitir"));
  _kapat->setToolTip(t("Bağlantıyı bitir"));
  _kapat->setIcon(Simgeler::ikon(Simge::kapat, 14, QColor(ZelvanoTema::gri)));
  _kapat->setIconSize(QSize(14, 14));
  _kapat->setFixedSize(22, 22);
  _kapat->setStyleSheet(QStringLiteral("QToolButton { min-height: 0; padding: 0; border-radius: 11px; }"));
  satir->addWidget(ev);
  satir->addWidget(uzak);
  satir->addStretch(1);
  connect(ev, &QAbstractButton::clicked, this, [sec] { sec(false); });
  connect(uzak, &QAbstractButton::clicked, this, [sec] { sec(true); });
  connect(_kapat, &QToolButton::clicked, this, [kapat] { kapat(); });
}

void SekmeSeridi::ayarla(const QString& uzakAd, bool goruntuleyiciSecili) {
  // The home tab always shows the application name; exactly one of the two tabs is marked active.
  static_cast<PencereSekmesi*>(_ev)->ayarla(QStringLiteral("Zelvano"), !goruntuleyiciSecili, 0);
  static_cast<PencereSekmesi*>(_uzak)->ayarla(uzakAd, goruntuleyiciSecili, 26);
  const bool sag = layoutDirection() == Qt::RightToLeft;
  // Resizes the remote tab to its new size hint before placing the close button against it.
  _uzak->adjustSize();
  // Places the 22 px button 6 px in from the tab's trailing edge, at y 7, which centres it in the
  // 36 px tab: (36 - 22) / 2 = 7.
  _kapat->move(sag ? 6 : _uzak->sizeHint().width() - 6 - _kapat->width(), 7);
}

void SekmeSeridi::paintEvent(QPaintEvent*) {
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  QPainter p(this);
  // Raised background with a 1 px divider line along the bottom edge.
  p.fillRect(rect(), r.yuzeyKabYuksek);
  p.fillRect(QRect(0, height() - 1, width(), 1), r.cerceveVaryant);
}

// --- page tabs

Sekme::Sekme(Simge simge, const QString& etiket, int sayi, bool secili, QWidget* ust)
    : QAbstractButton(ust), _simge(simge), _sayi(sayi), _secili(secili) {
  // Tab label also serves as the accessible name, since the widget paints its own text.
  setText(etiket);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(etiket);
}

QFont Sekme::_yazi() const {
  QFont f = font();
  f.setPixelSize(13);
  // Selected tabs use bold text and others demi-bold; size hint and painting both use this font,
  // so the measured width matches the drawn text.
  f.setWeight(_secili ? QFont::Bold : QFont::DemiBold);
  return f;
}

namespace {
QFont rozetYazisi(const QFont& temel) {
  QFont f = temel;
  f.setPixelSize(11);
  f.setWeight(QFont::Bold);
  return f;
}
int rozetGenisligi(const QFont& temel, int sayi) {
  // Badge width is the number's width plus 10 px, never below 18, so a single digit yields an
  // 18×18 pill that its 9 px radius makes round.
  return qMax(18, QFontMetrics(rozetYazisi(temel)).horizontalAdvance(QString::number(sayi)) + 10);
}
}  // namespace

QSize Sekme::sizeHint() const {
  // Width is 17 icon + 6 gap + label, plus 6 gap + badge width when the count is positive; the
  // height is a fixed 38.
  int w = 17 + 6 + QFontMetrics(_yazi()).horizontalAdvance(text());
  if (_sayi > 0) w += 6 + rozetGenisligi(font(), _sayi);
  return {w, 38};
}

void Sekme::paintEvent(QPaintEvent*) {
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool sag = layoutDirection() == Qt::RightToLeft;
  const QColor renk = _secili ? r.birincil : (underMouse() ? r.yuzeyUstu : r.govde);
  const auto x = [&](qreal bas, qreal gen) { return sag ? width() - bas - gen : bas; };
  // The vertical centre leaves out the bottom 3 px, which hold the selection underline.
  const qreal orta = (height() - 3) / 2.0;
  Simgeler::ciz(p, QRectF(x(0, 17), orta - 8.5, 17, 17), _simge, _secili ? r.birincil : QColor(ZelvanoTema::gri));
  p.setFont(_yazi());
  p.setPen(renk);
  const int metinGen = QFontMetrics(_yazi()).horizontalAdvance(text());
  // The text box starts after icon and gap, and `x` mirrors it in right-to-left layouts just as it
  // does the icon and badge.
  p.drawText(QRectF(x(23, metinGen + 1), 0, metinGen + 1, height() - 3), Qt::AlignVCenter | Qt::AlignLeading, text());
  // A count of zero or less draws no badge, matching the width left out by the size hint.
  if (_sayi > 0) {
    const int rg = rozetGenisligi(font(), _sayi);
    const QRectF rozet(x(23 + metinGen + 6, rg), orta - 9, rg, 18);
    QPainterPath yol;
    yol.addRoundedRect(rozet, 9, 9);
    p.fillPath(yol, _secili ? r.birincil : r.yuzeyKabEnYuksek);
    p.setFont(rozetYazisi(font()));
    p.setPen(_secili ? QColor(Qt::white) : r.yuzeyUstu);
    p.drawText(rozet, Qt::AlignCenter, QString::number(_sayi));
  }
  if (_secili) {
    QPainterPath cizgi;
    // The selection underline is a 2.5 px rounded bar along the tab's bottom edge.
    cizgi.addRoundedRect(QRectF(0, height() - 2.5, width(), 2.5), 1.2, 1.2);
    p.fillPath(cizgi, r.birincil);
  }
}

Sekmeler::Sekmeler(QList<Tanim> kayanlar, std::optional<std::function<void()>> yenile, Tanim ayarlar, int secili,
                     std::function<void(int)> sec, QWidget* ust)
    : QWidget(ust) {
  // Scrolling tabs sit in a scroll area with no visible scroll bars; the optional refresh button
  // and the settings tab stay fixed after it. `_sekmeler` and `_sayfalar` are parallel lists
  // filled in the same order, so one index links a tab to its page.
  setObjectName(QStringLiteral("sekmeler"));
  auto* satir = new QHBoxLayout(this);
  satir->setContentsMargins(0, 0, 0, 0);
  satir->setSpacing(0);
  auto* kaydirma = new QScrollArea(this);
  kaydirma->setFrameShape(QFrame::NoFrame);
  kaydirma->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  kaydirma->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  kaydirma->setWidgetResizable(true);
  kaydirma->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  kaydirma->viewport()->setAutoFillBackground(false);
  auto* serit = new QWidget;
  serit->setObjectName(QStringLiteral("sekmeSeridi"));
  serit->setStyleSheet(QStringLiteral("QWidget#sekmeSeridi { background: transparent; }"));
  auto* seritDuzen = new QHBoxLayout(serit);
  seritDuzen->setContentsMargins(0, 0, 0, 0);
  seritDuzen->setSpacing(28);
  const auto ekle = [&](const Tanim& t_, QBoxLayout* duzen) {
    // Each tab is selected if its page equals `secili` when built; the click reports that tab's
    // page number through `sec`.
    auto* s = new Sekme(t_.simge, t_.etiket, t_.sayi, t_.sayfa == secili, this);
    s->setObjectName(QStringLiteral("sekme-%1").arg(t_.sayfa));
    const int sayfa = t_.sayfa;
    connect(s, &QAbstractButton::clicked, this, [sec, sayfa] { sec(sayfa); });
    duzen->addWidget(s, 0, Qt::AlignBottom);
    _sekmeler << s;
    _sayfalar << t_.sayfa;
  };
  for (const Tanim& t_ : kayanlar) ekle(t_, seritDuzen);
  seritDuzen->addStretch(1);
  kaydirma->setWidget(serit);
  // Same height as a page tab, with tabs aligned to the bottom so their underline meets the
  // strip's divider line.
  kaydirma->setFixedHeight(38);
  satir->addWidget(kaydirma, 1);
  // The refresh button exists only when a callback was given; the callback is copied into the
  // connection.
  if (yenile) {
    _yenile = new QToolButton(this);
    _yenile->setObjectName(QStringLiteral("yenile"));
    _yenile->setToolTip(t("Yenile"));
    _yenile->setIcon(Simgeler::ikon(Simge::yenile, 17, QColor(ZelvanoTema::gri)));
    _yenile->setIconSize(QSize(17, 17));
    _yenile->setFixedSize(30, 30);
    _yenile->setStyleSheet(QStringLiteral("QToolButton { min-height: 0; padding: 0; }"));
    const auto is = *yenile;
    connect(_yenile, &QToolButton::clicked, this, [is] { is(); });
    satir->addWidget(_yenile, 0, Qt::AlignVCenter);
  }
  satir->addSpacing(18);
  auto* son = new QHBoxLayout;
  son->setSpacing(0);
  // The settings tab is added through the same helper, so `sekme()` finds it as well.
  ekle(ayarlar, son);
  satir->addLayout(son);
}

Sekme* Sekmeler::sekme(int sayfa) const {
  // Returns null for a page that has no tab.
  const int i = _sayfalar.indexOf(sayfa);
  return i < 0 ? nullptr : _sekmeler.at(i);
}

void Sekmeler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Only a 1 px divider line along the bottom; the rest stays transparent.
  p.fillRect(QRect(0, height() - 1, width(), 1), ZelvanoTema::renkler().cerceveVaryant);
}

// --- account button

HesapDugmesi::HesapDugmesi(QWidget* ust) : QToolButton(ust) {
  // The menu indicator is hidden because `paintEvent` draws its own down arrow.
  setObjectName(QStringLiteral("hesapDugmesi"));
  setToolTip(t("Hesap"));
  setPopupMode(QToolButton::InstantPopup);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
}

QString HesapDugmesi::basHarf(const QString& ad) {
  // The first grapheme cluster of the trimmed name, so a letter with combining marks stays whole;
  // an empty or blank name gives "?". " ayşe" gives "A".
  const QString temiz = ad.trimmed();
  if (temiz.isEmpty()) return QStringLiteral("?");
  QTextBoundaryFinder bulucu(QTextBoundaryFinder::Grapheme, temiz);
  // If no boundary is found, one code unit is taken instead.
  const qsizetype son = bulucu.toNextBoundary();
  return temiz.left(son > 0 ? son : 1).toUpper();
}

void HesapDugmesi::ayarla(const QString& gorunenAd, const std::optional<QString>& planAd) {
  _ad = gorunenAd;
  _plan = planAd;
  // Name and plan change the text width, so the size hint is recomputed before repainting.
  updateGeometry();
  update();
}

QString HesapDugmesi::planEtiketi(const QString& ad) {
  // The server names its plans in Turkish; the free plan's name is a word to
  // translate, "Pro" and unknown names are shown as they come.
  if (ad == QStringLiteral("Ücretsiz")) return t("Ücretsiz");
  return ad;
}

// Empty when there is no plan, which the paint code treats as "no second line".
QString HesapDugmesi::gorunenPlan() const { return _plan ? planEtiketi(*_plan) : QString(); }

namespace {
QFont adYazisi(const QFont& temel) {
  QFont f = temel;
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  return f;
}
QFont planYazisi(const QFont& temel) {
  QFont k = temel;
  k.setPixelSize(11);
  k.setWeight(QFont::DemiBold);
  return k;
}
}  // namespace

int HesapDugmesi::_metinGenisligi() const {
  // The column holds the name (up to 160) and the whole plan label under it.
  // Whole pixels up: a rounded-down width would elide the last letter.
  const auto gen = [](const QFont& f, const QString& s) { return int(std::ceil(QFontMetricsF(f).horizontalAdvance(s))); };
  return qMax(qMin(160, gen(adYazisi(font()), _ad)), qMin(160, gen(planYazisi(font()), gorunenPlan())));
}

// 6 margin + 30 avatar + 8 gap + text column + 6 gap + 12 arrow + 6 margin: a 100 px column gives
// 168 px; the height is a fixed 40.
QSize HesapDugmesi::sizeHint() const { return {6 + 30 + 8 + _metinGenisligi() + 6 + 12 + 6, 40}; }

void HesapDugmesi::paintEvent(QPaintEvent*) {
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  ZelvanoTema::dugmeZemini(p, *this);
  const bool sag = layoutDirection() == Qt::RightToLeft;
  const auto x = [&](qreal bas, qreal gen) { return sag ? width() - bas - gen : bas; };
  // A 30 px circle, vertically centred, holding the name's initial in bold.
  const QRectF avatar(x(6, 30), (height() - 30) / 2.0, 30, 30);
  p.setBrush(r.birincilKap);
  p.setPen(Qt::NoPen);
  p.drawEllipse(avatar);
  QFont f = adYazisi(font());
  f.setWeight(QFont::Bold);
  p.setFont(f);
  p.setPen(r.birincilKapUstu);
  p.drawText(avatar, Qt::AlignCenter, basHarf(_ad));
  f = adYazisi(font());
  const QFontMetrics fm(f);
  const int gen = _metinGenisligi();
  const QFont k = planYazisi(font());
  const QString plan = gorunenPlan();
  const bool planVar = !plan.isEmpty();
  // Name and plan are stacked and centred as one block; without a plan the name alone is centred.
  const int toplam = fm.height() + (planVar ? QFontMetrics(k).height() : 0);
  const qreal ust = (height() - toplam) / 2.0;
  p.setFont(f);
  p.setPen(r.yuzeyUstu);
  p.drawText(QRectF(x(44, gen), ust, gen, fm.height()), Qt::AlignVCenter | Qt::AlignLeading,
             fm.elidedText(_ad, Qt::ElideRight, gen));
  if (planVar) {
    p.setFont(k);
    p.setPen(r.birincil);
    p.drawText(QRectF(x(44, gen), ust + fm.height(), gen, QFontMetrics(k).height()),
               Qt::AlignVCenter | Qt::AlignLeading, QFontMetrics(k).elidedText(plan, Qt::ElideRight, gen));
  }
  // The arrow comes 6 px after the text column, mirrored like the rest.
  Simgeler::ciz(p, QRectF(x(44 + gen + 6, 12), (height() - 12) / 2.0, 12, 12), Simge::asagi,
                      QColor(ZelvanoTema::gri));
}

// --- grid

Izgara::Izgara(QList<QWidget*> kartlar, QWidget* ust) : QWidget(ust), _kartlar(std::move(kartlar)) {
  // Cards are reparented to the grid and placed by hand in `resizeEvent`; height-for-width lets
  // the parent layout ask how tall the grid must be.
  setObjectName(QStringLiteral("izgara"));
  for (QWidget* k : _kartlar) k->setParent(this);
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
  sp.setHeightForWidth(true);
  setSizePolicy(sp);
}

int Izgara::heightForWidth(int w) const {
  if (_kartlar.isEmpty()) return 0;
  const auto o = UygulamaKabugu::izgaraOlcusu(w);
  // Rounds up: 7 cards in 3 columns need 3 rows.
  const int satir = int((_kartlar.size() + o.sutun - 1) / o.sutun);
  // With those 3 rows the height is 3 card heights plus 2 gaps; no cards gives 0.
  return qCeil(satir * o.kartYuksekligi + (satir - 1) * UygulamaKabugu::izgaraAraligi);
}

// The size hint assumes an 800 px width only as a starting point; the real height comes from
// `heightForWidth`.
QSize Izgara::sizeHint() const { return {800, heightForWidth(800)}; }

void Izgara::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const auto o = UygulamaKabugu::izgaraOlcusu(width());
  const bool sag = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < _kartlar.size(); ++i) {
    const int sutun = i % o.sutun, satir = i / o.sutun;
    const double x = sutun * (o.kartGenisligi + UygulamaKabugu::izgaraAraligi);
    const double y = satir * (o.kartYuksekligi + UygulamaKabugu::izgaraAraligi);
    // In right-to-left layouts the column order is mirrored, so the first card sits at the right
    // edge.
    const int gx = sag ? qRound(width() - x - o.kartGenisligi) : qRound(x);
    _kartlar[i]->setGeometry(gx, qRound(y), qRound(o.kartGenisligi), qRound(o.kartYuksekligi));
  }
  // Asks the layout for a new height only when the current one no longer matches the width's row
  // count.
  if (height() != heightForWidth(width())) updateGeometry();
}

// --- empty page

Bos::Bos(const QString& metin, QWidget* ust) : QWidget(ust) {
  // Placeholder for an empty page: a large device icon above centred, wrapped grey text.
  setObjectName(QStringLiteral("bos"));
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(0, 30, 0, 30);
  dikey->setSpacing(12);
  auto* simge = new SimgeGorunumu(Simge::cihazlar, 48, ZelvanoTema::renkler().cerceve, this);
  dikey->addWidget(simge, 0, Qt::AlignHCenter);
  _metin = new QLabel(metin, this);
  _metin->setObjectName(QStringLiteral("bosMetni"));
  _metin->setWordWrap(true);
  _metin->setAlignment(Qt::AlignCenter);
  _metin->setMaximumWidth(420);
  _metin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  _metin->setStyleSheet(QStringLiteral("font-size: 13px; color: #8391a2;"));
  // Centred by stretches, not by an alignment: an aligned label gets its
  // preferred width but the height the layout worked out for the whole row,
  // and its wrapped lines were cut off.
  auto* satir = new QHBoxLayout;
  satir->setContentsMargins(0, 0, 0, 0);
  satir->addStretch(1);
  // Stretches of 1 on each side and 100 on the label give it nearly all the width, up to its 420
  // px maximum, and keep it centred.
  satir->addWidget(_metin, 100);
  satir->addStretch(1);
  dikey->addLayout(satir);
}

QString Bos::metin() const { return _metin->text(); }

// --- centring in the remaining height

KalanAlandaOrtala::KalanAlandaOrtala(QScrollArea* kaydirma, QWidget* cocuk, QWidget* ust)
    : QWidget(ust), _kaydirma(kaydirma) {
  // The child sits between two equal stretches. Its minimum height, set by `olc`, makes it fill
  // the viewport below its own top, so the child ends up centred in that space.
  setObjectName(QStringLiteral("kalanAlandaOrtala"));
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->addStretch(1);
  dikey->addWidget(cocuk);
  dikey->addStretch(1);
  if (_kaydirma) _kaydirma->viewport()->installEventFilter(this);
}

void KalanAlandaOrtala::olc() {
  if (!_kaydirma || !_kaydirma->widget()) return;
  // Distance from the top of the scroll area's content to this widget; the space above it is not
  // counted.
  const int ust = mapTo(_kaydirma->widget(), QPoint(0, 0)).y();
  // For example, a 600 px viewport with the widget 150 px down gives 600 - 150 - 22 = 428; it
  // never goes below 0.
  const int yeni = qMax(0, _kaydirma->viewport()->height() - ust - 22);
  // Changes of at most 1 px are ignored, so rounding cannot start an endless cycle of resizes and
  // new measurements.
  if (qAbs(yeni - minimumHeight()) > 1) setMinimumHeight(yeni);
}

bool KalanAlandaOrtala::eventFilter(QObject* o, QEvent* e) {
  // A viewport resize is measured on the next event-loop turn, after the layouts have placed this
  // widget again.
  if (e->type() == QEvent::Resize) QTimer::singleShot(0, this, &KalanAlandaOrtala::olc);
  return QWidget::eventFilter(o, e);
}

void KalanAlandaOrtala::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Measured after being shown, since the position inside the content is only final then.
  QTimer::singleShot(0, this, &KalanAlandaOrtala::olc);
}

void KalanAlandaOrtala::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // A move changes the distance from the content's top, and with it the height left below.
  QTimer::singleShot(0, this, &KalanAlandaOrtala::olc);
}
