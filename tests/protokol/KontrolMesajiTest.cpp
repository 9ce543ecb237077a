/*
 * Checks the control-channel codec. Each Kontrol message kind is encoded to compact JSON text and
 * decoded back, and decoding a text it cannot understand yields no message plus a Kontrol::Hata
 * reason. Decoding also fills defaults, drops bad list items, and cuts and clamps numbers.
 * JsonOku's depth limit is checked both directly and through Kontrol::coz.
 */
#include "protokol/JsonOku.h"
#include "protokol/KontrolMesaji.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// What each side sends, as it appears on the channel, and back.
TEST(KontrolMesaji, GidipGelir) {
  // Each expected text must be the exact encoding. Mouse coordinates are rounded to four decimals,
  // so 0.123456 becomes 0.1235, and 1.0 keeps its decimal point. An empty strip writes no
  // rectangle keys.
  const std::pair<Kontrol::Mesaj, const char*> durumlar[] = {
      {Kontrol::Fare{0.123456, 1.0}, R"({"t":"fare","x":0.1235,"y":1.0})"},
      {Kontrol::Dugme{2, true}, R"({"t":"dugme","d":"bas","b":2})"},
      {Kontrol::Tekerlek{0, -120}, R"({"t":"tekerlek","dx":0,"dy":-120})"},
      {Kontrol::Tus{QStringLiteral("KeyA"), false}, R"({"t":"tus","d":"birak","k":"KeyA"})"},
      {Kontrol::Metin{QStringLiteral("ğ\nx")}, R"({"t":"metin","m":"ğ\nx"})"},
      {Kontrol::Pano{QStringLiteral("a")}, R"({"t":"pano","metin":"a"})"},
      {Kontrol::EkranSec{QStringLiteral("2")}, R"({"t":"ekranSec","id":"2"})"},
      {Kontrol::KisitsizIste{}, R"({"t":"kisitsizIste"})"},
      {Kontrol::LazerBitti{}, R"({"t":"lazerBitti"})"},
      {Kontrol::EkranBoyutu{1920, 1080}, R"({"t":"ekran","w":1920,"h":1080})"},
      {Kontrol::Serit{QRectF(0.25, 0, 0.5, 0.05)}, R"({"t":"serit","x":0.25,"y":0.0,"w":0.5,"h":0.05})"},
      {Kontrol::Serit{}, R"({"t":"serit"})"},
      {Kontrol::GirdiEngellendi{}, R"({"t":"girdiEngellendi"})"},
      {Kontrol::YukseltSonuc{false, QStringLiteral("hayır")}, R"({"t":"yukseltSonuc","basarili":false,"mesaj":"hayır"})"},
  };
  // The text is decoded and then encoded again, and the result must equal the text, so encoding is
  // stable across a round trip.
  for (const auto& [mesaj, metin] : durumlar) {
    EXPECT_EQ(Kontrol::kodla(mesaj).toStdString(), metin);
    const Kontrol::Cozum c = Kontrol::coz(QString::fromUtf8(metin));
    ASSERT_TRUE(c.mesaj.has_value()) << metin;
    EXPECT_EQ(Kontrol::kodla(*c.mesaj).toStdString(), metin);
  }
}

TEST(KontrolMesaji, HostDurumuVeEkranlar) {
  const auto d = Kontrol::coz(QStringLiteral(
      R"({"t":"hostDurum","yukseltilmis":false,"girisEkrani":true,"platform":5,"yetenekler":{"kontrol":false}})"));
  ASSERT_TRUE(d.mesaj);
  // std::get throws if the decoded message is of another kind, which would fail the test.
  const auto& h = std::get<Kontrol::HostDurumu>(*d.mesaj);
  EXPECT_TRUE(h.girisEkrani);
  EXPECT_EQ(h.platform, 5);
  EXPECT_FALSE(h.kontrol);
  // Without a capability list remote control counts as offered; without a platform it stays unknown.
  const auto bos = Kontrol::coz(QStringLiteral(R"({"t":"hostDurum"})"));
  EXPECT_TRUE(std::get<Kontrol::HostDurumu>(*bos.mesaj).kontrol);
  EXPECT_FALSE(std::get<Kontrol::HostDurumu>(*bos.mesaj).platform);

  // List items that are not objects are dropped, and a numeric id becomes its decimal text. Here
  // the 5 is skipped, so two entries remain.
  const auto e = Kontrol::coz(QStringLiteral(
      R"({"t":"ekranlar","aktif":"a","liste":[{"id":"a","ad":"Sol","birincil":true},{"id":7,"ad":null},5]})"));
  ASSERT_TRUE(e.mesaj);
  const auto& l = std::get<Kontrol::Ekranlar>(*e.mesaj);
  EXPECT_EQ(l.aktif, QStringLiteral("a"));
  ASSERT_EQ(l.liste.size(), 2u);
  EXPECT_TRUE(l.liste[0].birincil);
  EXPECT_EQ(l.liste[1].id, QStringLiteral("7"));
  EXPECT_EQ(l.liste[1].ad, QStringLiteral("7"));  // no name: the id
}

// What cannot be understood gives no message, and says why.
TEST(KontrolMesaji, AnlasilmayanMesajlar) {
  // Text that is not a JSON object gives jsonDegil, a missing, non-string or unknown t gives
  // turBilinmiyor, and a known kind with a missing or mistyped field gives alanHatali. A button
  // number of 1e300 also counts as a bad field.
  const std::pair<const char*, Kontrol::Hata> durumlar[] = {
      {"bozuk", Kontrol::Hata::jsonDegil},
      {"[1,2]", Kontrol::Hata::jsonDegil},
      {R"({"x":1})", Kontrol::Hata::turBilinmiyor},
      {R"({"t":5})", Kontrol::Hata::turBilinmiyor},
      {R"({"t":"yeniBirTur"})", Kontrol::Hata::turBilinmiyor},
      {R"({"t":"fare","x":"0.5","y":0.5})", Kontrol::Hata::alanHatali},
      {R"({"t":"fare","x":0.5})", Kontrol::Hata::alanHatali},
      {R"({"t":"tus","d":"bas","k":5})", Kontrol::Hata::alanHatali},
      {R"({"t":"dugme","b":1e300})", Kontrol::Hata::alanHatali},
      {R"({"t":"pano","metin":null})", Kontrol::Hata::alanHatali},
      {R"({"t":"ekranlar","liste":{}})", Kontrol::Hata::alanHatali},
  };
  for (const auto& [metin, hata] : durumlar) {
    const Kontrol::Cozum c = Kontrol::coz(QString::fromUtf8(metin));
    EXPECT_FALSE(c.mesaj.has_value()) << metin;
    EXPECT_EQ(c.hata, hata) << metin;
  }
  // Integers cut towards zero and kept within range; a press is only "bas".
  const auto d = Kontrol::coz(QStringLiteral(R"({"t":"dugme","d":"BAS","b":2.9})"));
  EXPECT_EQ(std::get<Kontrol::Dugme>(*d.mesaj).b, 2);
  // The press test is case-sensitive, so "BAS" reads as a release.
  EXPECT_FALSE(std::get<Kontrol::Dugme>(*d.mesaj).basili);
  const auto t = Kontrol::coz(QStringLiteral(R"({"t":"tekerlek","dy":99999999999})"));
  // 99999999999 is clamped to the int maximum, 2147483647, instead of being refused.
  EXPECT_EQ(std::get<Kontrol::Tekerlek>(*t.mesaj).dy, 2147483647);
}

TEST(JsonOku, DerinlikSiniri) {
  const auto ic = [](int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); };
  // 63 and 64 nesting levels are accepted, and 65 is refused.
  EXPECT_TRUE(JsonOku::ayristir(std::string_view(ic(63))).has_value());
  EXPECT_TRUE(JsonOku::ayristir(std::string_view(ic(64))).has_value());
  EXPECT_FALSE(JsonOku::ayristir(std::string_view(ic(65))).has_value());
  EXPECT_FALSE(JsonOku::ayristir(std::string_view("{bozuk")).has_value());
  // A million levels: refused, without running out of stack.
  const QString derin = QStringLiteral(R"({"t":"pano","metin":"a","x":)") +
                        QString::fromStdString(ic(1'000'000)) + QLatin1Char('}');
  const Kontrol::Cozum c = Kontrol::coz(derin);
  EXPECT_FALSE(c.mesaj.has_value());
  // The over-deep text is reported as jsonDegil, the same as unparsable text.
  EXPECT_EQ(c.hata, Kontrol::Hata::jsonDegil);
}

}  // namespace
