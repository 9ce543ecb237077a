/*
 * Provides the shared look of the panels. The theme palette is derived from dark or light mode,
 * with helpers for label styles, right-to-left marks and scroll bar styling. Kutu is a titled
 * frame around a content widget; Uyari is a warning strip with an optional button; there are also
 * badge, initials and status-summary helpers. Kutu and Uyari read the current theme on every
 * paint, while stylesheets fix label and button colors once, when they are built.
 */
#include "arayuz/Kutu.h"

#include "arayuz/ZelvanoTema.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// Opaque colors become #rrggbb. Others become an rgba() string with alpha as a 0–255 integer, as
// stylesheets expect.
QString renkAdi(const QColor& c) {
  return c.alpha() == 255 ? c.name(QColor::HexRgb)
                          : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Blends each channel linearly: a ratio of 0 returns alt, 1 returns ust, and 0.5 between black and
// white gives 0.5 gray. The result is always opaque.
QColor karistir(const QColor& alt, const QColor& ust, qreal oran) {
  return QColor::fromRgbF(alt.redF() + (ust.redF() - alt.redF()) * oran, alt.greenF() + (ust.greenF() - alt.greenF()) * oran,
                          alt.blueF() + (ust.blueF() - alt.blueF()) * oran);
}

}  // namespace

// Builds a fresh palette on each call from the current dark or light mode.
TemaRenkleri temaRenkleri() {
  const bool koyu = ZelvanoTema::etkinKoyuMu();
  const QColor marka(ZelvanoTema::marka);
  TemaRenkleri r;
  r.yuzey = koyu ? QColor(0xFF1E1F27) : QColor(Qt::white);
  r.sayfa = koyu ? QColor(0xFF17181E) : QColor(0xFFF3F6F8);
  r.yuzeyDusuk = koyu ? QColor(0xFF252630) : QColor(0xFFF6F7FB);
  r.yuzeyEnYuksek = koyu ? QColor(0xFF37394D) : QColor(0xFFE2E6EA);
  r.cerceve = koyu ? QColor(0xFF4A4D63) : QColor(0xFFCED4DA);
  r.cerceveAcik = koyu ? QColor(0xFF37394D) : QColor(0xFFE7E9EB);
  r.baslik = koyu ? QColor(0xFFDEE2E6) : QColor(0xFF313A46);
  r.govde = koyu ? QColor(0xFFAAB8C5) : QColor(0xFF4C4C5C);
  r.gri = QColor(ZelvanoTema::gri);
  // The badge fill mixes the brand color into the surface (20% in dark mode, 12% in light). Its
  // foreground is the brand moved halfway toward white in dark mode, or 20% toward black in light
  // mode.
  r.markaKap = karistir(r.yuzey, marka, koyu ? 0.20 : 0.12);
  r.markaKapUstu = koyu ? karistir(marka, Qt::white, 0.5) : karistir(marka, Qt::black, 0.2);
  return r;
}

// Replaces the widget's whole stylesheet, so any earlier rules on it are lost.
void yaziStili(QWidget* w, int piksel, int kalinlik, const QColor& renk) {
  w->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                       .arg(piksel)
                       .arg(kalinlik)
                       .arg(renkAdi(renk)));
}

// Adds a right-to-left mark only under a right-to-left layout and only when one is not already
// there, so repeated calls never stack marks.
QString _yonlu(const QString& metin) {
  if (QGuiApplication::layoutDirection() != Qt::RightToLeft || metin.startsWith(QChar(0x200F))) return metin;
  return QChar(0x200F) + metin;
}

// Builds an 8-pixel vertical scroll bar with a 28-pixel minimum handle. Arrow buttons and page
// areas are hidden.
QString kaydirmaCubuguStili() {
  const TemaRenkleri r = temaRenkleri();
  return QStringLiteral(
             "QScrollBar:vertical { background: %1; width: 8px; margin: 3px 2px; border: none; border-radius: 2px; }"
             " QScrollBar::handle:vertical { background: %2; border-radius: 2px; min-height: 28px; }"
             " QScrollBar::handle:vertical:hover { background: %3; }"
             " QScrollBar::handle:vertical:disabled { background: transparent; }"
             " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
             " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
      .arg(renkAdi(r.yuzeyEnYuksek), renkAdi(r.cerceve), renkAdi(r.gri));
}

// ---------------------------------------------------------------- Kutu

Kutu::Kutu(const QString& baslik, Simge simge, QWidget* icerik, QWidget* ust)
    : Kutu(baslik, simge, icerik, Secenekler(), ust) {}

// The outer 1-pixel margin leaves room for the border painted in paintEvent. In the plain style, a
// 1-pixel spacer under the header is where the divider is painted.
Kutu::Kutu(const QString& baslik, Simge simge, QWidget* icerik, Secenekler s, QWidget* ust)
    : QFrame(ust), _vurgu(s.vurgu), _dolgu(s.dolgu) {
  setProperty("rol", "kutu");
  const TemaRenkleri r = temaRenkleri();
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(1, 1, 1, 1);
  dikey->setSpacing(0);

  _baslikSatiri = new QWidget(this);
  _baslikSatiri->setObjectName(QStringLiteral("kutuBasligi"));
  auto* satir = new QHBoxLayout(_baslikSatiri);
  satir->setContentsMargins(12, 8, 12, 8);
  satir->setSpacing(8);
  const QColor baslikRengi = _vurgu ? QColor(Qt::white) : r.baslik;
  satir->addWidget(new SimgeGorunumu(simge, 16, _vurgu ? QColor(Qt::white) : r.gri, _baslikSatiri));
  _baslik = new QLabel(_yonlu(baslik), _baslikSatiri);
  _baslik->setObjectName(QStringLiteral("kutuBaslikMetni"));
  yaziStili(_baslik, 14, 600, baslikRengi);
  satir->addWidget(_baslik, 1);
  if (s.sonda) satir->addWidget(s.sonda);
  dikey->addWidget(_baslikSatiri);
  if (!_vurgu) dikey->addSpacing(1);  // the divider is painted here

  auto* sarmal = new QWidget(this);
  auto* icDuzen = new QVBoxLayout(sarmal);
  icDuzen->setContentsMargins(_dolgu);
  icDuzen->setSpacing(0);
  dikey->addWidget(sarmal, 1);
  // The content wrapper must stay the last item of the outer layout, because icerikAyarla finds it
  // by that position.
  if (icerik) icerikAyarla(icerik);
  // Boxes mostly hold wrapping text: they grow with their content, not with the window.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void Kutu::icerikAyarla(QWidget* icerik) {
  // Finds the wrapper as the last item of the outer layout; any widget added after it would be
  // taken for the wrapper.
  auto* sarmal = layout()->itemAt(layout()->count() - 1)->widget();
  // Previous content is taken out of the layout and destroyed later by the event loop.
  if (_icerik) {
    sarmal->layout()->removeWidget(_icerik);
    _icerik->deleteLater();
  }
  _icerik = icerik;
  sarmal->layout()->addWidget(icerik);
}

QString Kutu::baslik() const {
  QString metin = _baslik->text();
  // Strips the mark that _yonlu may have added, so callers get the plain title.
  if (metin.startsWith(QChar(0x200F))) metin.remove(0, 1);
  return metin;
}

void Kutu::baslikAyarla(const QString& baslik) { _baslik->setText(_yonlu(baslik)); }

void Kutu::paintEvent(QPaintEvent*) {
  const TemaRenkleri r = temaRenkleri();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-pixel stroke on pixel centers.
  const QRectF dis = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath sekil;
  sekil.addRoundedRect(dis, 4, 4);
  p.fillPath(sekil, r.yuzey);
  // A QRect's bottom is inclusive, so +1 is the first row below the header.
  const qreal baslikAlt = _baslikSatiri->geometry().bottom() + 1;
  p.save();
  // Clipping to the rounded shape keeps the header band's top corners rounded.
  p.setClipPath(sekil);
  p.fillRect(QRectF(0, 0, width(), baslikAlt), _vurgu ? *_vurgu : r.yuzeyDusuk);
  if (!_vurgu) p.fillRect(QRectF(0, baslikAlt, width(), 1), r.cerceveAcik);
  p.restore();
  p.setPen(QPen(_vurgu ? *_vurgu : r.cerceveAcik, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(sekil);
}

// ---------------------------------------------------------------- Uyari

Uyari::Uyari(Simge simge, const QString& html, QWidget* ust) : Uyari(simge, html, QString(), nullptr, ust) {}

// The button exists only when its text is non-empty, and clicks are wired only when a callback is
// given. The text is shown as rich text, so callers must escape plain strings.
Uyari::Uyari(Simge simge, const QString& html, const QString& dugmeMetni, std::function<void()> tiklandi,
               QWidget* ust)
    : QFrame(ust) {
  setProperty("rol", "uyari");
  const ZelvanoTema::Uyari renk = ZelvanoTema::uyari(ZelvanoTema::etkinKoyuMu());
  auto* satir = new QHBoxLayout(this);
  satir->setContentsMargins(12, 9, 12, 9);
  satir->setSpacing(10);
  satir->addWidget(new SimgeGorunumu(simge, 18, renk.on, this), 0, Qt::AlignTop);
  _metin = new QLabel(this);
  _metin->setObjectName(QStringLiteral("uyariMetni"));
  _metin->setTextFormat(Qt::RichText);
  _metin->setWordWrap(true);
  _metin->setText(html);
  _metin->setMinimumHeight(18);
  yaziStili(_metin, 13, 400, renk.on);
  satir->addWidget(_metin, 1, Qt::AlignVCenter);
  if (!dugmeMetni.isEmpty()) {
    _dugme = new QPushButton(dugmeMetni, this);
    _dugme->setObjectName(QStringLiteral("uyariDugmesi"));
    _dugme->setCursor(Qt::PointingHandCursor);
    QColor hafif = renk.on;
    // The hover fill is the foreground color at 10% opacity.
    hafif.setAlphaF(0.10);
    _dugme->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: transparent;"
                                         " padding: 0 12px; min-height: 30px; border-radius: 4px; font-weight: 600; }"
                                         " QPushButton:hover { background: %2; }")
                              .arg(renkAdi(renk.on), renkAdi(hafif)));
    if (tiklandi) connect(_dugme, &QPushButton::clicked, this, [f = std::move(tiklandi)] { f(); });
    satir->addWidget(_dugme, 0, Qt::AlignVCenter);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void Uyari::metinAyarla(const QString& html) { _metin->setText(html); }
QString Uyari::metin() const { return _metin->text(); }

// Redraws a rounded, bordered background on each paint, using the current mode's warning colors.
void Uyari::paintEvent(QPaintEvent*) {
  const ZelvanoTema::Uyari renk = ZelvanoTema::uyari(ZelvanoTema::etkinKoyuMu());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(renk.kenar, 1));
  p.setBrush(renk.arka);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// ---------------------------------------------------------------- helpers

QWidget* _rozet(const QString& metin, const QColor& renk, Simge simge, QWidget* ust) {
  auto* r = new QFrame(ust);
  r->setObjectName(QStringLiteral("rozet"));
  QColor arka = renk;
  // The background is the badge color at 15% opacity, written as rgba with a 0–255 alpha, about
  // 38.
  arka.setAlphaF(0.15);
  r->setStyleSheet(QStringLiteral("QFrame#rozet { background: rgba(%1,%2,%3,%4); border-radius: 4px; }")
                       .arg(arka.red())
                       .arg(arka.green())
                       .arg(arka.blue())
                       .arg(arka.alpha()));
  // The text color scales each channel by 0.85 to sit darker than the icon.
  const QColor koyu = QColor::fromRgbF(renk.redF() * 0.85, renk.greenF() * 0.85, renk.blueF() * 0.85);
  auto* d = new QHBoxLayout(r);
  d->setContentsMargins(6, 2, 7, 2);
  d->setSpacing(4);
  d->addWidget(new SimgeGorunumu(simge, 12, renk, r));
  auto* l = new QLabel(_yonlu(metin), r);
  l->setObjectName(QStringLiteral("rozetMetni"));
  yaziStili(l, 11, 700, koyu);
  d->addWidget(l);
  r->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return r;
}

// Splits on whitespace, with runs of spaces counting as one, and takes the first grapheme of the
// first and last words, uppercased. "mavi deniz kenarı" gives "MK", one word gives one letter, and
// empty or all-space input gives "?".
QString _basHarfler(const QString& metin) {
  QStringList kelimeler;
  QString kelime;
  for (const QChar c : metin) {
    if (c.isSpace()) {
      if (!kelime.isEmpty()) kelimeler << kelime;
      kelime.clear();
    } else {
      kelime += c;
    }
  }
  if (!kelime.isEmpty()) kelimeler << kelime;
  if (kelimeler.isEmpty()) return QStringLiteral("?");
  // A whole grapheme, so accents, flags and joined emoji stay in one piece.
  const auto ilk = [](const QString& k) {
    QTextBoundaryFinder sinir(QTextBoundaryFinder::Grapheme, k);
    const qsizetype son = sinir.toNextBoundary();
    // If no boundary is found, the whole word is used.
    return son > 0 ? k.left(son) : k;
  };
  QString sonuc = ilk(kelimeler.first());
  if (kelimeler.size() >= 2) sonuc += ilk(kelimeler.last());
  return sonuc.toUpper();
}

DurumOzeti _durumOzeti(const HostServisi& host) {
  const QColor kirmizi(ZelvanoTema::kirmizi);
  const QColor kehribar(ZelvanoTema::kehribar);
  // An active session overrides the host status: both connecting and connected show red.
  if (host.aktifOturum) {
    if (host.aktifOturum->bagli) return {kirmizi, t("Oturum açık")};
    return {kirmizi, t("Bağlanıyor…")};
  }
  switch (host.durum) {
    case HostDurum::baslatiliyor: return {kehribar, t("Bağlanılıyor…")};
    case HostDurum::cevrimici: return {QColor(ZelvanoTema::yesil), t("Bağlantıya hazır")};
    case HostDurum::baglantiYok: return {kehribar, t("Bağlantı yok")};
    case HostDurum::hata: return {kirmizi, t("Bağlantı hatası")};
  }
  // Reached only for a value that none of the switch cases match.
  return {kirmizi, t("Bağlantı hatası")};
}
