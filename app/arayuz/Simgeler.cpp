/*
 * Draws every Simge with painter paths on a 24 x 24 grid, always into a transparent image first,
 * so cut-outs clear only that image, and then places the image on the caller's painter. ciz sets
 * up the layer, its scale and its mirroring, then hands a painter to yollar, which picks the
 * shapes. Cizim gives yollar the shared pen and the fill, stroke and cut-out steps. ikon and dugme
 * build on ciz to make QIcon pixmaps and icon buttons.
 */
#include "arayuz/Simgeler.h"

#include "arayuz/ZelvanoTema.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QtMath>
#include <functional>

namespace {

// The one drawing style of every icon, on a painter already scaled to the 24 x
// 24 grid: lines in the icon's colour with round caps and joins, two grid units
// wide unless said otherwise (so they grow with the icon), filled shapes, and
// cut-outs that clear what was drawn before.
class Cizim {
 public:
  // This pen stays on the layer painter, so cases that call drawLine, drawArc, drawPoint or
  // drawPath directly get the two-unit round pen. With no brush, drawEllipse, drawRoundedRect and
  // drawPath draw outlines only.
  Cizim(QPainter& p, const QColor& renk) : p(p), renk(renk) {
    // For the icons drawn with the painter's own calls (lines, arcs, points).
    p.setPen(kalem());
    p.setBrush(Qt::NoBrush);
  }
  // Every stroke helper builds its pen here, so a kalinlik in grid units scales with the icon: 2
  // units on a 17 px icon is about 1.4 px.
  QPen kalem(qreal kalinlik = 2) const { return QPen(renk, kalinlik, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }
  // fillPath and strokePath take their own brush or pen, so these helpers ignore whatever pen a
  // case has set on the painter.
  void dolu(const QPainterPath& yol) const { p.fillPath(yol, renk); }
  void cizgi(const QPainterPath& yol, qreal kalinlik = 2) const { p.strokePath(yol, kalem(kalinlik)); }
  void kutu(const QRectF& r, qreal yaricap, qreal kalinlik = 2) const {
    QPainterPath y;
    y.addRoundedRect(r, yaricap, yaricap);
    cizgi(y, kalinlik);
  }
  // Whatever `ciz` paints (in any colour) is cut out of the icon.
  void oyuk(const std::function<void()>& ciz) const {
    // Clear mode makes every covered pixel of the layer transparent, whatever colour is drawn.
    // save and restore bring back normal painting, so anything drawn after the cut-out lands on
    // top again. A cut-out must come after the shape it cuts.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    ciz();
    p.restore();
  }
  // The colour does not matter under Clear; only the area this pen covers counts.
  static QPen oyukKalemi(qreal kalinlik) { return QPen(Qt::black, kalinlik, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

  QPainter& p;
  const QColor renk;
};

// Joins the points into one open polyline: the first point starts the path and each later point
// adds a straight segment. Callers close the path themselves when it is to be filled. An empty
// list gives an empty path.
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

// Ten points alternate between the outer and inner radius, 36 degrees apart, starting straight up
// because y grows downward. For the filled yildiz, m (12, 12.8) with dis 10 puts the first tip at
// (12, 2.8), and the second point sits at radius 4.4, 54 degrees above the horizontal on the
// right.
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

// Draws one icon on a painter already scaled so that 24 units span the icon. Filled shapes go
// through Cizim's helpers and most outlines through cizgi; several cases draw with the painter
// directly and rely on the pen Cizim set. A case that changes the pen, as kilit does, affects no
// other icon, because the layer painter ends once ciz's block closes.
void yollar(QPainter& p, Simge simge, const QColor& renk) {
  const Cizim c(p, renk);
  switch (simge) {
    // ---------------------------------------------------------------- marks and notices
    case Simge::onay:
      c.cizgi(cizgiYolu({{5, 12.5}, {9.8, 17.3}, {19, 7.3}}), 2.4);
      break;
    case Simge::onayDairesi: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      c.dolu(d);
      // The tick is cleared out of the filled disc, so the background shows through it instead of
      // a second colour.
      c.oyuk([&] { p.strokePath(cizgiYolu({{7.2, 12.4}, {10.6, 15.8}, {16.8, 9.2}}), Cizim::oyukKalemi(2.3)); });
      break;
    }
    case Simge::onayDairesiCizgi: {
      // Outline form: the circle and the tick both use the pen from Cizim's constructor.
      p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
      p.drawPath(cizgiYolu({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}}));
      break;
    }
    case Simge::bilgi: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      c.dolu(d);
      c.oyuk([&] {
        QPainterPath i;
        i.addEllipse(QPointF(12, 7.6), 1.45, 1.45);
        i.addRoundedRect(QRectF(10.85, 10.4, 2.3, 7.4), 1.1, 1.1);
        p.fillPath(i, Qt::black);
      });
      break;
    }
    case Simge::uyari: {
      QPainterPath u;
      u.moveTo(12, 3);
      u.lineTo(21.5, 20.2);
      u.lineTo(2.5, 20.2);
      u.closeSubpath();
      c.dolu(u);
      // Stroking the filled triangle with round joins at 1.6 units rounds its corners and pushes
      // its edges out by 0.8 units.
      c.cizgi(u, 1.6);
      c.oyuk([&] {
        QPainterPath i;
        i.addRoundedRect(QRectF(10.95, 8.6, 2.1, 6.6), 1, 1);
        i.addEllipse(QPointF(12, 17.4), 1.25, 1.25);
        p.fillPath(i, Qt::black);
      });
      break;
    }
    case Simge::uyariCizgi: {
      QPainterPath y;
      y.moveTo(12, 3.5), y.lineTo(21.5, 20), y.lineTo(2.5, 20), y.closeSubpath();
      p.drawPath(y);
      p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
      p.drawPoint(QPointF(12, 17));
      break;
    }
    case Simge::hata: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      c.dolu(d);
      c.oyuk([&] {
        QPainterPath i;
        i.addRoundedRect(QRectF(10.9, 6, 2.2, 8), 1, 1);
        i.addEllipse(QPointF(12, 17.3), 1.3, 1.3);
        p.fillPath(i, Qt::black);
      });
      break;
    }
    case Simge::yardim: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      c.dolu(d);
      c.oyuk([&] {
        QPainterPath s;
        s.moveTo(9.2, 9.6);
        s.cubicTo(9.2, 5.6, 15, 5.6, 15, 9.4);
        s.cubicTo(15, 11.8, 12, 11.8, 12, 14.2);
        p.strokePath(s, Cizim::oyukKalemi(2.1));
        QPainterPath n;
        n.addEllipse(QPointF(12, 17.4), 1.3, 1.3);
        p.fillPath(n, Qt::black);
      });
      break;
    }
    case Simge::bildirim: {
      QPainterPath k;
      k.moveTo(4.5, 17.6);
      k.lineTo(19.5, 17.6);
      k.lineTo(18, 15.6);
      k.lineTo(18, 11.2);
      k.cubicTo(18, 7.4, 15.6, 4.6, 12, 4.6);
      k.cubicTo(8.4, 4.6, 6, 7.4, 6, 11.2);
      k.lineTo(6, 15.6);
      k.closeSubpath();
      k.addEllipse(QPointF(12, 3.9), 1.4, 1.4);
      QPainterPath dil;
      dil.moveTo(9.6, 18.8);
      // The arc starts at 180 degrees and sweeps 180 counter-clockwise, which in Qt's angle
      // convention passes through 270, the bottom. Closing it gives the lower half of a circle of
      // radius 2.4 under the bell.
      dil.arcTo(QRectF(9.6, 16.4, 4.8, 4.8), 180, 180);
      dil.closeSubpath();
      // united merges the body, the top knob and the lower half-disc into one outline before the
      // fill.
      c.dolu(k.united(dil));
      break;
    }
    case Simge::dogrulandi: {
      QPolygonF yildiz;
      // 24 points alternating between radius 10.6 and 8.9, starting straight up, make a badge with
      // 12 points.
      for (int i = 0; i < 24; ++i) {
        const qreal a = M_PI * 2 * i / 24 - M_PI / 2;
        const qreal r = i % 2 ? 8.9 : 10.6;
        yildiz << QPointF(12 + r * qCos(a), 12 + r * qSin(a));
      }
      QPainterPath y;
      y.addPolygon(yildiz);
      y.closeSubpath();
      c.dolu(y);
      c.oyuk([&] { p.strokePath(cizgiYolu({{7.6, 12.3}, {10.7, 15.4}, {16.4, 9.4}}), Cizim::oyukKalemi(2.2)); });
      break;
    }
    case Simge::kalkan: {
      QPainterPath k;
      k.moveTo(12, 2.2);
      k.lineTo(20, 5.2);
      k.lineTo(20, 11);
      k.cubicTo(20, 16.2, 16.6, 20.2, 12, 21.8);
      k.cubicTo(7.4, 20.2, 4, 16.2, 4, 11);
      k.lineTo(4, 5.2);
      k.closeSubpath();
      c.dolu(k);
      break;
    }
    case Simge::engel: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 8.5, 8.5);
      c.cizgi(d, 2.4);
      // The bar runs from lower left to upper right and has the same 2.4-unit width as the ring.
      c.cizgi(cizgiYolu({{6, 18}, {18, 6}}), 2.4);
      break;
    }
    case Simge::bulutYok: {
      QPainterPath b;
      b.addEllipse(QPointF(8.6, 13.6), 4.4, 4.4);
      QPainterPath b2;
      b2.addEllipse(QPointF(13.6, 10.8), 5.6, 5.6);
      QPainterPath b3;
      b3.addEllipse(QPointF(18.2, 14.4), 3.6, 3.6);
      QPainterPath taban;
      taban.addRoundedRect(QRectF(4.2, 13.6, 17.6, 4.4), 2.2, 2.2);
      // A QPainterPath fills with the odd-even rule by default, so overlapping circles added to
      // one path would leave their overlaps empty. united turns the four pieces into one outline
      // first.
      c.dolu(b.united(b2).united(b3).united(taban));
      const QPainterPath egik = cizgiYolu({{3.5, 3.5}, {20.5, 20.5}});
      // The slash is cleared 4.2 units wide and then redrawn 1.8 wide along the same line. This
      // leaves a gap of (4.2 - 1.8) / 2 = 1.2 units between the slash and the cloud on each side.
      c.oyuk([&] { p.strokePath(egik, QPen(Qt::black, 4.2, Qt::SolidLine, Qt::RoundCap)); });
      c.cizgi(egik, 1.8);
      break;
    }
    case Simge::kopukBaglanti:
      // drawArc takes angles in sixteenths of a degree. This arc runs from 90 through 180 to 270,
      // the left half of a circle; the second arc runs from -90 to 90, the right half. The two
      // halves stand apart between x 9.5 and 14.5, with short marks above, below and at two
      // corners.
      p.drawArc(QRectF(2.5, 7.5, 9, 9), 90 * 16, 180 * 16);
      p.drawLine(QPointF(7, 7.5), QPointF(9.5, 7.5));
      p.drawLine(QPointF(7, 16.5), QPointF(9.5, 16.5));
      p.drawArc(QRectF(12.5, 7.5, 9, 9), -90 * 16, 180 * 16);
      p.drawLine(QPointF(14.5, 7.5), QPointF(17, 7.5));
      p.drawLine(QPointF(14.5, 16.5), QPointF(17, 16.5));
      p.drawLine(QPointF(12, 2.5), QPointF(12, 5.5));
      p.drawLine(QPointF(12, 18.5), QPointF(12, 21.5));
      p.drawLine(QPointF(5, 4), QPointF(7, 6));
      p.drawLine(QPointF(19, 20), QPointF(17, 18));
      break;
    case Simge::baglanti: {
      QPainterPath a, b;
      // The two rounded outlines overlap between x 10.5 and 13.5, so their strokes cross there.
      a.addRoundedRect(QRectF(2.5, 8.5, 11, 7), 3.5, 3.5);
      b.addRoundedRect(QRectF(10.5, 8.5, 11, 7), 3.5, 3.5);
      c.cizgi(a);
      c.cizgi(b);
      break;
    }
    case Simge::sinyal: {
      QPainterPath y;
      y.addEllipse(QPointF(12, 17.5), 1.8, 1.8);
      c.dolu(y);
      QPainterPath a1, a2;
      // arcMoveTo starts the path on the ellipse at 45 degrees, so arcTo adds no line from the
      // origin. Each arc spans 45 to 135 degrees, its top quarter, above the dot at (12, 17.5).
      a1.arcMoveTo(QRectF(7, 10, 10, 10), 45);
      a1.arcTo(QRectF(7, 10, 10, 10), 45, 90);
      a2.arcMoveTo(QRectF(3, 5.5, 18, 18), 45);
      a2.arcTo(QRectF(3, 5.5, 18, 18), 45, 90);
      c.cizgi(a1, 2.2);
      c.cizgi(a2, 2.2);
      break;
    }
    case Simge::simsek: {
      QPainterPath y = cizgiYolu({{13.5, 2}, {5, 13.5}, {11.2, 13.5}, {10.2, 22}, {19, 10}, {12.8, 10}, {13.5, 2}});
      y.closeSubpath();
      c.dolu(y);
      break;
    }

    // ---------------------------------------------------------------- arrows and actions
    case Simge::ileri:
      // ileri and giris are the only icons yoneBagli reports, so only they are mirrored in
      // right-to-left layouts.
      c.cizgi(cizgiYolu({{4.5, 12}, {19, 12}}), 2.2);
      c.cizgi(cizgiYolu({{13, 6}, {19, 12}, {13, 18}}), 2.2);
      break;
    case Simge::giris:
      c.cizgi(cizgiYolu({{14, 3.5}, {19, 3.5}, {20.5, 5}, {20.5, 19}, {19, 20.5}, {14, 20.5}}));
      c.cizgi(cizgiYolu({{3.5, 12}, {14.5, 12}}));
      c.cizgi(cizgiYolu({{10.5, 8}, {14.5, 12}, {10.5, 16}}));
      break;
    case Simge::asagi: {
      // Closing the three-point path gives a filled triangle pointing down.
      QPainterPath y = cizgiYolu({{7, 10}, {12, 15}, {17, 10}});
      y.closeSubpath();
      c.dolu(y);
      break;
    }
    case Simge::disAc:
      c.cizgi(cizgiYolu({{11, 4}, {5, 4}, {4, 5}, {4, 19}, {5, 20}, {19, 20}, {20, 19}, {20, 13}}));
      c.cizgi(cizgiYolu({{14, 4}, {20, 4}, {20, 10}}));
      c.cizgi(cizgiYolu({{20, 4}, {11, 13}}));
      break;
    case Simge::yenile: {
      QPainterPath y;
      // The arc starts at 60 degrees and sweeps 280, leaving an 80-degree gap on the right. The
      // corner-shaped arrowhead ending at (20.5, 9) sits in that gap.
      y.arcMoveTo(QRectF(4, 4, 16, 16), 60);
      y.arcTo(QRectF(4, 4, 16, 16), 60, 280);
      c.cizgi(y, 2.1);
      c.cizgi(cizgiYolu({{20.5, 3.5}, {20.5, 9}, {15, 9}}), 2.1);
      break;
    }
    case Simge::esitle: {
      // Two 150-degree arcs, 30 to 180 and 210 to 360, leave two 30-degree gaps on opposite sides
      // for the arrow ends that follow.
      p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
      p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
      p.drawPath(cizgiYolu({{19.5, 4.5}, {19, 9}, {14.8, 8}}));
      p.drawPath(cizgiYolu({{4.5, 19.5}, {5, 15}, {9.2, 16}}));
      break;
    }
    case Simge::kopyala:
      c.kutu(QRectF(8.5, 8.5, 12, 12.5), 2);
      // The back sheet's outline stops at (15.5, 5.5) and (5.5, 15.5), so it never enters the
      // front box, which starts at 8.5.
      c.cizgi(cizgiYolu({{15.5, 5.5}, {15.5, 4.5}, {14, 3}, {5, 3}, {3.5, 4.5}, {3.5, 14}, {5, 15.5}, {5.5, 15.5}}));
      break;
    case Simge::kalem:
      c.cizgi(cizgiYolu({{4, 20}, {5, 15.5}, {16, 4.5}, {19.5, 8}, {8.5, 19}, {4, 20}}), 1.9);
      c.cizgi(cizgiYolu({{13.5, 7}, {17, 10.5}}), 1.9);
      break;
    case Simge::cop:
      c.cizgi(cizgiYolu({{3.5, 6.5}, {20.5, 6.5}}));
      c.cizgi(cizgiYolu({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}}));
      c.cizgi(cizgiYolu({{5.5, 6.5}, {6.8, 20.5}, {17.2, 20.5}, {18.5, 6.5}}));
      break;
    case Simge::kisiEkle: {
      QPainterPath bas;
      bas.addEllipse(QPointF(9.5, 8), 3.8, 3.8);
      c.dolu(bas);
      QPainterPath g;
      g.moveTo(2.5, 20);
      g.cubicTo(3, 13.5, 16, 13.5, 16.5, 20);
      g.closeSubpath();
      c.dolu(g);
      c.cizgi(cizgiYolu({{19, 7}, {19, 13}}));
      c.cizgi(cizgiYolu({{16, 10}, {22, 10}}));
      break;
    }
    case Simge::kapat:
      c.cizgi(cizgiYolu({{6, 6}, {18, 18}}), 2.2);
      c.cizgi(cizgiYolu({{18, 6}, {6, 18}}), 2.2);
      break;
    case Simge::arti:
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      break;
    case Simge::eksi:
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case Simge::dur: {
      QPainterPath y;
      y.addRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
      c.dolu(y);
      break;
    }
    case Simge::menu:
      p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));
      p.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
      p.drawLine(QPointF(4.5, 17), QPointF(19.5, 17));
      break;
    case Simge::diger: {
      QPainterPath y;
      // Three separate dots at y 5.5, 12 and 18.5. They do not overlap, so one path fills them
      // all.
      for (qreal yy : {5.5, 12.0, 18.5}) y.addEllipse(QPointF(12, yy), 2, 2);
      c.dolu(y);
      break;
    }
    case Simge::tutamac: {
      QPainterPath n;
      for (int sx = 0; sx < 2; ++sx)
        for (int sy = 0; sy < 3; ++sy) n.addEllipse(QPointF(9 + sx * 6, 6 + sy * 6), 1.6, 1.6);
      c.dolu(n);
      break;
    }

    // ---------------------------------------------------------------- things
    case Simge::ev:
      c.cizgi(cizgiYolu({{3, 11.5}, {12, 4}, {21, 11.5}}));
      c.cizgi(cizgiYolu({{5.5, 10}, {5.5, 20}, {10, 20}, {10, 14.5}, {14, 14.5}, {14, 20}, {18.5, 20}, {18.5, 10}}));
      break;
    case Simge::ekran:
      c.kutu(QRectF(3, 4, 18, 12), 1.5);
      c.cizgi(cizgiYolu({{12, 16}, {12, 20}}));
      c.cizgi(cizgiYolu({{8, 20}, {16, 20}}));
      break;
    case Simge::dizustu:
      c.kutu(QRectF(4.5, 5, 15, 10.5), 1.2);
      c.cizgi(cizgiYolu({{2, 19}, {22, 19}}), 2.2);
      break;
    case Simge::telefon:
      c.kutu(QRectF(6.5, 2.5, 11, 19), 2);
      c.cizgi(cizgiYolu({{10.5, 18.5}, {13.5, 18.5}}), 1.6);
      break;
    case Simge::iphone:
      c.kutu(QRectF(6.5, 2.5, 11, 19), 3);
      c.cizgi(cizgiYolu({{10, 5}, {14, 5}}), 1.6);
      break;
    case Simge::cihazlar:
      c.kutu(QRectF(2.5, 4, 14, 10), 1.2, 1.9);
      c.cizgi(cizgiYolu({{6, 18}, {12, 18}}), 1.9);
      c.kutu(QRectF(15.5, 9, 6.5, 11), 1.4, 1.9);
      break;
    case Simge::kisiler: {
      c.kutu(QRectF(5, 2.5, 14.5, 19), 2);
      QPainterPath bas;
      bas.addEllipse(QPointF(12.2, 9.5), 2.6, 2.6);
      c.dolu(bas);
      QPainterPath govde;
      govde.moveTo(7.6, 17.2);
      govde.cubicTo(8.2, 14.2, 16.2, 14.2, 16.8, 17.2);
      c.cizgi(govde);
      c.cizgi(cizgiYolu({{3, 7}, {5, 7}}), 1.8);
      c.cizgi(cizgiYolu({{3, 12}, {5, 12}}), 1.8);
      c.cizgi(cizgiYolu({{3, 17}, {5, 17}}), 1.8);
      break;
    }
    case Simge::ekranPaylasimi: {
      QPainterPath e;
      e.addRoundedRect(QRectF(2.5, 4, 19, 13), 2, 2);
      c.dolu(e);
      QPainterPath ayak;
      ayak.addRoundedRect(QRectF(7.5, 18.6, 9, 2), 1, 1);
      c.dolu(ayak);
      c.oyuk([&] {
        QPainterPath ok = cizgiYolu({{12, 7.2}, {15.6, 10.6}, {13.1, 10.6}, {13.1, 14}, {10.9, 14}, {10.9, 10.6}, {8.4, 10.6}});
        ok.closeSubpath();
        p.fillPath(ok, Qt::black);
      });
      break;
    }
    case Simge::ekranPaylasimiCizgi:
      c.kutu(QRectF(2.5, 4, 19, 13), 1.5);
      c.cizgi(cizgiYolu({{8, 20.5}, {16, 20.5}}));
      c.cizgi(cizgiYolu({{12, 14}, {12, 8}}));
      c.cizgi(cizgiYolu({{9, 10.5}, {12, 7.5}, {15, 10.5}}));
      break;
    case Simge::klavye:
      p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
      for (qreal x : {6.5, 10.0, 13.5, 17.0}) p.drawPoint(QPointF(x, 10));
      p.drawLine(QPointF(8, 14.5), QPointF(16, 14.5));
      break;
    case Simge::fare: {
      QPainterPath f;
      f.addRoundedRect(QRectF(6.5, 3, 11, 18), 5.5, 5.5);
      c.cizgi(f, 1.9);
      c.cizgi(cizgiYolu({{12, 6.4}, {12, 9.6}}), 1.9);
      break;
    }
    case Simge::goz: {
      QPainterPath g;
      g.moveTo(2, 12);
      g.cubicTo(5.5, 6, 18.5, 6, 22, 12);
      g.cubicTo(18.5, 18, 5.5, 18, 2, 12);
      g.closeSubpath();
      c.dolu(g);
      c.oyuk([&] {
        QPainterPath b;
        b.addEllipse(QPointF(12, 12), 3.6, 3.6);
        p.fillPath(b, Qt::black);
      });
      // The pupil area of radius 3.6 was cleared, and this dot of radius 1.8 fills its middle
      // again, leaving a transparent ring 1.8 units wide. The dot must come after the cut-out, or
      // it would be cleared too.
      QPainterPath ic;
      ic.addEllipse(QPointF(12, 12), 1.8, 1.8);
      c.dolu(ic);
      break;
    }
    case Simge::gozCizgi:
    case Simge::gozKapali: {
      QPainterPath g;
      g.moveTo(2, 12);
      g.cubicTo(6, 5, 18, 5, 22, 12);
      g.cubicTo(18, 19, 6, 19, 2, 12);
      c.cizgi(g, 1.9);
      QPainterPath b;
      b.addEllipse(QPointF(12, 12), 3, 3);
      c.dolu(b);
      // Both names share the outlined eye; only gozKapali adds the slash.
      if (simge == Simge::gozKapali) c.cizgi(cizgiYolu({{4, 20}, {20, 4}}));
      break;
    }
    case Simge::anahtar: {
      QPainterPath k;
      k.addEllipse(QPointF(8, 12), 4.6, 4.6);
      c.dolu(k);
      c.oyuk([&] {
        QPainterPath d;
        d.addEllipse(QPointF(7.4, 12), 1.7, 1.7);
        p.fillPath(d, Qt::black);
      });
      QPainterPath sap;
      sap.moveTo(12, 12);
      sap.lineTo(21, 12);
      // Each moveTo starts a separate stroke, so one path holds the shaft and both teeth without
      // lines joining them.
      sap.moveTo(18, 12);
      sap.lineTo(18, 15.2);
      sap.moveTo(20.6, 12);
      sap.lineTo(20.6, 14.4);
      c.cizgi(sap, 2.2);
      break;
    }
    case Simge::kilit: {
      QPainterPath govde;
      govde.addRoundedRect(QRectF(4.5, 10.5, 15, 11), 2, 2);
      c.dolu(govde);
      // The shackle and its legs use the pen from Cizim's constructor; the pen is replaced below
      // only for the keyhole.
      p.drawArc(QRectF(7.5, 3, 9, 11), 0, 180 * 16);
      p.drawLine(QPointF(7.5, 8.5), QPointF(7.5, 10.5));
      p.drawLine(QPointF(16.5, 8.5), QPointF(16.5, 10.5));
      // The keyhole darkens the body rather than cutting through it.
      p.setPen(QPen(QColor(0, 0, 0, 110), 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(12, 14.5), QPointF(12, 17.5));
      break;
    }
    case Simge::posta:
      c.kutu(QRectF(3, 5, 18, 14), 2);
      c.cizgi(cizgiYolu({{3.8, 6.5}, {12, 13}, {20.2, 6.5}}));
      break;
    case Simge::saat: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 9, 9);
      c.cizgi(d);
      c.cizgi(cizgiYolu({{12, 7}, {12, 12}, {15.5, 14}}));
      break;
    }
    case Simge::yildiz:
      c.dolu(yildizYolu({12, 12.8}, 10, 4.4));
      break;
    case Simge::yildizBos:
      c.cizgi(yildizYolu({12, 12.8}, 9.2, 4.1), 1.8);
      break;
    case Simge::ayarlar: {
      QPainterPath disli;
      for (int i = 0; i < 8; ++i) {
        QPainterPath dis;
        // Each tooth is the same rectangle above the centre, rotated about (12, 12): the centre is
        // moved to the origin, rotated by i * 45 degrees and moved back. For example, i = 2 turns
        // the tooth 90 degrees, to the right of the centre.
        dis.addRoundedRect(QRectF(10, 1.8, 4, 5), 1, 1);
        QTransform t;
        t.translate(12, 12);
        t.rotate(i * 45);
        t.translate(-12, -12);
        disli.addPath(t.map(dis));
      }
      QPainterPath govde;
      govde.addEllipse(QPointF(12, 12), 7.6, 7.6);
      // Teeth and body overlap, so they are united before the fill, for the same odd-even reason
      // as bulutYok. The hole is cut afterwards.
      c.dolu(disli.united(govde));
      c.oyuk([&] {
        QPainterPath d;
        d.addEllipse(QPointF(12, 12), 3.2, 3.2);
        p.fillPath(d, Qt::black);
      });
      break;
    }
    case Simge::dosya: {
      // The page outline skips the top-right corner, going from (14, 2.5) straight to (19, 7.5).
      QPainterPath d = cizgiYolu({{6, 2.5}, {14, 2.5}, {19, 7.5}, {19, 21.5}, {6, 21.5}});
      d.closeSubpath();
      c.dolu(d);
      c.oyuk([&] {
        QPainterPath ok;
        ok.moveTo(12.5, 9);
        ok.lineTo(12.5, 16.5);
        ok.moveTo(9.5, 13.8);
        ok.lineTo(12.5, 16.8);
        ok.lineTo(15.5, 13.8);
        p.strokePath(ok, Cizim::oyukKalemi(1.9));
      });
      break;
    }
    case Simge::dosyaGonder: {
      // An arrow rising out of a tray.
      QPainterPath y;
      y.moveTo(4, 14.5), y.lineTo(4, 19.5), y.lineTo(20, 19.5), y.lineTo(20, 14.5);
      y.moveTo(12, 15), y.lineTo(12, 4);
      y.moveTo(7.5, 8.5), y.lineTo(12, 4), y.lineTo(16.5, 8.5);
      p.drawPath(y);
      break;
    }

    // ---------------------------------------------------------------- views of the remote screen
    case Simge::tamEkran: {
      QPainterPath y;
      // Four open corners point outwards; tamEkrandanCik below draws the same corners turned
      // inwards.
      y.moveTo(4, 9), y.lineTo(4, 4), y.lineTo(9, 4);
      y.moveTo(15, 4), y.lineTo(20, 4), y.lineTo(20, 9);
      y.moveTo(20, 15), y.lineTo(20, 20), y.lineTo(15, 20);
      y.moveTo(9, 20), y.lineTo(4, 20), y.lineTo(4, 15);
      p.drawPath(y);
      break;
    }
    case Simge::tamEkrandanCik: {
      QPainterPath y;
      y.moveTo(4, 9), y.lineTo(9, 9), y.lineTo(9, 4);
      y.moveTo(15, 4), y.lineTo(15, 9), y.lineTo(20, 9);
      y.moveTo(20, 15), y.lineTo(15, 15), y.lineTo(15, 20);
      y.moveTo(9, 20), y.lineTo(9, 15), y.lineTo(4, 15);
      p.drawPath(y);
      break;
    }
    case Simge::sigdir: {
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
      QPainterPath y;
      y.moveTo(7, 10.5), y.lineTo(7, 8.5), y.lineTo(9.5, 8.5);
      y.moveTo(14.5, 15.5), y.lineTo(17, 15.5), y.lineTo(17, 13.5);
      p.drawPath(y);
      break;
    }
    case Simge::gercekBoyut:
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
      p.drawLine(QPointF(8, 9), QPointF(8, 15));
      p.drawLine(QPointF(15.5, 9), QPointF(15.5, 15));
      p.drawPoint(QPointF(11.8, 10));
      p.drawPoint(QPointF(11.8, 14));
      break;
  }
}

}  // namespace

namespace Simgeler {

// The same grey the palette uses for placeholder and disabled text.
QColor varsayilanRenk() { return QColor(ZelvanoTema::gri); }

// Only these two icons are mirrored by ciz in right-to-left layouts.
bool yoneBagli(Simge s) { return s == Simge::ileri || s == Simge::giris; }

void ciz(QPainter& p, const QRectF& alan, Simge simge, const QColor& renk, Qt::LayoutDirection yon) {
  // Painted into a layer of its own at the device's pixel ratio, so that
  // cut-outs only cut the icon and the icon lands on whole device pixels.
  const qreal olcek = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // A painter with no device uses ratio 1. The layer is rounded up to whole pixels: a 17 x 17 area
  // at ratio 1.5 needs 25.5, so the image is 26 x 26, while the grid is scaled by 25.5 / 24.
  QImage katman(QSize(qCeil(alan.width() * olcek), qCeil(alan.height() * olcek)), QImage::Format_ARGB32_Premultiplied);
  // A zero or negative area gives a null image, and nothing is painted.
  if (katman.isNull()) return;
  katman.fill(Qt::transparent);
  {
    QPainter k(&katman);
    k.setRenderHint(QPainter::Antialiasing);
    k.scale(alan.width() * olcek / 24.0, alan.height() * olcek / 24.0);
    if (yon == Qt::RightToLeft && yoneBagli(simge)) {
      // Translating by 24 and then scaling x by -1 maps grid x to 24 - x. So (4.5, 12) lands at
      // (19.5, 12), and the arrow flips without leaving the grid.
      k.translate(24, 0);
      k.scale(-1, 1);
    }
    yollar(k, simge, renk);
  }
  // The layer painter has already ended with the block above. Setting the ratio makes drawImage
  // place the image at the area's logical size.
  katman.setDevicePixelRatio(olcek);
  p.drawImage(alan.topLeft(), katman);
}

QIcon ikon(Simge simge, int boyut, const QColor& renk, Qt::LayoutDirection yon, Pasif pasif) {
  QIcon ikon;
  for (qreal olcek : {1.0, 2.0}) {
    QPixmap resim(QSize(boyut, boyut) * olcek);
    // The pixmap's ratio is set before painting, so ciz reads it back and paints its layer at
    // boyut or 2 x boyut pixels to match.
    resim.setDevicePixelRatio(olcek);
    resim.fill(Qt::transparent);
    QPainter p(&resim);
    ciz(p, QRectF(0, 0, boyut, boyut), simge, renk, yon);
    // end() finishes painting before the pixmap is copied into the icon.
    p.end();
    ikon.addPixmap(resim, QIcon::Normal);
    // With Pasif::soluk no disabled pixmap is added, which leaves the style to derive a faded one.
    if (pasif == Pasif::ayni) ikon.addPixmap(resim, QIcon::Disabled);
  }
  return ikon;
}

QPushButton* dugme(Simge simge, const QString& ipucu, const QString& ad, QWidget* ust) {
  // The button has ust as its parent; when ust is null, it belongs to the caller.
  auto* d = new QPushButton(ust);
  d->setObjectName(ad);
  d->setIcon(ikon(simge, 17, varsayilanRenk()));
  d->setIconSize(QSize(17, 17));
  d->setToolTip(ipucu);
  d->setAccessibleName(ipucu);
  d->setFixedSize(30, 30);
  d->setCursor(Qt::PointingHandCursor);
  // Overrides the min-height of 30 px and the padding of 0 8px that the application sheet gives
  // push buttons, so only the fixed 30 x 30 size and the 17 px icon apply.
  d->setStyleSheet(QStringLiteral("QPushButton { padding: 0; min-height: 0; }"));
  return d;
}

// Any code other than 2, 3 or 4, including zero and negative values, falls back to the desktop
// screen icon.
Simge platformSimgesi(int platform) {
  switch (platform) {
    case 2:
      return Simge::dizustu;
    case 3:
      return Simge::telefon;
    case 4:
      return Simge::iphone;
    default:
      return Simge::ekran;
  }
}

}  // namespace Simgeler
