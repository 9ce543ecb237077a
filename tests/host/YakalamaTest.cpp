// Capture watch: the watchdog's timing rules, the frame counter read from the
// statistics, and the wallpaper shrunk for the viewer's preview.
#include "host/HostServisi.h"
#include "host/MasaustuResmi.h"
#include "host/YakalamaBekcisi.h"
#include "platform/Masaustu.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QUrl>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 sn = 1'000'000;

TEST(YakalamaBekcisi, DurgunlukVeEnAzAralik) {
  YakalamaBekcisi b;
  EXPECT_FALSE(b.olcum(std::nullopt, 0));     // no count: never
  EXPECT_FALSE(b.olcum(10, 0));               // first count
  EXPECT_FALSE(b.olcum(10, 3 * sn + 900'000));  // 3.9 s still
  EXPECT_TRUE(b.olcum(10, 4 * sn));           // 4 s still: reopen
  // Still frozen 4 s later, but only 4.5 s after that reopening... not yet.
  EXPECT_FALSE(b.olcum(10, 8 * sn));
  EXPECT_FALSE(b.olcum(10, 8 * sn + 500'000));
  EXPECT_TRUE(b.olcum(10, 9 * sn));           // 5 s after the reopening
  // A moving counter never fires.
  for (qint64 i = 1; i <= 10; ++i) EXPECT_FALSE(b.olcum(10 + i, (9 + 2 * i) * sn));
}

TEST(YakalamaBekcisi, SifirlamaSonYenilemeyiUnutmaz) {
  YakalamaBekcisi b;
  b.olcum(5, 0);
  ASSERT_TRUE(b.olcum(5, 4 * sn));
  b.sifirla();
  EXPECT_FALSE(b.sonSayac().has_value());
  EXPECT_EQ(b.sonYenileme(), 4 * sn);
  // New capture: the same count again is a first count after the reset...
  EXPECT_FALSE(b.olcum(5, 5 * sn));
  // ...and 4 s of stillness later the 5 s since the last reopening have passed too.
  EXPECT_TRUE(b.olcum(5, 9 * sn));
  // Stillness is counted from the first count after a reset.
  b.sifirla();
  b.olcum(7, 10 * sn);
  EXPECT_FALSE(b.olcum(7, 13 * sn + 999'999));
}

QVariantMap rapor(const char* tur, std::initializer_list<std::pair<const char*, QVariant>> alanlar) {
  QVariantMap m;
  m.insert(QStringLiteral("type"), QString::fromLatin1(tur));
  for (const auto& [k, v] : alanlar) m.insert(QString::fromLatin1(k), v);
  return m;
}

TEST(YakalamaBekcisi, KareSayaciIstatistiktenOkunur) {
  struct Durum {
    const char* aciklama;
    QList<QVariantMap> raporlar;
    std::optional<qint64> beklenen;
  };
  const std::vector<Durum> durumlar = {
      {"none", {}, std::nullopt},
      {"audio only", {rapor("outbound-rtp", {{"kind", "audio"}, {"framesEncoded", 9}})}, std::nullopt},
      {"framesEncoded", {rapor("outbound-rtp", {{"kind", "video"}, {"framesEncoded", 42}})}, 42},
      {"mediaType when kind is absent", {rapor("outbound-rtp", {{"mediaType", "video"}, {"framesEncoded", 7}})}, 7},
      {"framesSent when framesEncoded is absent", {rapor("outbound-rtp", {{"kind", "video"}, {"framesSent", 13}})}, 13},
      {"not a number", {rapor("outbound-rtp", {{"kind", "video"}, {"framesEncoded", "x"}})}, std::nullopt},
      {"inbound ignored", {rapor("inbound-rtp", {{"kind", "video"}, {"framesDecoded", 5}})}, std::nullopt},
      {"the last report wins",
       {rapor("outbound-rtp", {{"kind", "video"}, {"framesEncoded", 1}}),
        rapor("outbound-rtp", {{"kind", "video"}, {"framesEncoded", 2}})},
       2},
  };
  for (const Durum& d : durumlar) {
    webrtc::Stats s;
    s.reports = d.raporlar;
    EXPECT_EQ(GelenOturum::kareSayaci(s), d.beklenen) << d.aciklama;
  }
}

QByteArray pngBaytlari(const QImage& resim, const char* bicim = "PNG") {
  QByteArray b;
  QBuffer tampon(&b);
  tampon.open(QIODevice::WriteOnly);
  resim.save(&tampon, bicim);
  return b;
}

// Noise compresses badly, so the width decides the PNG's size.
QImage gurultu(int w, int h, quint32 tohum) {
  QImage r(w, h, QImage::Format_RGB32);
  QRandomGenerator g(tohum);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) r.setPixel(x, y, g.generate() | 0xff000000u);
  return r;
}

TEST(MasaustuResmi, IlkSigenGenislik) {
  // A smooth picture fits at 256.
  QImage yumusak(1920, 1080, QImage::Format_RGB32);
  QPainter p(&yumusak);
  QLinearGradient gr(0, 0, 1920, 0);
  gr.setColorAt(0, Qt::darkBlue);
  gr.setColorAt(1, Qt::cyan);
  p.fillRect(yumusak.rect(), gr);
  p.end();
  const auto a = MasaustuResmi::kucult(pngBaytlari(yumusak, "JPG"));
  ASSERT_TRUE(a.has_value());
  EXPECT_LE(a->size(), MasaustuResmi::enBuyukPng);
  EXPECT_EQ(QImage::fromData(*a, "PNG").size(), QSize(256, 144));

  // Noise at 256x144 is ~110 KB, at 128x72 ~28 KB: the first width that fits is used.
  const auto b = MasaustuResmi::kucult(pngBaytlari(gurultu(512, 288, 1)));
  ASSERT_TRUE(b.has_value());
  EXPECT_LE(b->size(), MasaustuResmi::enBuyukPng);
  const int w = QImage::fromData(*b, "PNG").width();
  EXPECT_TRUE(w == 200 || w == 160 || w == 128) << w;
  for (const int daha : {256, 200, 160, 128}) {
    if (daha <= w) break;
    // Every wider width was really too big.
    EXPECT_GT(pngBaytlari(gurultu(512, 288, 1).scaledToWidth(daha, Qt::SmoothTransformation)).size(),
              MasaustuResmi::enBuyukPng)
        << daha;
  }
}

TEST(MasaustuResmi, SigmayanVeBozukResimYok) {
  // So tall that even 128 wide is far above the limit.
  EXPECT_FALSE(MasaustuResmi::kucult(pngBaytlari(gurultu(64, 2000, 2))).has_value());
  EXPECT_FALSE(MasaustuResmi::kucult(QByteArray("not a picture")).has_value());
  EXPECT_FALSE(MasaustuResmi::kucult(QByteArray()).has_value());
  EXPECT_FALSE(MasaustuResmi::dosyadan(QStringLiteral("/nonexistent/duvar.png")).has_value());
}

TEST(MasaustuResmi, PlasmaAyarDosyasindanOkunur) {
  QTemporaryDir d;
  const QByteArray eskiAyar = qgetenv("XDG_CONFIG_HOME"), eskiMasaustu = qgetenv("XDG_CURRENT_DESKTOP");
  qputenv("XDG_CONFIG_HOME", d.path().toUtf8());
  const QString resim = d.filePath(QStringLiteral("duvar kagidi.png"));
  ASSERT_TRUE(gurultu(40, 20, 3).save(resim));
  QFile f(d.filePath(QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Containments][1][Wallpaper][org.kde.image][General]\nImage=file://" + resim.toUtf8() + "\n");
  f.close();

  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  EXPECT_EQ(Masaustu::duvarKagidiYolu(), resim);
  qputenv("XDG_CURRENT_DESKTOP", "somethingelse");
  EXPECT_FALSE(Masaustu::duvarKagidiYolu().has_value());

  qputenv("XDG_CONFIG_HOME", eskiAyar);
  qputenv("XDG_CURRENT_DESKTOP", eskiMasaustu);
}

TEST(MasaustuResmi, GnomeAyarindanOkunur) {
  // gsettings with its file back end in a private folder: a real settings store.
  QTemporaryDir d;
  const QByteArray eskiAyar = qgetenv("XDG_CONFIG_HOME"), eskiMasaustu = qgetenv("XDG_CURRENT_DESKTOP"),
                   eskiArka = qgetenv("GSETTINGS_BACKEND");
  qputenv("XDG_CONFIG_HOME", d.path().toUtf8());
  qputenv("GSETTINGS_BACKEND", "keyfile");
  qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  const QString resim = d.filePath(QStringLiteral("gnome.png"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("gsettings"),
                              {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                               QStringLiteral("picture-uri"), QUrl::fromLocalFile(resim).toString()}),
            0);
  EXPECT_EQ(Masaustu::duvarKagidiYolu(), resim);
  qputenv("XDG_CONFIG_HOME", eskiAyar);
  qputenv("XDG_CURRENT_DESKTOP", eskiMasaustu);
  if (eskiArka.isEmpty())
    qunsetenv("GSETTINGS_BACKEND");
  else
    qputenv("GSETTINGS_BACKEND", eskiArka);
}

TEST(MasaustuResmi, GirisEkraniYalnizKarsilamaOturumunda) {
  const QByteArray eski = qgetenv("XDG_SESSION_CLASS");
  qputenv("XDG_SESSION_CLASS", "user");
  EXPECT_FALSE(Masaustu::girisEkraniMi(Masaustu::etkinMasaustuAdi()));
  qputenv("XDG_SESSION_CLASS", "greeter");
  EXPECT_TRUE(Masaustu::girisEkraniMi(Masaustu::etkinMasaustuAdi()));
  qputenv("XDG_SESSION_CLASS", eski);
}

}  // namespace
