#include "protokol/DosyaMesaji.h"

#include <gtest/gtest.h>
#include <limits>

using nlohmann::ordered_json;

namespace {

TEST(DosyaMesaji, GidipGelir) {
  const std::pair<DosyaKanali::Mesaj, const char*> durumlar[] = {
      {DosyaKanali::Basla{QStringLiteral("1"), QStringLiteral("a.txt"), 5}, R"({"t":"dosyaBasla","id":"1","ad":"a.txt","boyut":5})"},
      {DosyaKanali::Bitti{QStringLiteral("1"), QStringLiteral("ab")}, R"({"t":"dosyaBitti","id":"1","sha256":"ab"})"},
      {DosyaKanali::Iptal{QStringLiteral("1")}, R"({"t":"dosyaIptal","id":"1"})"},
      {DosyaKanali::Hazir{QStringLiteral("1")}, R"({"t":"dosyaHazir","id":"1"})"},
      {DosyaKanali::Alindi{QStringLiteral("1"), QStringLiteral("a (1).txt")}, R"({"t":"dosyaAlindi","id":"1","ad":"a (1).txt"})"},
      {DosyaKanali::Hata{ordered_json(7), QStringLiteral("yok")}, R"({"t":"dosyaHata","id":7,"mesaj":"yok"})"},
  };
  for (const auto& [mesaj, metin] : durumlar) {
    EXPECT_EQ(DosyaKanali::kodla(mesaj).toStdString(), metin);
    const auto c = DosyaKanali::coz(QString::fromUtf8(metin));
    ASSERT_TRUE(c.has_value()) << metin;
    EXPECT_EQ(DosyaKanali::kodla(*c).toStdString(), metin);
  }
}

TEST(DosyaMesaji, DuyuruKurallari) {
  // Without a text id nobody could be answered; without a name the file is "dosya".
  EXPECT_FALSE(DosyaKanali::coz(QStringLiteral(R"({"t":"dosyaBasla","id":3,"boyut":1})")).has_value());
  const auto b = DosyaKanali::coz(QStringLiteral(R"({"t":"dosyaBasla","id":"x"})"));
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(std::get<DosyaKanali::Basla>(*b).ad, QStringLiteral("dosya"));
  EXPECT_EQ(std::get<DosyaKanali::Basla>(*b).boyut, -1);
  // Sizes beyond any real file stay beyond the limit instead of wrapping round.
  const auto buyuk = DosyaKanali::coz(QStringLiteral(R"({"t":"dosyaBasla","id":"x","boyut":18446744073709551615})"));
  EXPECT_EQ(std::get<DosyaKanali::Basla>(*buyuk).boyut, std::numeric_limits<qint64>::max());
  EXPECT_FALSE(DosyaKanali::coz(QStringLiteral("[]")).has_value());
  EXPECT_FALSE(DosyaKanali::coz(QStringLiteral(R"({"t":"baska"})")).has_value());
  EXPECT_EQ(DosyaKanali::hamKimlik(ordered_json::parse(R"({"id":[1]})")), ordered_json::parse("[1]"));
  EXPECT_TRUE(DosyaKanali::hamKimlik(ordered_json::parse(R"({"t":"x"})")).is_null());
}

// A host answering with an error whose id nests a million levels deep: the
// viewer copies that id, so the text is refused before it becomes a tree.
TEST(DosyaMesaji, CokDerinKimlikReddedilir) {
  const int derinlik = 1000000;
  const QString derin = QStringLiteral(R"({"t":"dosyaHata","mesaj":"x","id":)") + QString(derinlik, QLatin1Char('[')) +
                        QString(derinlik, QLatin1Char(']')) + QLatin1Char('}');
  EXPECT_FALSE(DosyaKanali::coz(derin).has_value());
  const auto sig = DosyaKanali::coz(QStringLiteral(R"({"t":"dosyaHata","mesaj":"x","id":[[["a"]]]})"));
  ASSERT_TRUE(sig.has_value());
  EXPECT_EQ(std::get<DosyaKanali::Hata>(*sig).id, ordered_json::parse(R"([[["a"]]])"));
}

}  // namespace
