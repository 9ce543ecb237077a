/*
 * Checks how the account records are read from and written to JSON. jwtBitisi gives an expiry only
 * for a three-part token whose middle part is base64url JSON holding an object with a numeric exp;
 * fractions are cut to whole seconds and the result is in local time. HesapOturumu takes that
 * expiry before its "expiration" field, and the other records show that fractional numbers are
 * truncated, booleans count only as JSON true, and a missing or mistyped required key throws
 * instead of giving a partial record.
 */
#include "HesapTestDestegi.h"
#include "hesap/SonOturum.h"
#include "hesap/HesapKayitlari.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

const QDateTime ornekBitis = QDateTime::fromSecsSinceEpoch(1'797'000'000, Qt::UTC);

TEST(JwtBitisi, OkunanVeOkunamayanBelirtecler) {
  const auto b64 = [](const QByteArray& b) {
    return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  struct Durum {
    const char* ad;
    QString token;
    std::optional<qint64> beklenen;  // seconds since the epoch
  } durumlar[] = {
      {"tam sayi", testJwt("{\"exp\":1797000000}"), 1'797'000'000},
      {"kesirli", testJwt("{\"exp\":1797000000.9}"), 1'797'000'000},
      {"dolgulu base64url", testJwt("{\"exp\":1797000000,\"a\":\"?>\"}"), 1'797'000'000},
      {"iki parca", b64("{}") + "." + b64("{\"exp\":1797000000}"), std::nullopt},
      {"dort parca", testJwt("{\"exp\":1797000000}") + ".x", std::nullopt},
      {"base64 degil", QStringLiteral("a.@@@.b"), std::nullopt},
      {"json degil", "a." + b64("exp=1") + ".b", std::nullopt},
      {"nesne degil", "a." + b64("[1797000000]") + ".b", std::nullopt},
      {"exp metin", testJwt("{\"exp\":\"1797000000\"}"), std::nullopt},
      {"exp yok", testJwt("{\"sub\":\"1\"}"), std::nullopt},
      {"utf8 degil", "a." + b64("{\"exp\":1,\"x\":\"\xff\"}") + ".b", std::nullopt},
  };
  // A case with no expected value must give no expiry; any other must match to the second.
  for (const Durum& d : durumlar) {
    const std::optional<QDateTime> b = jwtBitisi(d.token);
    if (!d.beklenen) {
      EXPECT_FALSE(b.has_value()) << d.ad;
      continue;
    }
    ASSERT_TRUE(b.has_value()) << d.ad;
    EXPECT_EQ(b->toSecsSinceEpoch(), *d.beklenen) << d.ad;
    // exp is seconds since the epoch, yet the returned time is expected in local time, not UTC.
    EXPECT_EQ(b->timeSpec(), Qt::LocalTime) << d.ad;
  }
}

TEST(HesapOturumu, BitisOnceBelirtectenSonraAlandan) {
  // The token's own expiry wins over "expiration".
  Json j;
  j["token"] = testJwt(ornekBitis).toStdString();
  j["expiration"] = "2000-01-01T00:00:00";
  j["email"] = "ayse@ornek.com";
  HesapOturumu o = HesapOturumu::json(j);
  // The token's 1797000000 wins over the far older "expiration", and a missing refresh token stays
  // empty.
  EXPECT_EQ(o.expiration, ornekBitis.toLocalTime());
  EXPECT_FALSE(o.yenilemeBelirteci.has_value());

  // An unreadable token takes "expiration" (with or without a zone, with long fractions).
  j["token"] = "opak-belirtec";
  j["expiration"] = "2026-12-14T10:15:00";
  // A time with no zone is read as local time.
  EXPECT_EQ(HesapOturumu::json(j).expiration, QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
  // With a trailing Z the time is UTC, and the seven-digit fraction is cut to milliseconds:
  // .1234567 becomes 123 ms.
  j["expiration"] = "2026-12-14T10:15:00.1234567Z";
  EXPECT_EQ(HesapOturumu::json(j).expiration,
            QDateTime(QDate(2026, 12, 14), QTime(10, 15, 0, 123), Qt::UTC).toLocalTime());

  // Missing or mistyped required keys fail the whole read.
  for (const char* bozuk : {R"({"token":"opak"})", R"({"token":"opak","expiration":"dun"})",
                            R"({"token":5,"expiration":"2026-12-14T10:15:00"})", R"({"expiration":"2026-12-14T10:15:00"})",
                            R"([1])", R"(null)"}) {
    // The cases lack a token or expiration, give an unreadable date or a numeric token, or are not
    // objects at all; each must throw.
    EXPECT_THROW(HesapOturumu::json(Json::parse(bozuk)), std::exception) << bozuk;
  }
}

TEST(HesapOturumu, YazmaVeGeriOkuma) {
  HesapOturumu o;
  o.token = "opak";
  o.expiration = QDateTime(QDate(2026, 12, 14), QTime(10, 15, 30, 250));
  o.email = "ayse@ornek.com";
  Json j = o.json();
  // The expected text shows the written order, an unset name written as null, an unset refresh
  // token left out, and the expiration with milliseconds and no zone.
  EXPECT_EQ(j.dump(), R"({"token":"opak","expiration":"2026-12-14T10:15:30.250","adSoyad":null,"email":"ayse@ornek.com"})");
  o.adSoyad = "  Ayşe Yılmaz ";
  o.yenilemeBelirteci = "yb";
  j = o.json();
  EXPECT_EQ(j["yenilemeBelirteci"], "yb");
  // The round trip keeps the millisecond expiration, the untrimmed name and the refresh token.
  const HesapOturumu geri = HesapOturumu::json(j);
  EXPECT_EQ(geri.expiration, o.expiration);
  EXPECT_EQ(geri.adSoyad, o.adSoyad);
  EXPECT_EQ(geri.yenilemeBelirteci, o.yenilemeBelirteci);
  // The display name: trimmed name, else the e-mail.
  EXPECT_EQ(geri.gorunenAd(), "Ayşe Yılmaz");
  o.adSoyad = "   ";
  EXPECT_EQ(o.gorunenAd(), "ayse@ornek.com");
  // The e-mail is "" when the portal sends none.
  EXPECT_EQ(HesapOturumu::json(Json::parse(R"({"token":"opak","expiration":"2026-12-14T10:15:00"})")).email, "");
}

TEST(AdresKaydi, AlanlarinOkunmasi) {
  const AdresKaydi a = AdresKaydi::json(Json::parse(
      R"({"id":7.8,"cihazNo":"123456789","takmaAd":" Ofis ","grup":"İş","not":null,"cevrimici":"true",)"
      R"("favori":true,"platform":3.9,"kendiCihazim":true})"));
  // 7.8 truncates to 7 and 3.9 to 3; "cevrimici" given as the string "true" reads as false.
  EXPECT_EQ(a.id, 7);
  EXPECT_EQ(a.cihazNo, "123456789");
  EXPECT_EQ(a.cihazAd, "");  // absent
  EXPECT_EQ(a.takmaAd, QString(" Ofis "));
  EXPECT_EQ(a.grup, QString("İş"));
  EXPECT_FALSE(a.not_.has_value());
  EXPECT_FALSE(a.cevrimici);  // only JSON true counts
  EXPECT_TRUE(a.favori);
  EXPECT_EQ(a.platform, 3);
  // The display name is the nickname with its spaces trimmed.
  EXPECT_EQ(a.gorunenAd(), "Ofis");
  // Without a nickname the display name is the device's own name, here empty.
  EXPECT_EQ(AdresKaydi::json(Json::parse(R"({"id":1,"cihazNo":"1"})")).gorunenAd(), "");
  // id must be a number and cihazNo a string; lacking either or giving the wrong type throws.
  for (const char* bozuk : {R"({"cihazNo":"1"})", R"({"id":"1","cihazNo":"1"})", R"({"id":1})", R"({"id":1,"cihazNo":1})"})
    EXPECT_THROW(AdresKaydi::json(Json::parse(bozuk)), std::exception) << bozuk;
}

TEST(HesapCihaziVeSonOturum, AlanlarinOkunmasi) {
  const HesapCihazi c = HesapCihazi::json(Json::parse(R"({"cihazNo":"111222333","platform":5.7,"cevrimici":true})"));
  EXPECT_EQ(c.cihazNo, "111222333");
  EXPECT_EQ(c.ad, "");
  EXPECT_EQ(c.platform, 5);
  EXPECT_TRUE(c.cevrimici);
  EXPECT_THROW(HesapCihazi::json(Json::parse(R"({"ad":"x"})")), std::exception);

  const SonOturum s = SonOturum::json(Json::parse(
      R"({"hostCihazNo":"111222333","hostCihazAd":"Ev","hostPlatform":1,"istekTarihi":"2026-12-14T09:30:00Z","sureSn":12,"cevrimici":1})"));
  EXPECT_EQ(s.hostCihazNo, "111222333");
  EXPECT_EQ(s.hostCihazAd, "Ev");
  EXPECT_EQ(s.hostPlatform, 1);
  EXPECT_EQ(s.istekTarihi, QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC));
  EXPECT_FALSE(s.cevrimici);
  // istekTarihi is required and must be a readable date.
  EXPECT_THROW(SonOturum::json(Json::parse(R"({"hostCihazNo":"1"})")), std::exception);
  EXPECT_THROW(SonOturum::json(Json::parse(R"({"hostCihazNo":"1","istekTarihi":"dun"})")), std::exception);

  EXPECT_TRUE(PlanOzet::json(Json::parse(R"({"planAd":"Pro","reklamsiz":true})")).reklamsiz);
  // reklamsiz given as a string is not true, so it reads as false.
  EXPECT_FALSE(PlanOzet::json(Json::parse(R"({"reklamsiz":"true"})")).reklamsiz);
}

}  // namespace
