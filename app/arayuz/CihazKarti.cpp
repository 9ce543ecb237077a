/*
 * Builds a clickable device card: a rounded picture, or a gradient coloured from the device
 * number, under a dark bottom fade and a colour bar, with a platform icon, a title and a second
 * line painted over it. The constructor copies Girdiler and creates the optional child widgets
 * (status dot, star button, action menu), each wired to a callback in that copy, so clicks report
 * back to the owner and do not change the card's own data. resizeEvent places the children through
 * _yerlestir, and paintEvent draws everything else. Hover enter and leave drive one animation that
 * deepens the drop shadow. The preview picture is reloaded whenever the optional Onizlemeler
 * object signals a change.
 */
#include "arayuz/CihazKarti.h"

#include "dil/Dil.h"
#include "goruntuleyici/SonBaglanilanlar.h"

#include <QGraphicsDropShadowEffect>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>

// Each UTF-16 unit goes through a multiply-by-31 step, and the result is masked to 31 bits after
// every step so the sum cannot overflow. The hue is the remainder by 360. For example, "1" (unit
// 49) gives hue 49, and "12" gives 49*31+50 = 1569, so hue 1569 % 360 = 129. The same number
// always gets the same hue, and an empty number gets hue 0.
int _ton(const QString& cihazNo) {
  quint32 h = 0;
  for (const QChar c : cihazNo) h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
  return int(h % 360u);
}

// The bottom bar colour has a fixed saturation of 0.55 and lightness of 0.5, so numbers differ
// only in hue.
QColor numaraRengi(const QString& cihazNo) { return QColor::fromHslF(_ton(cihazNo) / 360.0, 0.55, 0.5); }

std::pair<QColor, QColor> numaraRenkleri(const QString& cihazNo) {
  const int h = _ton(cihazNo);
  // The first colour sits at the number's own hue and the second, darker one 40 degrees further
  // round, wrapping through % 360. Hue 340 pairs with hue 20.
  return {QColor::fromHslF(h / 360.0, 0.45, 0.32), QColor::fromHslF(((h + 40) % 360) / 360.0, 0.55, 0.18)};
}

QString gecenSure(const std::optional<QDateTime>& an, const QDateTime& simdi) {
  if (!an) return QString();
  // Integer division floors each unit: 119 s gives "1 dk", 7199 s gives "1 sa" and 172800 s gives
  // "2 gün". A moment later than simdi gives negative seconds and so reads "az önce". From 30 days
  // on, the absolute date is shown.
  const qint64 sn = an->secsTo(simdi);
  if (sn < 60) return t("az önce");
  if (sn < 3600) return t("{0} dk önce", {sn / 60});
  if (sn < 86400) return t("{0} sa önce", {sn / 3600});
  if (sn < 30 * 86400) return t("{0} gün önce", {sn / 86400});
  return an->toString(QStringLiteral("dd.MM.yyyy"));
}

namespace {

// Corner radius of the rounded clip path that every layer of the card is painted inside.
constexpr int yaricap = 6;
constexpr int alt = 4;  // the colour bar at the bottom

// Status dot of the card's top corner; a widget of its own for the tooltip.
class DurumNoktasi : public QWidget {
 public:
  // The online state is fixed here, and the class has no way to change it later.
  DurumNoktasi(bool cevrimici, QWidget* ust) : QWidget(ust), _cevrimici(cevrimici) {
    setFixedSize(18, 18);
    setToolTip(cevrimici ? t("Çevrimiçi") : t("Çevrimdışı"));
  }

 protected:
  // Online: a white ring of radius 8 around a coloured dot of radius 6. Offline: a white disc of
  // radius 9 that fills the 18 x 18 widget, with the engel icon drawn in its inner 14 x 14 square.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF m(9, 9);
    if (_cevrimici) {
      p.setBrush(Qt::white);
      p.setPen(Qt::NoPen);
      p.drawEllipse(m, 8, 8);
      p.setBrush(QColor(0xFF0ACF97));
      p.drawEllipse(m, 6, 6);
    } else {
      p.setBrush(Qt::white);
      p.setPen(Qt::NoPen);
      p.drawEllipse(m, 9, 9);
      Simgeler::ciz(p, QRectF(2, 2, 14, 14), Simge::engel, QColor(0xFFE5383B));
    }
  }

 private:
  bool _cevrimici;
};

QToolButton* kartDugmesi(QWidget* ust) {
  auto* d = new QToolButton(ust);
  d->setAutoRaise(true);
  d->setFixedSize(30, 30);
  d->setIconSize(QSize(18, 18));
  d->setCursor(Qt::PointingHandCursor);
  // A border radius of 15 is half of the 30 px size, so the hover background is a circle. The menu
  // indicator is removed so a menu button shows only its icon.
  d->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 15px; min-height: 0; padding: 0; }"
                                  "QToolButton:hover { background: rgba(255,255,255,0.18); }"
                                  "QToolButton::menu-indicator { image: none; width: 0; }"));
  return d;
}

}  // namespace

CihazKarti::CihazKarti(Girdiler g, QWidget* ust) : QWidget(ust), _g(std::move(g)) {
  // The object name carries the device number, so a given card can be found by name among its
  // siblings.
  setObjectName(QStringLiteral("kart-") + _g.cihazNo);
  setAttribute(Qt::WA_Hover);
  setMinimumSize(150, 96);
  // The pointing-hand cursor appears only when a tap callback exists, matching mouseReleaseEvent,
  // which acts only then.
  if (_g.dokunma) setCursor(Qt::PointingHandCursor);

  // The resting shadow (blur 5, alpha 14%) equals the animation's value 0 in the lambda below, so
  // an idle card and a fully faded-out hover look the same.
  _golge = new QGraphicsDropShadowEffect(this);
  _golge->setOffset(0, 2);
  _golge->setBlurRadius(5);
  _golge->setColor(QColor(0, 0, 0, qRound(0.14 * 255)));
  setGraphicsEffect(_golge);
  _animasyon = new QVariantAnimation(this);
  _animasyon->setDuration(120);
  // k runs from 0 to 1 over 120 ms. Blur goes from 5 to 12 and alpha from 0.14 to 0.28. At k = 0.5
  // the blur is 8.5 and the alpha is round(0.21*255) = 54.
  connect(_animasyon, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    const qreal k = v.toReal();
    _golge->setBlurRadius(5 + 7 * k);
    _golge->setColor(QColor(0, 0, 0, qRound((0.14 + 0.14 * k) * 255)));
  });

  // When the online state is unknown (nullopt), no dot is made and _nokta stays null, which
  // _yerlestir checks.
  if (_g.cevrimici) _nokta = new DurumNoktasi(*_g.cevrimici, this);
  // Icon and tooltip reflect the favourite flag as given at construction. A click only calls the
  // callback and changes neither.
  if (_g.favoriDegistir) {
    _yildiz = kartDugmesi(this);
    _yildiz->setObjectName(QStringLiteral("yildiz"));
    _yildiz->setIcon(_g.favori ? Simgeler::ikon(Simge::yildiz, 18, QColor(0xFFFFC83D))
                               : Simgeler::ikon(Simge::yildizBos, 18, Qt::white));
    _yildiz->setToolTip(_g.favori ? t("Favorilerden çıkar") : t("Favorilere ekle"));
    connect(_yildiz, &QToolButton::clicked, this, [this] {
      if (_g.favoriDegistir) _g.favoriDegistir();
    });
  }
  if (!_g.eylemler.isEmpty()) {
    _menuDugmesi = kartDugmesi(this);
    _menuDugmesi->setObjectName(QStringLiteral("diger"));
    _menuDugmesi->setIcon(Simgeler::ikon(Simge::diger, 18, Qt::white));
    _menuDugmesi->setToolTip(t("Diğer"));
    _menuDugmesi->setPopupMode(QToolButton::InstantPopup);
    _menu = new QMenu(this);
    // Each action captures its own copy of the std::function. A danger action gets the tehlikeli
    // property, which the menu's style sheet selector matches to colour its text.
    for (const KartEylemi& e : _g.eylemler) {
      const QColor renk = e.tehlikeli ? QColor(0xFFF1556C) : QColor(0xFF8391A2);
      QAction* a = _menu->addAction(Simgeler::ikon(e.simge, 18, renk, layoutDirection()), e.etiket);
      if (e.tehlikeli) a->setProperty("tehlikeli", true);
      const auto eylem = e.eylem;
      connect(a, &QAction::triggered, this, [eylem] {
        if (eylem) eylem();
      });
    }
    _menu->setStyleSheet(QStringLiteral("QMenu::item[tehlikeli=\"true\"] { color: #f1556c; }"));
    _menuDugmesi->setMenu(_menu);
  }
  // The connection uses the card as context, so it ends with the card. Each change signal rereads
  // the file and repaints.
  if (_g.onizlemeDegisti)
    connect(_g.onizlemeDegisti, &Onizlemeler::degistiSinyali, this, [this] {
      _resimYukle();
      update();
    });
  _resimYukle();
}

void CihazKarti::_resimYukle() {
  // The picture is cleared first, so a missing callback, no file or an unreadable image falls back
  // to the gradient instead of keeping an old picture.
  _resim = QPixmap();
  if (!_g.onizleme) return;
  const std::optional<QString> dosya = _g.onizleme();
  if (!dosya) return;
  QImageReader okuyucu(*dosya);
  const QImage img = okuyucu.read();
  if (!img.isNull()) _resim = QPixmap::fromImage(img);
}

QString CihazKarti::baslik() const {
  // A name of only whitespace counts as empty, and the grouped number takes its place.
  const QString ad = _g.ad.trimmed();
  return ad.isEmpty() ? numaraBicimi(_g.cihazNo) : ad;
}

QString CihazKarti::ikinciSatir() const {
  // The number is listed only when the title is the name, so it never shows twice. A name with
  // altBilgi "Windows" gives "<grouped number> · Windows". No name and no altBilgi give "", and
  // paintEvent then leaves out the second line.
  QStringList parcalar;
  if (!_g.ad.trimmed().isEmpty()) parcalar << numaraBicimi(_g.cihazNo);
  if (_g.altBilgi && !_g.altBilgi->isEmpty()) parcalar << *_g.altBilgi;
  return parcalar.join(QStringLiteral(" · "));
}

void CihazKarti::_yerlestir() {
  // In right-to-left layout every child is mirrored horizontally: the dot moves to the right
  // corner, and the star and menu move to the left.
  const bool sag = layoutDirection() == Qt::RightToLeft;
  if (_nokta) _nokta->move(sag ? width() - 10 - _nokta->width() : 10, 10);
  if (_yildiz) _yildiz->move(sag ? 4 : width() - 4 - _yildiz->width(), 4);
  if (_menuDugmesi) {
    // The menu button sits just above the colour bar. On a 96 px card: 96 - 4 - 10 - 30 + 2 = 54.
    const int y = height() - alt - 10 - _menuDugmesi->height() + 2;
    _menuDugmesi->move(sag ? 4 : width() - 4 - _menuDugmesi->width(), y);
  }
}

void CihazKarti::resizeEvent(QResizeEvent* e) {
  // Child positions depend on the current width and height, so they are recomputed on every
  // resize, including the first one before showing.
  QWidget::resizeEvent(e);
  _yerlestir();
}

void CihazKarti::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = rect();
  QPainterPath kutu;
  kutu.addRoundedRect(r, yaricap, yaricap);
  // Picture, gradient, fade and bar are all clipped to the rounded rectangle so the corners stay
  // round.
  p.setClipPath(kutu);

  if (!_resim.isNull()) {
    // Cover: scale to fill, crop the overflow around the centre.
    const QSizeF boyut = QSizeF(_resim.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF hedef(r.center().x() - boyut.width() / 2, r.center().y() - boyut.height() / 2, boyut.width(),
                       boyut.height());
    p.drawPixmap(hedef, _resim, QRectF(_resim.rect()));
  } else {
    const auto [a, b] = numaraRenkleri(_g.cihazNo);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(r, g);
  }
  // The lower 55% fades from transparent to alpha 0xB0 so the white text at the bottom stays
  // readable over any picture.
  QLinearGradient karanlik(QPointF(0, r.height() * 0.45), QPointF(0, r.height()));
  karanlik.setColorAt(0, QColor(0, 0, 0, 0));
  karanlik.setColorAt(1, QColor(0, 0, 0, 0xB0));
  p.fillRect(QRectF(0, r.height() * 0.45, r.width(), r.height() * 0.55), karanlik);
  p.fillRect(QRectF(0, r.height() - alt, r.width(), alt), numaraRengi(_g.cihazNo));

  // Bottom row: platform icon, title and second line, room for the menu button.
  const bool sag = layoutDirection() == Qt::RightToLeft;
  const qreal kenar = 12;
  // 34 px are kept free on the trailing side only when a menu button exists.
  const qreal menuPayi = _menuDugmesi ? 34 : 0;
  // Grouped numbers keep their order in a right-to-left line.
  const QString lrm(QChar(0x200E));
  QString ikinci = ikinciSatir();
  // The marks are added only when the name is set, because only then does ikinciSatir contain the
  // grouped number.
  if (!_g.ad.trimmed().isEmpty()) ikinci.replace(numaraBicimi(_g.cihazNo), lrm + numaraBicimi(_g.cihazNo) + lrm);
  const QString baslikMetni = _g.ad.trimmed().isEmpty() ? lrm + baslik() + lrm : baslik();
  QFont baslikYazi = font();
  baslikYazi.setPixelSize(14);
  baslikYazi.setBold(true);
  QFont ikinciYazi = font();
  ikinciYazi.setPixelSize(12);
  const QFontMetricsF fb(baslikYazi), fi(ikinciYazi);
  // Text is stacked upwards from 10 px above the bar. With a second line, its top is altY minus
  // its height and the title sits above it. Without one, the title sits directly above altY.
  const qreal altY = r.height() - alt - 10;
  const qreal ikinciY = ikinci.isEmpty() ? altY : altY - fi.height();
  const qreal baslikY = ikinciY - fb.height();
  const qreal simgeBoyu = 20;
  // Text starts after the margin, the 20 px icon and an 8 px gap: 12 + 20 + 8 = 40.
  const qreal metinBas = kenar + simgeBoyu + 8;
  const qreal metinGen = r.width() - metinBas - kenar - menuPayi;
  // Mirrors an x range for right-to-left. On a 200 px card, x 12 with width 20 becomes 168.
  const auto yatay = [&](qreal x, qreal gen) { return sag ? r.width() - x - gen : x; };
  // The platform icon is centred vertically on the title line, not on the whole text block.
  Simgeler::ciz(p, QRectF(yatay(kenar, simgeBoyu), baslikY + (fb.height() - simgeBoyu) / 2, simgeBoyu, simgeBoyu),
                      Simgeler::platformSimgesi(_g.platform), Qt::white);
  p.setFont(baslikYazi);
  p.setPen(Qt::white);
  const Qt::Alignment hiza = Qt::AlignVCenter | (sag ? Qt::AlignRight : Qt::AlignLeft);
  // Both lines are elided to the room left between the icon and the menu button, so a long name
  // never runs under the button.
  p.drawText(QRectF(yatay(metinBas, metinGen), baslikY, metinGen, fb.height()), hiza,
             fb.elidedText(baslikMetni, Qt::ElideRight, metinGen));
  if (!ikinci.isEmpty()) {
    p.setFont(ikinciYazi);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRectF(yatay(metinBas, metinGen), ikinciY, metinGen, fi.height()), hiza,
               fi.elidedText(ikinci, Qt::ElideRight, metinGen));
  }
}

void CihazKarti::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  _uzerinde = true;
  // Restarting from the current value makes a quick leave-then-enter reverse from where the shadow
  // is instead of jumping. Without a current value yet, it starts from 0.
  _animasyon->stop();
  _animasyon->setStartValue(_animasyon->currentValue().isValid() ? _animasyon->currentValue() : QVariant(0.0));
  _animasyon->setEndValue(1.0);
  _animasyon->start();
}

void CihazKarti::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  _uzerinde = false;
  _animasyon->stop();
  // The mirror of enterEvent: it fades back towards 0 from wherever the shadow is, or from 1 when
  // there is no current value.
  _animasyon->setStartValue(_animasyon->currentValue().isValid() ? _animasyon->currentValue() : QVariant(1.0));
  _animasyon->setEndValue(0.0);
  _animasyon->start();
}

void CihazKarti::mouseReleaseEvent(QMouseEvent* e) {
  // Only a left release inside the card counts, so a press dragged off the card does nothing. The
  // callback runs from a local copy, and the event does not go on to the base class.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _g.dokunma) {
    const auto dokunma = _g.dokunma;
    dokunma();
    return;
  }
  QWidget::mouseReleaseEvent(e);
}
