// zelvano-hizmet as a real process: a private data root, a private Xvfb
// display and a stand-in application that records how it was started.
#include "GeciciOrtam.h"
#include "Gunluk.h"
#include "XvfbEkrani.h"
#include "Yardimcilar.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Files of the process started by a test.
struct Kayit {
  qint64 pid = 0;
  json veri;
};

// One supervisor started for a test, with its own data root, record folder and log.
class GozetmenSureci {
 public:
  explicit GozetmenSureci(const QString& kok) : _kok(kok) {
    QDir().mkpath(kayitKlasoru());
    QDir().mkpath(QDir(_kok).filePath(QStringLiteral("bin")));
  }
  ~GozetmenSureci() {
    // A failed test must not leave anything running.
    if (_p.state() != QProcess::NotRunning) {
      _p.kill();
      _p.waitForFinished(5000);
    }
    for (const Kayit& k : kayitlar()) {
      ::kill(static_cast<pid_t>(k.pid), SIGKILL);
      ::kill(static_cast<pid_t>(k.veri.value("yardimci", 0)), SIGKILL);
    }
  }

  QString kayitKlasoru() const { return QDir(_kok).filePath(QStringLiteral("kayit")); }
  QString veriKoku() const { return QDir(_kok).filePath(QStringLiteral("veri")); }
  // The channel folder `veri/oturum`, whose mode, owner and group the tests check and whose path
  // the application gets as ZELVANO_KANAL.
  QString kanal() const { return QDir(veriKoku()).filePath(QStringLiteral("oturum")); }
  QString gunlukYolu() const { return QDir(_kok).filePath(QStringLiteral("gunluk.txt")); }
  QString binKlasoru() const { return QDir(_kok).filePath(QStringLiteral("bin")); }
  QString gunluk() const { return QString::fromUtf8(dosyaOku(gunlukYolu())); }
  QProcess& surec() { return _p; }

  // Puts a behaviour word into the record folder, next to the records. The tests write "cik 3" and
  // "sigterm-yoksay", and write an empty string to go back to the plain behaviour.
  void davranis(const QByteArray& ne) {
    ASSERT_TRUE(dosyaYaz(QDir(kayitKlasoru()).filePath(QStringLiteral("davranis")), ne));
  }

  // Starts the supervisor with the given options plus the data root, the
  // stand-in application and the log; `yolOnde`: stand-ins first on PATH.
  bool baslat(const QStringList& secenekler, bool yolOnde = false) {
    // Starts from the test's own environment. XAUTHORITY, ZELVANO_KANAL and ZELVANO_PROGRAMDATA
    // are removed so values from the host cannot reach the application. The records are then
    // checked for these variables, so the values found there come from the supervisor.
    QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
    ortam.insert(QStringLiteral("SAHTE_KAYIT"), kayitKlasoru());
    ortam.remove(QStringLiteral("XAUTHORITY"));
    ortam.remove(QStringLiteral("ZELVANO_KANAL"));
    ortam.remove(QStringLiteral("ZELVANO_PROGRAMDATA"));
    // With `yolOnde`, scripts in bin (the tests' `loginctl` and `who`) are found before the
    // system's programs of the same name.
    if (yolOnde)
      ortam.insert(QStringLiteral("PATH"), binKlasoru() + QLatin1Char(':') + ortam.value(QStringLiteral("PATH")));
    _p.setProcessEnvironment(ortam);
    // Standard output and error go together into `cikti.txt` under the root, not into a pipe that
    // the test never reads.
    _p.setProcessChannelMode(QProcess::MergedChannels);
    _p.setStandardOutputFile(QDir(_kok).filePath(QStringLiteral("cikti.txt")));
    // The fixed options come first and the test's options follow. A "--" in `secenekler` is
    // therefore last, and what follows it reaches the application: in the first test that is
    // "--girdi-kuru", which appears at the end of the recorded argv.
    _p.start(QStringLiteral(ZELVANO_HIZMET_YOLU),
             QStringList{QStringLiteral("--veri-koku=") + veriKoku(),
                         QStringLiteral("--host=") + QStringLiteral(ZELVANO_SAHTE_UYGULAMA),
                         QStringLiteral("--gunluk=") + gunlukYolu()} +
                 secenekler);
    return _p.waitForStarted(5000);
  }

  // Starts of the stand-in so far, in the order they happened.
  std::vector<Kayit> kayitlar() const {
    std::vector<Kayit> v;
    const QDir d(kayitKlasoru());
    for (const QString& ad : d.entryList({QStringLiteral("*.json")}, QDir::Files)) {
      // Files that do not parse are skipped, not treated as errors; a later call reads them again.
      const json j = json::parse(dosyaOku(d.filePath(ad)).toStdString(), nullptr, false);
      if (j.is_discarded()) continue;
      v.push_back({j.value("pid", 0LL), j});
    }
    std::sort(v.begin(), v.end(), [](const Kayit& a, const Kayit& b) {
      return a.veri.value("zamanMs", 0LL) < b.veri.value("zamanMs", 0LL);
    });
    return v;
  }

  // Re-reads the whole folder every 20 ms until there are at least `sayi` records. It returns
  // false once `sureMs` has passed, so a test can attach the supervisor's log to the failed
  // assertion.
  bool kayitBekle(size_t sayi, int sureMs = 10000) const {
    QDeadlineTimer son(sureMs);
    while (kayitlar().size() < sayi) {
      if (son.hasExpired()) return false;
      QThread::msleep(20);
    }
    return true;
  }

  bool bittiMi(qint64 pid) const {
    return QFileInfo::exists(QDir(kayitKlasoru()).filePath(QStringLiteral("%1.bitti").arg(pid)));
  }

  // SIGTERM, then the supervisor's exit; returns how long that took (ms), -1 when it did not end.
  qint64 durdur(int sureMs = 10000) {
    // The timer starts before the signal, so the result covers the supervisor's whole shutdown. In
    // the third test, with `--kapanma-suresi=400`, that is at least about 400 ms.
    QElapsedTimer t;
    t.start();
    ::kill(static_cast<pid_t>(_p.processId()), SIGTERM);
    if (!_p.waitForFinished(sureMs)) return -1;
    return t.elapsed();
  }

 private:
  QString _kok;
  QProcess _p;
};

// The same 20 ms polling as `kayitBekle`, for any condition. The condition is checked before the
// deadline, so a condition that already holds returns true at once.
bool bekleKosul(const std::function<bool()>& kosul, int sureMs) {
  QDeadlineTimer son(sureMs);
  while (!kosul()) {
    if (son.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

// The clock the stand-in stamps its starts with (CLOCK_MONOTONIC).
qint64 simdiMs() {
  // Subtracting this from a record's `zamanMs` gives the time from the kill to the next start;
  // both are read on the same steady clock.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

gid_t grupNo(const char* ad) {
  const group* g = ::getgrnam(ad);
  // Gives `(gid_t)-1` for an unknown group; the tests assert that "nogroup" exists before they
  // compare with it.
  return g ? g->gr_gid : static_cast<gid_t>(-1);
}

mode_t kip(const QString& yol) {
  struct stat st {};
  // `lstat` reports a symlink's own mode, not its target's. A missing path gives 0, so `kip(...) &
  // 07777` is then 0.
  if (::lstat(QFile::encodeName(yol).constData(), &st) != 0) return 0;
  return st.st_mode;
}

class GozetmenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The supervisor sets owners and groups, which needs an effective uid of 0; other users skip
    // these tests.
    if (::geteuid() != 0) GTEST_SKIP() << "the service sets owners and groups: needs root";
    ASSERT_TRUE(_tmp.isValid());
  }
  // Each test gets its own temporary root, which is removed when the fixture is destroyed.
  QTemporaryDir _tmp;
};

}  // namespace

TEST_F(GozetmenTest, KanalKlasorunuKurarUygulamayiSistemKipindeBaslatirSigtermIleTemizceDurur) {
  XvfbEkrani x({.baglan = false});
  ASSERT_FALSE(x.ad().isEmpty());
  ASSERT_NE(grupNo("nogroup"), static_cast<gid_t>(-1));
  GozetmenSureci g(_tmp.path());
  // Here `--ekran` and the display name are two separate arguments; the other tests use the
  // `--ekran=` form.
  ASSERT_TRUE(g.baslat({QStringLiteral("--grup=nogroup"), QStringLiteral("--ekran"), x.ad(),
                        QStringLiteral("--sunucu=http://127.0.0.1:9"), QStringLiteral("--"),
                        QStringLiteral("--girdi-kuru")}));
  ASSERT_TRUE(g.kayitBekle(1)) << g.gunluk().toStdString();
  const Kayit k = g.kayitlar().front();

  // The channel: service user and the desktop users' group only, set-group-id.
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(g.kanal()).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // 02770 is set-group-id plus rwx for owner and group and nothing for others, so files made
  // inside take the folder's group.
  EXPECT_EQ(st.st_mode & 07777, 02770u);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, grupNo("nogroup"));
  EXPECT_EQ(kip(g.veriKoku()) & 07777, 0755u);
  EXPECT_EQ(kip(QDir(g.veriKoku()).filePath(QStringLiteral("sistem"))) & 07777, 0700u);

  // System mode, started by the service, on the display, with the channel.
  const std::vector<std::string> beklenen{"--sistem", "--hizmet",
                                          ("--veri=" + g.veriKoku() + "/sistem").toStdString(),
                                          "--sunucu=http://127.0.0.1:9", "--girdi-kuru"};
  EXPECT_EQ(k.veri["argv"].get<std::vector<std::string>>(), beklenen);
  EXPECT_EQ(k.veri["ZELVANO_KANAL"], g.kanal().toStdString());
  EXPECT_EQ(k.veri["DISPLAY"], x.ad().toStdString());
  EXPECT_TRUE(k.veri["ekranAcildi"].get<bool>()) << "the application could not open " << x.ad().toStdString();
  // A umask of 07 leaves others with no access to what the application creates.
  EXPECT_EQ(k.veri["umask"], 07);
  // A session and process group of its own.
  EXPECT_EQ(k.veri["sid"], k.pid);
  EXPECT_EQ(k.veri["pgid"], k.pid);
  const qint64 yardimci = k.veri["yardimci"].get<qint64>();
  EXPECT_TRUE(yasiyor(k.pid));
  EXPECT_TRUE(yasiyor(yardimci));

  const qint64 sure = g.durdur();
  ASSERT_GE(sure, 0) << g.gunluk().toStdString();
  EXPECT_EQ(g.surec().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(g.surec().exitCode(), 0);
  // The application had its SIGTERM and ended by itself; nothing of it is left.
  EXPECT_TRUE(g.bittiMi(k.pid));
  EXPECT_TRUE(bekleKosul([&] { return !yasiyor(k.pid) && !yasiyor(yardimci); }, 3000));
  // Still one record: a stop asked for with SIGTERM does not start the application again.
  EXPECT_EQ(g.kayitlar().size(), 1u);
  EXPECT_TRUE(g.gunluk().contains(QStringLiteral("stopped")));
}

TEST_F(GozetmenTest, OlduruleniYenidenBaslatirCokenlerdeBeklemeBuyur) {
  XvfbEkrani x({.baglan = false});
  ASSERT_FALSE(x.ad().isEmpty());
  GozetmenSureci g(_tmp.path());
  // The first restart wait is 100 ms and the wait never grows beyond 400 ms.
  ASSERT_TRUE(g.baslat({QStringLiteral("--ekran=") + x.ad(), QStringLiteral("--bekleme-ilk=100"),
                        QStringLiteral("--bekleme-ust=400")}));
  ASSERT_TRUE(g.kayitBekle(1)) << g.gunluk().toStdString();
  const Kayit ilk = g.kayitlar()[0];

  // Killed from outside: a new one comes after the first wait, and the old
  // one's helper went with it.
  qint64 oldurme = simdiMs();
  ASSERT_EQ(::kill(static_cast<pid_t>(ilk.pid), SIGKILL), 0);
  ASSERT_TRUE(g.kayitBekle(2)) << g.gunluk().toStdString();
  const Kayit ikinci = g.kayitlar()[1];
  EXPECT_NE(ikinci.pid, ilk.pid);
  EXPECT_GE(ikinci.veri["zamanMs"].get<qint64>() - oldurme, 100);
  EXPECT_TRUE(bekleKosul([&] { return !yasiyor(ilk.veri["yardimci"].get<qint64>()); }, 3000));
  EXPECT_TRUE(yasiyor(ikinci.pid));

  // Now every start ends at once with code 3: restarts keep coming, the wait
  // doubles (200 after the second end) and stops growing at 400 ms.
  g.davranis("cik 3");
  oldurme = simdiMs();
  ASSERT_EQ(::kill(static_cast<pid_t>(ikinci.pid), SIGKILL), 0);
  // 7 records: the two earlier starts plus five that end at once with code 3.
  ASSERT_TRUE(g.kayitBekle(7, 15000)) << g.gunluk().toStdString();
  // Later starts, before `durdur`, run normally again.
  g.davranis("");
  const auto v = g.kayitlar();
  const qint64 ucuncu = v[2].veri["zamanMs"].get<qint64>() - oldurme;
  EXPECT_GE(ucuncu, 200);
  EXPECT_LT(ucuncu, 400 + 1500);
  // With i from 2 to 5, this checks the four gaps between starts 3-4, 4-5, 5-6 and 6-7; the 1500
  // ms above the cap leaves room for a slow start.
  for (size_t i = 2; i + 1 < 7; ++i) {
    const qint64 ara = v[i + 1].veri["zamanMs"].get<qint64>() - v[i].veri["zamanMs"].get<qint64>();
    EXPECT_GE(ara, 400) << i;
    EXPECT_LT(ara, 400 + 1500) << i;
  }
  EXPECT_TRUE(g.gunluk().contains(QStringLiteral("exited with code 3")));

  ASSERT_GE(g.durdur(), 0);
  EXPECT_EQ(g.surec().exitCode(), 0);
  for (const Kayit& k : g.kayitlar()) {
    EXPECT_TRUE(bekleKosul([&] { return !yasiyor(k.pid) && !yasiyor(k.veri["yardimci"].get<qint64>()); }, 3000))
        << k.pid;
  }
}

TEST_F(GozetmenTest, SigtermiDuymayanUygulamaSureDoluncaOldurulur) {
  XvfbEkrani x({.baglan = false});
  ASSERT_FALSE(x.ad().isEmpty());
  GozetmenSureci g(_tmp.path());
  // Written before `baslat`, so the very first start already ignores SIGTERM.
  g.davranis("sigterm-yoksay");
  ASSERT_TRUE(g.baslat({QStringLiteral("--ekran=") + x.ad(), QStringLiteral("--kapanma-suresi=400")}));
  ASSERT_TRUE(g.kayitBekle(1)) << g.gunluk().toStdString();
  const Kayit k = g.kayitlar()[0];
  ASSERT_TRUE(yasiyor(k.pid));

  const qint64 sure = g.durdur();
  ASSERT_GE(sure, 0) << g.gunluk().toStdString();
  // The supervisor waits out its 400 ms before killing; 350 allows a little timing slack.
  EXPECT_GE(sure, 350);
  EXPECT_LT(sure, 5000);
  EXPECT_EQ(g.surec().exitCode(), 0);
  EXPECT_FALSE(g.bittiMi(k.pid));
  EXPECT_TRUE(bekleKosul([&] { return !yasiyor(k.pid) && !yasiyor(k.veri["yardimci"].get<qint64>()); }, 3000));
  EXPECT_TRUE(g.gunluk().contains(QStringLiteral("killing it")));
}

TEST_F(GozetmenTest, EkranYokkenBeklerGelinceYetkiDosyasiylaBaslatir) {
  // An authority file with one cookie for any display (family "wild", no
  // number), which the server and the client both accept.
  const QByteArray cerez = QByteArray::fromHex("00112233445566778899aabbccddeeff");
  // An X authority entry: a two-byte family, then address, display number, auth name and auth
  // data, each as a two-byte big-endian length followed by the bytes.
  QByteArray yetki;
  auto uzunluklu = [&](const QByteArray& b) {
    // High byte first: the 18-byte name "MIT-MAGIC-COOKIE-1" gets the prefix 0x00 0x12, and the
    // 16-byte cookie gets 0x00 0x10.
    yetki.append(char(b.size() >> 8)).append(char(b.size() & 0xff)).append(b);
  };
  yetki.append(char(0xff)).append(char(0xff));
  uzunluklu({});
  uzunluklu({});
  uzunluklu("MIT-MAGIC-COOKIE-1");
  uzunluklu(cerez);
  const QString yetkiDosyasi = QDir(_tmp.path()).filePath(QStringLiteral("Xauthority"));
  ASSERT_TRUE(dosyaYaz(yetkiDosyasi, yetki));
  // Xvfb uses this file, so only clients that present the cookie can open the display.
  XvfbEkrani x({.ekler = {QStringLiteral("-auth"), yetkiDosyasi}, .baglan = false});
  ASSERT_FALSE(x.ad().isEmpty());

  GozetmenSureci g(_tmp.path());
  // No logind and no logins here: the sockets folder decides, and it is empty.
  ASSERT_TRUE(betikYaz(QDir(g.binKlasoru()).filePath(QStringLiteral("loginctl")), "exit 1\n"));
  ASSERT_TRUE(betikYaz(QDir(g.binKlasoru()).filePath(QStringLiteral("who")), "exit 0\n"));
  const QString soketler = QDir(_tmp.path()).filePath(QStringLiteral("x11"));
  ASSERT_TRUE(QDir().mkpath(soketler));
  // A short retry wait, so the display is noticed soon after it appears.
  ASSERT_TRUE(g.baslat({QStringLiteral("--x-soket-klasoru=") + soketler, QStringLiteral("--bekleme-ilk=50")},
                       /*yolOnde=*/true));
  // For 500 ms the socket folder is empty. Nothing may start in that time, and the supervisor must
  // still be running, with its log saying why it waits.
  QThread::msleep(500);
  EXPECT_TRUE(g.kayitlar().empty());
  EXPECT_TRUE(g.gunluk().contains(QStringLiteral("no graphical X display")));
  EXPECT_EQ(g.surec().state(), QProcess::Running);

  // The display appears.
  const QString soket = QStringLiteral("X") + x.ad().mid(1);
  // Links the real Xvfb socket into the watched folder, which is how the display "appears" to the
  // supervisor.
  ASSERT_TRUE(QFile::link(QStringLiteral("/tmp/.X11-unix/") + soket, QDir(soketler).filePath(soket)));
  ASSERT_TRUE(g.kayitBekle(1)) << g.gunluk().toStdString();
  const Kayit k = g.kayitlar()[0];
  EXPECT_EQ(k.veri["DISPLAY"], x.ad().toStdString());
  // `baslat` removed XAUTHORITY from the environment, so the supervisor found this file itself and
  // passed it to the application.
  EXPECT_EQ(k.veri["XAUTHORITY"], yetkiDosyasi.toStdString());
  EXPECT_TRUE(k.veri["ekranAcildi"].get<bool>());

  ASSERT_GE(g.durdur(), 0);
  EXPECT_TRUE(bekleKosul([&] { return !yasiyor(k.pid); }, 3000));
}

TEST_F(GozetmenTest, VarOlanKanaliDuzeltirOlmayanGrupYerineKokunGrubunuAlir) {
  GozetmenSureci g(_tmp.path());
  // An existing channel that is too open (0777), holding a file. Its data root is root-owned with
  // mode 0755, so the check on the root passes.
  ASSERT_TRUE(QDir().mkpath(g.kanal()));
  ASSERT_EQ(::chmod(QFile::encodeName(g.veriKoku()).constData(), 0755), 0);
  ASSERT_EQ(::chown(QFile::encodeName(g.veriKoku()).constData(), 0, grupNo("nogroup")), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(g.kanal()).constData(), 0777), 0);
  ASSERT_TRUE(dosyaYaz(QDir(g.kanal()).filePath(QStringLiteral("durum.json")), "{}"));
  ASSERT_TRUE(betikYaz(QDir(g.binKlasoru()).filePath(QStringLiteral("loginctl")), "exit 1\n"));
  ASSERT_TRUE(betikYaz(QDir(g.binKlasoru()).filePath(QStringLiteral("who")), "exit 0\n"));
  const QString soketler = QDir(_tmp.path()).filePath(QStringLiteral("x11"));
  ASSERT_TRUE(QDir().mkpath(soketler));

  // The group does not exist. The socket folder stays empty, so no application starts and only the
  // channel setup is observed.
  ASSERT_TRUE(g.baslat({QStringLiteral("--grup=zelvano-olmayan-grup"), QStringLiteral("--x-soket-klasoru=") + soketler},
                       /*yolOnde=*/true));
  // Waits for the log line about the session channel before looking at the folder's mode and
  // group.
  ASSERT_TRUE(bekleKosul([&] { return g.gunluk().contains(QStringLiteral("session channel")); }, 5000))
      << g.gunluk().toStdString();
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(g.kanal()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02770u);
  EXPECT_EQ(st.st_gid, grupNo("nogroup"));
  EXPECT_TRUE(g.gunluk().contains(QStringLiteral("group zelvano-olmayan-grup does not exist")));
  // What the channel held stays.
  EXPECT_TRUE(QFileInfo::exists(QDir(g.kanal()).filePath(QStringLiteral("durum.json"))));

  // Nothing runs yet (no display): SIGTERM ends it at once.
  const qint64 sure = g.durdur();
  ASSERT_GE(sure, 0);
  EXPECT_LT(sure, 3000);
  EXPECT_EQ(g.surec().exitCode(), 0);
}

TEST_F(GozetmenTest, KanalAdindakiBaglantiyiVeBaskalarininYazabildigiKokuReddeder) {
  {
    // Each block has its own root under the temporary folder; the constructor creates it.
    GozetmenSureci g(_tmp.filePath(QStringLiteral("bir")));
    const QString baska = _tmp.filePath(QStringLiteral("baska"));
    ASSERT_TRUE(QDir().mkpath(baska));
    ASSERT_EQ(::chmod(QFile::encodeName(baska).constData(), 0700), 0);
    ASSERT_TRUE(QDir().mkpath(g.veriKoku()));
    ASSERT_EQ(::chmod(QFile::encodeName(g.veriKoku()).constData(), 0755), 0);
    // The channel's name is taken by a symlink to `baska`, which has mode 0700.
    ASSERT_TRUE(QFile::link(baska, g.kanal()));
    ASSERT_TRUE(g.baslat({QStringLiteral("--ekran=:99")}));
    ASSERT_TRUE(g.surec().waitForFinished(5000));
    EXPECT_EQ(g.surec().exitCode(), 1);
    EXPECT_TRUE(g.gunluk().contains(QStringLiteral("is not a folder"))) << g.gunluk().toStdString();
    // The link's target was left alone and nothing was started.
    EXPECT_EQ(kip(baska) & 07777, 0700u);
    EXPECT_TRUE(g.kayitlar().empty());
  }
  {
    GozetmenSureci g(_tmp.filePath(QStringLiteral("iki")));
    ASSERT_TRUE(QDir().mkpath(g.veriKoku()));
    // A data root writable by others is refused before the channel is created.
    ASSERT_EQ(::chmod(QFile::encodeName(g.veriKoku()).constData(), 0777), 0);
    ASSERT_TRUE(g.baslat({QStringLiteral("--ekran=:99")}));
    ASSERT_TRUE(g.surec().waitForFinished(5000));
    EXPECT_EQ(g.surec().exitCode(), 1);
    EXPECT_TRUE(g.gunluk().contains(QStringLiteral("may be written by others"))) << g.gunluk().toStdString();
    EXPECT_FALSE(QFileInfo::exists(g.kanal()));
    EXPECT_TRUE(g.kayitlar().empty());
  }
}
