/*
 * Tests HostServisi's error reports and diagnostic log against a clock that moves only when the
 * test says so. Each test loads settings into a temporary data folder and builds a HostServisi;
 * most then hand it an ElleSaat through saatAyarla before any report, so repeat suppression and
 * log time stamps depend only on `us`. Reports stay queued in hatalar.raporlar, where the tests
 * read them back.
 */
#include "GeciciOrtam.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/Saat.h"
#include "host/HostServisi.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// simdi is a fixed day at 10:00 plus us/1000 ms, so the starting us of 1'000'000 reads as
// 10:00:01, the prefix TaniGunlugu expects.
class ElleSaat : public Saat {
 public:
  qint64 us = 1'000'000;
  qint64 simdiUs() const override { return us; }
  QDateTime simdi() const override { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)).addMSecs(us / 1000); }
};

class HataBildirimi : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ElleSaat saat;
  // Extra options go after the data folder option.
  std::unique_ptr<Ayarlar> ayarlar(const QStringList& ek = {}) {
    return bitir(Ayarlar::yukle(QStringList{"--veri=" + ortam.yol("v")} + ek));
  }
};

TEST_F(HataBildirimi, AyniHataDakikadaBirKez) {
  auto a = ayarlar();
  HostServisi h(*a);
  h.saatAyarla(&saat);
  // Fifty reports one second apart span 49 s, all inside one minute of the first, so only the
  // first is queued.
  for (int i = 0; i < 50; ++i) {
    h.hataBildir("Beklenmeyen", "cizim basarisiz");
    saat.us += 1'000'000;
  }
  ASSERT_EQ(h.hatalar.raporlar.size(), 1u);  // offline: nothing is sent, the report waits
  // 59'999'999 µs after the first report is one microsecond short of a minute and still
  // suppressed; at exactly 60'000'000 the report goes through.
  saat.us = 1'000'000 + 59'999'999;
  h.hataBildir("Beklenmeyen", "cizim basarisiz");
  EXPECT_EQ(h.hatalar.raporlar.size(), 1u);
  saat.us = 1'000'000 + 60'000'000;
  h.hataBildir("Beklenmeyen", "  cizim basarisiz  ");  // trimmed: the same key
  EXPECT_EQ(h.hatalar.raporlar.size(), 2u);
  h.hataBildir("Baglanti", "cizim basarisiz");  // another category is another key
  EXPECT_EQ(h.hatalar.raporlar.size(), 3u);
  h.hataBildir("Beklenmeyen", "   ");
  EXPECT_EQ(h.hatalar.raporlar.size(), 3u);

  const auto& r = h.hatalar.raporlar.front();
  EXPECT_EQ(r["kaynak"], 1);
  EXPECT_EQ(r["kategori"], "Beklenmeyen");
  EXPECT_EQ(r["mesaj"], "cizim basarisiz");
  EXPECT_TRUE(r["ayrinti"].is_null());
  EXPECT_EQ(r["surum"], ZELVANO_SURUM);
  EXPECT_EQ(r["platform"], 5);
  EXPECT_TRUE(r["oturumKimligi"].is_null());
  std::vector<std::string> anahtarlar;
  // Checks key order as well as content.
  for (const auto& [k, v] : r.items()) anahtarlar.push_back(k);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"kaynak", "kategori", "mesaj", "ayrinti", "surum", "platform",
                                                  "oturumKimligi"}));
}

TEST_F(HataBildirimi, KuyrukSiniriVeKirpma) {
  auto a = ayarlar();
  HostServisi h(*a);
  h.saatAyarla(&saat);
  // With a cap of 20 the oldest 5 of 25 are dropped, leaving "hata 5" to "hata 24".
  for (int i = 0; i < 25; ++i) h.hataBildir("Beklenmeyen", QString("hata %1").arg(i));
  ASSERT_EQ(h.hatalar.raporlar.size(), 20u);
  EXPECT_EQ(h.hatalar.raporlar.front()["mesaj"], "hata 5");
  EXPECT_EQ(h.hatalar.raporlar.back()["mesaj"], "hata 24");

  // An 800-character message is cut to 500 and a 10000-character detail to 4000.
  h.hataBildir("Beklenmeyen", QString(800, 'x'), QString(10000, 'y'), QString("oturum-1"));
  const auto& son = h.hatalar.raporlar.back();
  EXPECT_EQ(QString::fromStdString(son["mesaj"]).size(), 500);
  EXPECT_EQ(QString::fromStdString(son["ayrinti"]).size(), 4000);
  EXPECT_EQ(son["oturumKimligi"], "oturum-1");

  // More than 200 remembered keys: the memory starts over.
  for (int i = 0; i < 205; ++i) h.hataBildir("Beklenmeyen", QString("anahtar %1").arg(i));
  EXPECT_LE(h.hatalar.sonBildirimler.size(), 201u);
}

TEST_F(HataBildirimi, SistemKipindeBildirimYok) {
  auto a = ayarlar({"--sistem"});
  HostServisi h(*a);
  // No clock is set here; in system mode nothing is queued at all.
  h.hataBildir("Beklenmeyen", "bir hata");
  EXPECT_TRUE(h.hatalar.raporlar.empty());
}

TEST_F(HataBildirimi, TaniGunlugu) {
  const QString gunluk = ortam.yol("tani.log");
  auto a = ayarlar({"--tani-gunlugu=" + gunluk});
  HostServisi h(*a);
  h.saatAyarla(&saat);
  h._tani("oturum bitti");
  h._tani("ikinci");
  QFile f(gunluk);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList satirlar = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(satirlar.size(), 2);
  EXPECT_TRUE(satirlar[0].startsWith("2026-12-14T10:00:01")) << satirlar[0].toStdString();
  EXPECT_TRUE(satirlar[0].endsWith(QString("[%1] oturum bitti").arg(QCoreApplication::applicationPid())))
      << satirlar[0].toStdString();

  // An unwritable log never raises.
  auto b = ayarlar({"--tani-gunlugu=" + ortam.yol("yok/klasor/tani.log")});
  HostServisi h2(*b);
  h2._tani("sessizce");
}

}  // namespace
