// Real ZelvanoApp processes on a private Xvfb display, each test in its own
// runtime, home and data folders. The server address points at a closed
// loopback port.
#include "GeciciOrtam.h"
#include "RunnerTestYardimcilari.h"
#include "XEkrani.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

namespace {

using Durum = XEkrani::Durum;

// One copy of the program; killed if a test leaves it running.
class Kopya {
 public:
  Kopya(const QProcessEnvironment& ortam, const QStringList& argumanlar) {
    _surec.setProcessEnvironment(ortam);
    _surec.setProgram(QStringLiteral(ZELVANO_APP_YOLU));
    _surec.setArguments(argumanlar);
    _surec.start();
    _surec.waitForStarted(10000);
  }
  ~Kopya() {
    if (_surec.state() != QProcess::NotRunning) {
      _surec.kill();
      _surec.waitForFinished(5000);
    }
  }
  qint64 pid() const { return _surec.processId(); }
  bool calisiyor() const { return _surec.state() == QProcess::Running; }
  // Waits for the end (the event loop keeps running meanwhile).
  bool bitti(int sureMs) {
    return olanaKadar([&] { return _surec.state() == QProcess::NotRunning; }, sureMs);
  }
  int cikisKodu() const { return _surec.exitStatus() == QProcess::NormalExit ? _surec.exitCode() : -1; }
  void sonlandir() { ::kill(static_cast<pid_t>(_surec.processId()), SIGTERM); }
  QString hatalar() {
    _hatalar += QString::fromUtf8(_surec.readAllStandardError());
    return _hatalar;
  }
  int gosterIstekleri() { return hatalar().count(QStringLiteral("goster istegi\n")); }

 private:
  QProcess _surec;
  QString _hatalar;
};

class SurecTest : public testing::Test {
 protected:
  static inline std::unique_ptr<XEkrani> ekran;
  static void SetUpTestSuite() { ekran = std::make_unique<XEkrani>(); }
  static void TearDownTestSuite() { ekran.reset(); }

  GeciciOrtam ortam;

  void SetUp() override { ASSERT_TRUE(ekran->hazir()) << "Xvfb did not start"; }

  QProcessEnvironment surecOrtami(std::optional<int> beklemeMs) const {
    QProcessEnvironment o = QProcessEnvironment::systemEnvironment();  // GeciciOrtam's folders included
    o.insert("DISPLAY", ekran->ad());
    o.insert("QT_QPA_PLATFORM", "xcb");
    o.remove("WAYLAND_DISPLAY");
    o.remove("ZELVANO_TEKKOPYA_BEKLEME_MS");
    if (beklemeMs) o.insert("ZELVANO_TEKKOPYA_BEKLEME_MS", QString::number(*beklemeMs));
    return o;
  }

  std::unique_ptr<Kopya> baslat(QStringList ek, std::optional<int> beklemeMs = std::nullopt) {
    ek << "--veri=" + veriKlasoru() << "--sunucu=http://127.0.0.1:9";
    return std::make_unique<Kopya>(surecOrtami(beklemeMs), ek);
  }

  // Not ASCII: the arguments reach the library as UTF-8, unchanged.
  QString veriKlasoru() const { return ortam.yol(QStringLiteral("veri-çğış")); }

  QString calismaDosyasi(const QString& ad) const { return ortam.yol("calisma/zelvano/") + ad; }

  // Running: holds its lock, has its window and, unless in system mode,
  // listens for show requests.
  bool calisiyor(Kopya& k, const QString& sonek, bool sistem = false) {
    return olanaKadar(
        [&] {
          return k.calisiyor() && kilitTutuluyor(calismaDosyasi("ZelvanoIstemci-" + sonek)) &&
                 ekran->pencereDurumu(k.pid()) != Durum::Yok &&
                 (sistem || QFileInfo::exists(calismaDosyasi("ZelvanoIstemciGoster-" + sonek)));
        },
        20000);
  }

  bool durumOlur(Kopya& k, Durum d, int sureMs = 10000) {
    return olanaKadar([&] { return ekran->pencereDurumu(k.pid()) == d; }, sureMs);
  }
};

TEST_F(SurecTest, IkinciKopyaIlkiniGosterirVeBeklemeSonundaCikar) {
  // The first copy starts hidden, as a service-started copy does.
  auto ilk = baslat({"--profil=is", "--hizmet"});
  ASSERT_TRUE(calisiyor(*ilk, "is"));
  EXPECT_EQ(ekran->pencereDurumu(ilk->pid()), Durum::Gizli);

  QElapsedTimer sure;
  sure.start();
  auto ikinci = baslat({"--profil=is"}, 1500);
  ASSERT_TRUE(ikinci->bitti(20000));
  EXPECT_EQ(ikinci->cikisKodu(), 0);
  EXPECT_GE(sure.elapsed(), 1500);  // it waited for the first copy to end
  EXPECT_EQ(ekran->pencereDurumu(ikinci->pid()), Durum::Yok);

  EXPECT_TRUE(durumOlur(*ilk, Durum::Gorunur));
  EXPECT_EQ(ilk->gosterIstekleri(), 1);
  EXPECT_TRUE(ilk->calisiyor());
  // The library built its settings from the same arguments.
  EXPECT_TRUE(QFileInfo(veriKlasoru()).isDir());
}

TEST_F(SurecTest, KendiligindenBitenKopyanin_BekleyenHalefiDevralir) {
  auto ilk = baslat({"--profil=is"});
  ASSERT_TRUE(calisiyor(*ilk, "is"));
  ASSERT_TRUE(durumOlur(*ilk, Durum::Gorunur));

  auto halef = baslat({"--profil=is"}, 60000);
  // The successor has asked the first copy to show itself and is waiting.
  ASSERT_TRUE(olanaKadar([&] { return ilk->gosterIstekleri() == 1; }, 20000));
  EXPECT_TRUE(halef->calisiyor());
  EXPECT_EQ(ekran->pencereDurumu(halef->pid()), Durum::Yok);

  // A normal end (not the user's close): the successor runs.
  ilk->sonlandir();
  ASSERT_TRUE(ilk->bitti(20000));
  EXPECT_EQ(ilk->cikisKodu(), 0);
  ASSERT_TRUE(calisiyor(*halef, "is"));
  EXPECT_TRUE(durumOlur(*halef, Durum::Gorunur));
  EXPECT_FALSE(QFileInfo::exists(calismaDosyasi("ZelvanoIstemciKapatildi-is")));

  halef->sonlandir();
  ASSERT_TRUE(halef->bitti(20000));
  EXPECT_EQ(halef->cikisKodu(), 0);
}

TEST_F(SurecTest, KullanicininKapattigiKopyanin_BekleyenHalefiCikar) {
  auto ilk = baslat({});
  ASSERT_TRUE(calisiyor(*ilk, ""));
  ASSERT_TRUE(durumOlur(*ilk, Durum::Gorunur));

  // A wait far longer than the test's own bound: ending in time means it saw the close.
  auto halef = baslat({}, 120000);
  ASSERT_TRUE(olanaKadar([&] { return ilk->gosterIstekleri() == 1; }, 20000));
  ASSERT_TRUE(halef->calisiyor());

  ASSERT_TRUE(ekran->kapat(ilk->pid()));
  ASSERT_TRUE(ilk->bitti(20000));
  EXPECT_EQ(ilk->cikisKodu(), 0);
  ASSERT_TRUE(halef->bitti(30000));
  EXPECT_EQ(halef->cikisKodu(), 0);
  EXPECT_EQ(ekran->pencereDurumu(halef->pid()), Durum::Yok);
  EXPECT_TRUE(QFileInfo::exists(calismaDosyasi("ZelvanoIstemciKapatildi-")));

  // The next start is a fresh one: it runs and clears the marker.
  auto sonraki = baslat({});
  ASSERT_TRUE(calisiyor(*sonraki, ""));
  EXPECT_TRUE(olanaKadar([&] { return !QFileInfo::exists(calismaDosyasi("ZelvanoIstemciKapatildi-")); }, 5000));
}

TEST_F(SurecTest, SistemVeNormalKopyaYanYanaCalisir) {
  auto normal = baslat({"--profil=is"});
  auto sistem = baslat({"--profil=is", "--sistem"});
  ASSERT_TRUE(calisiyor(*normal, "is"));
  ASSERT_TRUE(calisiyor(*sistem, "is-sistem", true));
  ASSERT_TRUE(durumOlur(*normal, Durum::Gorunur));
  EXPECT_EQ(ekran->pencereDurumu(sistem->pid()), Durum::Gizli);

  // A second system-mode copy: the running one never reacts to show requests.
  auto ikinciSistem = baslat({"--profil=is", "--sistem"}, 1000);
  ASSERT_TRUE(ikinciSistem->bitti(20000));
  EXPECT_EQ(ikinciSistem->cikisKodu(), 0);
  // A second normal copy: only the normal one is asked.
  auto ikinciNormal = baslat({"--profil=is"}, 1000);
  ASSERT_TRUE(ikinciNormal->bitti(20000));
  EXPECT_EQ(ikinciNormal->cikisKodu(), 0);

  EXPECT_TRUE(olanaKadar([&] { return normal->gosterIstekleri() == 1; }, 5000));
  EXPECT_EQ(sistem->gosterIstekleri(), 0);
  EXPECT_EQ(ekran->pencereDurumu(sistem->pid()), Durum::Gizli);
  EXPECT_TRUE(normal->calisiyor());
  EXPECT_TRUE(sistem->calisiyor());
}

TEST_F(SurecTest, HizmetBayrakliIkinciKopyaGosterIstemezVarsayilanSureyiBekler) {
  auto ilk = baslat({"--hizmet"});
  ASSERT_TRUE(calisiyor(*ilk, ""));

  QElapsedTimer sure;
  sure.start();
  auto ikinci = baslat({"--hizmet"});  // the real default wait
  ASSERT_TRUE(ikinci->bitti(30000));
  EXPECT_EQ(ikinci->cikisKodu(), 0);
  EXPECT_GE(sure.elapsed(), 8000);

  EXPECT_EQ(ilk->gosterIstekleri(), 0);
  EXPECT_EQ(ekran->pencereDurumu(ilk->pid()), Durum::Gizli);
  EXPECT_TRUE(ilk->calisiyor());
}

TEST_F(SurecTest, UygulamaBaslatilamazsaBirIleCikar) {
  // The data folder cannot be created: its parent is a file.
  QFile engel(ortam.yol("engel"));
  ASSERT_TRUE(engel.open(QIODevice::WriteOnly));
  engel.close();
  Kopya k(surecOrtami(std::nullopt), {"--veri=" + ortam.yol("engel/veri"), "--sunucu=http://127.0.0.1:9"});
  ASSERT_TRUE(k.bitti(20000));
  EXPECT_EQ(k.cikisKodu(), 1);
  EXPECT_TRUE(k.hatalar().contains(ortam.yol("engel/veri"))) << k.hatalar().toStdString();
  // It never showed a window and left the lock free for the next start.
  EXPECT_FALSE(kilitTutuluyor(calismaDosyasi("ZelvanoIstemci-")));
  auto sonraki = baslat({});
  EXPECT_TRUE(calisiyor(*sonraki, ""));
}

}  // namespace
