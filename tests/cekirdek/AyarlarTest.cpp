/*
 * Tests check how Ayarlar::yukle builds settings from command-line arguments and from ayarlar.json
 * in the chosen data folder. They cover the choice of that folder, strict option matching, and the
 * dil value from file or argument. They also cover what kaydet writes back and how errors
 * propagate, plus the extra --arayuz argument added when a shared folder exists. Separate tests
 * check that JsonDosya leaves files readable by their owner only and that passwords can come from
 * files. Every Ayarlar test creates a GeciciOrtam first and keeps it alive for the whole test.
 */
#include "GeciciOrtam.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/JsonDosya.h"
#include "platform/Klasorler.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Failures come out of bitir as exceptions, which the tests for a failing save and a missing
// password file rely on.
std::unique_ptr<Ayarlar> yukle(const QStringList& a) { return bitir(Ayarlar::yukle(a)); }

// Parent folders are created first so the file can go into a data folder that does not exist yet.
// A failed ASSERT here returns only from this helper, not from the calling test.
void dosyaYaz(const QString& yol, const QByteArray& icerik) {
  QDir().mkpath(QFileInfo(yol).absolutePath());
  QFile f(yol);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(icerik);
}

// The status file holds the current password; every file of the program is
// written for its user only, also when it replaces a looser one.
TEST(JsonDosya, YalnizSahibineYazilir) {
  GeciciOrtam ortam;
  const QString yol = ortam.yol("durum.json");
  // Returns the permission bits, or -1 when stat fails, so a missing file never equals 0600.
  const auto kip = [](const QString& y) {
    struct stat st {};
    return ::stat(QFile::encodeName(y).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  };
  // With umask 022 a plain create would give 0644, so seeing 0600 shows that JsonDosya sets the
  // mode itself. The chmod to 0644 checks that rewriting a looser file tightens it again.
  const mode_t eski = ::umask(022);
  JsonDosya::yaz(yol, nlohmann::ordered_json{{"parola", "1234"}});
  EXPECT_EQ(kip(yol), 0600);
  ::chmod(QFile::encodeName(yol).constData(), 0644);
  JsonDosya::yaz(yol, nlohmann::ordered_json{{"parola", "5678"}});
  EXPECT_EQ(kip(yol), 0600);
  ::umask(eski);
  EXPECT_EQ(JsonDosya::oku(yol)->value("parola", ""), "5678");
}

TEST(Ayarlar, SecenekYokkenVarsayilanlar) {
  GeciciOrtam ortam;
  auto a = yukle({});
  EXPECT_EQ(a->veriKlasoru, Klasorler::destekKlasoru());
  EXPECT_TRUE(QDir(a->veriKlasoru).exists());
  EXPECT_EQ(a->sunucu, Ayarlar::varsayilanSunucu());
  EXPECT_EQ(a->kanal, 1);
  EXPECT_EQ(a->uzakParola, QString());
  EXPECT_FALSE(a->dil.has_value());
  EXPECT_FALSE(a->sistem || a->reklamYok || a->arayuz || a->otomatikKabul || a->girdiKuru);
  EXPECT_EQ(a->ayarDosyasi, QDir(a->veriKlasoru).filePath("ayarlar.json"));
  EXPECT_TRUE(a->argumanlar.isEmpty());
}

// --veri wins over --profil in either order. An empty profile name still gives "profil-". With
// repeats, the first --profil wins, so --profil=a --profil=b gives profil-a. Each chosen folder
// must be created by yukle.
TEST(Ayarlar, VeriKlasoruSecimi) {
  GeciciOrtam ortam;
  const QString destek = Klasorler::destekKlasoru();
  const QString baska = ortam.yol("baska/veri");
  struct Durum {
    QStringList argumanlar;
    QString beklenen;
  } durumlar[] = {
      {{"--profil=ev"}, QDir(destek).filePath("profil-ev")},
      {{"--profil=ev", "--veri=" + baska}, baska},
      {{"--veri=" + baska, "--profil=ev"}, baska},
      {{"--profil="}, QDir(destek).filePath("profil-")},
      {{"--profil=a", "--profil=b"}, QDir(destek).filePath("profil-a")},
  };
  for (const auto& d : durumlar) {
    auto a = yukle(d.argumanlar);
    EXPECT_EQ(a->veriKlasoru, d.beklenen) << d.argumanlar.join(' ').toStdString();
    EXPECT_TRUE(QDir(d.beklenen).exists());
  }
}

TEST(Ayarlar, SecenekBicimleriVeTureyenDegerler) {
  GeciciOrtam ortam;
  auto a = yukle({"--sunucu=http://127.0.0.1:9//", "--sunucu=http://ikinci", "--parola=abc", "--otomatik-kabul",
                  "--durum-dosyasi=/tmp/d.json", "--girdi-kuru", "--kanal=beta", "--otomatik-guncelle",
                  "--guncelleme-dogrula=1.2.3", "--uzak-baglan=123456789", "--uzak-parola=", "--kvkk-otomatik",
                  "--sistem", "--hizli-destek", "--tani-gunlugu=/tmp/g.log", "--bilinmeyen", "--veri=" + ortam.yol("v")});
  EXPECT_EQ(a->sunucu, "http://127.0.0.1:9//");
  EXPECT_EQ(a->sunucuKoku(), "http://127.0.0.1:9");
  EXPECT_EQ(a->parola, QString("abc"));
  EXPECT_TRUE(a->otomatikKabul);
  EXPECT_EQ(a->durumDosyasi, QString("/tmp/d.json"));
  EXPECT_TRUE(a->girdiKuru);
  EXPECT_EQ(a->kanal, 2);
  EXPECT_TRUE(a->otomatikGuncelle);
  EXPECT_EQ(a->guncellemeDogrula, QString("1.2.3"));
  EXPECT_EQ(a->uzakBaglanNo, QString("123456789"));
  EXPECT_EQ(a->uzakParola, QString());
  EXPECT_TRUE(a->kvkkOtomatik);
  EXPECT_TRUE(a->sistem);
  EXPECT_TRUE(a->reklamYok);  // system mode implies no ads
  EXPECT_TRUE(a->hizliDestek);
  EXPECT_EQ(a->taniGunlugu, QString("/tmp/g.log"));
  EXPECT_TRUE(a->argumanlar.contains("--bilinmeyen"));
  EXPECT_FALSE(a->arayuz);
}

// Only the exact lower-case name and value "beta" change the channel. A different case, a suffix
// or a trailing space all leave the default of 1.
TEST(Ayarlar, KanalYalnizcaTamMetinle) {
  GeciciOrtam ortam;
  for (const QString& arg : {QString("--kanal=BETA"), QString("--KANAL=beta"), QString("--kanal=beta2"),
                             QString("--kanal=beta ")})
    EXPECT_EQ(yukle({arg})->kanal, 1) << arg.toStdString();
  EXPECT_TRUE(yukle({"--reklam-yok"})->reklamYok);
}

// An argument overrides the file's dil. A non-string dil, a top-level array, broken JSON, invalid
// bytes and an empty file all give no language without making yukle fail.
TEST(Ayarlar, DilSecimiVeBozukAyarDosyasi) {
  GeciciOrtam ortam;
  const QString veri = ortam.yol("v");
  const QString dosya = QDir(veri).filePath("ayarlar.json");
  struct Durum {
    QByteArray icerik;
    QStringList ek;
    std::optional<QString> beklenen;
  } durumlar[] = {
      {R"({"sunucu":"x","dil":"de"})", {}, QString("de")},
      {R"({"sunucu":"x","dil":"de"})", {"--dil=fr"}, QString("fr")},
      {R"({"sunucu":"x","dil":"de"})", {"--dil="}, QString("")},  // empty code wins: device language
      {R"({"dil":5})", {}, std::nullopt},
      {R"([1,2])", {}, std::nullopt},
      {"{bozuk", {}, std::nullopt},
      {"\xff\xfe\x00", {}, std::nullopt},
      {"", {}, std::nullopt},
  };
  for (const auto& d : durumlar) {
    dosyaYaz(dosya, d.icerik);
    auto a = yukle(QStringList{"--veri=" + veri} + d.ek);
    EXPECT_EQ(a->dil, d.beklenen) << d.icerik.toStdString();
  }
  QFile::remove(dosya);
  EXPECT_FALSE(yukle({"--veri=" + veri})->dil.has_value());
}

// The saved file is compact and holds sunucu as it was given, trailing slash included, followed by
// dil. A reload reads "pt-BR" back.
TEST(Ayarlar, KaydetYalnizcaSunucuVeDil) {
  GeciciOrtam ortam;
  auto a = yukle({"--veri=" + ortam.yol("v"), "--sunucu=http://127.0.0.1:1/"});
  a->dil = QString("pt-BR");
  bitir(a->kaydet());
  QFile f(a->ayarDosyasi);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(R"({"sunucu":"http://127.0.0.1:1/","dil":"pt-BR"})"));
  f.close();
  EXPECT_EQ(yukle({"--veri=" + ortam.yol("v")})->dil, QString("pt-BR"));

  // Device language chosen: the file keeps only the server.
  a->dil = std::nullopt;
  bitir(a->kaydet());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(R"({"sunucu":"http://127.0.0.1:1/"})"));
}

// The data folder is replaced by a plain file, so writing ayarlar.json into it must fail. kaydet
// must report this as an exception rather than return quietly.
TEST(Ayarlar, KaydetHatasiYayilir) {
  GeciciOrtam ortam;
  auto a = yukle({"--veri=" + ortam.yol("v")});
  QDir().rmdir(ortam.yol("v"));
  dosyaYaz(ortam.yol("v"), "dosya, klasor degil");  // the data folder is now a file
  EXPECT_THROW(bitir(a->kaydet()), std::exception);
}

// The existence of the kanal folder turns on arayuz and appends "--arayuz" after the user's
// arguments. --sistem suppresses it, and an explicit --arayuz is not doubled.
TEST(Ayarlar, ArayuzKipiKanalKlasoruyleEklenir) {
  GeciciOrtam ortam;
  const QString kanal = ortam.yol("programdata/Zelvano/oturum");
  EXPECT_FALSE(yukle({})->arayuz);
  QDir().mkpath(kanal);
  auto a = yukle({"--profil=ev"});
  EXPECT_TRUE(a->arayuz);
  EXPECT_EQ(a->argumanlar, (QStringList{"--profil=ev", "--arayuz"}));
  auto s = yukle({"--sistem"});
  EXPECT_FALSE(s->arayuz);
  EXPECT_EQ(s->argumanlar, QStringList{"--sistem"});
  EXPECT_EQ(yukle({"--arayuz"})->argumanlar, QStringList{"--arayuz"});  // not added twice

  // Without a shared data root nothing is added.
  EXPECT_EQ(Ayarlar::etkinArgumanlar({}, std::nullopt), QStringList{});
}

// _deger takes the first exact "--name=" match, so "--ab=1" is not read as a. "--a=" yields an
// empty string, while a different case, a single dash or a missing "=" yield nothing.
TEST(Ayarlar, DegerIlkEslesmeyiAlir) {
  EXPECT_EQ(Ayarlar::_deger({"--a=1", "--a=2"}, "a"), QString("1"));
  EXPECT_EQ(Ayarlar::_deger({"--ab=1", "--a="}, "a"), QString(""));
  EXPECT_EQ(Ayarlar::_deger({"--A=1", "-a=1", "--a"}, "a"), std::nullopt);
}

}  // namespace

// Passwords from a file instead of the command line, where other local users
// would see them in the process list; the command line still wins.
TEST(Ayarlar, ParolalarDosyadanOkunur) {
  // Only the first line of a password file is used, without its line ending: "ABC-123\r\n..."
  // gives "ABC-123". A file without a newline is read whole.
  GeciciOrtam ortam;
  const QString veri = "--veri=" + ortam.yol("veri");
  dosyaYaz(ortam.yol("p1"), "ABC-123\r\nikinci satir\n");
  dosyaYaz(ortam.yol("p2"), "uzak parola");
  auto a = yukle({veri, "--parola-dosyasi=" + ortam.yol("p1"), "--uzak-parola-dosyasi=" + ortam.yol("p2")});
  EXPECT_EQ(a->parola, std::optional<QString>("ABC-123"));
  EXPECT_EQ(a->uzakParola, "uzak parola");
  // Nothing of the password in the arguments handed on (a restarted copy sees them).
  EXPECT_FALSE(a->argumanlar.join(' ').contains("ABC-123"));

  // Command-line values win over both files. A password file that is missing makes loading throw.
  a = yukle({veri, "--parola=komut", "--parola-dosyasi=" + ortam.yol("p1"), "--uzak-parola=k2",
             "--uzak-parola-dosyasi=" + ortam.yol("p2")});
  EXPECT_EQ(a->parola, std::optional<QString>("komut"));
  EXPECT_EQ(a->uzakParola, "k2");

  EXPECT_THROW(yukle({veri, "--parola-dosyasi=" + ortam.yol("yok")}), std::runtime_error);
}
