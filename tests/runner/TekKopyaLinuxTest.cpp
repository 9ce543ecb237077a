// The Linux single-copy backend in one process: flock() locks of separate
// open files exclude each other even within a process, so two backends here
// behave like two copies.
#include "TekKopya.h"

#include "GeciciOrtam.h"
#include "RunnerTestYardimcilari.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Karar = TekKopya::Karar;

class TekKopyaLinuxTest : public testing::Test {
 protected:
  GeciciOrtam ortam;
  QString klasor() const { return ortam.yol("calisma/zelvano"); }
  QString dosya(const QString& ad) const { return klasor() + '/' + ad; }
};

TEST_F(TekKopyaLinuxTest, IlkKopyaCalisirIkincisiBeklerVeCikar) {
  auto ilk = TekKopya::platform("is");
  ASSERT_EQ(ilk->karar(true, 200), Karar::Calis);
  EXPECT_TRUE(kilitTutuluyor(dosya("ZelvanoIstemci-is")));
  EXPECT_EQ(QFileInfo(klasor()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

  auto ikinci = TekKopya::platform("is");
  EXPECT_EQ(ikinci->karar(true, 200), Karar::Cik);

  // Another suffix (system mode of the same profile) runs beside it.
  auto sistem = TekKopya::platform("is-sistem");
  EXPECT_EQ(sistem->karar(true, 200), Karar::Calis);

  ilk->birak();
  EXPECT_FALSE(kilitTutuluyor(dosya("ZelvanoIstemci-is")));
  auto ucuncu = TekKopya::platform("is");
  EXPECT_EQ(ucuncu->karar(true, 200), Karar::Calis);
}

struct DevirDurumu {
  bool kullaniciKapatti;
  Karar beklenen;
};

class DevirTablosu : public TekKopyaLinuxTest, public testing::WithParamInterface<DevirDurumu> {};

// The running copy ends while the new one waits: a restart hands over, the
// user's close does not.
TEST_P(DevirTablosu, BekleyenKopya) {
  auto calisan = TekKopya::platform("");
  ASSERT_EQ(calisan->karar(true, 200), Karar::Calis);
  // A marker left by an earlier close must not count: the waiting copy clears it.
  QFile eski(dosya("ZelvanoIstemciKapatildi-"));
  ASSERT_TRUE(eski.open(QIODevice::WriteOnly));
  eski.close();

  std::atomic<bool> temizlendi{false};
  std::thread biten([&] {
    for (int i = 0; i < 500 && QFileInfo::exists(dosya("ZelvanoIstemciKapatildi-")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    temizlendi = !QFileInfo::exists(dosya("ZelvanoIstemciKapatildi-"));
    if (GetParam().kullaniciKapatti) calisan->kapatildiIsaretle();
    calisan->birak();
  });
  auto bekleyen = TekKopya::platform("");
  const Karar k = bekleyen->karar(true, 20000);
  biten.join();
  EXPECT_TRUE(temizlendi);
  EXPECT_EQ(k, GetParam().beklenen);
  EXPECT_EQ(kilitTutuluyor(dosya("ZelvanoIstemci-")), GetParam().beklenen == Karar::Calis);
}

INSTANTIATE_TEST_SUITE_P(Devir, DevirTablosu,
                         testing::Values(DevirDurumu{false, Karar::Calis}, DevirDurumu{true, Karar::Cik}),
                         [](const testing::TestParamInfo<DevirDurumu>& i) {
                           return std::string(i.param.kullaniciKapatti ? "kullaniciKapatti" : "kendiBitti");
                         });

TEST_F(TekKopyaLinuxTest, CalismayaBaslayanKopyaKapatildiIsaretiniSiler) {
  auto ilk = TekKopya::platform("p");
  ASSERT_EQ(ilk->karar(true, 200), Karar::Calis);
  ilk->kapatildiIsaretle();
  EXPECT_TRUE(QFileInfo::exists(dosya("ZelvanoIstemciKapatildi-p")));
  ilk->birak();

  auto sonraki = TekKopya::platform("p");
  ASSERT_EQ(sonraki->karar(true, 200), Karar::Calis);
  sonraki->calismayaBasla();
  EXPECT_FALSE(QFileInfo::exists(dosya("ZelvanoIstemciKapatildi-p")));
}

TEST_F(TekKopyaLinuxTest, GosterIstegiYalnizcaHizmetBayragiYokkenGider) {
  auto calisan = TekKopya::platform("g");
  ASSERT_EQ(calisan->karar(true, 200), Karar::Calis);
  // A socket file left by a copy that died must not stop the listening.
  QDir().mkpath(klasor());
  QFile bayat(dosya("ZelvanoIstemciGoster-g"));
  ASSERT_TRUE(bayat.open(QIODevice::WriteOnly));
  bayat.close();

  int istek = 0;
  calisan->gosterIstekleriniDinle(nullptr, [&] { ++istek; });

  auto hizmet = TekKopya::platform("g");
  EXPECT_EQ(hizmet->karar(true, 100), Karar::Cik);
  auto normal = TekKopya::platform("g");
  EXPECT_EQ(normal->karar(false, 100), Karar::Cik);
  ASSERT_TRUE(olanaKadar([&] { return istek >= 1; }, 5000));
  // Only the one request of the copy without the service flag arrives.
  olanaKadar([] { return false; }, 300);
  EXPECT_EQ(istek, 1);

  calisan->birak();
  EXPECT_FALSE(QFileInfo::exists(dosya("ZelvanoIstemciGoster-g")));
}

TEST_F(TekKopyaLinuxTest, KilitOlusturulamazsaKorumasizCalisir) {
  // The lock file's name is taken by a folder.
  ASSERT_TRUE(QDir().mkpath(dosya("ZelvanoIstemci-d")));
  EXPECT_EQ(TekKopya::platform("d")->karar(false, 200), Karar::CalisKorumasiz);
}

TEST_F(TekKopyaLinuxTest, CalismaKlasoruYoksaKorumasizCalisir) {
  // A file where the runtime folder should be.
  QFile engel(klasor());
  ASSERT_TRUE(engel.open(QIODevice::WriteOnly));
  engel.close();
  EXPECT_EQ(TekKopya::platform("")->karar(false, 200), Karar::CalisKorumasiz);
}

TEST_F(TekKopyaLinuxTest, BaskaKimliginKilidiCikarir) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens any file; the access-denied path needs an ordinary user";
  auto ilk = TekKopya::platform("y");
  ASSERT_EQ(ilk->karar(true, 200), Karar::Calis);
  ilk->birak();
  ASSERT_TRUE(QFile::setPermissions(dosya("ZelvanoIstemci-y"), QFileDevice::Permissions()));
  EXPECT_EQ(TekKopya::platform("y")->karar(true, 5000), Karar::Cik);
}

TEST_F(TekKopyaLinuxTest, CalismaKlasoruYoksaTmpAltindaKullaniciKlasoru) {
  qunsetenv("XDG_RUNTIME_DIR");
  const QString sonek = QStringLiteral("test-%1-%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch());
  const QString kilit = QStringLiteral("/tmp/zelvano-%1/ZelvanoIstemci-%2").arg(::getuid()).arg(sonek);
  {
    auto ilk = TekKopya::platform(sonek);
    ASSERT_EQ(ilk->karar(true, 200), Karar::Calis);
    EXPECT_TRUE(kilitTutuluyor(kilit));
    const QFileInfo bilgi(QFileInfo(kilit).path());
    EXPECT_EQ(bilgi.ownerId(), ::getuid());
    EXPECT_EQ(bilgi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(TekKopya::platform(sonek)->karar(true, 100), Karar::Cik);
  }
  QFile::remove(kilit);
}

}  // namespace
