/*
 * Tests HataKancalari::kur, which installs a callback receiving a category, a message and a detail
 * text: qWarning is not reported, qCritical is reported as "Beklenmeyen" with a stack trace, and
 * an exception thrown later by a task started through HataKancalari::arkaplanda is reported while
 * the process keeps running.
 */
#include "GeciciOrtam.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/KullaniciHatasi.h"

#include <QTimer>
#include <QCoroTimer>
#include <gtest/gtest.h>

namespace {

// One reported failure as passed to the callback.
struct Kayit {
  QString kategori, metin, ayrinti;
};

TEST(HataKancalari, QtKritikMesajlariVeArkaplanHatalariBildirilir) {
  std::vector<Kayit> kayitlar;
  HataKancalari::kur([&](const QString& k, const QString& m, const QString& a) { kayitlar.push_back({k, m, a}); });

  qWarning("yalnizca uyari");  // not a failure
  EXPECT_TRUE(kayitlar.empty());
  qCritical("cizim basarisiz");
  ASSERT_EQ(kayitlar.size(), 1u);
  EXPECT_EQ(kayitlar[0].kategori, "Beklenmeyen");
  EXPECT_EQ(kayitlar[0].metin, "cizim basarisiz");
  EXPECT_FALSE(kayitlar[0].ayrinti.isEmpty());  // a stack trace

  // A task that fails after a wait: reported, and the process goes on.
  bool devam = false;
  // The task waits 10 ms before throwing, so the failure happens after arkaplanda has returned and
  // can only reach the callback.
  HataKancalari::arkaplanda([](bool& d) -> QCoro::Task<void> {
    QTimer z;
    z.start(10);
    co_await z;
    d = true;
    throw KullaniciHatasi("Ayar dosyası yazılamadı");
  }(devam));
  // Runs the event loop for 50 ms so the background task's timer fires and its exception is
  // delivered.
  bitir([]() -> QCoro::Task<void> {
    QTimer z;
    z.start(50);
    co_await z;
  }());
  EXPECT_TRUE(devam);
  ASSERT_EQ(kayitlar.size(), 2u);
  EXPECT_EQ(kayitlar[1].metin, QString::fromUtf8("Ayar dosyası yazılamadı"));
  // The installed callback captures the local `kayitlar`; clearing it keeps later code from
  // writing into a vector that no longer exists.
  HataKancalari::kur(nullptr);
}

}  // namespace
