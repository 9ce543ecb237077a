/*
 * Tests Dil's language loading against translation files written into a scratch folder, plus its
 * tag matching and locale helpers. Dil keeps its settings in statics (varlikKoku,
 * cihazTercihleri), so each test puts back whatever it changes. In a DilTest, SetUp points
 * varlikKoku at the scratch folder, so every load reads the JSON that dosya wrote there. TearDown
 * restores the resource root and reloads tr, so later tests, including the plain DilEsle ones,
 * start from the default state. The dictionary tests show two layers: the loaded code's own file,
 * and the en file consulted when a key is absent there.
 */
#include "GeciciOrtam.h"
#include "dil/Dil.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Translation files written for one test; Dil reads them instead of the resources.
class DilTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  // Every load in a DilTest reads from this folder, so dosya must write a file before the load
  // that should see it.
  void SetUp() override { Dil::varlikKoku = ortam.yol(); }
  void TearDown() override {
    // Root first, then the reload; the other order would reload tr from the scratch folder and
    // leave the next test with an empty dictionary.
    Dil::varlikKoku = QStringLiteral(":/assets/i18n");
    Dil::yukleHemen(QString("tr"));
  }
  // Writes kod.json with the raw bytes given, which may be deliberately broken JSON; ASSERT_TRUE
  // in a void helper only returns from dosya, so the calling test carries on after a failed open.
  void dosya(const QString& kod, const QByteArray& icerik) {
    QFile f(ortam.yol(kod + ".json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(icerik);
  }
};

TEST_F(DilTest, TurkceAnahtarinKendisi) {
  Dil::yukleHemen(QString("tr"));
  EXPECT_EQ(Dil::kod(), "tr");
  EXPECT_EQ(t("Merhaba {0}, {1} yeni ileti", {"Ayşe", 3}), QString::fromUtf8("Merhaba Ayşe, 3 yeni ileti"));
  // {0} gets empty text from the null QVariant, while {1} has no entry in the list and stays as
  // written.
  EXPECT_EQ(t("Eksik {0}{1}", {QVariant()}), "Eksik {1}");  // a missing value is empty text
}

TEST_F(DilTest, YedekSozlukVeBosDeger) {
  dosya("en", R"({"Bir":"One","İki":"Two","Üç":"Three"})");
  // de leaves out Üç entirely and sets İki to the empty string, the two cases compared below.
  dosya("de", R"({"Bir":"Eins","İki":""})");
  Dil::yukleHemen(QString("de"));
  EXPECT_EQ(t("Bir"), "Eins");
  EXPECT_EQ(t("Üç"), "Three");                    // missing in German: English
  EXPECT_EQ(t("İki"), QString::fromUtf8("İki"));  // empty in German: the Turkish key, no fall-through
  // Absent from both de and en: the key itself comes back.
  EXPECT_EQ(t("Dört"), QString::fromUtf8("Dört"));

  Dil::yukleHemen(QString("en"));
  EXPECT_EQ(t("Bir"), "One");
  // The files are rewritten after the first en load, and the second en load must see the new
  // content.
  dosya("en", R"({"Bir":"One"})");
  dosya("de", R"({"Beş":"Fünf"})");
  Dil::yukleHemen(QString("en"));
  EXPECT_EQ(t("Beş"), QString::fromUtf8("Beş"));  // English has no fallback dictionary
}

TEST_F(DilTest, YerTutucularCeviriSirasiyla) {
  dosya("fr", R"({"{0} bağlandı: {1}":"{1} ← {0}"})");
  Dil::yukleHemen(QString("fr"));
  EXPECT_EQ(t("{0} bağlandı: {1}", {"A", "B"}), QString::fromUtf8("B ← A"));
  // Strictly in index order over the whole text.
  EXPECT_EQ(t("x {0} y", {"{1}", "Z"}), "x Z y");
}

TEST_F(DilTest, BozukDosyalarSessizceBos) {
  dosya("en", R"({"Bir":"One"})");
  // An unparsable text, a top-level array, and objects whose value is a number or null; each is
  // written in turn over the same es.json.
  const std::pair<const char*, QByteArray> durumlar[] = {
      {"gecersiz", "{bozuk"},
      {"dizi", "[\"a\"]"},
      {"sayi deger", R"({"Bir":1})"},
      {"null deger", R"({"Bir":null})"},
  };
  for (const auto& [ad, icerik] : durumlar) {
    dosya("es", icerik);
    Dil::yukleHemen(QString("es"));
    // A broken file does not move the load to another code: kod still reports es.
    EXPECT_EQ(Dil::kod(), "es") << ad;
    EXPECT_EQ(t("Bir"), "One") << ad;  // primary empty: English fallback still works
  }
  // With no es.json at all the outcome is the same as with a broken one.
  QFile::remove(ortam.yol("es.json"));
  Dil::yukleHemen(QString("es"));
  EXPECT_EQ(t("Bir"), "One");
}

TEST_F(DilTest, YukleSayacVeBilinmeyenKod) {
  // The spy only counts emissions from here on, so loads made by SetUp or earlier tests don't
  // affect the count.
  QSignalSpy sinyal(&Dil::ornek(), &Dil::degistiSinyali);
  // Compared relative to its value now, because earlier loads in the process have already moved
  // it.
  const int once = Dil::degisti();
  bitir(Dil::yukle(QString("ru")));
  EXPECT_EQ(Dil::degisti(), once + 1);
  EXPECT_EQ(Dil::kod(), "ru");
  EXPECT_EQ(sinyal.count(), 1);
  const auto onceki = Dil::cihazTercihleri;
  // Replaces the device-preference hook; the saved one is put back at the end, and only EXPECTs
  // come in between, so nothing can skip the restore.
  Dil::cihazTercihleri = [] { return QStringList{"de-AT"}; };
  // xx matches no supported language, so the device language is used: de-AT reduces to de.
  bitir(Dil::yukle(QString("xx")));
  EXPECT_EQ(Dil::kod(), "de");
  EXPECT_EQ(Dil::kod(), Dil::cihazDili());
  bitir(Dil::yukle(std::nullopt));
  EXPECT_EQ(Dil::kod(), Dil::cihazDili());
  // One increment for each of the three yukle calls (ru, xx, nullopt), including the nullopt call
  // that leaves the code on de.
  EXPECT_EQ(Dil::degisti(), once + 3);
  Dil::cihazTercihleri = onceki;
}

TEST(DilEsle, Etiketler) {
  const std::pair<const char*, const char*> durumlar[] = {
      {"PT_br", "pt-BR"}, {"pt", "pt-BR"}, {"pt-PT", "pt-BR"}, {"de-AT", "de"}, {"", "en"},
      {"TR", "tr"},       {"ar-EG", "ar"}, {"zh-Hant-TW", "en"}, {"en-GB", "en"}, {"ES_mx", "es"},
  };
  // Matching ignores case and accepts _ as a separator, so PT_br and ES_mx behave like pt-BR and
  // es-MX; every Portuguese tag gives pt-BR, other tags drop their region, and unsupported or
  // empty tags give en.
  for (const auto& [etiket, beklenen] : durumlar) EXPECT_EQ(Dil::esle(etiket), beklenen) << etiket;
}

TEST(DilEsle, CihazDili) {
  // The first preference with a supported language wins; unsupported ones such as nl-NL are
  // skipped rather than turned into en, as the nl-NL, de-DE row shows, and an empty list or no
  // match gives en.
  const std::pair<QStringList, const char*> durumlar[] = {
      {{"fr-CA", "en-US"}, "fr"},
      {{"nl-NL", "en-GB"}, "en"},
      {{"nl-NL"}, "en"},
      {{"zh-Hant-TW"}, "en"},
      {{"nl-NL", "de-DE"}, "de"},
      {{}, "en"},
  };
  for (const auto& [tercihler, beklenen] : durumlar)
    EXPECT_EQ(Dil::cihazDili(tercihler), beklenen) << tercihler.join(',').toStdString();
}

TEST(DilEsle, Yereller) {
  EXPECT_EQ(Dil::localeOf("pt-BR").territory(), QLocale::Brazil);
  EXPECT_EQ(Dil::localeOf("pt-BR").language(), QLocale::Portuguese);
  EXPECT_EQ(Dil::localeOf("ar").textDirection(), Qt::RightToLeft);
  // The order is asserted as well as the count: Turkish first, Arabic eighth.
  const auto d = Dil::desteklenen();
  ASSERT_EQ(d.size(), 8);
  EXPECT_EQ(d[0].language(), QLocale::Turkish);
  EXPECT_EQ(d[7].language(), QLocale::Arabic);
}

}  // namespace
