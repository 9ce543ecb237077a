// The supervisor's pieces in-process: options, restart waits, display finding,
// and the supervisor itself with a hand-moved clock and hand-run timers.
#include "EkranBulucu.h"
#include "GeciciOrtam.h"
#include "GeriCekilme.h"
#include "Gozetmen.h"
#include "GozetmenAyarlari.h"
#include "Gunluk.h"
#include "XvfbEkrani.h"
#include "Yardimcilar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

// Tests the supervisor's parts inside the test process. These are option parsing into
// GozetmenAyarlari, the GeriCekilme restart-wait sequence, EkranBulucu's parsers for loginctl,
// who, X server command lines and /proc/net/unix tables, its probing of live X sockets and its
// display lookup, and finally Gozetmen itself. Gozetmen is given a display function, a clock and a
// timer from ElleZaman; that timer only queues work, so each restart wait can be seen and released
// by hand. The fake app named by ZELVANO_SAHTE_UYGULAMA reads a davranis instruction file and
// leaves .json start records and <pid>.bitti files in the SAHTE_KAYIT folder. ayristir records a
// test failure and returns default options when parsing fails, and hata gives the error text.
GozetmenAyarlari ayristir(const QStringList& a, const QString& programData = {}) {
  auto s = GozetmenAyarlari::ayristir(a, QStringLiteral("/opt/zelvano"), programData);
  if (auto* h = std::get_if<QString>(&s)) {
    ADD_FAILURE() << h->toStdString();
    return {};
  }
  return std::get<GozetmenAyarlari>(s);
}

// Returns an empty string when parsing succeeds, so a non-empty result means the options were
// refused.
QString hata(const QStringList& a) {
  auto s = GozetmenAyarlari::ayristir(a, QStringLiteral("/opt/zelvano"), {});
  auto* h = std::get_if<QString>(&s);
  return h ? *h : QString();
}

// A unix socket at `yol`; listening when `dinle`, else left bound but dead
// (as a crashed server leaves it). Returns the descriptor.
int soketAc(const QString& yol, bool dinle) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const QByteArray y = QFile::encodeName(yol);
  // No terminating NUL is copied, but a{} is zeroed, so the path ends correctly as long as it is
  // shorter than sun_path.
  std::memcpy(a.sun_path, y.constData(), static_cast<size_t>(y.size()));
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  if (dinle) {
    ::listen(s, 4);
    return s;
  }
  ::close(s);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- options

TEST(GozetmenAyarlari, VarsayilanlarUygulamaninBaktigiYerdir) {
  const auto a = ayristir({});
  // With no options, the folders are the ones the application uses itself, under /var/lib/Zelvano.
  EXPECT_EQ(a.veriKoku, QStringLiteral("/var/lib/Zelvano"));
  EXPECT_EQ(a.kanalKlasoru(), QStringLiteral("/var/lib/Zelvano/oturum"));
  EXPECT_EQ(a.uygulama, QStringLiteral("/opt/zelvano/ZelvanoApp"));
  EXPECT_EQ(a.grup, QStringLiteral("zelvano"));
  EXPECT_FALSE(a.ekran);
  EXPECT_EQ(a.ilkBekleme, 1000ms);
  EXPECT_EQ(a.enUzunBekleme, 30000ms);
  EXPECT_EQ(a.uygulamaArgumanlari(), (QStringList{QStringLiteral("--sistem"), QStringLiteral("--hizmet"),
                                                  QStringLiteral("--veri=/var/lib/Zelvano/sistem")}));
  // The same override of the machine-wide root as the application's.
  EXPECT_EQ(ayristir({}, QStringLiteral("/srv/ortak")).kanalKlasoru(), QStringLiteral("/srv/ortak/Zelvano/oturum"));
}

TEST(GozetmenAyarlari, IkiYazimVeUygulamaEkleri) {
  // Mixes the --opt value and --opt=value forms; everything after -- goes to the app unchanged,
  // even options that look like the supervisor's own.
  const auto a = ayristir({QStringLiteral("--ekran"), QStringLiteral(":3"), QStringLiteral("--veri-koku=/srv/z/"),
                           QStringLiteral("--host"), QStringLiteral("/usr/lib/zelvano/ZelvanoApp"),
                           QStringLiteral("--sunucu=https://ornek.test"), QStringLiteral("--bekleme-ilk=50"),
                           QStringLiteral("--bekleme-ust=20"), QStringLiteral("--"), QStringLiteral("--ekran=:9"),
                           QStringLiteral("--girdi-kuru")});
  EXPECT_EQ(a.ekran, QStringLiteral(":3"));
  // The trailing slash of the data root is dropped, so derived paths have no double slash.
  EXPECT_EQ(a.veriKoku, QStringLiteral("/srv/z"));
  EXPECT_EQ(a.uygulama, QStringLiteral("/usr/lib/zelvano/ZelvanoApp"));
  EXPECT_EQ(a.ilkBekleme, 50ms);
  // 20 is below the first wait of 50, so the upper limit is raised to 50.
  EXPECT_EQ(a.enUzunBekleme, 50ms);  // never below the first wait
  // The app always gets its three fixed options first, then the server, then the options passed
  // after --.
  EXPECT_EQ(a.uygulamaArgumanlari(),
            (QStringList{QStringLiteral("--sistem"), QStringLiteral("--hizmet"), QStringLiteral("--veri=/srv/z/sistem"),
                         QStringLiteral("--sunucu=https://ornek.test"), QStringLiteral("--ekran=:9"),
                         QStringLiteral("--girdi-kuru")}));
}

TEST(GozetmenAyarlari, HataliSeceneklerReddedilir) {
  // Each call has one bad part: an unknown option, a display not of the form colon and number, a
  // relative host or root, a root made only of slashes, a zero or non-numeric wait, an empty
  // group, a value-taking option with no value, or a bare word.
  EXPECT_FALSE(hata({QStringLiteral("--bilinmeyen=1")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--ekran=0")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--ekran=:0;rm")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--host=ZelvanoApp")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--veri-koku=veri")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--veri-koku=//")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--bekleme-ilk=0")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--bekleme-ilk=abc")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--grup=")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("--ekran")}).isEmpty());
  EXPECT_FALSE(hata({QStringLiteral("fazla")}).isEmpty());
  EXPECT_TRUE(ayristir({QStringLiteral("--yardim")}).yardim);
}

// ---------------------------------------------------------------- waits

TEST(GeriCekilme, IkiyeKatlanirTavandaDururSaglikliCalismadaBastanBaslar) {
  // The arguments are the first wait, the upper limit, and the run length that counts as healthy;
  // sonraki takes the length of the run that just ended.
  GeriCekilme g(1000ms, 30000ms, 60000ms);
  std::vector<ms> v;
  for (int i = 0; i < 8; ++i) v.push_back(g.sonraki(10ms));
  // The wait doubles from 1000 to 16000; the next 32000 is capped to 30000 and stays there.
  EXPECT_EQ(v, (std::vector<ms>{1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 30000ms, 30000ms, 30000ms}));
  // Just short of healthy: still the longest wait.
  EXPECT_EQ(g.sonraki(59999ms), 30000ms);
  // A healthy run: the waits start over.
  EXPECT_EQ(g.sonraki(60000ms), 1000ms);
  // After a reset the doubling starts over, so the next short run gives 2000.
  EXPECT_EQ(g.sonraki(5ms), 2000ms);
  g.sifirla();
  EXPECT_EQ(g.sonraki(5ms), 1000ms);
}

// ---------------------------------------------------------------- display

TEST(EkranBulucu, LoginctlCiktilari) {
  // Takes the session id, the first field, from each non-blank line of list-sessions.
  EXPECT_EQ(EkranBulucu::loginctlOturumlari(QStringLiteral("     2   1000 ayse seat0 tty2\n"
                                                            "    c1    120 gdm  seat0 tty1\n"
                                                            "\n")),
            (QStringList{QStringLiteral("2"), QStringLiteral("c1")}));
  // Splits key=value lines into a map.
  const auto o = EkranBulucu::ozellikler(QStringLiteral("Active=yes\nType=x11\nDisplay=:1\nRemote=no\nSeat=seat0\n"));
  EXPECT_EQ(o.value(QStringLiteral("Display")), QStringLiteral(":1"));

  auto oturum = [](const char* etkin, const char* tur, const char* ekran, const char* uzak, const char* koltuk) {
    return QMap<QString, QString>{{QStringLiteral("Active"), QString::fromLatin1(etkin)},
                                  {QStringLiteral("Type"), QString::fromLatin1(tur)},
                                  {QStringLiteral("Display"), QString::fromLatin1(ekran)},
                                  {QStringLiteral("Remote"), QString::fromLatin1(uzak)},
                                  {QStringLiteral("Seat"), QString::fromLatin1(koltuk)}};
  };
  // Inactive, Wayland, remote and display-less sessions do not count; seat0 wins.
  EXPECT_EQ(EkranBulucu::loginctlEkrani({oturum("no", "x11", ":0", "no", "seat0"),
                                         oturum("yes", "wayland", "", "no", "seat0"),
                                         oturum("yes", "x11", ":10", "yes", "seat0"),
                                         oturum("yes", "tty", "", "no", "seat0"),
                                         oturum("yes", "x11", ":5", "no", "seat1"),
                                         oturum("yes", "x11", ":1", "no", "seat0")}),
            QStringLiteral(":1"));
  // With only a seat1 session, that session's display is used; with none that qualifies, there is
  // no answer.
  EXPECT_EQ(EkranBulucu::loginctlEkrani({oturum("yes", "x11", ":5", "no", "seat1")}), QStringLiteral(":5"));
  EXPECT_FALSE(EkranBulucu::loginctlEkrani({oturum("yes", "wayland", "", "no", "seat0")}));
}

TEST(EkranBulucu, WhoCiktisi) {
  // Remote hosts and forwarded displays such as localhost:10.0 are skipped; only a bare local
  // display like :1 is taken.
  EXPECT_EQ(EkranBulucu::whoEkrani(QStringLiteral("bora     pts/0        2024-05-01 09:00 (192.168.1.5)\n"
                                                  "bora     pts/1        2024-05-01 09:01 (localhost:10.0)\n"
                                                  "ayse     tty7         2024-05-01 10:00 (:1)\n")),
            QStringLiteral(":1"));
  EXPECT_EQ(EkranBulucu::whoEkrani(QStringLiteral("ayse     :0           2024-05-01 10:00 (:0)\n")),
            QStringLiteral(":0"));
  EXPECT_FALSE(EkranBulucu::whoEkrani(QStringLiteral("bora pts/0 2024-05-01 09:00 (10.0.0.1)\n")));
  EXPECT_FALSE(EkranBulucu::whoEkrani({}));
}

TEST(EkranBulucu, XSunucusununYetkiArgumaniVeDinleyenSoketi) {
  // The value after -auth is taken only when it is present and an absolute path.
  EXPECT_EQ(EkranBulucu::yetkiArgumani({QStringLiteral("/usr/lib/xorg/Xorg"), QStringLiteral("vt1"),
                                        QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-auth"),
                                        QStringLiteral("/run/user/120/gdm/Xauthority")}),
            QStringLiteral("/run/user/120/gdm/Xauthority"));
  EXPECT_FALSE(EkranBulucu::yetkiArgumani({QStringLiteral("Xvfb"), QStringLiteral(":1"), QStringLiteral("-auth")}));
  EXPECT_FALSE(EkranBulucu::yetkiArgumani({QStringLiteral("Xorg"), QStringLiteral("-auth"), QStringLiteral("goreli")}));

  const QString tablo = QStringLiteral(
      "Num       RefCount Protocol Flags    Type St Inode Path\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 4321 @/tmp/.X11-unix/X1\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 4322 /tmp/.X11-unix/X1\n"
      "0000000000000000: 00000003 00000000 00000000 0001 03 4323 /tmp/.X11-unix/X1\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 4324 /tmp/.X11-unix/X10\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 4325\n");
  // Listening sockets on exactly that path; connected ones and other displays are not the server.
  EXPECT_EQ(EkranBulucu::dinleyenSoketler(tablo, {QStringLiteral("/tmp/.X11-unix/X1"),
                                                  QStringLiteral("@/tmp/.X11-unix/X1")}),
            (QList<quint64>{4321, 4322}));
}

TEST(EkranBulucu, YalnizcaCevapVerenXSoketleriSayilir) {
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  // Sets up one socket of each kind: a live X7, a dead X3, X5 as a plain file, and a live socket
  // with a non-numeric name.
  const int canli = soketAc(d.filePath(QStringLiteral("X7")), true);
  ASSERT_GE(canli, 0);
  soketAc(d.filePath(QStringLiteral("X3")), false);  // a crashed server's leftover
  ASSERT_TRUE(dosyaYaz(d.filePath(QStringLiteral("X5")), "not a socket"));
  const int yanlisAd = soketAc(d.filePath(QStringLiteral("Xa")), true);
  // Only a socket that accepts a connection and has a numeric name counts as a display.
  EXPECT_EQ(EkranBulucu::canliXEkranlari(d.path()), QList<int>{7});
  EXPECT_TRUE(EkranBulucu::canliMi(d.path(), QStringLiteral(":7")));
  // A screen suffix such as .0 is ignored when checking whether a display is live.
  EXPECT_TRUE(EkranBulucu::canliMi(d.path(), QStringLiteral(":7.0")));
  EXPECT_FALSE(EkranBulucu::canliMi(d.path(), QStringLiteral(":3")));
  // Without logind or logins to ask, the lowest live socket is the display.
  {
    QTemporaryDir bin;
    // The fake loginctl fails and the fake who names a dead display, so the lookup must fall back
    // to the live socket with the lowest number.
    ASSERT_TRUE(betikYaz(bin.filePath(QStringLiteral("loginctl")), "exit 1\n"));
    ASSERT_TRUE(betikYaz(bin.filePath(QStringLiteral("who")), "echo 'ayse tty7 2024-05-01 10:00 (:3)'\n"));
    OrtamDegiskeni yol("PATH", (bin.path() + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
    const auto e = EkranBulucu::bul(std::nullopt, d.path());
    ASSERT_TRUE(e);
    // who names :3, but its server is gone.
    EXPECT_EQ(e->ad, QStringLiteral(":7"));
    // A display given by name is returned as it is, even though no socket for it exists in this
    // folder.
    EXPECT_EQ(EkranBulucu::bul(QStringLiteral(":42"), d.path())->ad, QStringLiteral(":42"));
  }
  ::close(canli);
  ::close(yanlisAd);
}

TEST(EkranBulucu, LogindEtkinX11OturumunuSoyler) {
  QTemporaryDir bin;
  ASSERT_TRUE(betikYaz(bin.filePath(QStringLiteral("loginctl")),
                       "case \"$1\" in\n"
                       "  list-sessions) printf '  3 1000 ayse seat0 tty3\\n c1 120 gdm seat0 tty1\\n' ;;\n"
                       "  show-session)\n"
                       "    if [ \"$2\" = 3 ]; then printf 'Active=yes\\nType=x11\\nDisplay=:2\\nRemote=no\\nSeat=seat0\\n';\n"
                       "    else printf 'Active=no\\nType=x11\\nDisplay=:0\\nRemote=no\\nSeat=seat0\\n'; fi ;;\n"
                       "  *) exit 1 ;;\n"
                       "esac\n"));
  OrtamDegiskeni yol("PATH", (bin.path() + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
  QTemporaryDir bos;
  // The socket folder is empty, so the answer comes from logind alone: session 3 is the active X11
  // session, while c1 is inactive.
  const auto e = EkranBulucu::bul(std::nullopt, bos.path());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ad, QStringLiteral(":2"));
  // No auth file is found, because no X server process is behind :2.
  EXPECT_FALSE(e->yetkiDosyasi);
}

TEST(EkranBulucu, GercekXvfbSoketiVeYetkiDosyasi) {
  QTemporaryDir d;
  const QString yetki = d.filePath(QStringLiteral("Xauthority"));
  ASSERT_TRUE(dosyaYaz(yetki, {}));
  // Two real X servers are started, one with -auth and one without.
  XvfbEkrani yetkili({.ekler = {QStringLiteral("-auth"), yetki}, .baglan = false});
  XvfbEkrani yetkisiz({.baglan = false});
  ASSERT_FALSE(yetkili.ad().isEmpty());
  ASSERT_FALSE(yetkisiz.ad().isEmpty());
  const QString soketler = QStringLiteral("/tmp/.X11-unix");
  const QList<int> canli = EkranBulucu::canliXEkranlari(soketler);
  // mid(1) drops the colon of the display name, leaving the socket number.
  EXPECT_TRUE(canli.contains(yetkili.ad().mid(1).toInt()));
  EXPECT_TRUE(canli.contains(yetkisiz.ad().mid(1).toInt()));
  // Found through the process that holds the server's socket (Xvfb was started with -displayfd).
  EXPECT_EQ(EkranBulucu::yetkiDosyasiBul(yetkili.ad(), soketler), yetki);
  EXPECT_FALSE(EkranBulucu::yetkiDosyasiBul(yetkisiz.ad(), soketler));
  EXPECT_FALSE(EkranBulucu::yetkiDosyasiBul(bosXEkrani(), soketler));
  const auto e = EkranBulucu::bul(yetkili.ad(), soketler);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->yetkiDosyasi, yetki);
}

// ---------------------------------------------------------------- the supervisor, in-process

namespace {

// Timers run by the test; time moved by hand.
struct ElleZaman {
  // The clock starts at a fixed value and moves only when a timer is run or a test adds to it.
  ms an{1000000};
  struct Bekleyen {
    ms sure;
    std::function<void()> is;
  };
  // Timers queue here in order and never fire on their own.
  std::deque<Bekleyen> bekleyenler;

  Gozetmen::Saat saat() {
    // The lambdas capture this, so the ElleZaman must outlive any Gozetmen that holds them.
    return [this] { return an; };
  }
  Gozetmen::Zamanlayici zamanlayici() {
    return [this](ms sure, std::function<void()> is) { bekleyenler.push_back({sure, std::move(is)}); };
  }
  // Runs the oldest timer after moving the time by its length.
  ms calistir() {
    // The queue must not be empty. The clock moves by the timer's length before its work runs, so
    // the supervisor sees that the wait has passed.
    Bekleyen b = std::move(bekleyenler.front());
    bekleyenler.pop_front();
    an += b.sure;
    b.is();
    return b.sure;
  }
};

class GozetmenIcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_tmp.isValid());
    _kayit = _tmp.filePath(QStringLiteral("kayit"));
    ASSERT_TRUE(QDir().mkpath(_kayit));
    // The fake app reads SAHTE_KAYIT to find the folder for its records and its davranis file.
    qputenv("SAHTE_KAYIT", QFile::encodeName(_kayit));
    _ayarlar = ayristir({QStringLiteral("--veri-koku=") + _tmp.filePath(QStringLiteral("veri")),
                         QStringLiteral("--host=" ZELVANO_SAHTE_UYGULAMA), QStringLiteral("--ekran=:99")});
    // The system data folder is created here, before any supervisor starts the app.
    ASSERT_TRUE(QDir().mkpath(_ayarlar.sistemVeriKlasoru()));
  }
  void TearDown() override { qunsetenv("SAHTE_KAYIT"); }

  int baslangiclar() const {
    // Each start of the fake app leaves one .json file, so the count of these files is the number
    // of starts.
    return static_cast<int>(QDir(_kayit).entryList({QStringLiteral("*.json")}, QDir::Files).size());
  }
  void davranis(const QByteArray& ne) { ASSERT_TRUE(dosyaYaz(QDir(_kayit).filePath(QStringLiteral("davranis")), ne)); }

  QTemporaryDir _tmp;
  QString _kayit;
  GozetmenAyarlari _ayarlar;
  // _tmp is declared before _gunluk, so it exists by the time the log path is taken from it.
  Gunluk _gunluk{_tmp.filePath(QStringLiteral("gunluk.txt"))};
  ElleZaman _zaman;
};

}  // namespace

TEST_F(GozetmenIcTest, YenidenBaslatmaBeklemeleriVeSaglikliCalismadanSonraSifirlanma) {
  // With this instruction the fake app exits with status 0 at once, so every run is short.
  davranis("cik 0");
  Gozetmen g(_ayarlar, _gunluk, [] { return XEkrani{QStringLiteral(":99"), std::nullopt}; }, _zaman.saat(),
             _zaman.zamanlayici());
  int basladi = 0;
  QObject::connect(&g, &Gozetmen::basladi, [&] { ++basladi; });
  g.baslat();
  std::vector<ms> beklemeler;
  for (int i = 0; i < 6; ++i) {
    // The run ends at once: the supervisor asks for the next wait.
    ASSERT_TRUE(bekle([&] { return !_zaman.bekleyenler.empty(); }, 10000)) << i;
    // Each short run queues the next wait; running six timers gives six restarts on top of the
    // start made by baslat.
    beklemeler.push_back(_zaman.calistir());
  }
  EXPECT_EQ(beklemeler, (std::vector<ms>{1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 30000ms}));
  // The run started by the last timer lasts a minute on the supervisor's clock: healthy.
  _zaman.an += 60000ms;
  ASSERT_TRUE(bekle([&] { return !_zaman.bekleyenler.empty(); }, 10000));
  EXPECT_EQ(_zaman.bekleyenler.front().sure, 1000ms);
  // One start from baslat plus six from the timers gives 7, and the basladi signal is sent once
  // for each.
  EXPECT_EQ(baslangiclar(), 7);
  EXPECT_EQ(basladi, 7);

  // Stopped while waiting: no further start, `bitti` at once.
  bool bitti = false;
  QObject::connect(&g, &Gozetmen::bitti, [&] { bitti = true; });
  // Stopping while a restart timer is pending sends bitti, and running that leftover timer starts
  // nothing.
  g.durdur();
  ASSERT_TRUE(bekle([&] { return bitti; }, 5000));
  _zaman.calistir();
  EXPECT_EQ(baslangiclar(), 7);
  EXPECT_EQ(g.cocukPid(), 0);
}

TEST_F(GozetmenIcTest, EkranYokkenIlkBeklemeyleYenidenBakar) {
  int sorgu = 0;
  std::optional<XEkrani> ekran;
  Gozetmen g(_ayarlar, _gunluk, [&] {
    ++sorgu;
    return ekran;
  }, _zaman.saat(), _zaman.zamanlayici());
  g.baslat();
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(_zaman.bekleyenler.size(), 1u);
    // No doubling while there is nothing to run.
    EXPECT_EQ(_zaman.calistir(), 1000ms);
  }
  // The one query made by baslat plus one for each of the five timers gives 6.
  EXPECT_EQ(sorgu, 6);
  EXPECT_EQ(baslangiclar(), 0);
  ekran = XEkrani{QStringLiteral(":99"), std::nullopt};
  // Once a display exists, the next timer starts the app.
  _zaman.calistir();
  ASSERT_TRUE(bekle([&] { return baslangiclar() == 1; }, 10000));
  EXPECT_GT(g.cocukPid(), 0);
  bool bitti = false;
  QObject::connect(&g, &Gozetmen::bitti, [&] { bitti = true; });
  g.durdur();
  ASSERT_TRUE(bekle([&] { return bitti; }, 10000));
}

TEST_F(GozetmenIcTest, DurdurmaSigtermGonderirDinlemeyeniSureSonundaOldurur) {
  Gozetmen g(_ayarlar, _gunluk, [] { return XEkrani{QStringLiteral(":99"), std::nullopt}; }, _zaman.saat(),
             _zaman.zamanlayici());
  // First a well-behaved run: it ends on SIGTERM alone.
  {
    g.baslat();
    ASSERT_TRUE(bekle([&] { return baslangiclar() == 1 && g.cocukPid() > 0; }, 10000));
    const qint64 pid = g.cocukPid();
    bool bitti = false;
    QObject::connect(&g, &Gozetmen::bitti, [&] { bitti = true; });
    // durdur queues a 5000 ms grace timer; the fake app ends on SIGTERM alone and leaves
    // <pid>.bitti on its way out.
    g.durdur();
    ASSERT_EQ(_zaman.bekleyenler.size(), 1u);
    EXPECT_EQ(_zaman.bekleyenler.front().sure, 5000ms);
    ASSERT_TRUE(bekle([&] { return bitti; }, 10000));
    EXPECT_TRUE(QFileInfo::exists(QDir(_kayit).filePath(QStringLiteral("%1.bitti").arg(pid))));
    // The grace timer comes too late to do anything.
    _zaman.calistir();
    EXPECT_FALSE(yasiyor(pid));
  }
}

TEST_F(GozetmenIcTest, SigtermiDuymayanSureSonundaOldurulur) {
  // With this instruction the fake app ignores SIGTERM.
  davranis("sigterm-yoksay");
  Gozetmen g(_ayarlar, _gunluk, [] { return XEkrani{QStringLiteral(":99"), std::nullopt}; }, _zaman.saat(),
             _zaman.zamanlayici());
  g.baslat();
  ASSERT_TRUE(bekle([&] { return baslangiclar() == 1 && g.cocukPid() > 0; }, 10000));
  const qint64 pid = g.cocukPid();
  bool bitti = false;
  QObject::connect(&g, &Gozetmen::bitti, [&] { bitti = true; });
  g.durdur();
  // It does not listen: still there a moment later.
  EXPECT_FALSE(bekle([&] { return bitti; }, 300));
  EXPECT_TRUE(yasiyor(pid));
  ASSERT_EQ(_zaman.bekleyenler.size(), 1u);
  // The grace timer ends the app by force.
  _zaman.calistir();
  ASSERT_TRUE(bekle([&] { return bitti; }, 10000));
  EXPECT_FALSE(yasiyor(pid));
  // The app was killed without going through its own exit, so it left no .bitti file.
  EXPECT_FALSE(QFileInfo::exists(QDir(_kayit).filePath(QStringLiteral("%1.bitti").arg(pid))));
}
