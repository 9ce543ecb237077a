#include "HesapTestDestegi.h"
#include "hesap/YerelFavoriler.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void yaz(const QString& yol, const QByteArray& icerik) {
  QFile f(yol);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(icerik);
}

TEST(YerelFavoriler, DosyaOkumaKurallari) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol("veri");
  QDir().mkpath(veri);
  YerelFavoriler y(veri);
  int bildirim = 0;
  QObject::connect(&y, &YerelFavoriler::degisti, [&] { ++bildirim; });
  EXPECT_EQ(y.dosya(), QDir(veri).filePath("yerel-favoriler.json"));

  // No file: empty, and listeners still hear about the load.
  bitir(y.yukle());
  EXPECT_TRUE(y.numaralar().isEmpty());
  EXPECT_EQ(bildirim, 1);

  // Duplicates kept once, non-strings dropped.
  yaz(y.dosya(), R"(["111222333", "111222333", 5, null, "444555666"])");
  bitir(y.yukle());
  EXPECT_EQ(y.numaralar(), QStringList({"111222333", "444555666"}));
  EXPECT_TRUE(y.iceriyor("111222333"));
  EXPECT_FALSE(y.iceriyor("5"));
  EXPECT_EQ(bildirim, 2);

  // Unreadable content leaves the set as it was.
  for (const QByteArray& bozuk : {QByteArray("{\"a\":1}"), QByteArray("[\"1\""), QByteArray("\"111\"")}) {
    yaz(y.dosya(), bozuk);
    bitir(y.yukle());
    EXPECT_EQ(y.numaralar(), QStringList({"111222333", "444555666"})) << bozuk.toStdString();
  }
  EXPECT_EQ(bildirim, 5);
}

TEST(YerelFavoriler, AyarlamaDosyayaYazar) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol("veri");
  QDir().mkpath(veri);
  YerelFavoriler y(veri);
  int bildirim = 0;
  QObject::connect(&y, &YerelFavoriler::degisti, [&] { ++bildirim; });
  bitir(y.ayarla("333", true));
  bitir(y.ayarla("111", true));
  bitir(y.ayarla("333", true));  // already there: order kept
  bitir(y.ayarla("222", true));
  EXPECT_EQ(dosyaBaytlari(y.dosya()), R"(["333","111","222"])");
  bitir(y.ayarla("111", false));
  bitir(y.ayarla("999", false));
  EXPECT_EQ(dosyaBaytlari(y.dosya()), R"(["333","222"])");
  EXPECT_EQ(bildirim, 6);
  // Another instance reads the same set back.
  YerelFavoriler ikinci(veri);
  bitir(ikinci.yukle());
  EXPECT_EQ(ikinci.numaralar(), QStringList({"333", "222"}));

  // A write that fails keeps the change in memory.
  yaz(ortam.yol("dosya"), "x");
  YerelFavoriler yazilamaz(ortam.yol("dosya/alt"));
  bitir(yazilamaz.ayarla("123", true));
  EXPECT_TRUE(yazilamaz.iceriyor("123"));
  EXPECT_FALSE(QFile::exists(yazilamaz.dosya()));
}

}  // namespace
