/*
 * Shows one value on a single line and shrinks its font until the text fits the label's width.
 * degerAyarla stores the text and colour and forces a restyle, and each resize measures the text
 * again. _sigdir writes size, weight and colour as a style sheet, but only when the chosen pixel
 * size changes.
 */
#include "arayuz/SiganDeger.h"

#include <QGuiApplication>
#include <QResizeEvent>

SiganDeger::SiganDeger(int piksel, int kalinlik, qreal harfAraligi, QWidget* ust)
    : QLabel(ust), _piksel(piksel), _kalinlik(kalinlik) {
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextFormat(Qt::PlainText);
  // Numbers read left to right in every language; the value still sits at the start of the line.
  setLayoutDirection(Qt::LeftToRight);
  if (QGuiApplication::layoutDirection() == Qt::RightToLeft) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont f = font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, harfAraligi);
  setFont(f);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setFixedHeight(qRound(piksel * 1.4));
}

void SiganDeger::degerAyarla(const QString& metin, const QColor& renk) {
  setText(metin);
  _renk = renk;
  // Reset so that _sigdir always rewrites the style sheet, applying the new colour even when the
  // size stays the same.
  _etkin = 0;
  _sigdir();
}

void SiganDeger::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  _sigdir();
}

void SiganDeger::_sigdir() {
  QFont f = font();
  f.setPixelSize(_piksel);
  f.setWeight(QFont::Weight(_kalinlik));
  const qreal gereken = QFontMetricsF(f).horizontalAdvance(text()) + 2;
  int piksel = _piksel;
  // A width of 0 before layout keeps the full size. Otherwise the size shrinks in proportion, with
  // a floor of 8: _piksel 32 at width 200, needing 400 px, gives 32 * 200 / 400 = 16.
  if (width() > 0 && gereken > width()) piksel = qMax(8, int(_piksel * width() / gereken));
  if (piksel == _etkin) return;
  _etkin = piksel;
  setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                    .arg(piksel)
                    .arg(_kalinlik)
                    .arg(_renk.name(QColor::HexArgb)));
}
