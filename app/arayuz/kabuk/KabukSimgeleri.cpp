/*
 * Paints the shell's icons as vector shapes on a 24 × 24 grid. `yollar` holds one drawing per
 * `KSimge`, built from straight-line paths, stars, arcs and rounded boxes. `ciz` runs it on a
 * transparent pixmap sized to the target rectangle and the device's pixel ratio, then draws that
 * pixmap onto the caller's painter, so cleared cut-outs only erase the icon's own pixels. `ikon`
 * calls `ciz` at ratios 1 and 2 to build a `QIcon`. `simgeDugmesi` puts such an icon on a
 * fixed-size button, and `KSimgeGorunumu` repaints through `ciz` whenever its colour changes.
 */
#include "arayuz/kabuk/KabukSimgeleri.h"

#include "arayuz/ZelvanoTema.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QtMath>
#include <functional>

namespace {

// The first point starts the path and each later point adds a straight segment, so three points
// give two segments; the path stays open unless the caller closes it.
QPainterPath cizgiYolu(std::initializer_list<QPointF> noktalar) {
  QPainterPath y;
  bool ilk = true;
  for (const QPointF& n : noktalar) {
    if (ilk)
      y.moveTo(n);
    else
      y.lineTo(n);
    ilk = false;
  }
  return y;
}

// Builds ten vertices that alternate between the outer radius `dis` and the inner radius `ic`, 36°
// apart. The first is at -90°, straight above the centre because y grows downward. For centre (12,
// 12.8) and `dis` 10, the top tip lands at (12, 2.8).
QPainterPath yildizYolu(QPointF m, qreal dis, qreal ic) {
  QPainterPath y;
  for (int i = 0; i < 10; ++i) {
    const qreal r = i % 2 == 0 ? dis : ic;
    const qreal a = -M_PI / 2 + i * M_PI / 5;
    const QPointF n(m.x() + r * qCos(a), m.y() + r * qSin(a));
    if (i == 0)
      y.moveTo(n);
    else
      y.lineTo(n);
  }
  y.closeSubpath();
  return y;
}

// Coordinates are grid units, because the painter is already scaled to the target. `cizgi` strokes
// with round caps and joins at width 2 unless given another width. `kutu` strokes a rounded
// rectangle. `oyuk` erases whatever its callback paints.
void yollar(QPainter& p, KSimge simge, const QColor& renk) {
  const auto dolu = [&](const QPainterPath& y) { p.fillPath(y, renk); };
  const auto cizgi = [&](const QPainterPath& y, qreal k = 2) {
    p.strokePath(y, QPen(renk, k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  };
  const auto oyuk = [&](const std::function<void()>& ciz) {
    p.save();
    // Clear mode makes every pixel the callback covers fully transparent, whatever colour it
    // paints with. `save`/`restore` return the painter to normal blending for any later shapes.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    ciz();
    p.restore();
  };
  const auto kutu = [&](QRectF r, qreal yaricap, qreal k = 2) {
    QPainterPath y;
    y.addRoundedRect(r, yaricap, yaricap);
    cizgi(y, k);
  };
  switch (simge) {
    case KSimge::ev: {
      cizgi(cizgiYolu({{3, 11.5}, {12, 4}, {21, 11.5}}));
      cizgi(cizgiYolu({{5.5, 10}, {5.5, 20}, {10, 20}, {10, 14.5}, {14, 14.5}, {14, 20}, {18.5, 20}, {18.5, 10}}));
      break;
    }
    // `masaustu` and `bilgisayar` draw the same monitor.
    case KSimge::masaustu:
    case KSimge::bilgisayar:
      kutu(QRectF(3, 4, 18, 12), 1.5);
      cizgi(cizgiYolu({{12, 16}, {12, 20}}));
      cizgi(cizgiYolu({{8, 20}, {16, 20}}));
      break;
    case KSimge::dizustu:
      kutu(QRectF(4.5, 5, 15, 10.5), 1.2);
      cizgi(cizgiYolu({{2, 19}, {22, 19}}), 2.2);
      break;
    case KSimge::telefon:
      kutu(QRectF(6.5, 2.5, 11, 19), 2);
      cizgi(cizgiYolu({{10.5, 18.5}, {13.5, 18.5}}), 1.6);
      break;
    case KSimge::iphone:
      kutu(QRectF(6.5, 2.5, 11, 19), 3);
      cizgi(cizgiYolu({{10, 5}, {14, 5}}), 1.6);
      break;
    case KSimge::ekranPaylas:
      kutu(QRectF(2.5, 4, 19, 13), 1.5);
      cizgi(cizgiYolu({{8, 20.5}, {16, 20.5}}));
      cizgi(cizgiYolu({{12, 14}, {12, 8}}));
      cizgi(cizgiYolu({{9, 10.5}, {12, 7.5}, {15, 10.5}}));
      break;
    case KSimge::sinyal: {
      QPainterPath y;
      y.addEllipse(QPointF(12, 17.5), 1.8, 1.8);
      dolu(y);
      QPainterPath a1, a2;
      // Each arc starts at 45° and sweeps 90° counter-clockwise to 135°, so it spans the top
      // quarter of its circle above the dot. The larger rectangle gives the outer wave.
      a1.arcMoveTo(QRectF(7, 10, 10, 10), 45);
      a1.arcTo(QRectF(7, 10, 10, 10), 45, 90);
      a2.arcMoveTo(QRectF(3, 5.5, 18, 18), 45);
      a2.arcTo(QRectF(3, 5.5, 18, 18), 45, 90);
      cizgi(a1, 2.2);
      cizgi(a2, 2.2);
      break;
    }
    case KSimge::yildiz:
      dolu(yildizYolu({12, 12.8}, 10, 4.4));
      break;
    case KSimge::yildizBos:
      cizgi(yildizYolu({12, 12.8}, 9.2, 4.1), 1.8);
      break;
    case KSimge::diger: {
      QPainterPath y;
      for (qreal yy : {5.5, 12.0, 18.5}) y.addEllipse(QPointF(12, yy), 2, 2);
      dolu(y);
      break;
    }
    case KSimge::kopyala:
      kutu(QRectF(8.5, 8.5, 12, 12.5), 2);
      cizgi(cizgiYolu({{15.5, 5.5}, {15.5, 4.5}, {14, 3}, {5, 3}, {3.5, 4.5}, {3.5, 14}, {5, 15.5}, {5.5, 15.5}}));
      break;
    case KSimge::yenile: {
      QPainterPath y;
      // Starting at 60° and sweeping 280° leaves an 80° gap at the upper right, where the
      // arrowhead at (20.5, 3.5)–(15, 9) is stroked.
      y.arcMoveTo(QRectF(4, 4, 16, 16), 60);
      y.arcTo(QRectF(4, 4, 16, 16), 60, 280);
      cizgi(y, 2.1);
      QPainterPath uc = cizgiYolu({{20.5, 3.5}, {20.5, 9}, {15, 9}});
      cizgi(uc, 2.1);
      break;
    }
    case KSimge::ayarlar: {
      QPainterPath disli;
      // Eight 4 × 5 teeth sit at the top and are each rotated about the centre (12, 12) in 45°
      // steps.
      for (int i = 0; i < 8; ++i) {
        QPainterPath dis;
        dis.addRoundedRect(QRectF(10, 1.8, 4, 5), 1, 1);
        QTransform t;
        t.translate(12, 12);
        t.rotate(i * 45);
        t.translate(-12, -12);
        disli.addPath(t.map(dis));
      }
      QPainterPath govde;
      govde.addEllipse(QPointF(12, 12), 7.6, 7.6);
      // `united` merges the teeth and the body into one outline. Filling the overlapping pieces as
      // a single path would, under `QPainterPath`'s default odd-even rule, leave holes where they
      // overlap.
      dolu(disli.united(govde));
      oyuk([&] {
        QPainterPath d;
        d.addEllipse(QPointF(12, 12), 3.2, 3.2);
        p.fillPath(d, Qt::black);
      });
      break;
    }
    case KSimge::saat: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 9, 9);
      cizgi(d);
      cizgi(cizgiYolu({{12, 7}, {12, 12}, {15.5, 14}}));
      break;
    }
    case KSimge::cihazlar:
      kutu(QRectF(2.5, 4, 14, 10), 1.2, 1.9);
      cizgi(cizgiYolu({{6, 18}, {12, 18}}), 1.9);
      kutu(QRectF(15.5, 9, 6.5, 11), 1.4, 1.9);
      break;
    case KSimge::kisiler: {
      kutu(QRectF(5, 2.5, 14.5, 19), 2);
      QPainterPath bas;
      bas.addEllipse(QPointF(12.2, 9.5), 2.6, 2.6);
      dolu(bas);
      QPainterPath govde;
      govde.moveTo(7.6, 17.2);
      govde.cubicTo(8.2, 14.2, 16.2, 14.2, 16.8, 17.2);
      cizgi(govde, 2);
      cizgi(cizgiYolu({{3, 7}, {5, 7}}), 1.8);
      cizgi(cizgiYolu({{3, 12}, {5, 12}}), 1.8);
      cizgi(cizgiYolu({{3, 17}, {5, 17}}), 1.8);
      break;
    }
    case KSimge::giris:
      cizgi(cizgiYolu({{14, 3.5}, {19, 3.5}, {20.5, 5}, {20.5, 19}, {19, 20.5}, {14, 20.5}}));
      cizgi(cizgiYolu({{3.5, 12}, {14.5, 12}}));
      cizgi(cizgiYolu({{10.5, 8}, {14.5, 12}, {10.5, 16}}));
      break;
    case KSimge::simsek: {
      // The last point repeats the first, and `closeSubpath` seals the bolt so it fills as one
      // polygon.
      QPainterPath y = cizgiYolu({{13.5, 2}, {5, 13.5}, {11.2, 13.5}, {10.2, 22}, {19, 10}, {12.8, 10}, {13.5, 2}});
      y.closeSubpath();
      dolu(y);
      break;
    }
    case KSimge::kilit: {
      QPainterPath g;
      g.addRoundedRect(QRectF(4.5, 10, 15, 11), 2, 2);
      dolu(g);
      QPainterPath k;
      k.moveTo(8, 10);
      k.lineTo(8, 7.5);
      k.cubicTo(8, 2.5, 16, 2.5, 16, 7.5);
      k.lineTo(16, 10);
      cizgi(k, 2.1);
      break;
    }
    case KSimge::posta:
      kutu(QRectF(3, 5, 18, 14), 2);
      cizgi(cizgiYolu({{3.8, 6.5}, {12, 13}, {20.2, 6.5}}));
      break;
    case KSimge::goz:
    case KSimge::gozKapali: {
      QPainterPath g;
      g.moveTo(2, 12);
      g.cubicTo(6, 5, 18, 5, 22, 12);
      g.cubicTo(18, 19, 6, 19, 2, 12);
      cizgi(g, 1.9);
      QPainterPath b;
      b.addEllipse(QPointF(12, 12), 3, 3);
      dolu(b);
      // The closed eye reuses the open one and adds a diagonal slash from lower left to upper
      // right.
      if (simge == KSimge::gozKapali) cizgi(cizgiYolu({{4, 20}, {20, 4}}), 2);
      break;
    }
    case KSimge::ileri:
      cizgi(cizgiYolu({{4.5, 12}, {19, 12}}), 2.2);
      cizgi(cizgiYolu({{13, 6}, {19, 12}, {13, 18}}), 2.2);
      break;
    case KSimge::asagi: {
      QPainterPath y = cizgiYolu({{7, 10}, {12, 15}, {17, 10}});
      y.closeSubpath();
      dolu(y);
      break;
    }
    case KSimge::kapat:
      cizgi(cizgiYolu({{6, 6}, {18, 18}}), 2.2);
      cizgi(cizgiYolu({{18, 6}, {6, 18}}), 2.2);
      break;
    case KSimge::engel: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 8.5, 8.5);
      cizgi(d, 2.4);
      cizgi(cizgiYolu({{6, 18}, {18, 6}}), 2.4);
      break;
    }
    case KSimge::baglanti: {
      QPainterPath a, b;
      a.addRoundedRect(QRectF(2.5, 8.5, 11, 7), 3.5, 3.5);
      b.addRoundedRect(QRectF(10.5, 8.5, 11, 7), 3.5, 3.5);
      cizgi(a, 2);
      cizgi(b, 2);
      break;
    }
    case KSimge::disAc:
      cizgi(cizgiYolu({{11, 4}, {5, 4}, {4, 5}, {4, 19}, {5, 20}, {19, 20}, {20, 19}, {20, 13}}));
      cizgi(cizgiYolu({{14, 4}, {20, 4}, {20, 10}}));
      cizgi(cizgiYolu({{20, 4}, {11, 13}}));
      break;
    case KSimge::kalem:
      cizgi(cizgiYolu({{4, 20}, {5, 15.5}, {16, 4.5}, {19.5, 8}, {8.5, 19}, {4, 20}}), 1.9);
      cizgi(cizgiYolu({{13.5, 7}, {17, 10.5}}), 1.9);
      break;
    case KSimge::cop:
      cizgi(cizgiYolu({{3.5, 6.5}, {20.5, 6.5}}));
      cizgi(cizgiYolu({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}}));
      cizgi(cizgiYolu({{5.5, 6.5}, {6.8, 20.5}, {17.2, 20.5}, {18.5, 6.5}}));
      break;
    case KSimge::kisiEkle: {
      QPainterPath bas;
      bas.addEllipse(QPointF(9.5, 8), 3.8, 3.8);
      dolu(bas);
      QPainterPath g;
      g.moveTo(2.5, 20);
      g.cubicTo(3, 13.5, 16, 13.5, 16.5, 20);
      g.closeSubpath();
      dolu(g);
      cizgi(cizgiYolu({{19, 7}, {19, 13}}));
      cizgi(cizgiYolu({{16, 10}, {22, 10}}));
      break;
    }
    case KSimge::anahtar: {
      QPainterPath d;
      d.addEllipse(QPointF(7.5, 12), 4.5, 4.5);
      cizgi(d, 2.1);
      cizgi(cizgiYolu({{12, 12}, {21, 12}, {21, 16}}), 2.1);
      cizgi(cizgiYolu({{17, 12}, {17, 15}}), 2.1);
      break;
    }
    case KSimge::hata: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      dolu(d);
      // The exclamation bar and dot are cleared out of the filled disc, so the background shows
      // through them.
      oyuk([&] {
        QPainterPath i;
        i.addRoundedRect(QRectF(10.9, 6, 2.2, 8), 1, 1);
        i.addEllipse(QPointF(12, 17.3), 1.3, 1.3);
        p.fillPath(i, Qt::black);
      });
      break;
    }
    case KSimge::onay:
      cizgi(cizgiYolu({{5, 12.5}, {9.8, 17.3}, {19, 7.3}}), 2.4);
      break;
  }
}

// Only these two arrows are mirrored in right-to-left layouts; every other icon keeps its shape.
bool yoneBagli(KSimge s) { return s == KSimge::ileri || s == KSimge::giris; }

}  // namespace

namespace KabukSimgeleri {

void ciz(QPainter& p, const QRectF& alan, KSimge simge, const QColor& renk, Qt::LayoutDirection yon) {
  // Drawn in a layer of its own so that cut-outs only cut the icon.
  const qreal olcek = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // For a 17 × 17 area at ratio 2, the layer is 34 × 34 device pixels. Setting its ratio makes it
  // draw back at 17 logical pixels.
  QPixmap katman((alan.size() * olcek).toSize());
  katman.setDevicePixelRatio(olcek);
  katman.fill(Qt::transparent);
  {
    QPainter k(&katman);
    k.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto the area; for a width of 17 the factor is 17 / 24 ≈ 0.708.
    k.scale(alan.width() / 24.0, alan.height() / 24.0);
    if (yon == Qt::RightToLeft && yoneBagli(simge)) {
      // Translating by 24 and then scaling x by -1 maps x to 24 - x, so the forward arrow's tip at
      // x 19 moves to x 5.
      k.translate(24, 0);
      k.scale(-1, 1);
    }
    yollar(k, simge, renk);
  }
  // Painter `k` has already gone out of scope at the closing brace, so all painting on the layer
  // is finished before it is drawn.
  p.drawPixmap(alan.topLeft(), katman);
}

QPushButton* simgeDugmesi(KSimge simge, const QString& ipucu, const QString& ad, QWidget* ust) {
  auto* d = new QPushButton(ust);
  d->setObjectName(ad);
  // The colour and the 17 px size are fixed here, whatever the caller's theme. The style sheet
  // drops padding and the minimum height so the icon fits the 30 × 30 button.
  d->setIcon(ikon(simge, 17, QColor(ZelvanoTema::gri)));
  d->setIconSize(QSize(17, 17));
  d->setToolTip(ipucu);
  d->setAccessibleName(ipucu);
  d->setFixedSize(30, 30);
  d->setCursor(Qt::PointingHandCursor);
  d->setStyleSheet(QStringLiteral("QPushButton { padding: 0; min-height: 0; }"));
  return d;
}

QIcon ikon(KSimge simge, int boyut, const QColor& renk, Qt::LayoutDirection yon) {
  QIcon ikon;
  // Adds one pixmap per ratio, 1.0 and 2.0, so the icon has a sharp version for standard and
  // double-density screens.
  for (qreal olcek : {1.0, 2.0}) {
    QPixmap pm(QSize(boyut, boyut) * olcek);
    pm.setDevicePixelRatio(olcek);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    ciz(p, QRectF(0, 0, boyut, boyut), simge, renk, yon);
    // Ends the painter before `addPixmap`, so the pixmap is added only after painting on it is
    // complete.
    p.end();
    ikon.addPixmap(pm);
  }
  return ikon;
}

// Codes 2, 3 and 4 have their own icons; any other value, including 0, 1 or a negative number,
// falls to the desktop icon.
KSimge platformSimgesi(int platform) {
  switch (platform) {
    case 2:
      return KSimge::dizustu;
    case 3:
      return KSimge::telefon;
    case 4:
      return KSimge::iphone;
    default:
      return KSimge::masaustu;
  }
}

}  // namespace KabukSimgeleri

KSimgeGorunumu::KSimgeGorunumu(KSimge simge, int boyut, QColor renk, QWidget* ust)
    : QWidget(ust), _simge(simge), _boyut(boyut), _renk(std::move(renk)) {
  // The widget is a fixed square of `boyut` pixels with a translucent background, so only the
  // icon's strokes cover what lies beneath.
  setFixedSize(boyut, boyut);
  setAttribute(Qt::WA_TranslucentBackground);
}

void KSimgeGorunumu::renkAyarla(const QColor& renk) {
  _renk = renk;
  // Only schedules a repaint; the new colour is used on the next `paintEvent`.
  update();
}

void KSimgeGorunumu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Passes the widget's own layout direction, so the arrow icons mirror inside right-to-left
  // layouts.
  KabukSimgeleri::ciz(p, QRectF(0, 0, _boyut, _boyut), _simge, _renk, layoutDirection());
}
