// Service control on Linux through the platform interface, with a stand-in
// "systemctl" (and "pkexec") first on PATH: each operation's command line and
// how the answers map to its result.
#include "GeciciOrtam.h"
#include "Yardimcilar.h"
#include "platform/Hizmet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The unit name that ends every systemctl command line these tests expect.
const QString birim = QStringLiteral("zelvano-hizmet.service");
const QStringList durumKomutu{QStringLiteral("show"), QStringLiteral("--property=LoadState"),
                              QStringLiteral("--property=ActiveState"), birim};
const QStringList execKomutu{QStringLiteral("show"), QStringLiteral("--property=ExecStart"), birim};

// Answers by the joined arguments: "cevap/<key>.cikti" (standard output), ".kod"
// (exit code), ".bekle" (seconds to hang first); "<key>.<n>.*" answers the n-th
// such call only.
constexpr const char* sahteSystemctl = R"SH(d=$(dirname "$0")
KAYIT
ad=$(printf '%s' "$*" | tr -c 'A-Za-z0-9' '_')
sayac="$d/cevap/$ad.sayac"
n=$(( $(cat "$sayac" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$sayac"
c="$d/cevap/$ad"
[ -f "$c.$n.cikti" ] && c="$c.$n"
[ -f "$c.bekle" ] && exec sleep "$(cat "$c.bekle")"
[ -f "$c.cikti" ] || { echo "no answer for: $*" >&2; exit 1; }
cat "$c.cikti"
exit "$(cat "$c.kod" 2>/dev/null || echo 0)"
)SH";

// Records, then either answers with the code in "pkexec.kod" (the user
// declined) or runs the program as the administrator would.
constexpr const char* sahtePkexec = R"SH(d=$(dirname "$0")
KAYIT
[ -f "$d/pkexec.kod" ] && exit "$(cat "$d/pkexec.kod")"
exec "$@"
)SH";

// The install script next to the application: records and exits with "kur.kod".
constexpr const char* sahteKurulum = R"SH(d=$(dirname "$0")
KAYIT
exit "$(cat "$d/kur.kod" 2>/dev/null || echo 0)"
)SH";

// Replaces the word KAYIT in a script body with `kayitSatiri` followed by `>>
// "$d/<kayitDosyasi>"`. Each script therefore appends a line to a record file in its own folder
// ($d).
QByteArray kayitli(const char* govde, const char* kayitDosyasi) {
  return QByteArray(govde).replace("KAYIT", QByteArray(kayitSatiri) + " >> \"$d/" + kayitDosyasi + "\"");
}

class HizmetLinuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_tmp.isValid());
    _bin = _tmp.filePath(QStringLiteral("bin"));
    _uygulamaKlasoru = _tmp.filePath(QStringLiteral("opt/zelvano"));
    ASSERT_TRUE(QDir().mkpath(_bin + QStringLiteral("/cevap")));
    ASSERT_TRUE(QDir().mkpath(_uygulamaKlasoru));
    ASSERT_TRUE(betikYaz(_bin + QStringLiteral("/systemctl"), kayitli(sahteSystemctl, "systemctl.kayit")));
    ASSERT_TRUE(betikYaz(_bin + QStringLiteral("/pkexec"), kayitli(sahtePkexec, "pkexec.kayit")));
    _uygulama = _uygulamaKlasoru + QStringLiteral("/ZelvanoApp");
    ASSERT_TRUE(betikYaz(_uygulama, "exit 0\n"));
    ASSERT_TRUE(betikYaz(_uygulamaKlasoru + QStringLiteral("/zelvano-hizmet"), "exit 0\n"));
    ASSERT_TRUE(betikYaz(_uygulamaKlasoru + QStringLiteral("/hizmet-kur.sh"), kayitli(sahteKurulum, "kur.kayit")));
    _yol.emplace("PATH", (_bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
  }

  // The `bekleyici` only records each wait it is asked for and returns at once, so `onar`'s
  // polling costs no real time and tests can compare `_beklemeler`. The query time is 2000 ms. An
  // empty `sunucu` by default; `--sunucu` then does not reach the install script.
  std::unique_ptr<Hizmet> hizmet(QString sunucu = {}) {
    HizmetSecenekleri s;
    s.uygulamaYolu = _uygulama;
    s.sunucu = std::move(sunucu);
    s.sorguSuresi = 2000ms;
    s.bekleyici = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
      _beklemeler.push_back(ms);
      co_return;
    };
    return Hizmet::platform(std::move(s));
  }

  // The answer of the stand-in to `argumanlar` (`n`: only the n-th such call).
  void cevap(const QStringList& argumanlar, const QByteArray& cikti, int kod = 0, int n = 0) {
    // Builds the same key as the script's `tr -c 'A-Za-z0-9' '_'`: arguments joined by spaces, and
    // every character that is not an ASCII letter or digit turned into '_'. `durumKomutu` becomes
    // "show___property_LoadState___property_ActiveState_zelvano_hizmet_service".
    QString ad;
    for (const QChar c : argumanlar.join(QLatin1Char(' ')))
      ad += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    // With n = 2 the files are `<key>.2.cikti` and `<key>.2.kod`, which the script uses only on
    // its second call with these arguments; other calls fall back to the files without a number.
    if (n > 0) ad += QStringLiteral(".%1").arg(n);
    const QString kok = _bin + QStringLiteral("/cevap/") + ad;
    ASSERT_TRUE(dosyaYaz(kok + QStringLiteral(".cikti"), cikti));
    ASSERT_TRUE(dosyaYaz(kok + QStringLiteral(".kod"), QByteArray::number(kod)));
  }
  void durumCevabi(const QByteArray& yuk, const QByteArray& etkin, int n = 0) {
    cevap(durumKomutu, "LoadState=" + yuk + "\nActiveState=" + etkin + "\n", 0, n);
  }

  QList<QStringList> systemctlCagrilari() const { return cagrilar(_bin + QStringLiteral("/systemctl.kayit")); }
  QList<QStringList> pkexecCagrilari() const { return cagrilar(_bin + QStringLiteral("/pkexec.kayit")); }
  QList<QStringList> kurulumCagrilari() const { return cagrilar(_uygulamaKlasoru + QStringLiteral("/kur.kayit")); }
  // Removes the systemctl record and every call counter, so the next call counts as number 1
  // again; the answer files stay.
  void kayitlariSil() {
    QFile::remove(_bin + QStringLiteral("/systemctl.kayit"));
    QDir c(_bin + QStringLiteral("/cevap"));
    for (const QString& f : c.entryList({QStringLiteral("*.sayac")}, QDir::Files)) c.remove(f);
  }

  QTemporaryDir _tmp;
  QString _bin;
  QString _uygulamaKlasoru;
  QString _uygulama;
  std::optional<OrtamDegiskeni> _yol;
  std::vector<std::chrono::milliseconds> _beklemeler;
};

}  // namespace

TEST_F(HizmetLinuxTest, DurumSystemctlShowCevabindanOkunur) {
  struct Durum {
    QByteArray cikti;
    int kod;
    HizmetDurumu beklenen;
  };
  const std::vector<Durum> tablo{
      {"LoadState=loaded\nActiveState=active\n", 0, HizmetDurumu::calisiyor},
      {"LoadState=loaded\nActiveState=reloading\n", 0, HizmetDurumu::calisiyor},
      {"LoadState=loaded\nActiveState=inactive\n", 0, HizmetDurumu::durdu},
      {"LoadState=loaded\nActiveState=failed\n", 0, HizmetDurumu::durdu},
      // Starting or stopping reads as stopped.
      {"LoadState=loaded\nActiveState=activating\n", 0, HizmetDurumu::durdu},
      {"LoadState=loaded\nActiveState=deactivating\n", 0, HizmetDurumu::durdu},
      {"LoadState=masked\nActiveState=inactive\n", 0, HizmetDurumu::durdu},
      {"LoadState=not-found\nActiveState=inactive\n", 0, HizmetDurumu::yok},
      {"LoadState=loaded\nActiveState=something-new\n", 0, HizmetDurumu::bilinmiyor},
      {"", 0, HizmetDurumu::bilinmiyor},
      {"garbage\n", 0, HizmetDurumu::bilinmiyor},
      // No systemd as PID 1, no bus.
      {"", 1, HizmetDurumu::bilinmiyor},
      {"LoadState=loaded\nActiveState=active\n", 1, HizmetDurumu::bilinmiyor},
  };
  auto h = hizmet();
  // Each row starts from clean counters and records, so every `durum()` makes exactly one `show`
  // call.
  for (const Durum& d : tablo) {
    kayitlariSil();
    cevap(durumKomutu, d.cikti, d.kod);
    EXPECT_EQ(bitir(h->durum()), d.beklenen) << d.cikti.toStdString() << " / " << d.kod;
    ASSERT_EQ(systemctlCagrilari(), QList<QStringList>{durumKomutu});
  }
}

TEST_F(HizmetLinuxTest, SystemctlYokYaDaAsiliKalirsaBilinmiyor) {
  auto h = hizmet();
  {
    // PATH points at a folder that does not exist, so no systemctl is found at all; this holds
    // only inside this block.
    OrtamDegiskeni bos("PATH", QFile::encodeName(_tmp.filePath(QStringLiteral("hicbiri"))));
    EXPECT_EQ(bitir(h->durum()), HizmetDurumu::bilinmiyor);
    EXPECT_FALSE(bitir(h->buKurulumun()));
  }
  // Hangs: given up after the query time, the tool is killed.
  ASSERT_TRUE(dosyaYaz(_bin + QStringLiteral("/cevap/show___property_LoadState___property_ActiveState_zelvano_hizmet_service.bekle"),
                       "30"));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(bitir(h->durum()), HizmetDurumu::bilinmiyor);
  EXPECT_LT(t.elapsed(), 6000);
  EXPECT_GE(t.elapsed(), 1900);
}

TEST_F(HizmetLinuxTest, BuKurulumunUnitinExecStartYolundanAnlasilir) {
  auto h = hizmet();
  // Mimics what `systemctl show --property=ExecStart` prints. Only the `--host=` path changes
  // between the cases.
  auto execStart = [](const QString& host) {
    return QStringLiteral("ExecStart={ path=/opt/zelvano/zelvano-hizmet ; argv[]=/opt/zelvano/zelvano-hizmet "
                          "--host=%1 --veri-koku=/var/lib/Zelvano --grup=zelvano ; ignore_errors=no ; "
                          "start_time=[n/a] ; stop_time=[n/a] ; pid=0 ; code=(null) ; status=0/0 }\n")
        .arg(host)
        .toUtf8();
  };
  cevap(execKomutu, execStart(_uygulama));
  EXPECT_TRUE(bitir(h->buKurulumun()));
  EXPECT_EQ(systemctlCagrilari(), QList<QStringList>{execKomutu});

  // Another installation's executable.
  cevap(execKomutu, execStart(QStringLiteral("/usr/lib/zelvano/ZelvanoApp")));
  EXPECT_FALSE(bitir(h->buKurulumun()));
  // No such unit: an empty property.
  cevap(execKomutu, "ExecStart=\n");
  EXPECT_FALSE(bitir(h->buKurulumun()));
  // systemctl fails.
  cevap(execKomutu, execStart(_uygulama), 1);
  EXPECT_FALSE(bitir(h->buKurulumun()));

  // The application started through a link: the unit may name the link or the real file.
  const QString baglanti = _tmp.filePath(QStringLiteral("ZelvanoApp"));
  ASSERT_TRUE(QFile::link(_uygulama, baglanti));
  HizmetSecenekleri s;
  s.uygulamaYolu = baglanti;
  auto b = Hizmet::platform(s);
  cevap(execKomutu, execStart(_uygulama));
  // With the application reached through a link, a unit naming either the real file or the link is
  // accepted.
  EXPECT_TRUE(bitir(b->buKurulumun()));
  cevap(execKomutu, execStart(baglanti));
  EXPECT_TRUE(bitir(b->buKurulumun()));
}

TEST(HizmetEslesir, UnitSatirindakiHostYolu) {
  const QString exe = QStringLiteral("/opt/zelvano/ZelvanoApp");
  EXPECT_TRUE(Hizmet::hizmetEslesir(QStringLiteral("argv[]=/x/zelvano-hizmet --host=/opt/zelvano/ZelvanoApp ;"), exe));
  // The unit file's own spelling: each argument quoted.
  EXPECT_TRUE(Hizmet::hizmetEslesir(
      QStringLiteral("ExecStart=\"/x/zelvano-hizmet\" \"--host=/opt/zelvano/ZelvanoApp\" \"--grup=zelvano\""), exe));
  EXPECT_TRUE(Hizmet::hizmetEslesir(QStringLiteral("x --host=\"/opt/zelvano/ZelvanoApp\" y"), exe));
  // One spelling of the same path.
  EXPECT_TRUE(Hizmet::hizmetEslesir(QStringLiteral("x --host=/opt//zelvano/./ZelvanoApp/"), exe));
  EXPECT_TRUE(Hizmet::hizmetEslesir(QStringLiteral("x --host=/opt/bin/../zelvano/ZelvanoApp"), exe));
  EXPECT_TRUE(Hizmet::hizmetEslesir(QStringLiteral("x \"--host=/opt/my apps/ZelvanoApp\""),
                                    QStringLiteral("/opt/my apps/ZelvanoApp")));
  // Letter case matters on Linux; a longer name is another file.
  EXPECT_FALSE(Hizmet::hizmetEslesir(QStringLiteral("x --host=/opt/zelvano/zelvanoapp"), exe));
  EXPECT_FALSE(Hizmet::hizmetEslesir(QStringLiteral("x --host=/opt/zelvano/ZelvanoApp2"), exe));
  // Only a whole argument counts, and only the first one.
  EXPECT_FALSE(Hizmet::hizmetEslesir(QStringLiteral("x --xhost=/opt/zelvano/ZelvanoApp"), exe));
  EXPECT_FALSE(Hizmet::hizmetEslesir(
      QStringLiteral("x --host=/usr/lib/zelvano/ZelvanoApp --host=/opt/zelvano/ZelvanoApp"), exe));
  // An empty `--host=` value, or a path that is not absolute, never matches, even when it equals
  // the given executable's name.
  EXPECT_FALSE(Hizmet::hizmetEslesir(QStringLiteral("x --host= y"), exe));
  EXPECT_FALSE(Hizmet::hizmetEslesir(QStringLiteral("x --host=ZelvanoApp"), QStringLiteral("ZelvanoApp")));
  EXPECT_FALSE(Hizmet::hizmetEslesir(QStringLiteral("x /opt/zelvano/ZelvanoApp"), exe));
  EXPECT_FALSE(Hizmet::hizmetEslesir({}, exe));
  EXPECT_FALSE(Hizmet::hizmetEslesir(QStringLiteral("x --host=/opt/zelvano/ZelvanoApp"), {}));
}

TEST_F(HizmetLinuxTest, HizmetProgramiUygulamaninYanindadir) {
  auto h = hizmet();
  EXPECT_EQ(h->exeYolu(), _uygulamaKlasoru + QStringLiteral("/zelvano-hizmet"));
  // `paketteVar` depends on `hizmet-kur.sh` next to the application: a missing file gives false,
  // and so does a plain file that is not executable.
  EXPECT_TRUE(h->paketteVar());
  ASSERT_TRUE(QFile::remove(_uygulamaKlasoru + QStringLiteral("/hizmet-kur.sh")));
  EXPECT_FALSE(h->paketteVar());
  const QString kur = _uygulamaKlasoru + QStringLiteral("/hizmet-kur.sh");
  ASSERT_TRUE(dosyaYaz(kur, "#!/bin/sh\n"));  // there, but not executable
  EXPECT_FALSE(h->paketteVar());
}

TEST_F(HizmetLinuxTest, OnarEksikDosyayiSoyler) {
  ASSERT_TRUE(QFile::remove(_uygulamaKlasoru + QStringLiteral("/zelvano-hizmet")));
  auto h = hizmet();
  // `zelvano-hizmet` is checked before `hizmet-kur.sh`. A missing file is reported before anything
  // runs, so neither pkexec nor systemctl is called.
  EXPECT_EQ(bitir(h->onar()), QStringLiteral("Hizmet dosyası (zelvano-hizmet) uygulamanın yanında bulunamadı."));
  ASSERT_TRUE(betikYaz(_uygulamaKlasoru + QStringLiteral("/zelvano-hizmet"), "exit 0\n"));
  ASSERT_TRUE(QFile::remove(_uygulamaKlasoru + QStringLiteral("/hizmet-kur.sh")));
  EXPECT_EQ(bitir(h->onar()), QStringLiteral("Hizmet dosyası (hizmet-kur.sh) uygulamanın yanında bulunamadı."));
  EXPECT_TRUE(pkexecCagrilari().isEmpty());
  EXPECT_TRUE(systemctlCagrilari().isEmpty());
}

TEST_F(HizmetLinuxTest, OnarYoneticiIzniVerilmezse) {
  // pkexec ending with 126 or with 127 gives the same "permission not given" message, and the
  // install script is never reached.
  for (const int kod : {126, 127}) {
    ASSERT_TRUE(dosyaYaz(_bin + QStringLiteral("/pkexec.kod"), QByteArray::number(kod)));
    auto h = hizmet(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(bitir(h->onar()), QStringLiteral("Yönetici izni verilmedi.")) << kod;
  }
  // The install script with this executable's path, as an argument list.
  const QStringList beklenen{_uygulamaKlasoru + QStringLiteral("/hizmet-kur.sh"),
                             QStringLiteral("--host=") + _uygulama, QStringLiteral("--sunucu=http://127.0.0.1:9")};
  EXPECT_EQ(pkexecCagrilari(), (QList<QStringList>{beklenen, beklenen}));
  EXPECT_TRUE(kurulumCagrilari().isEmpty());
  EXPECT_TRUE(systemctlCagrilari().isEmpty());
}

TEST_F(HizmetLinuxTest, OnarKurarVeHizmetCalisanaKadarBekler) {
  // The first two status checks answer "activating" and the third "active": three queries with a
  // 500 ms wait between each pair, so two waits.
  durumCevabi("loaded", "activating", 1);
  durumCevabi("loaded", "activating", 2);
  durumCevabi("loaded", "active");
  auto h = hizmet();
  EXPECT_EQ(bitir(h->onar()), std::nullopt);
  EXPECT_EQ(pkexecCagrilari(),
            (QList<QStringList>{{_uygulamaKlasoru + QStringLiteral("/hizmet-kur.sh"), QStringLiteral("--host=") + _uygulama}}));
  EXPECT_EQ(kurulumCagrilari(), (QList<QStringList>{{QStringLiteral("--host=") + _uygulama}}));
  EXPECT_EQ(systemctlCagrilari(), (QList<QStringList>{durumKomutu, durumKomutu, durumKomutu}));
  EXPECT_EQ(_beklemeler, (std::vector<std::chrono::milliseconds>{500ms, 500ms}));
}

// The status is already "active" at the first check, so there is one query and no wait.
TEST_F(HizmetLinuxTest, OnarZatenCalisanHizmetteIlkDenetimdeBiter) {
  durumCevabi("loaded", "active");
  auto h = hizmet();
  EXPECT_EQ(bitir(h->onar()), std::nullopt);
  EXPECT_EQ(systemctlCagrilari().size(), 1);
  EXPECT_TRUE(_beklemeler.empty());
}

TEST_F(HizmetLinuxTest, OnarHizmetCalismazsaYaDaBetikBasarisizsaKurulamadi) {
  const QString kurulamadi = QStringLiteral("Hizmet kurulamadı. Ayrıntı: journalctl -u zelvano-hizmet");
  durumCevabi("loaded", "failed");
  auto h = hizmet();
  EXPECT_EQ(bitir(h->onar(), 30000), kurulamadi);
  // 40 checks, 500 ms apart: about 20 seconds.
  EXPECT_EQ(systemctlCagrilari().size(), Hizmet::onarDenemeSayisi);
  EXPECT_EQ(_beklemeler.size(), static_cast<size_t>(Hizmet::onarDenemeSayisi - 1));

  kayitlariSil();
  // The install script exits with 1, so `onar` reports failure without any status query.
  ASSERT_TRUE(dosyaYaz(_uygulamaKlasoru + QStringLiteral("/kur.kod"), "1"));
  EXPECT_EQ(bitir(h->onar()), kurulamadi);
  EXPECT_TRUE(systemctlCagrilari().isEmpty());
}
