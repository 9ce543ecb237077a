/*
 * Table-driven checks of the runner's pure rules. They cover flags read from argument strings, the
 * logical window geometry derived from a physical work area and a scale, and the wait time read
 * from an optional text. Each row lists its inputs and the exact result expected.
 */
#include "RunnerKurallari.h"

#include <gtest/gtest.h>

using RunnerKurallari::Dikdortgen;

namespace {

// sonek is the profile, "-sistem", or both joined as "is-sistem". Other arguments such as --veri
// are ignored.
struct ArgumanDurumu {
  std::vector<std::string> argumanlar;
  bool hizmet;
  bool sistem;
  std::string profil;
  std::string sonek;
};

class BayrakTablosu : public testing::TestWithParam<ArgumanDurumu> {};

TEST_P(BayrakTablosu, BayraklarVeSonek) {
  const auto& d = GetParam();
  const auto b = RunnerKurallari::bayraklar(d.argumanlar);
  EXPECT_EQ(b.hizmet, d.hizmet);
  EXPECT_EQ(b.sistem, d.sistem);
  EXPECT_EQ(b.profil, d.profil);
  EXPECT_EQ(b.sonek, d.sonek);
}

INSTANTIATE_TEST_SUITE_P(
    Arguman, BayrakTablosu,
    testing::Values(
        ArgumanDurumu{{}, false, false, "", ""},
        ArgumanDurumu{{"--sistem"}, false, true, "", "-sistem"},
        ArgumanDurumu{{"--profil=is"}, false, false, "is", "is"},
        ArgumanDurumu{{"--profil=is", "--sistem"}, false, true, "is", "is-sistem"},
        ArgumanDurumu{{"--sistem", "--veri=/x", "--profil=is"}, false, true, "is", "is-sistem"},
        ArgumanDurumu{{"--hizmet"}, true, false, "", ""},
        ArgumanDurumu{{"--hizmet", "--sistem", "--profil=ev"}, true, true, "ev", "ev-sistem"},
        // The first profile wins; the value is everything after the equals sign.
        ArgumanDurumu{{"--profil=a", "--profil=b"}, false, false, "a", "a"},
        ArgumanDurumu{{"--profil=x=y"}, false, false, "x=y", "x=y"},
        ArgumanDurumu{{"--profil="}, false, false, "", ""},
        ArgumanDurumu{{"--profil=", "--profil=b"}, false, false, "", ""},
        // Flags match exactly and case-sensitively.
        ArgumanDurumu{{"--SISTEM", "--Hizmet", "--PROFIL=x"}, false, false, "", ""},
        ArgumanDurumu{{"--sistem=1", "--hizmetx", " --hizmet", "--profil"}, false, false, "", ""},
        ArgumanDurumu{{"profil=x", "-profil=y"}, false, false, "", ""}));

struct GeometriDurumu {
  const char* ad;
  Dikdortgen calismaAlani;  // physical pixels
  double olcek;
  Dikdortgen beklenen;  // logical pixels
};

class GeometriTablosu : public testing::TestWithParam<GeometriDurumu> {};

TEST_P(GeometriTablosu, MantiksalGeometri) {
  const auto& d = GetParam();
  // Worked example: at 150 %, 2560 by 1400 becomes 1706 by 933, and centring 1120 by 740 gives x
  // (1706-1120)/2 = 293 and y (933-740)/2 = 96.
  const Dikdortgen g = RunnerKurallari::geometri(d.calismaAlani, d.olcek);
  EXPECT_EQ(g.x, d.beklenen.x) << d.ad;
  EXPECT_EQ(g.y, d.beklenen.y) << d.ad;
  EXPECT_EQ(g.genislik, d.beklenen.genislik) << d.ad;
  EXPECT_EQ(g.yukseklik, d.beklenen.yukseklik) << d.ad;
}

// In kaymis, the origin is added: 400+100 = 500 and 150+40 = 190. In dar, the width 1000 fits
// under 1120 and sits at x 0, while y is (1200-740)/2 = 230. In eksi, the origins -1600 and -150
// are clamped to 0.
INSTANTIATE_TEST_SUITE_P(
    Ekran, GeometriTablosu,
    testing::Values(
        // A small screen: the whole work area, at its origin.
        GeometriDurumu{"kucuk", {0, 0, 1024, 700}, 1.0, {0, 0, 1024, 700}},
        // 150 %: logical work area 1706 x 933, full size, centred.
        GeometriDurumu{"yuzde150", {0, 0, 2560, 1400}, 1.5, {293, 96, 1120, 740}},
        GeometriDurumu{"ortala", {0, 0, 1920, 1040}, 1.0, {400, 150, 1120, 740}},
        // The work area's own origin (a task bar on the left or top) moves it.
        GeometriDurumu{"kaymis", {100, 40, 1920, 1040}, 1.0, {500, 190, 1120, 740}},
        GeometriDurumu{"yuzde125", {0, 0, 1920, 1080}, 1.25, {208, 62, 1120, 740}},
        // Truncation, not rounding: 1366 / 1.25 = 1092.8, 728 / 1.25 = 582.4.
        GeometriDurumu{"kesme", {0, 0, 1366, 728}, 1.25, {0, 0, 1092, 582}},
        // Only one side too small.
        GeometriDurumu{"dar", {0, 0, 1000, 1200}, 1.0, {0, 230, 1000, 740}},
        // Never left of or above the logical origin.
        GeometriDurumu{"eksi", {-2000, -300, 1920, 1040}, 1.0, {0, 0, 1120, 740}}),
    [](const testing::TestParamInfo<GeometriDurumu>& i) { return std::string(i.param.ad); });

TEST(BeklemeSuresi, VarsayilanVeGecersizDegerler) {
  // Null, empty, non-numeric, zero, negative or suffixed text all give the 8000 default. Only a
  // whole positive number is used as given.
  EXPECT_EQ(RunnerKurallari::beklemeSuresi(nullptr), 8000u);
  EXPECT_EQ(RunnerKurallari::beklemeSuresi(""), 8000u);
  EXPECT_EQ(RunnerKurallari::beklemeSuresi("abc"), 8000u);
  EXPECT_EQ(RunnerKurallari::beklemeSuresi("0"), 8000u);
  EXPECT_EQ(RunnerKurallari::beklemeSuresi("-5"), 8000u);
  EXPECT_EQ(RunnerKurallari::beklemeSuresi("250ms"), 8000u);
  EXPECT_EQ(RunnerKurallari::beklemeSuresi("250"), 250u);
  EXPECT_EQ(RunnerKurallari::beklemeSuresi("60000"), 60000u);
}

}  // namespace
