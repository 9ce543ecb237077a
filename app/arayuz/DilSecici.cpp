/*
 * Shows the current language's flag and upper-case code on a tool button and opens a menu of
 * checkable, mutually exclusive entries: the device language, whose value is empty, then each
 * language of Dil::diller(). Choosing an entry only reports it through the Secim callback, with
 * the empty value turned into nullopt. The button's own flag and text are taken from Dil::kod()
 * once, at construction. sizeHint reserves room for the widest code, and paintEvent draws flag,
 * code and caret at the positions from _yerlesim, mirrored for right-to-left.
 */
#include "arayuz/DilSecici.h"

#include "arayuz/Bayrak.h"
#include "arayuz/ZelvanoTema.h"
#include "arayuz/Simgeler.h"
#include "dil/Dil.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kenar = 8, bayrakGen = 20, bayrakYuk = 14, aralik = 6, okBoyu = 12;

// Keeps the part before the first '-' and upper-cases it: "pt-BR" gives "PT" and "tr" gives "TR".
QString kodMetni(const QString& kod) { return kod.section(QLatin1Char('-'), 0, 0).toUpper(); }
}  // namespace

DilSecici::DilSecici(std::optional<QString> kayitliSecim, Secim secildi, QWidget* ust)
    : QToolButton(ust), _secim(std::move(kayitliSecim)), _secildi(std::move(secildi)), _menu(new QMenu(this)) {
  setObjectName(QStringLiteral("dilSecici"));
  const QString kod = Dil::kod();
  setIcon(QIcon(Bayrak::resim(kod, devicePixelRatioF())));
  setIconSize(QSize(20, 14));
  setText(kodMetni(kod));
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setPopupMode(QToolButton::InstantPopup);
  setCursor(Qt::PointingHandCursor);
  // The caret is drawn in the row (paintEvent), not over the corner by the style.
  setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  setToolTip(t("Dil"));

  auto* grup = new QActionGroup(_menu);
  grup->setExclusive(true);
  // The check mark follows the stored choice, not the language in use. With no stored choice, the
  // device entry (value "") is checked.
  const QString isaretli = isaretliDeger();
  const auto ekle = [&](const QString& deger, const QString& etiket, const QIcon& simge) {
    QAction* a = _menu->addAction(simge, etiket);
    a->setData(deger);
    a->setCheckable(true);
    a->setChecked(deger == isaretli);
    grup->addAction(a);
    connect(a, &QAction::triggered, this, [this, deger] {
      // The empty value is the device-language entry, reported as nullopt.
      const std::optional<QString> secim = deger.isEmpty() ? std::nullopt : std::optional<QString>(deger);
      if (_secildi) _secildi(secim);
    });
  };
  ekle(QString(), t("Sistem dili ({0})", {Dil::adi(Dil::cihazDili())}),
       QIcon::fromTheme(QStringLiteral("preferences-desktop-locale")));
  _menu->addSeparator();
  // Every language in the table gets a flag icon at the button's pixel ratio, after the separator.
  for (const auto& k : Dil::diller()) ekle(k.kod, k.ad, QIcon(Bayrak::resim(k.kod, devicePixelRatioF())));
  setMenu(_menu);
}

QString DilSecici::isaretliDeger() const { return _secim.value_or(QString()); }

QFont DilSecici::_yazi() const {
  QFont f = font();
  f.setWeight(QFont::DemiBold);
  return f;
}

int DilSecici::_kodGenisligi() const {
  const QFontMetricsF fm(_yazi());
  qreal en = 0;
  for (const auto& k : Dil::diller()) en = std::max(en, fm.horizontalAdvance(kodMetni(k.kod)));
  // Rounding up and adding 1 keeps a fractional advance from being cut: 17.3 becomes 19.
  return int(std::ceil(en)) + 1;
}

QSize DilSecici::sizeHint() const {
  // At least 30 px high, or the font height plus 8 when that is larger.
  const int yukseklik = std::max(30, QFontMetrics(_yazi()).height() + 8);
  // The fixed pieces add up to 8+20+6+6+12+8 = 60, so the width is 60 plus the widest code.
  return {int(kenar + bayrakGen + aralik + _kodGenisligi() + aralik + okBoyu + kenar), yukseklik};
}

DilSecici::Yerlesim DilSecici::_yerlesim() const {
  const qreal h = height();
  // The code area takes whatever width is left after the fixed pieces, so a wider button widens
  // only the gap around the code.
  const qreal kodGen = width() - (kenar + bayrakGen + aralik + aralik + okBoyu + kenar);
  Yerlesim y;
  y.bayrak = QRectF(kenar, (h - bayrakYuk) / 2, bayrakGen, bayrakYuk);
  y.kod = QRectF(y.bayrak.right() + aralik, 0, kodGen, h);
  y.ok = QRectF(y.kod.right() + aralik, (h - okBoyu) / 2, okBoyu, okBoyu);
  return y;
}

void DilSecici::paintEvent(QPaintEvent*) {
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  ZelvanoTema::dugmeZemini(p, *this);
  const bool sag = layoutDirection() == Qt::RightToLeft;
  const auto ayna = [&](QRectF a) {
    // Puts the rectangle's left edge where its right edge was, measured from the other side: 8..28
    // in a 100 px button becomes 72..92.
    if (sag) a.moveLeft(width() - a.right());
    return a;
  };
  Yerlesim y = _yerlesim();
  y.bayrak = ayna(y.bayrak);
  y.kod = ayna(y.kod);
  y.ok = ayna(y.ok);
  p.drawPixmap(y.bayrak.toRect(), icon().pixmap(QSize(int(bayrakGen), int(bayrakYuk)), devicePixelRatioF()));
  p.setFont(_yazi());
  p.setPen(r.yuzeyUstu);
  // AlignLeading puts the code at the start of the line in either writing direction, next to the
  // flag.
  p.drawText(y.kod, Qt::AlignVCenter | Qt::AlignLeading, text());
  Simgeler::ciz(p, y.ok, Simge::asagi, QColor(ZelvanoTema::gri));
}
