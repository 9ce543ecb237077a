#include "arayuz/Kutu.h"

#include "arayuz/ZelvanoTema.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QHBoxLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <QtMath>

namespace {

QString renkAdi(const QColor& c) {
  return c.alpha() == 255 ? c.name(QColor::HexRgb)
                          : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor karistir(const QColor& alt, const QColor& ust, qreal oran) {
  return QColor::fromRgbF(alt.redF() + (ust.redF() - alt.redF()) * oran, alt.greenF() + (ust.greenF() - alt.greenF()) * oran,
                          alt.blueF() + (ust.blueF() - alt.blueF()) * oran);
}

// The icon shapes on a 24 x 24 grid. `oyuk` marks are cut out of the filled
// shape, so the icon reads on any background.
void simgeYolu(QPainter& p, Simge simge, const QColor& renk) {
  const auto dolu = [&](const QPainterPath& yol) { p.fillPath(yol, renk); };
  const auto cizgi = [&](const QPainterPath& yol, qreal kalinlik) {
    p.strokePath(yol, QPen(renk, kalinlik, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  };
  const auto oyuk = [&](const std::function<void()>& ciz) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    ciz();
    p.restore();
  };
  const auto onayYolu = [](qreal x0, qreal y0, qreal x1, qreal y1, qreal x2, qreal y2) {
    QPainterPath y;
    y.moveTo(x0, y0);
    y.lineTo(x1, y1);
    y.lineTo(x2, y2);
    return y;
  };
  switch (simge) {
    case Simge::onayDairesi: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      dolu(d);
      oyuk([&] { p.strokePath(onayYolu(7.2, 12.4, 10.6, 15.8, 16.8, 9.2), QPen(Qt::black, 2.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); });
      break;
    }
    case Simge::onay:
      cizgi(onayYolu(5, 12.5, 9.8, 17.3, 19, 7.3), 2.4);
      break;
    case Simge::bilgi: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      dolu(d);
      oyuk([&] {
        QPainterPath i;
        i.addEllipse(QPointF(12, 7.6), 1.45, 1.45);
        i.addRoundedRect(QRectF(10.85, 10.4, 2.3, 7.4), 1.1, 1.1);
        p.fillPath(i, Qt::black);
      });
      break;
    }
    case Simge::ileriOk: {
      QPainterPath y;
      y.moveTo(4.5, 12);
      y.lineTo(19, 12);
      cizgi(y, 2.2);
      cizgi(onayYolu(13, 6, 19, 12, 13, 18), 2.2);
      break;
    }
    case Simge::bildirim: {
      QPainterPath c;
      c.moveTo(4.5, 17.6);
      c.lineTo(19.5, 17.6);
      c.lineTo(18, 15.6);
      c.lineTo(18, 11.2);
      c.cubicTo(18, 7.4, 15.6, 4.6, 12, 4.6);
      c.cubicTo(8.4, 4.6, 6, 7.4, 6, 11.2);
      c.lineTo(6, 15.6);
      c.closeSubpath();
      c.addEllipse(QPointF(12, 3.9), 1.4, 1.4);
      QPainterPath dil;
      dil.moveTo(9.6, 18.8);
      dil.arcTo(QRectF(9.6, 16.4, 4.8, 4.8), 180, 180);
      dil.closeSubpath();
      dolu(c.united(dil));
      break;
    }
    case Simge::uyari: {
      QPainterPath u;
      u.moveTo(12, 3);
      u.lineTo(21.5, 20.2);
      u.lineTo(2.5, 20.2);
      u.closeSubpath();
      dolu(u);
      cizgi(u, 1.6);
      oyuk([&] {
        QPainterPath i;
        i.addRoundedRect(QRectF(10.95, 8.6, 2.1, 6.6), 1, 1);
        i.addEllipse(QPointF(12, 17.4), 1.25, 1.25);
        p.fillPath(i, Qt::black);
      });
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
      dolu(b.united(b2).united(b3).united(taban));
      QPainterPath egik;
      egik.moveTo(3.5, 3.5);
      egik.lineTo(20.5, 20.5);
      oyuk([&] { p.strokePath(egik, QPen(Qt::black, 4.2, Qt::SolidLine, Qt::RoundCap)); });
      cizgi(egik, 1.8);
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
      dolu(k);
      break;
    }
    case Simge::dogrulandi: {
      QPolygonF yildiz;
      for (int i = 0; i < 24; ++i) {
        const qreal a = M_PI * 2 * i / 24 - M_PI / 2;
        const qreal r = i % 2 ? 8.9 : 10.6;
        yildiz << QPointF(12 + r * qCos(a), 12 + r * qSin(a));
      }
      QPainterPath y;
      y.addPolygon(yildiz);
      y.closeSubpath();
      dolu(y);
      oyuk([&] { p.strokePath(onayYolu(7.6, 12.3, 10.7, 15.4, 16.4, 9.4), QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); });
      break;
    }
    case Simge::ekranPaylasimi: {
      QPainterPath e;
      e.addRoundedRect(QRectF(2.5, 4, 19, 13), 2, 2);
      dolu(e);
      QPainterPath ayak;
      ayak.addRoundedRect(QRectF(7.5, 18.6, 9, 2), 1, 1);
      dolu(ayak);
      oyuk([&] {
        QPainterPath ok;
        ok.moveTo(12, 7.2);
        ok.lineTo(15.6, 10.6);
        ok.lineTo(13.1, 10.6);
        ok.lineTo(13.1, 14);
        ok.lineTo(10.9, 14);
        ok.lineTo(10.9, 10.6);
        ok.lineTo(8.4, 10.6);
        ok.closeSubpath();
        p.fillPath(ok, Qt::black);
      });
      break;
    }
    case Simge::anahtar: {
      QPainterPath k;
      k.addEllipse(QPointF(8, 12), 4.6, 4.6);
      dolu(k);
      oyuk([&] {
        QPainterPath d;
        d.addEllipse(QPointF(7.4, 12), 1.7, 1.7);
        p.fillPath(d, Qt::black);
      });
      QPainterPath sap;
      sap.moveTo(12, 12);
      sap.lineTo(21, 12);
      sap.moveTo(18, 12);
      sap.lineTo(18, 15.2);
      sap.moveTo(20.6, 12);
      sap.lineTo(20.6, 14.4);
      cizgi(sap, 2.2);
      break;
    }
    case Simge::fare: {
      QPainterPath f;
      f.addRoundedRect(QRectF(6.5, 3, 11, 18), 5.5, 5.5);
      cizgi(f, 1.9);
      QPainterPath t;
      t.moveTo(12, 6.4);
      t.lineTo(12, 9.6);
      cizgi(t, 1.9);
      break;
    }
    case Simge::goz: {
      QPainterPath g;
      g.moveTo(2, 12);
      g.cubicTo(5.5, 6, 18.5, 6, 22, 12);
      g.cubicTo(18.5, 18, 5.5, 18, 2, 12);
      g.closeSubpath();
      dolu(g);
      oyuk([&] {
        QPainterPath b;
        b.addEllipse(QPointF(12, 12), 3.6, 3.6);
        p.fillPath(b, Qt::black);
      });
      QPainterPath ic;
      ic.addEllipse(QPointF(12, 12), 1.8, 1.8);
      dolu(ic);
      break;
    }
    case Simge::yardim: {
      QPainterPath d;
      d.addEllipse(QPointF(12, 12), 10, 10);
      dolu(d);
      oyuk([&] {
        QPainterPath s;
        s.moveTo(9.2, 9.6);
        s.cubicTo(9.2, 5.6, 15, 5.6, 15, 9.4);
        s.cubicTo(15, 11.8, 12, 11.8, 12, 14.2);
        p.strokePath(s, QPen(Qt::black, 2.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath n;
        n.addEllipse(QPointF(12, 17.4), 1.3, 1.3);
        p.fillPath(n, Qt::black);
      });
      break;
    }
    case Simge::ayarlar: {
      QPainterPath c;
      for (int i = 0; i < 8; ++i) {
        const qreal a = M_PI * 2 * i / 8;
        QPainterPath dis;
        dis.addRoundedRect(QRectF(-2, -10.5, 4, 6), 1, 1);
        QTransform tr;
        tr.translate(12, 12);
        tr.rotateRadians(a);
        c = c.united(tr.map(dis));
      }
      QPainterPath govde;
      govde.addEllipse(QPointF(12, 12), 7.2, 7.2);
      dolu(c.united(govde));
      oyuk([&] {
        QPainterPath d;
        d.addEllipse(QPointF(12, 12), 3, 3);
        p.fillPath(d, Qt::black);
      });
      break;
    }
    case Simge::dosya: {
      QPainterPath d;
      d.moveTo(6, 2.5);
      d.lineTo(14, 2.5);
      d.lineTo(19, 7.5);
      d.lineTo(19, 21.5);
      d.lineTo(6, 21.5);
      d.closeSubpath();
      dolu(d);
      oyuk([&] {
        QPainterPath ok;
        ok.moveTo(12.5, 9);
        ok.lineTo(12.5, 16.5);
        ok.moveTo(9.5, 13.8);
        ok.lineTo(12.5, 16.8);
        ok.lineTo(15.5, 13.8);
        p.strokePath(ok, QPen(Qt::black, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      });
      break;
    }
    case Simge::tutamac: {
      QPainterPath n;
      for (int sx = 0; sx < 2; ++sx)
        for (int sy = 0; sy < 3; ++sy) n.addEllipse(QPointF(9 + sx * 6, 6 + sy * 6), 1.6, 1.6);
      dolu(n);
      break;
    }
  }
}

}  // namespace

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
  r.markaKap = karistir(r.yuzey, marka, koyu ? 0.20 : 0.12);
  r.markaKapUstu = koyu ? karistir(marka, Qt::white, 0.5) : karistir(marka, Qt::black, 0.2);
  return r;
}

void yaziStili(QWidget* w, int piksel, int kalinlik, const QColor& renk) {
  w->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                       .arg(piksel)
                       .arg(kalinlik)
                       .arg(renkAdi(renk)));
}

QString _yonlu(const QString& metin) {
  if (QGuiApplication::layoutDirection() != Qt::RightToLeft || metin.startsWith(QChar(0x200F))) return metin;
  return QChar(0x200F) + metin;
}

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

// ---------------------------------------------------------------- icons

SimgeGorunumu::SimgeGorunumu(Simge simge, int boyut, QColor renk, QWidget* ust)
    : QWidget(ust), _simge(simge), _boyut(boyut), _renk(std::move(renk)) {
  setFixedSize(boyut, boyut);
  setAttribute(Qt::WA_TranslucentBackground);
}

void SimgeGorunumu::renkAyarla(const QColor& renk) {
  _renk = renk;
  update();
}

void SimgeGorunumu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ciz(p, QRectF(rect()), _simge, _renk, layoutDirection());
}

void SimgeGorunumu::ciz(QPainter& p, const QRectF& alan, Simge simge, const QColor& renk, Qt::LayoutDirection yon) {
  // Painted into its own layer first so that cut-outs show what lies beneath.
  const qreal olcek = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  QImage katman((alan.size() * olcek).toSize(), QImage::Format_ARGB32_Premultiplied);
  if (katman.isNull()) return;
  katman.fill(Qt::transparent);
  {
    QPainter k(&katman);
    k.setRenderHint(QPainter::Antialiasing);
    k.scale(katman.width() / 24.0, katman.height() / 24.0);
    if (yon == Qt::RightToLeft && simge == Simge::ileriOk) {
      k.translate(24, 0);
      k.scale(-1, 1);
    }
    simgeYolu(k, simge, renk);
  }
  katman.setDevicePixelRatio(olcek);
  p.drawImage(alan, katman);
}

QIcon SimgeGorunumu::ikon(Simge simge, int boyut, const QColor& renk, Qt::LayoutDirection yon) {
  QIcon ikon;
  for (qreal olcek : {1.0, 2.0}) {
    QPixmap resim(QSize(boyut, boyut) * olcek);
    resim.setDevicePixelRatio(olcek);
    resim.fill(Qt::transparent);
    QPainter p(&resim);
    ciz(p, QRectF(0, 0, boyut, boyut), simge, renk, yon);
    p.end();
    ikon.addPixmap(resim, QIcon::Normal);
    ikon.addPixmap(resim, QIcon::Disabled);
  }
  return ikon;
}

// ---------------------------------------------------------------- Kutu

Kutu::Kutu(const QString& baslik, Simge simge, QWidget* icerik, QWidget* ust)
    : Kutu(baslik, simge, icerik, Secenekler(), ust) {}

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
  if (icerik) icerikAyarla(icerik);
  // Boxes mostly hold wrapping text: they grow with their content, not with the window.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void Kutu::icerikAyarla(QWidget* icerik) {
  auto* sarmal = layout()->itemAt(layout()->count() - 1)->widget();
  if (_icerik) {
    sarmal->layout()->removeWidget(_icerik);
    _icerik->deleteLater();
  }
  _icerik = icerik;
  sarmal->layout()->addWidget(icerik);
}

QString Kutu::baslik() const {
  QString metin = _baslik->text();
  if (metin.startsWith(QChar(0x200F))) metin.remove(0, 1);
  return metin;
}

void Kutu::baslikAyarla(const QString& baslik) { _baslik->setText(_yonlu(baslik)); }

void Kutu::paintEvent(QPaintEvent*) {
  const TemaRenkleri r = temaRenkleri();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF dis = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath sekil;
  sekil.addRoundedRect(dis, 4, 4);
  p.fillPath(sekil, r.yuzey);
  const qreal baslikAlt = _baslikSatiri->geometry().bottom() + 1;
  p.save();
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
  arka.setAlphaF(0.15);
  r->setStyleSheet(QStringLiteral("QFrame#rozet { background: rgba(%1,%2,%3,%4); border-radius: 4px; }")
                       .arg(arka.red())
                       .arg(arka.green())
                       .arg(arka.blue())
                       .arg(arka.alpha()));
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
    return son > 0 ? k.left(son) : k;
  };
  QString sonuc = ilk(kelimeler.first());
  if (kelimeler.size() >= 2) sonuc += ilk(kelimeler.last());
  return sonuc.toUpper();
}

DurumOzeti _durumOzeti(const HostServisi& host) {
  const QColor kirmizi(ZelvanoTema::kirmizi);
  const QColor kehribar(ZelvanoTema::kehribar);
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
  return {kirmizi, t("Bağlantı hatası")};
}
