/*
 * Shows a small pill with a coloured dot and a line of figures for the remote connection. seviye
 * sorts a measurement and the age of the last frame into three levels, and metin builds the text
 * from the same inputs. ayarla repaints and resizes only when level or text changed. The pill's
 * width follows its text through sizeHint, and painting mirrors the dot and text for right-to-left
 * layouts.
 */
#include "arayuz/BaglantiKalitesi.h"

#include "dil/Dil.h"

#include <QPainter>
#include <cmath>

namespace {
// Pill height, dot diameter and padding at each end, in pixels.
constexpr int kYukseklik = 22;
constexpr int kNokta = 8;
constexpr int kKenar = 9;

QFont rozetYazisi(QFont f) {
  f.setPixelSize(11);
  f.setWeight(QFont::DemiBold);
  return f;
}
}  // namespace

BaglantiKalitesi::BaglantiKalitesi(QWidget* ust) : QWidget(ust) {
  setObjectName(QStringLiteral("baglantiKalitesi"));
  // Information only: it never takes a click meant for the remote picture.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFont(rozetYazisi(font()));
  // Starts in the "no measurement, fresh frame" state, so the pill first reads as measuring.
  ayarla(std::nullopt, 0);
}

BaglantiKalitesi::Seviye BaglantiKalitesi::seviye(const std::optional<AnlikIstatistik>& olcum, qint64 kareYasiMs) {
  // Frame age is checked first: once it reaches durgunlukMs the level is stale whatever the
  // figures say.
  if (kareYasiMs >= durgunlukMs) return Seviye::durgun;
  // Example: 120 ms round trip, 1% loss and 8 fps is weak because of the frame rate; a rate of
  // exactly 0 does not count, so a missing rate alone never makes it weak.
  if (olcum && (olcum->gidisDonus > 150 || olcum->paketKaybi > 2.0 || (olcum->kareHizi > 0 && olcum->kareHizi < 10)))
    return Seviye::zayif;
  return Seviye::iyi;
}

QString BaglantiKalitesi::metin(const std::optional<AnlikIstatistik>& olcum, Seviye s) {
  QStringList parcalar;
  if (s == Seviye::durgun) parcalar << t("Görüntü güncellenmiyor");
  if (olcum) {
    // Example: 42.4 ms, 29.6 fps and a bit rate of 2500 read "42 ms · 30 fps · 2.5 Mbps", the bit
    // rate being divided by 1000 with one decimal.
    parcalar << QStringLiteral("%1 ms").arg(std::lround(olcum->gidisDonus))
             << QStringLiteral("%1 fps").arg(std::lround(olcum->kareHizi))
             << QStringLiteral("%1 Mbps").arg(olcum->bitHizi / 1000.0, 0, 'f', 1);
  } else if (s != Seviye::durgun) {
    // With no figures the pill says it is measuring, unless the picture is stale, when only the
    // stale text shows.
    parcalar << t("Ölçülüyor…");
  }
  return parcalar.join(QStringLiteral(" · "));
}

void BaglantiKalitesi::ayarla(const std::optional<AnlikIstatistik>& olcum, qint64 kareYasiMs) {
  const Seviye s = seviye(olcum, kareYasiMs);
  const QString m = metin(olcum, s);
  // Unchanged level and text skip the geometry update and repaint.
  if (s == _seviye && m == _metin) return;
  _seviye = s;
  _metin = m;
  setAccessibleName(m);
  updateGeometry();
  // Resized to the hint so the pill's width follows the new text.
  resize(sizeHint());
  update();
}

QSize BaglantiKalitesi::sizeHint() const {
  // Padding, dot, a 6-pixel gap, the text, then padding again.
  return {kKenar + kNokta + 6 + fontMetrics().horizontalAdvance(_metin) + kKenar, kYukseklik};
}

void BaglantiKalitesi::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QColor(255, 255, 255, 26));
  // A stale picture gets a more opaque background, alpha 235 instead of 170.
  p.setBrush(QColor(24, 26, 33, _seviye == Seviye::durgun ? 235 : 170));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  const QColor nokta = _seviye == Seviye::iyi     ? QColor(0x0a, 0xcf, 0x97)
                       : _seviye == Seviye::zayif ? QColor(0xf9, 0xbc, 0x0b)
                                                  : QColor(0xf1, 0x55, 0x6c);
  const bool sag = layoutDirection() == Qt::RightToLeft;
  // The dot sits at the leading edge: left normally, right in right-to-left layouts.
  const qreal nx = sag ? width() - kKenar - kNokta : kKenar;
  p.setPen(Qt::NoPen);
  p.setBrush(nokta);
  p.drawEllipse(QRectF(nx, (height() - kNokta) / 2.0, kNokta, kNokta));
  p.setPen(_seviye == Seviye::durgun ? QColor(0xff, 0x8a, 0x9b) : QColor(0xde, 0xe2, 0xe6));
  // The text box has the same width either way and only moves to the other side of the dot.
  const QRect yazi = sag ? QRect(kKenar, 0, width() - 2 * kKenar - kNokta - 6, height())
                         : QRect(kKenar + kNokta + 6, 0, width() - 2 * kKenar - kNokta - 6, height());
  p.drawText(yazi, Qt::AlignVCenter | Qt::AlignLeading, _metin);
}
