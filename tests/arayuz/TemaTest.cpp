#include "KabukOrtami.h"
#include "arayuz/Bayrak.h"
#include "arayuz/GoogleLogosu.h"

#include <QImage>
#include <QPainter>

namespace {

QImage bayrakResmi(const QString& kod) {
  QImage img(200, 140, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  BayrakCizici::ciz(p, QRectF(0, 0, 200, 140), kod);
  return img;
}

TEST(Tema, RenkRolleri) {
  const auto acik = ZelvanoTema::renkler(false);
  const auto koyu = ZelvanoTema::renkler(true);
  EXPECT_EQ(acik.birincil.rgba(), 0xFF2A78D6u);
  EXPECT_EQ(acik.yuzeyUstu.rgba(), 0xFF313A46u);
  EXPECT_EQ(koyu.yuzey.rgba(), 0xFF1E1F27u);
  EXPECT_EQ(koyu.yuzeyKabEnYuksek.rgba(), 0xFF37394Du);
  EXPECT_EQ(koyu.hataKap.rgba(), 0x33F1556Cu);
  // Primary container: 12 % (light) and 20 % (dark) of the brand over the surface.
  EXPECT_NEAR(acik.birincilKap.redF(), 1.0 + (42 / 255.0 - 1.0) * 0.12, 0.01);
  EXPECT_NEAR(koyu.birincilKap.blueF(), 0x27 / 255.0 + (214 / 255.0 - 0x27 / 255.0) * 0.20, 0.01);
  EXPECT_EQ(ZelvanoTema::uyari(true).arka.rgba(), 0x33F9BC0Bu);
  EXPECT_EQ(ZelvanoTema::uyari(false).on.rgba(), 0xFF9A7406u);
}

TEST(Tema, Bayraklar) {
  // "pt-BR" draws the "pt" flag; an unknown code draws the grey box.
  EXPECT_EQ(bayrakResmi(QStringLiteral("pt-BR")), bayrakResmi(QStringLiteral("pt")));
  const QImage zh = bayrakResmi(QStringLiteral("zh"));
  EXPECT_EQ(zh.pixel(10, 10), 0xFFCED4DAu);
  EXPECT_EQ(zh.pixel(190, 130), 0xFFCED4DAu);
  const QImage tr = bayrakResmi(QStringLiteral("tr"));
  EXPECT_EQ(tr.pixel(5, 5), 0xFFE30A17u);
  EXPECT_EQ(tr.pixel(qRound(0.58 * 200), 70), 0xFFFFFFFFu) << "the star's centre is white";
  const QImage fr = bayrakResmi(QStringLiteral("fr"));
  EXPECT_EQ(fr.pixel(30, 70), 0xFF0055A4u);
  EXPECT_EQ(fr.pixel(100, 70), 0xFFFFFFFFu);
  EXPECT_EQ(fr.pixel(170, 70), 0xFFEF4135u);
}

TEST(Tema, GoogleLogosu) {
  QImage img(180, 180, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  GoogleCizer::ciz(p, QRectF(0, 0, 180, 180));
  p.end();
  // Stroke 36: the arcs run on a circle of radius 72 around the centre.
  const auto renk = [&](double aci) {
    const double r = aci * M_PI / 180;
    return img.pixel(qRound(90 + 72 * std::cos(r)), qRound(90 + 72 * std::sin(r)));
  };
  EXPECT_EQ(renk(20), 0xFF4285F4u);   // blue, clockwise from the x axis
  EXPECT_EQ(renk(90), 0xFF34A853u);   // green at the bottom
  EXPECT_EQ(renk(175), 0xFFFBBC05u);  // yellow at the left
  EXPECT_EQ(renk(270), 0xFFEA4335u);  // red at the top
  EXPECT_EQ(img.pixel(150, 90), 0xFF4285F4u) << "the bar";
  EXPECT_EQ(qAlpha(img.pixel(90, 90 + 40)), 0) << "open inside";
}

}  // namespace
