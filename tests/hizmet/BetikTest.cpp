// scripts/hizmet-kur.sh and hizmet-kaldir.sh with stand-ins for the system
// tools first on PATH (systemctl, getent, groupadd, groupdel, usermod) and a
// private unit folder and data root: what they write, what they call, and
// that running them twice changes nothing more.
#include "GeciciOrtam.h"
#include "Yardimcilar.h"
#include "platform/Hizmet.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString birim = QStringLiteral("zelvano-hizmet.service");

class BetikTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the whole test body when not run as root.
    if (::geteuid() != 0) GTEST_SKIP() << "the scripts refuse to run without root";
    ASSERT_TRUE(_tmp.isValid());
    _bin = _tmp.filePath(QStringLiteral("bin"));
    _uygulamaKlasoru = _tmp.filePath(QStringLiteral("opt/zelvano"));
    _birimKlasoru = _tmp.filePath(QStringLiteral("systemd"));
    _veri = _tmp.filePath(QStringLiteral("veri"));
    ASSERT_TRUE(QDir().mkpath(_bin));
    ASSERT_TRUE(QDir().mkpath(_uygulamaKlasoru));
    // Every logging fake ends with this redirection, so each call adds one entry to <tool>.kayit
    // in the fake's own folder.
    const QByteArray kayit = QByteArray(kayitSatiri) + " >> \"$(dirname \"$0\")/$(basename \"$0\").kayit\"\n";
    ASSERT_TRUE(betikYaz(_bin + QStringLiteral("/systemctl"), kayit));
    ASSERT_TRUE(betikYaz(_bin + QStringLiteral("/usermod"), kayit));
    // The group exists once groupadd made it.
    ASSERT_TRUE(betikYaz(_bin + QStringLiteral("/groupadd"), kayit + "touch \"$(dirname \"$0\")/grup-var\"\n"));
    // Removes the marker, so a later getent group lookup fails again.
    ASSERT_TRUE(betikYaz(_bin + QStringLiteral("/groupdel"), kayit + "rm -f \"$(dirname \"$0\")/grup-var\"\n"));
    // The fake getent answers for a group only after groupadd has left its marker, and for passwd
    // only for uid 0, which it maps to root; anything else exits 2, the status getent uses for a
    // key that is not found.
    ASSERT_TRUE(betikYaz(_bin + QStringLiteral("/getent"),
                         "d=$(dirname \"$0\")\n"
                         "case \"$1\" in\n"
                         "  group) [ -f \"$d/grup-var\" ] || exit 2; echo \"$2:x:990:\" ;;\n"
                         "  passwd) [ \"$2\" = 0 ] || exit 2; echo 'root:x:0:0:root:/root:/bin/sh' ;;\n"
                         "  *) exit 2 ;;\n"
                         "esac\n"));
    _uygulama = _uygulamaKlasoru + QStringLiteral("/ZelvanoApp");
    _hizmet = _uygulamaKlasoru + QStringLiteral("/zelvano-hizmet");
    ASSERT_TRUE(betikYaz(_uygulama, "exit 0\n"));
    ASSERT_TRUE(betikYaz(_hizmet, "exit 0\n"));
  }

  // Runs a script of the repository; returns its exit code (-1: did not end).
  int calistir(const char* betik, const QStringList& argumanlar, const QMap<QString, QString>& ek = {}) {
    QProcess p;
    auto ortam = QProcessEnvironment::systemEnvironment();
    // Prepends the fake tools to PATH so they are found before the system ones.
    ortam.insert(QStringLiteral("PATH"), _bin + QLatin1Char(':') + ortam.value(QStringLiteral("PATH")));
    // Drops the caller's sudo or pkexec identity so the outer environment cannot pick the user who
    // joins the group; ek is applied after this, so a test can set PKEXEC_UID itself.
    ortam.remove(QStringLiteral("SUDO_USER"));
    ortam.remove(QStringLiteral("PKEXEC_UID"));
    for (auto it = ek.begin(); it != ek.end(); ++it) ortam.insert(it.key(), it.value());
    p.setProcessEnvironment(ortam);
    // Merged channels put the script's error messages into _cikti as well, where checks such as
    // "cannot carry" look for them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ZELVANO_KAYNAK_KOKU "/scripts/") + QString::fromLatin1(betik), argumanlar);
    // A run still going after 30000 ms is killed and reported as -1; in that case _cikti keeps the
    // previous run's output.
    if (!p.waitForFinished(30000)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    _cikti = QString::fromUtf8(p.readAll());
    // A crash is also reported as -1, so no exit code is mistaken for a real one.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // Always passes the four temporary paths and appends any extra options after them.
  int kur(const QStringList& ekler = {}, const QMap<QString, QString>& ortam = {}) {
    return calistir("hizmet-kur.sh",
                    QStringList{QStringLiteral("--host=") + _uygulama, QStringLiteral("--hizmet=") + _hizmet,
                                QStringLiteral("--veri-koku=") + _veri,
                                QStringLiteral("--birim-klasoru=") + _birimKlasoru} +
                        ekler,
                    ortam);
  }
  int kaldir(const QStringList& ekler = {}) {
    return calistir("hizmet-kaldir.sh", QStringList{QStringLiteral("--veri-koku=") + _veri,
                                                    QStringLiteral("--birim-klasoru=") + _birimKlasoru} +
                                            ekler);
  }

  // Returns the calls logged for one fake tool, one argument list per call.
  QList<QStringList> cagri(const char* arac) const {
    return cagrilar(_bin + QLatin1Char('/') + QString::fromLatin1(arac) + QStringLiteral(".kayit"));
  }
  // Clears the call logs so a later run's calls are counted alone; getent logs nothing, so it is
  // not in this list.
  void cagrilariSil() {
    for (const char* a : {"systemctl", "usermod", "groupadd", "groupdel"})
      QFile::remove(_bin + QLatin1Char('/') + QString::fromLatin1(a) + QStringLiteral(".kayit"));
  }
  QString birimYolu() const { return _birimKlasoru + QLatin1Char('/') + birim; }

  QTemporaryDir _tmp;
  QString _bin, _uygulamaKlasoru, _birimKlasoru, _veri, _uygulama, _hizmet, _cikti;
};

// lstat reports a symlink itself rather than its target; if the call fails, the zero-initialised
// struct is returned, with st_ino and st_mode both 0.
struct stat durumu(const QString& yol) {
  struct stat st {};
  ::lstat(QFile::encodeName(yol).constData(), &st);
  return st;
}

}  // namespace

TEST_F(BetikTest, KurulumBirimiYazarGrubuKurarHizmetiEtkinlestirir) {
  // PKEXEC_UID 0 acts as a pkexec request from uid 0, which the fake getent resolves to root, the
  // user that usermod is expected to add.
  ASSERT_EQ(kur({QStringLiteral("--sunucu=http://127.0.0.1:9")}, {{QStringLiteral("PKEXEC_UID"), QStringLiteral("0")}}),
            0)
      << _cikti.toStdString();
  const QString metin = QString::fromUtf8(dosyaOku(birimYolu()));
  ASSERT_FALSE(metin.isEmpty());
  // No @NAME@ placeholders from the unit template may be left in the written file.
  EXPECT_FALSE(metin.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@")))) << metin.toStdString();
  // Each ExecStart value is double-quoted; the default group zelvano is passed, and --sunucu is
  // passed on exactly as given.
  const QString execStart = QStringLiteral("ExecStart=\"%1\" \"--host=%2\" \"--veri-koku=%3\" \"--grup=zelvano\" "
                                           "\"--sunucu=http://127.0.0.1:9\"")
                                .arg(_hizmet, _uygulama, _veri);
  EXPECT_TRUE(metin.contains(execStart + QLatin1Char('\n'))) << metin.toStdString();
  EXPECT_TRUE(metin.contains(QStringLiteral("\nRestart=always\n")));
  EXPECT_TRUE(metin.contains(QStringLiteral("\nKillMode=mixed\n")));
  EXPECT_TRUE(metin.contains(QStringLiteral("\nWantedBy=graphical.target\n")));
  // The application takes this unit for its own installation.
  EXPECT_TRUE(Hizmet::hizmetEslesir(execStart, _uygulama));
  // Masking with 07777 drops the file-type bits and keeps only the permissions: 0644 for the unit,
  // 0755 for the data root.
  EXPECT_EQ(durumu(birimYolu()).st_mode & 07777, 0644u);
  EXPECT_EQ(durumu(_veri).st_mode & 07777, 0755u);

  EXPECT_EQ(cagri("groupadd"), (QList<QStringList>{{QStringLiteral("--system"), QStringLiteral("zelvano")}}));
  // The user who asked through pkexec joins the group.
  EXPECT_EQ(cagri("usermod"), (QList<QStringList>{{QStringLiteral("-a"), QStringLiteral("-G"), QStringLiteral("zelvano"),
                                                   QStringLiteral("--"), QStringLiteral("root")}}));
  // The unit must be reloaded before it can be enabled and restarted, which is the order expected
  // here.
  EXPECT_EQ(cagri("systemctl"), (QList<QStringList>{{QStringLiteral("daemon-reload")},
                                                    {QStringLiteral("enable"), birim},
                                                    {QStringLiteral("restart"), birim}}));

  // Again: the same unit file (not even rewritten), no new group.
  const ino_t inode = durumu(birimYolu()).st_ino;
  cagrilariSil();
  ASSERT_EQ(kur({QStringLiteral("--sunucu=http://127.0.0.1:9")}), 0) << _cikti.toStdString();
  // An unchanged inode shows that the unit file was left in place, not replaced by a new file.
  EXPECT_EQ(durumu(birimYolu()).st_ino, inode);
  EXPECT_EQ(QString::fromUtf8(dosyaOku(birimYolu())), metin);
  EXPECT_TRUE(cagri("groupadd").isEmpty());
  EXPECT_TRUE(cagri("usermod").isEmpty());
  // systemctl is still called three times on a repeat run, even though the unit did not change.
  EXPECT_EQ(cagri("systemctl").size(), 3);
  // No temporary files left in the unit folder.
  EXPECT_EQ(QDir(_birimKlasoru).entryList(QDir::Files | QDir::Hidden), QStringList{birim});

  // A changed option rewrites the unit.
  ASSERT_EQ(kur(), 0) << _cikti.toStdString();
  // A run without --sunucu rewrites the unit without that option.
  EXPECT_FALSE(QString::fromUtf8(dosyaOku(birimYolu())).contains(QStringLiteral("--sunucu=")));
}

TEST_F(BetikTest, BirimDosyasinaSigmayanDegerleriReddeder) {
  // A % in a path is a specifier character in systemd unit files, so the script must refuse the
  // path rather than write it.
  const QString tuhaf = _uygulamaKlasoru + QStringLiteral("/Zel%vano");
  ASSERT_TRUE(betikYaz(tuhaf, "exit 0\n"));
  EXPECT_NE(calistir("hizmet-kur.sh", {QStringLiteral("--host=") + tuhaf, QStringLiteral("--hizmet=") + _hizmet,
                                       QStringLiteral("--veri-koku=") + _veri,
                                       QStringLiteral("--birim-klasoru=") + _birimKlasoru}),
            0);
  EXPECT_TRUE(_cikti.contains(QStringLiteral("cannot carry"))) << _cikti.toStdString();
  // Each of these runs has one bad value: a quote inside the server, a group that starts with a
  // dash, a relative data root, a host that does not exist, or an unknown option.
  EXPECT_NE(kur({QStringLiteral("--sunucu=http://a\"b")}), 0);
  EXPECT_NE(kur({QStringLiteral("--grup=-rf")}), 0);
  EXPECT_NE(kur({QStringLiteral("--veri-koku=goreli")}), 0);
  EXPECT_NE(calistir("hizmet-kur.sh", {QStringLiteral("--host=") + _tmp.filePath(QStringLiteral("yok")),
                                       QStringLiteral("--hizmet=") + _hizmet,
                                       QStringLiteral("--birim-klasoru=") + _birimKlasoru}),
            0);
  EXPECT_NE(kur({QStringLiteral("--bilinmeyen")}), 0);
  // Across all these refusals no unit was written and no tool was called.
  EXPECT_FALSE(QFileInfo::exists(birimYolu()));
  EXPECT_TRUE(cagri("systemctl").isEmpty());
  EXPECT_TRUE(cagri("groupadd").isEmpty());
}

TEST_F(BetikTest, KaldirmaHizmetiVeKanaliKaldirirVeriyiBirakir) {
  ASSERT_EQ(kur(), 0) << _cikti.toStdString();
  // Builds a channel folder and a piece of data that must survive a plain uninstall.
  ASSERT_TRUE(QDir().mkpath(_veri + QStringLiteral("/oturum/komut")));
  ASSERT_TRUE(QDir().mkpath(_veri + QStringLiteral("/sistem")));
  ASSERT_TRUE(dosyaYaz(_veri + QStringLiteral("/sistem/kimlik.json"), "{}"));
  cagrilariSil();

  ASSERT_EQ(kaldir(), 0) << _cikti.toStdString();
  EXPECT_FALSE(QFileInfo::exists(birimYolu()));
  // The service is stopped and disabled before the reload that forgets the removed unit.
  EXPECT_EQ(cagri("systemctl"), (QList<QStringList>{{QStringLiteral("disable"), QStringLiteral("--now"), birim},
                                                    {QStringLiteral("daemon-reload")}}));
  // Without the channel folder the application starts normally again.
  EXPECT_FALSE(QFileInfo::exists(_veri + QStringLiteral("/oturum")));
  EXPECT_TRUE(QFileInfo::exists(_veri + QStringLiteral("/sistem/kimlik.json")));
  EXPECT_TRUE(cagri("groupdel").isEmpty());

  // Again: nothing left to do.
  cagrilariSil();
  // With no unit left, a repeat uninstall must not call systemctl.
  ASSERT_EQ(kaldir(), 0) << _cikti.toStdString();
  EXPECT_TRUE(cagri("systemctl").isEmpty());

  // Everything, group included.
  ASSERT_EQ(kaldir({QStringLiteral("--verileri-sil"), QStringLiteral("--grubu-sil")}), 0) << _cikti.toStdString();
  // Only --verileri-sil removes the data root, and only --grubu-sil calls groupdel.
  EXPECT_FALSE(QFileInfo::exists(_veri));
  EXPECT_EQ(cagri("groupdel"), (QList<QStringList>{{QStringLiteral("zelvano")}}));

  // A data root of / or a relative path is refused.
  EXPECT_NE(calistir("hizmet-kaldir.sh", {QStringLiteral("--veri-koku=/")}), 0);
  EXPECT_NE(calistir("hizmet-kaldir.sh", {QStringLiteral("--veri-koku=goreli")}), 0);
}
