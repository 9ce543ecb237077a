/*
 * Checks the recent-connections list and the preview store against files in a temporary folder.
 * The list test writes a JSON array by hand, mixing a bare string, an object without a platform
 * and 25 objects with one, then expects reading to keep 20 entries, adding to move an existing
 * number to the front exactly once with a time set, and a broken file to read as empty. The
 * preview test expects a write at the size limit to succeed and raise the change counter, while an
 * oversized write or an eight-digit number is refused and counted nothing.
 */
#include "GeciciOrtam.h"
#include "goruntuleyici/SonBaglanilanlar.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(SonBaglanilanlar, OkuEkleVeSinir) {
  GeciciOrtam ortam;
  SonBaglanilanlar s(ortam.yol());
  EXPECT_TRUE(bitir(s.oku()).isEmpty());
  nlohmann::ordered_json dizi = nlohmann::ordered_json::array();
  dizi.push_back("111111111");  // older form
  dizi.push_back({{"no", "12345"}});
  dizi.push_back({{"no", "abcdefghi"}});
  for (int i = 0; i < 25; ++i) dizi.push_back({{"no", QString::number(200000000 + i).toStdString()}, {"platform", 5}});
  QFile f(ortam.yol("son-baglanilanlar.json"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString(dizi.dump()));
  f.close();
  auto liste = bitir(s.oku());
  // 28 entries go into the file and 20 come back, starting with the bare string, so the oldest
  // form is still read and the cut falls at the end.
  ASSERT_EQ(liste.size(), 20);
  EXPECT_EQ(liste[0].no, "111111111");
  EXPECT_EQ(liste[1].platform, 5);

  bitir(s.ekle("200000005", 1));  // moves to the front
  liste = bitir(s.oku());
  ASSERT_EQ(liste.size(), 20);
  EXPECT_EQ(liste[0].no, "200000005");
  EXPECT_EQ(liste[0].platform, 1);
  EXPECT_TRUE(liste[0].zaman.has_value());
  int say = 0;
  for (const auto& b : liste) say += b.no == "200000005";
  EXPECT_EQ(say, 1);

  // A broken file reads as empty.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{bozuk");
  f.close();
  EXPECT_TRUE(bitir(s.oku()).isEmpty());
}

TEST(Onizlemeler, SinirlarVeSayac) {
  GeciciOrtam ortam;
  Onizlemeler o(ortam.yol());
  EXPECT_TRUE(o.yazHemen("123456789", QByteArray(Onizlemeler::sinir, 'p')));
  EXPECT_EQ(o.degisti, 1);
  EXPECT_TRUE(o.dosya("123456789").has_value());
  EXPECT_FALSE(o.yazHemen("123456789", QByteArray(Onizlemeler::sinir + 1, 'p')));
  EXPECT_FALSE(o.yazHemen("12345678", "png"));
  EXPECT_EQ(o.degisti, 1);
  EXPECT_FALSE(o.dosya("987654321").has_value());
}

}  // namespace
