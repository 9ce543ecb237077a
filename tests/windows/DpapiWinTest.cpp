#include "dpapi_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Baytlar = std::vector<unsigned char>;

const std::string kEntropi = "nivora-kelpu-dastimo-zq84";

Baytlar baytlar(const std::string& s) { return Baytlar(s.begin(), s.end()); }

Baytlar tumBaytDegerleri() {
  Baytlar b;
  for (int tur = 0; tur < 2; ++tur)
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<unsigned char>(i));
  return b;
}

Baytlar buyukVeri() {
  Baytlar b(100000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>((i * 31 + 7) % 251);
  return b;
}

struct GidisDonus {
  const char* ad;
  Baytlar veri;
  std::string entropi;
};

void PrintTo(const GidisDonus& g, std::ostream* os) { *os << g.ad; }

class DpapiGidisDonus : public testing::TestWithParam<GidisDonus> {};

TEST_P(DpapiGidisDonus, KorunanVeriAyniEntropiyleGeriAcilir) {
  const auto& d = GetParam();
  const auto korunan = dpapi_win::koru(d.veri, d.entropi);
  ASSERT_TRUE(korunan.basarili) << "hata " << korunan.hata;
  EXPECT_EQ(korunan.hata, 0u);
  EXPECT_FALSE(korunan.veri.empty());

  const auto cozulen = dpapi_win::coz(korunan.veri, d.entropi);
  ASSERT_TRUE(cozulen.basarili) << "hata " << cozulen.hata;
  EXPECT_EQ(cozulen.veri, d.veri);
}

INSTANTIATE_TEST_SUITE_P(
    Durumlar, DpapiGidisDonus,
    testing::Values(GidisDonus{"bos", {}, kEntropi},
                    GidisDonus{"tohum", baytlar("0123456789abcdef0123456789abcdef"), kEntropi},
                    GidisDonus{"utf8Json", baytlar("{\"eposta\":\"ayşe@örnek.com\",\"ad\":\"Çağrı\"}"), kEntropi},
                    GidisDonus{"tumBaytlar", tumBaytDegerleri(), kEntropi},
                    GidisDonus{"buyuk", buyukVeri(), kEntropi},
                    GidisDonus{"entropisiz", baytlar("entropi olmadan da"), ""}),
    [](const testing::TestParamInfo<GidisDonus>& i) { return std::string(i.param.ad); });

// A blob that was protected with the program's entropy, then mistreated.
struct Bozulma {
  const char* ad;
  void (*boz)(Baytlar& blob, std::string& entropi);
};

void PrintTo(const Bozulma& b, std::ostream* os) { *os << b.ad; }

class DpapiBozulma : public testing::TestWithParam<Bozulma> {};

TEST_P(DpapiBozulma, CozmeBasarisizOlurVeHataKoduVerir) {
  const auto korunan = dpapi_win::koru(baytlar("{\"parola\":\"gizli-parola-42\"}"), kEntropi);
  ASSERT_TRUE(korunan.basarili) << "hata " << korunan.hata;
  ASSERT_GT(korunan.veri.size(), 8u);

  Baytlar blob = korunan.veri;
  std::string entropi = kEntropi;
  GetParam().boz(blob, entropi);

  const auto cozulen = dpapi_win::coz(blob, entropi);
  EXPECT_FALSE(cozulen.basarili);
  EXPECT_NE(cozulen.hata, 0u);
  EXPECT_TRUE(cozulen.veri.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Durumlar, DpapiBozulma,
    testing::Values(
        Bozulma{"yanlisEntropi", [](Baytlar&, std::string& e) { e = "nivora-kelpu-dastimo-zq85"; }},
        Bozulma{"entropisiz", [](Baytlar&, std::string& e) { e.clear(); }},
        Bozulma{"sonBaytDegisti", [](Baytlar& b, std::string&) { b.back() ^= 0x01; }},
        Bozulma{"sifreliKisimDegisti", [](Baytlar& b, std::string&) { b[b.size() * 3 / 4] ^= 0x80; }},
        Bozulma{"kisaltildi", [](Baytlar& b, std::string&) { b.pop_back(); }},
        Bozulma{"bosBlob", [](Baytlar& b, std::string&) { b.clear(); }},
        Bozulma{"blobDegil", [](Baytlar& b, std::string&) { b = baytlar("bu bir DPAPI blobu degil, duz metin"); }}),
    [](const testing::TestParamInfo<Bozulma>& i) { return std::string(i.param.ad); });

TEST(Dpapi, BlobDuzBaytlariIcermez) {
  const Baytlar gizli = baytlar("ZELVANO-GIZLI-TOHUM-7f3a9c1e5b2d4f60");
  const auto korunan = dpapi_win::koru(gizli, kEntropi);
  ASSERT_TRUE(korunan.basarili) << "hata " << korunan.hata;
  EXPECT_EQ(std::search(korunan.veri.begin(), korunan.veri.end(), gizli.begin(), gizli.end()), korunan.veri.end());
  // Not even a recognisable part of it.
  const Baytlar parca(gizli.begin(), gizli.begin() + 8);
  EXPECT_EQ(std::search(korunan.veri.begin(), korunan.veri.end(), parca.begin(), parca.end()), korunan.veri.end());
}

}  // namespace
