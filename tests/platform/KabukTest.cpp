// Starting programs: the Windows quoting rules, and on this platform real child
// processes that receive every argument literally (no shell), in the working
// folder asked for; "runas" through a stand-in pkexec.
#include "GeciciOrtam.h"
#include "SahtePkexec.h"
#include "platform/Kabuk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Path of the echo helper, set by a compile-time macro; the start tests run it so the folder and
// arguments it really received can be read back.
const QString kYanki = QStringLiteral(ZELVANO_ARGUMAN_YANKISI);

// Arguments a shell would split, expand or run.
QStringList zorArgumanlar(const QString& isaret) {
  // The marker path in the first three entries only appears if a shell runs the embedded touch, so
  // the tests check it is still absent afterwards; the empty QString checks that empty arguments
  // are passed on and not dropped.
  return {QStringLiteral("; touch %1 | & echo x").arg(isaret),
          QStringLiteral("$(touch %1)").arg(isaret),
          QStringLiteral("`touch %1`").arg(isaret),
          QStringLiteral("$HOME"),
          QStringLiteral("*"),
          QStringLiteral("bir iki"),
          QString(),
          QStringLiteral("\"tırnak\" 'tek'"),
          QStringLiteral("satır\nsonu"),
          QString::fromUtf8("ğüşİçö مرحبا"),
          QStringLiteral("--secenek=değer")};
}

// What the echo helper wrote: its working folder, then its arguments.
std::optional<QStringList> yanki(const QString& dosya, int sureMs = 10000) {
  // Existence is enough to start reading: the helper writes under a temporary name and renames
  // only when finished, so a half-written file is never seen here.
  if (!bekle([&] { return QFile::exists(dosya); }, sureMs)) return std::nullopt;
  QFile f(dosya);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray icerik = f.readAll();
  QStringList l;
  qsizetype bas = 0;
  // Each entry ends with a NUL, so splitting at NULs leaves no trailing empty piece, and an empty
  // argument shows up as an empty string. For example, the bytes "/d\0a\0\0" give ["/d", "a", ""].
  for (qsizetype i = 0; i < icerik.size(); ++i)
    if (icerik[i] == '\0') {
      l << QString::fromUtf8(icerik.mid(bas, i - bas));
      bas = i + 1;
    }
  return l;
}

// The table expects quotes only for an empty argument or one that holds a space or tab; non-ASCII
// letters and shell signs alone do not need them.
TEST(Kabuk, TirnaklaTablosu) {
  const struct {
    const char* girdi;
    const char* beklenen;
  } durumlar[] = {
      {"duz", "duz"},
      {"", R"("")"},
      {"bir iki", R"("bir iki")"},
      {"sekme\tli", "\"sekme\tli\""},
      {R"(a"b)", R"("a\"b")"},
      {R"(")", R"("\"")"},
      // Two backslashes before a quote: five on the command line.
      {R"(a\\"b)", R"("a\\\\\"b")"},
      // Backslashes elsewhere stay as they are, quoted or not.
      {R"(C:\yol\dosya.txt)", R"(C:\yol\dosya.txt)"},
      {R"(C:\Program Files\a\b)", R"("C:\Program Files\a\b")"},
      {R"(sonda\)", R"(sonda\)"},
      // Inside quotes the trailing backslashes are doubled, or they would eat the closing quote.
      {R"(C:\Program Files\)", R"("C:\Program Files\\")"},
      {R"(a b\\)", R"("a b\\\\")"},
      {"ğüşİ", "ğüşİ"},
      {"ğü şİ", "\"ğü şİ\""},
      {"; $(id) | &", R"("; $(id) | &")"},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(Kabuk::tirnakla(QString::fromUtf8(d.girdi)), QString::fromUtf8(d.beklenen)) << d.girdi;
}

TEST(Kabuk, BaslatArgumanlariKabuksuzVeAynenIletir) {
  GeciciOrtam ortam;
  const QString dizin = ortam.yol(QString::fromUtf8("çalışma dizini"));
  ASSERT_TRUE(QDir().mkpath(dizin));
  const QString isaret = ortam.yol(QStringLiteral("kabuk-calisti"));
  const QString cikti = ortam.yol(QStringLiteral("yanki.bin"));
  const QStringList argumanlar = zorArgumanlar(isaret);
  // The helper's first argument is its output file, so the arguments under test start at the
  // second; the working folder has a space and non-ASCII letters in it.
  ASSERT_TRUE(Kabuk::platform()->baslat(kYanki, QStringList{cikti} + argumanlar, {.calismaDizini = dizin}));
  const auto y = yanki(cikti);
  ASSERT_TRUE(y.has_value());
  ASSERT_EQ(y->size(), argumanlar.size() + 1);
  // Both paths are compared in canonical form, so a temporary folder reached through a link still
  // matches.
  EXPECT_EQ(QFileInfo(y->front()).canonicalFilePath(), QFileInfo(dizin).canonicalFilePath());
  EXPECT_EQ(y->mid(1), argumanlar);
  // The marker's absence shows that none of the arguments went through a shell.
  EXPECT_FALSE(QFile::exists(isaret));
}

TEST(Kabuk, GizliBaslar) {
  GeciciOrtam ortam;
  const QString cikti = ortam.yol(QStringLiteral("gizli.bin"));
  // A hidden start must still run the program and pass its arguments.
  ASSERT_TRUE(Kabuk::platform()->baslat(kYanki, {cikti, QStringLiteral("a")}, {.gizli = true}));
  const auto y = yanki(cikti);
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ(y->mid(1), QStringList{QStringLiteral("a")});
}

TEST(Kabuk, BaslayamayincaYanlis) {
  GeciciOrtam ortam;
  auto kabuk = Kabuk::platform();
  // Each of the three calls below must fail: the program is missing, the working folder is
  // missing, or the verb is one this platform does not support.
  EXPECT_FALSE(kabuk->baslat(ortam.yol(QStringLiteral("yok")), {}));
  EXPECT_FALSE(kabuk->baslat(kYanki, {ortam.yol(QStringLiteral("x.bin"))}, {.calismaDizini = ortam.yol("olmayan")}));
  EXPECT_FALSE(kabuk->baslat(kYanki, {ortam.yol(QStringLiteral("y.bin"))}, {.fiil = QStringLiteral("print")}));
  // The missing output files show that the helper never ran in the second and third cases.
  EXPECT_FALSE(QFile::exists(ortam.yol(QStringLiteral("x.bin"))));
  EXPECT_FALSE(QFile::exists(ortam.yol(QStringLiteral("y.bin"))));
}

// "runas": pkexec gets env and the program as a list; env and the program get
// the arguments literally.
TEST(Kabuk, RunasPkexecUzerindenListeyle) {
  GeciciOrtam ortam;
  SahtePkexec pkexec(SahtePkexec::Davranis::calistir);
  const QString isaret = ortam.yol(QStringLiteral("kabuk-calisti"));
  const QString cikti = ortam.yol(QStringLiteral("runas.bin"));
  const QString dizin = ortam.yol(QStringLiteral("is"));
  ASSERT_TRUE(QDir().mkpath(dizin));
  const QStringList argumanlar = QStringList{cikti} + zorArgumanlar(isaret);
  ASSERT_TRUE(Kabuk::platform()->baslat(kYanki, argumanlar, {.calismaDizini = dizin, .fiil = QStringLiteral("runas")}));
  const auto y = yanki(cikti);
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ(QFileInfo(y->front()).canonicalFilePath(), QFileInfo(dizin).canonicalFilePath());
  EXPECT_EQ(y->mid(1), argumanlar.mid(1));

  // The expected layout is env, then --chdir=folder, then the carried variables, then the program
  // and its arguments.
  const auto verilen = pkexec.argumanlar();
  ASSERT_TRUE(verilen.has_value());
  EXPECT_TRUE(verilen->front().endsWith(QStringLiteral("/env"))) << verilen->front().toStdString();
  EXPECT_EQ(verilen->at(1), QStringLiteral("--chdir=") + dizin);
  const qsizetype program = verilen->indexOf(kYanki);
  ASSERT_GT(program, 1);
  // Between them only the carried variables; the user's home is among them.
  for (qsizetype i = 2; i < program; ++i) EXPECT_TRUE(verilen->at(i).contains(QLatin1Char('='))) << i;
  EXPECT_TRUE(verilen->mid(2, program - 2).contains(QStringLiteral("HOME=") + qEnvironmentVariable("HOME")));
  // Everything after the program, including the output file, arrives unchanged.
  EXPECT_EQ(verilen->mid(program + 1), argumanlar);
  EXPECT_FALSE(QFile::exists(isaret));
}

TEST(Kabuk, AyriIsRunasBeklemedenYanitlar) {
  GeciciOrtam ortam;
  const QString cikti = ortam.yol(QStringLiteral("ayri.bin"));
  {
    SahtePkexec pkexec(SahtePkexec::Davranis::calistir, 300);
    // bitir gives the result of the separate job started through pkexec.
    EXPECT_TRUE(bitir(Kabuk::platform()->baslatAyriIs(kYanki, {cikti, QStringLiteral("a b")}, true)));
    const auto y = yanki(cikti);
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(y->mid(1), QStringList{QStringLiteral("a b")});
  }
  // A refusal and a lack of authorization must both give false after exactly one pkexec call, with
  // no second attempt.
  for (const auto d : {SahtePkexec::Davranis::reddet, SahtePkexec::Davranis::yetkisiz}) {
    SahtePkexec pkexec(d, 200);
    EXPECT_FALSE(bitir(Kabuk::platform()->baslatAyriIs(kYanki, {ortam.yol(QStringLiteral("hayir.bin"))})));
    EXPECT_EQ(pkexec.cagriSayisi(), 1);
  }
  EXPECT_FALSE(QFile::exists(ortam.yol(QStringLiteral("hayir.bin"))));
  // Without pkexec nothing starts.
  SahtePkexec yok(SahtePkexec::Davranis::yok);
  // When pkexec is not present, the separate job must report false.
  EXPECT_FALSE(bitir(Kabuk::platform()->baslatAyriIs(kYanki, {ortam.yol(QStringLiteral("hayir.bin"))})));
}

}  // namespace
