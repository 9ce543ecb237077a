// The one icon set: every icon draws inside its square, arrows turn with the
// reading direction, cut-outs cut only the icon, icons land on whole device
// pixels at any device pixel ratio, and a disabled button shows what it was asked to.
#include "arayuz/Simgeler.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// `simge` painted into `alan` of a transparent (or `zemin`-filled) image of `boyut` logical pixels.
QImage resim(Simge simge, QSize boyut, const QRectF& alan, Qt::LayoutDirection yon = Qt::LeftToRight,
             qreal oran = 1.0, QColor zemin = Qt::transparent) {
  QImage r(boyut * oran, QImage::Format_ARGB32_Premultiplied);
  r.setDevicePixelRatio(oran);
  r.fill(zemin);
  QPainter p(&r);
  Simgeler::ciz(p, alan, simge, QColor(0x20, 0x40, 0xC0), yon);
  return r;
}

// The largest difference of two images in any channel of any pixel.
int enBuyukFark(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  int fark = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      fark = std::max({fark, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return fark;
}

int doluPikseller(const QImage& r) {
  int n = 0;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) n += qAlpha(r.pixel(x, y)) > 0;
  return n;
}

TEST(Simgeler, HepsiKendiKaresindeCizilir) {
  // The last one in the list closes the range.
  for (int i = 0; i <= int(Simge::gercekBoyut); ++i) {
    const auto s = Simge(i);
    const QImage r = resim(s, QSize(48, 48), QRectF(12, 12, 24, 24));
    EXPECT_GT(doluPikseller(r), 20) << i;
    // Nothing outside the square it was given.
    EXPECT_EQ(doluPikseller(r.copy(0, 0, 48, 12)) + doluPikseller(r.copy(0, 36, 48, 12)) +
                  doluPikseller(r.copy(0, 0, 12, 48)) + doluPikseller(r.copy(36, 0, 12, 48)),
              0)
        << i;
  }
}

TEST(Simgeler, OkSagdanSolaAynalanir) {
  for (Simge s : {Simge::ileri, Simge::giris}) {
    ASSERT_TRUE(Simgeler::yoneBagli(s));
    const QImage ltr = resim(s, QSize(24, 24), QRectF(0, 0, 24, 24));
    const QImage rtl = resim(s, QSize(24, 24), QRectF(0, 0, 24, 24), Qt::RightToLeft);
    EXPECT_GT(enBuyukFark(ltr, rtl), 150);
    // Edge smoothing may round a pixel's coverage the other way once it is mirrored.
    EXPECT_LE(enBuyukFark(rtl, ltr.mirrored(true, false)), 8);
  }
  // Everything else looks the same in both directions.
  EXPECT_FALSE(Simgeler::yoneBagli(Simge::kopyala));
  EXPECT_EQ(resim(Simge::kopyala, QSize(24, 24), QRectF(0, 0, 24, 24), Qt::RightToLeft),
            resim(Simge::kopyala, QSize(24, 24), QRectF(0, 0, 24, 24)));
}

TEST(Simgeler, OyukYalnizSimgeyiKeser) {
  // The "i" is cut out of the disc: where it stands, the red page shows through.
  const QImage r = resim(Simge::bilgi, QSize(48, 48), QRectF(0, 0, 48, 48), Qt::LeftToRight, 1.0, Qt::red);
  EXPECT_EQ(r.pixelColor(24, 28), QColor(Qt::red));
  EXPECT_EQ(r.pixelColor(24, 15), QColor(Qt::red));  // the dot
  EXPECT_EQ(r.pixelColor(14, 24), QColor(0x20, 0x40, 0xC0));  // the disc beside it
  EXPECT_EQ(r.pixelColor(2, 2), QColor(Qt::red));  // outside the disc
}

TEST(Simgeler, TamPikseleOturur) {
  // A square that starts between pixels is drawn on the nearest whole pixels, as sharp as ever.
  EXPECT_EQ(resim(Simge::kapat, QSize(40, 40), QRectF(10.4, 7.6, 18, 18)),
            resim(Simge::kapat, QSize(40, 40), QRectF(10, 8, 18, 18)));
}

TEST(Simgeler, CihazPikselOraniylaKeskin) {
  // At a ratio of 2 a 24 px icon is drawn from its shapes on 48 device pixels, not enlarged.
  for (Simge s : {Simge::ayarlar, Simge::kilit, Simge::uyariCizgi}) {
    const QImage iki = resim(s, QSize(24, 24), QRectF(0, 0, 24, 24), Qt::LeftToRight, 2.0);
    QImage bir = resim(s, QSize(48, 48), QRectF(0, 0, 48, 48));
    bir.setDevicePixelRatio(2.0);
    EXPECT_EQ(iki, bir) << int(s);
  }
}

TEST(Simgeler, PasifDugmedeIstenenGorunur) {
  const QIcon ayni = Simgeler::ikon(Simge::onay, 16, Qt::white, Qt::LeftToRight, Simgeler::Pasif::ayni);
  EXPECT_EQ(ayni.pixmap(16, QIcon::Disabled).toImage(), ayni.pixmap(16, QIcon::Normal).toImage());
  const QIcon soluk = Simgeler::ikon(Simge::onay, 16, QColor(0x20, 0x40, 0xC0));
  EXPECT_NE(soluk.pixmap(16, QIcon::Disabled).toImage(), soluk.pixmap(16, QIcon::Normal).toImage());
  // Both sizes are there, the larger one drawn at twice the pixels.
  EXPECT_EQ(ayni.availableSizes().size(), 2);
  EXPECT_EQ(Simgeler::platformSimgesi(2), Simge::dizustu);
  EXPECT_EQ(Simgeler::platformSimgesi(4), Simge::iphone);
  EXPECT_EQ(Simgeler::platformSimgesi(1), Simge::ekran);
}

}  // namespace
