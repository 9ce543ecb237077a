/*
 * Tests for the functions that turn server replies and connection errors into user-facing
 * messages. apiGovdesi parses a status code and body into an envelope or throws KullaniciHatasi.
 * apiVerisi takes the data out of an envelope, or throws with the server's message or the caller's
 * default text. sunucuAdi extracts a host from a URL, baglantiHatasiCoz classifies raw connection
 * error texts, and hataMetni shortens exception texts.
 */
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"

#include <gtest/gtest.h>

namespace {

// Returns the message apiGovdesi throws for a reply, or "<hata yok>" when it accepts the reply, so
// table tests can compare one string per case.
QString hataOf(int kod, const QByteArray& govde) {
  try {
    apiGovdesi(kod, govde);
  } catch (const KullaniciHatasi& h) {
    return h.mesaj();
  }
  return "<hata yok>";
}

class SunucuYaniti : public ::testing::Test {
 protected:
  // Reloads the Turkish texts before every test so the literal expectations match, even after a
  // test that switched language.
  void SetUp() override { Dil::yukleHemen(QString("tr")); }
};

TEST_F(SunucuYaniti, ZarfDurumKodundanBagimsizDoner) {
  // A 400 status with a well-formed envelope still parses. The failure comes from apiVerisi
  // reading success:false, and it carries the server's message "x" instead of the default.
  auto z = apiGovdesi(400, R"({"success": false, "message": "x"})");
  ASSERT_TRUE(z.is_object());
  try {
    apiVerisi(z, "varsayilan");
    FAIL();
  } catch (const KullaniciHatasi& h) {
    EXPECT_EQ(h.mesaj(), "x");
  }
  auto basarili = apiGovdesi(200, R"({"success": true, "data": {"a": 1}})");
  EXPECT_EQ(apiVerisi(basarili, "v")["a"], 1);
}

TEST_F(SunucuYaniti, ZarfOlmayanYanitDurumMetniVerir) {
  struct Durum {
    int kod;
    QByteArray govde;
    QString beklenen;
  } durumlar[] = {
      {200, "<html>hi</html>", "Sunucudan beklenmeyen yanıt (HTTP 200)."},
      {404, "", "Sunucudan beklenmeyen yanıt (HTTP 404)."},
      {429, "", "Sunucu kısa sürede çok fazla istek aldı. Birkaç dakika sonra yeniden deneyin."},
      {429, "[]", "Sunucu kısa sürede çok fazla istek aldı. Birkaç dakika sonra yeniden deneyin."},
      {503, "[1,2]", "Sunucu hatası (HTTP 503). Biraz sonra yeniden deneyin."},
      {500, "\"metin\"", "Sunucu hatası (HTTP 500). Biraz sonra yeniden deneyin."},
      {200, "{\"a\": \"\xff\"}", "Sunucudan beklenmeyen yanıt (HTTP 200)."},  // not UTF-8
  };
  // None of these bodies is an envelope, so the status alone picks the text: 429 gets the
  // rate-limit text, 500 and 503 the server-error text with the code, and 200 and 404 the
  // unexpected-reply text with the code.
  for (const auto& d : durumlar) EXPECT_EQ(hataOf(d.kod, d.govde), d.beklenen) << d.govde.toStdString();
}

TEST_F(SunucuYaniti, YalnizcaJsonTrueBasaridir) {
  // Only the JSON boolean true counts as success. The string "true", the number 1 and a missing
  // field all make apiVerisi throw the caller's text.
  for (const char* g : {R"({"success": "true", "data": 1})", R"({"success": 1, "data": 1})", R"({"data": 1})"}) {
    auto z = apiGovdesi(200, g);
    try {
      apiVerisi(z, "İşlem yapılamadı.");
      ADD_FAILURE() << g;
    } catch (const KullaniciHatasi& h) {
      EXPECT_EQ(h.mesaj(), "İşlem yapılamadı.") << g;
    }
  }
  // A non-string message falls back to the caller's text.
  try {
    apiVerisi(apiGovdesi(400, R"({"success": false, "message": 5})"), "varsayilan");
    FAIL();
  } catch (const KullaniciHatasi& h) {
    EXPECT_EQ(h.mesaj(), "varsayilan");
  }
}

TEST_F(SunucuYaniti, MetinlerCevrilir) {
  // Points translations at the bundled resource folder and loads English. The 502 text must then
  // come out translated, without the Turkish word, but still carrying the code through the {0}
  // placeholder.
  Dil::varlikKoku = QStringLiteral(":/assets/i18n");
  Dil::yukleHemen(QString("en"));
  EXPECT_EQ(hataOf(502, ""), t("Sunucu hatası (HTTP {0}). Biraz sonra yeniden deneyin.", {502}));
  EXPECT_FALSE(hataOf(502, "").contains(QString::fromUtf8("hatası")));
  EXPECT_TRUE(hataOf(502, "").contains("502"));
  // Switches back to Turkish; varlikKoku keeps the resource folder for the rest of the run.
  Dil::yukleHemen(QString("tr"));
}

TEST_F(SunucuYaniti, SunucuAdi) {
  // Only the host is kept, without scheme, port and path. Input with no scheme, no host, a space,
  // or nothing at all gives nullopt.
  EXPECT_EQ(sunucuAdi("https://sunucu.ornek.com:8443/yol"), QString("sunucu.ornek.com"));
  EXPECT_EQ(sunucuAdi("http://127.0.0.1:5000"), QString("127.0.0.1"));
  EXPECT_EQ(sunucuAdi("yol/olmayan"), std::nullopt);
  EXPECT_EQ(sunucuAdi("http://"), std::nullopt);
  EXPECT_EQ(sunucuAdi("http://a b"), std::nullopt);
  EXPECT_EQ(sunucuAdi(""), std::nullopt);
}

TEST_F(SunucuYaniti, BaglantiHatasiSiniflandirma) {
  struct Durum {
    QString hata;
    std::optional<QString> kod;
  } durumlar[] = {
      {"HandshakeException: Handshake error in client", QString("CERTIFICATE_VERIFY_FAILED")},
      {"CERTIFICATE_VERIFY_FAILED: unable to get local issuer", QString("CERTIFICATE_VERIFY_FAILED")},
      {"bad certificate", QString("CERTIFICATE_VERIFY_FAILED")},
      {"Failed host lookup: 'x'", QString("DNS")},
      {"No such host is known", QString("DNS")},
      {"SocketException: ... errno = 11001", QString("DNS")},
      {"socketexception: nodename nor servname provided, errno = 8", QString("DNS")},
      {"errno = 8 something else, connection refused", QString("BAGLANTI")},
      {"errno = 8 without the word", std::nullopt},
      {"Connection refused", QString("BAGLANTI")},
      {"Operation timed out", QString("BAGLANTI")},
      {"TimeoutException after 0:00:20", QString("BAGLANTI")},
      {"Connection reset by peer", QString("BAGLANTI")},
      {"Network is unreachable", QString("BAGLANTI")},
      {"Bambaşka bir şey", std::nullopt},
  };
  for (const auto& d : durumlar) {
    // Classified cases must give a code and a text that names the given host. Unclassified ones
    // return the raw error unchanged, with no code. "errno = 8" alone classifies nothing; the
    // surrounding words decide.
    const auto s = baglantiHatasiCoz(d.hata, QString("api.ornek.com"));
    EXPECT_EQ(s.kod, d.kod) << d.hata.toStdString();
    if (d.kod)
      EXPECT_TRUE(s.metin.contains("api.ornek.com")) << s.metin.toStdString();
    else
      EXPECT_EQ(s.metin, d.hata);
  }
  // Without a server name the texts name the translation of "sunucu adresi".
  EXPECT_TRUE(baglantiHatasiCoz("Connection refused", std::nullopt).metin.contains("sunucu adresi"));
  // An empty QString is handled like a missing server name.
  EXPECT_TRUE(baglantiHatasiCoz("Connection refused", QString()).metin.contains("sunucu adresi"));
}

TEST_F(SunucuYaniti, HataMetni) {
  // A KullaniciHatasi message is kept as is; other exceptions lose a leading "SocketException: "
  // prefix.
  EXPECT_EQ(hataMetni(KullaniciHatasi("Kısa metin")), QString("Kısa metin"));
  EXPECT_EQ(hataMetni(std::runtime_error("SocketException: kapandı")), QString("kapandı"));
  EXPECT_EQ(hataMetni(std::runtime_error("düz metin")), QString("düz metin"));
}

// A reply nesting a million levels deep would exhaust the stack when its data is
// copied: it counts as no envelope; ordinary nesting still passes.
TEST_F(SunucuYaniti, CokDerinYanitZarfSayilmaz) {
  // The data value is 1,000,000 '[' followed by 1,000,000 ']', and the expected message is the one
  // for unusable bodies at status 200.
  const int derinlik = 1000000;
  const QByteArray derin = R"({"success": true, "data": )" + QByteArray(derinlik, '[') + QByteArray(derinlik, ']') + "}";
  EXPECT_EQ(hataOf(200, derin), "Sunucudan beklenmeyen yanıt (HTTP 200).");
  // Four levels of nesting are read back through indexing to show that depth below the limit is
  // kept intact.
  const auto z = apiGovdesi(200, R"({"success": true, "data": [[[{"a": [1]}]]]})");
  EXPECT_EQ(apiVerisi(z, "v")[0][0][0]["a"][0], 1);
}

}  // namespace
