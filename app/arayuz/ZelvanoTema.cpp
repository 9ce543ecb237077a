/*
 * Sets up the application's light or dark look. uygula reads the desktop's dark setting once,
 * records it as the active mode, and installs a Fusion-based proxy style, the matching palette,
 * the font and a style sheet. palet, renkler and stilSayfasi each spell out the same surface,
 * page, text, body and border values for both modes, so any change to one of these colours must be
 * made in all three. Other code reads the mode through etkinKoyuMu and the colours through
 * renkler, karisim and uyari.
 */
#include "arayuz/ZelvanoTema.h"

#include <QPainterPath>
#include <QPainter>
#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {
// Fusion with the theme's timings: tooltips after 400 ms.
class TemaStili : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // Only the tooltip delay is changed; every other hint is answered by the wrapped Fusion style.
  int styleHint(StyleHint ipucu, const QStyleOption* secenek, const QWidget* w, QStyleHintReturn* donus) const override {
    if (ipucu == SH_ToolTip_WakeUpDelay) return 400;
    return QProxyStyle::styleHint(ipucu, secenek, w, donus);
  }
};

// A function-local static shared by etkinKoyuMu, etkinKoyuAyarla and uygula; it stays false until
// one of the setters runs.
bool& etkinKoyu() {
  static bool k = false;
  return k;
}

// Placeholder and disabled text take the theme grey in both modes; highlight and link take the
// brand colour.
QPalette palet(bool koyu) {
  QPalette p;
  const QColor yuzey = koyu ? QColor(0xFF1E1F27) : QColor(Qt::white);
  const QColor sayfa = koyu ? QColor(0xFF17181E) : QColor(0xFFF3F6F8);
  const QColor yazi = koyu ? QColor(0xFFDEE2E6) : QColor(0xFF313A46);
  const QColor govde = koyu ? QColor(0xFFAAB8C5) : QColor(0xFF4C4C5C);
  const QColor cerceve = koyu ? QColor(0xFF4A4D63) : QColor(0xFFCED4DA);
  p.setColor(QPalette::Window, sayfa);
  p.setColor(QPalette::WindowText, yazi);
  p.setColor(QPalette::Base, yuzey);
  p.setColor(QPalette::AlternateBase, koyu ? QColor(0xFF252630) : QColor(0xFFF6F7FB));
  p.setColor(QPalette::Text, govde);
  p.setColor(QPalette::Button, yuzey);
  p.setColor(QPalette::ButtonText, yazi);
  p.setColor(QPalette::Highlight, QColor(ZelvanoTema::marka));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, koyu ? QColor(0xFF37394D) : QColor(0xFF313A46));
  p.setColor(QPalette::ToolTipText, Qt::white);
  p.setColor(QPalette::PlaceholderText, QColor(ZelvanoTema::gri));
  p.setColor(QPalette::Mid, cerceve);
  p.setColor(QPalette::Link, QColor(ZelvanoTema::marka));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(ZelvanoTema::gri));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(ZelvanoTema::gri));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(ZelvanoTema::gri));
  return p;
}
}  // namespace

// A linear blend per channel, alpha included: oran 0 gives a and oran 1 gives b. karisim(white,
// black, 0.25) gives 0.75 in each colour channel, a light grey.
QColor ZelvanoTema::karisim(const QColor& a, const QColor& b, qreal oran) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * oran, a.greenF() + (b.greenF() - a.greenF()) * oran,
                          a.blueF() + (b.blueF() - a.blueF()) * oran, a.alphaF() + (b.alphaF() - a.alphaF()) * oran);
}

ZelvanoTema::Renkler ZelvanoTema::renkler(bool koyu) {
  const QColor m(marka);
  Renkler r;
  r.birincil = m;
  r.birincilUstu = Qt::white;
  r.yuzey = koyu ? QColor(0xFF1E1F27) : QColor(Qt::white);
  r.yuzeyKabEnDusuk = r.yuzey;
  // The primary container is the surface pushed toward the brand colour, 20 % in dark mode and 12
  // % in light mode. Its text is the brand mixed halfway with white in dark mode, or 20 % toward
  // black in light mode.
  r.birincilKap = karisim(r.yuzey, m, koyu ? 0.20 : 0.12);
  r.birincilKapUstu = koyu ? karisim(m, Qt::white, 0.5) : karisim(m, Qt::black, 0.2);
  r.yuzeyUstu = koyu ? QColor(0xFFDEE2E6) : QColor(0xFF313A46);
  r.yuzeyUstuVaryant = QColor(0xFF8391A2);
  r.yuzeyKabDusuk = koyu ? QColor(0xFF252630) : QColor(0xFFF6F7FB);
  r.yuzeyKab = koyu ? QColor(0xFF17181E) : QColor(0xFFF3F6F8);
  r.yuzeyKabYuksek = koyu ? QColor(0xFF2C2D38) : QColor(0xFFEEF2F7);
  r.yuzeyKabEnYuksek = koyu ? QColor(0xFF37394D) : QColor(0xFFE2E6EA);
  r.cerceve = koyu ? QColor(0xFF4A4D63) : QColor(0xFFCED4DA);
  r.cerceveVaryant = koyu ? QColor(0xFF37394D) : QColor(0xFFE7E9EB);
  r.hata = QColor(0xFFF1556C);
  r.hataUstu = Qt::white;
  r.hataKap = koyu ? QColor::fromRgba(0x33F1556C) : QColor(0xFFFDE6E9);
  r.hataKapUstu = koyu ? QColor(0xFFF799A7) : QColor(0xFFCD485C);
  r.sayfa = koyu ? QColor(0xFF17181E) : QColor(0xFFF3F6F8);
  r.tuval = r.yuzey;
  r.govde = koyu ? QColor(0xFFAAB8C5) : QColor(0xFF4C4C5C);
  return r;
}

QPalette ZelvanoTema::acik() { return palet(false); }
QPalette ZelvanoTema::koyu() { return palet(true); }

ZelvanoTema::Uyari ZelvanoTema::uyari(bool koyuMu) {
  if (koyuMu) return {QColor::fromRgba(0x33F9BC0B), QColor(0xFF957107), QColor(0xFFFBD76D)};
  return {QColor(0xFFFEF5DA), QColor(0xFFFDE49D), QColor(0xFF9A7406)};
}

QString ZelvanoTema::yaziTipi() {
  // Picked once per process: the first of these families, in this order, that the font database
  // lists. If none is installed the result is an empty string, and uygula keeps the default
  // family. Families registered after the first call are not seen.
  static const QString aile = [] {
    const QStringList mevcut = QFontDatabase::families();
    for (const char* aday : {"NunitoSans", "Nunito Sans", "Nunito", "Noto Sans", "DejaVu Sans"})
      if (mevcut.contains(QString::fromLatin1(aday))) return QString::fromLatin1(aday);
    return QString();
  }();
  return aile;
}

QString ZelvanoTema::stilSayfasi(bool koyu) {
  const QString yuzey = koyu ? "#1e1f27" : "#ffffff";
  const QString sayfa = koyu ? "#17181e" : "#f3f6f8";
  const QString yazi = koyu ? "#dee2e6" : "#313a46";
  const QString govde = koyu ? "#aab8c5" : "#4c4c5c";
  const QString cerceve = koyu ? "#4a4d63" : "#ced4da";
  const QString cerceveAcik = koyu ? "#37394d" : "#e7e9eb";
  const QString yuksek = koyu ? "#2c2d38" : "#eef2f7";
  const Renkler r = renkler(koyu);
  const QString markaKap = r.birincilKap.name();
  const QString markaKapUstu = r.birincilKapUstu.name();
  // Placeholders %1 to %9 are filled by the nine-argument arg, which replaces the lowest-numbered
  // markers. %10 survives that call and is filled by the second arg with the tooltip background.
  return QStringLiteral(R"(
    QWidget { color: %3; font-size: 13px; }
    QWidget#kok { background: %2; }
    QLabel { color: %4; }
    QLabel[rol="baslik"] { color: %3; font-size: 18px; font-weight: bold; }
    QLabel[rol="altyazi"] { color: #8391a2; font-size: 12px; }
    QFrame[rol="kart"] { background: %1; border: 1px solid %6; border-radius: 4px; }
    QFrame[rol="ustCubuk"] { background: %1; border-bottom: 1px solid %6; }
    QPushButton, QToolButton { min-height: 30px; border-radius: 4px; font-weight: 600; padding: 0 8px;
                               background: transparent; border: none; color: %3; }
    QToolButton:hover, QPushButton:hover { background: %7; }
    QPushButton[rol="dolu"] { background: #2a78d6; color: white; padding: 0 12px; }
    QPushButton[rol="dolu"]:hover { background: #2469bd; }
    QPushButton[rol="dolu"]:disabled { background: %5; color: white; }
    QPushButton[rol="cerceveli"] { border: 1px solid %5; padding: 0 12px; background: %1; }
    QPushButton[rol="cerceveli"]:disabled { color: #8391a2; }
    QPushButton[rol="metin"] { color: #2a78d6; padding: 0 8px; }
    QPushButton[rol="tonlu"] { background: %8; color: %9; padding: 0 12px; }
    QToolButton[rol="simge"] { min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; padding: 0; }
    QCheckBox { spacing: 8px; color: %3; }
    QLabel[rol="govdeKucuk"] { color: #8391a2; font-size: 12px; }
    QFrame[rol="ayrac"] { background: %6; border: none; max-height: 1px; min-height: 1px; }
    QLineEdit { background: %1; border: 1px solid %5; border-radius: 4px; padding: 4px 8px; color: %3; }
    QLineEdit:focus { border: 1.2px solid #2a78d6; }
    QMenu { background: %1; border: 1px solid %6; padding: 4px 0; }
    QMenu::item { padding: 6px 24px 6px 12px; color: %3; }
    QMenu::item:selected { background: %7; }
    QMenu::separator { height: 1px; background: %6; margin: 4px 0; }
    QToolTip { color: white; font-size: 12px; background: %10; border: none; padding: 4px 8px; }
  )")
      .arg(yuzey, sayfa, yazi, govde, cerceve, cerceveAcik, yuksek, markaKap, markaKapUstu)
      .arg(koyu ? QStringLiteral("#37394d") : QStringLiteral("#313a46"));
}

bool ZelvanoTema::sistemKoyuMu() {
  // Computed on the first call and cached, so later changes to the desktop theme or to GTK_THEME
  // are not picked up. A GTK_THEME ending in ':dark', in any letter case, wins. Otherwise dark
  // means the palette's window colour is darker than its text colour.
  static const bool koyu = [] {
    const QString gtk = qEnvironmentVariable("GTK_THEME");
    if (gtk.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive)) return true;
    // The platform theme's palette reflects the desktop's dark setting where it has one.
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
  }();
  return koyu;
}

bool ZelvanoTema::etkinKoyuMu() { return etkinKoyu(); }
// Only the flag changes; the palette and style sheet stay as uygula set them.
void ZelvanoTema::etkinKoyuAyarla(bool koyu) { etkinKoyu() = koyu; }

void ZelvanoTema::uygula(QApplication& uygulama) {
  const bool koyu = sistemKoyuMu();
  etkinKoyu() = koyu;
  // setStyle hands the style to the application, and the proxy takes ownership of the Fusion style
  // it wraps.
  uygulama.setStyle(new TemaStili(QStyleFactory::create(QStringLiteral("Fusion"))));
  uygulama.setPalette(koyu ? ZelvanoTema::koyu() : acik());
  QFont f = uygulama.font();
  if (!yaziTipi().isEmpty()) f.setFamily(yaziTipi());
  // 13 px matches the font-size the style sheet gives every QWidget.
  f.setPixelSize(13);
  uygulama.setFont(f);
  uygulama.setStyleSheet(stilSayfasi(koyu));
}

void ZelvanoTema::dugmeZemini(QPainter& p, const QAbstractButton& dugme) {
  // Draws nothing for a button that is neither hovered nor pressed, so the caller's own background
  // shows through.
  if (!dugme.underMouse() && !dugme.isDown()) return;
  QPainterPath arka;
  // Rounded by 4 to match the 4 px border-radius the style sheet gives buttons.
  arka.addRoundedRect(QRectF(dugme.rect()), 4, 4);
  p.fillPath(arka, renkler().yuzeyKabYuksek);
}
