// Large files: memory stays bounded and the event loop keeps running while the disk and
// the digest work.
#include "AliciDestegi.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 parcaBoyu = 64 * 1024;

qint64 rssKiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& satir : f.readAll().split('\n'))
    if (satir.startsWith("VmRSS:")) return satir.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

class BuyukAktarim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(rssKiB(), 0);
    // Worker thread, allocator arenas and code pages exist before the first measurement.
    al.gonder(QStringLiteral("isinma"), QStringLiteral("isinma.bin"), icerik(4 * MiB));
    ASSERT_EQ(al.son(), js(R"({"t":"dosyaAlindi","id":"isinma","ad":"isinma.bin"})"));
    once = rssKiB();
  }
  void bitirVeDenetle(const QString& id, qint64 toplam, QCryptographicHash& ozet) {
    al.bitti(id, QString::fromLatin1(ozet.result().toHex()));
    const ordered_json beklenen = {{"t", "dosyaAlindi"}, {"id", id.toStdString()}, {"ad", "buyuk.bin"}};
    EXPECT_EQ(al.son(), beklenen.dump());
    const QString yol = QDir(kok.path()).filePath(QStringLiteral("buyuk.bin"));
    EXPECT_EQ(QFileInfo(yol).size(), toplam);
    QFile::remove(yol);
  }

  QTemporaryDir kok;
  Alici al{kok.path()};
  qint64 once = 0;
};

// A sender that keeps pace with the receiver, one message per turn of the loop as the
// data channel delivers them.
TEST_F(BuyukAktarim, AkisBellegiSismezDonguCalismayiSurdurur) {
  constexpr qint64 toplam = 256 * MiB;
  al.basla(QStringLiteral("b1"), QStringLiteral("buyuk.bin"), toplam);
  ASSERT_EQ(al.son(), js(R"({"t":"dosyaHazir","id":"b1"})"));
  QCryptographicHash ozet(QCryptographicHash::Sha256);
  qint64 gonderilen = 0;
  qint64 tepe = once;
  int tik = 0;
  QTimer saat;
  QObject::connect(&saat, &QTimer::timeout, [&] {
    ++tik;
    tepe = std::max(tepe, rssKiB());
  });
  QTimer uretici;
  QObject::connect(&uretici, &QTimer::timeout, [&] {
    if (gonderilen >= toplam || al.a->bekleyenBayt() > 4 * MiB) return;
    const QByteArray p = icerik(parcaBoyu, quint32(gonderilen / parcaBoyu));
    ozet.addData(p);
    al.a->ikili(p);
    gonderilen += p.size();
  });
  saat.start(10);
  uretici.start(0);
  ASSERT_TRUE(bekle([&] { return gonderilen == toplam; }, 150000));
  uretici.stop();
  saat.stop();
  tepe = std::max(tepe, rssKiB());
  bitirVeDenetle(QStringLiteral("b1"), toplam, ozet);
  EXPECT_LT(tepe - once, 64 * 1024) << "KiB before " << once << ", peak " << tepe;
  // The timer kept firing while 256 MiB were hashed and written.
  EXPECT_GE(tik, 3);
}

// A sender far faster than the disk, that never waits: the bounded queue holds the caller
// back instead of growing.
TEST_F(BuyukAktarim, BeklemeyenGondericideKuyrukSinirliKalir) {
  constexpr qint64 toplam = 128 * MiB;
  const QByteArray blok = icerik(MiB, 3);
  QCryptographicHash ozet(QCryptographicHash::Sha256);
  for (qint64 i = 0; i < toplam; i += blok.size()) ozet.addData(blok);
  once = rssKiB();
  al.basla(QStringLiteral("b2"), QStringLiteral("buyuk.bin"), toplam);
  qint64 tepe = once;
  qint64 enCokBekleyen = 0;
  for (qint64 gonderilen = 0; gonderilen < toplam; gonderilen += parcaBoyu) {
    // A fresh copy per message, as the channel delivers them.
    const QByteArray p(blok.constData() + gonderilen % blok.size(), parcaBoyu);
    al.a->ikili(p);
    enCokBekleyen = std::max(enCokBekleyen, al.a->bekleyenBayt());
    if ((gonderilen / parcaBoyu) % 16 == 0) tepe = std::max(tepe, rssKiB());
  }
  EXPECT_LE(enCokBekleyen, DosyaAlici::kuyrukSiniri);
  bitirVeDenetle(QStringLiteral("b2"), toplam, ozet);
  EXPECT_LT(tepe - once, 64 * 1024) << "KiB before " << once << ", peak " << tepe;
}

}  // namespace
