/*
 * Tests CihazKimligi::hazirla against a fixed-answer local HTTP server and a temporary data
 * folder, then checks the files it leaves (cihaz-no.txt, kimlik.json) and the requests the server
 * recorded. The cases cover first-start registration, keeping a stored device number when the
 * server fails, is unreachable or never answers, moving an old plain seed into a DPAPI-protected
 * one, refusing to start on a broken identity file, and signing a challenge with the device key.
 * Every test goes through the fixture's hazirla or hataMetniOf, so the data folder, the server
 * address and the version text are set in one place.
 */
#include "GeciciOrtam.h"
#include "protokol/KimlikImzasi.h"
#include "SabitHttpSunucu.h"
#include "cekirdek/CihazKimligi.h"
#include "platform/Dpapi.h"
#include "cekirdek/Http.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace {

using nlohmann::ordered_json;

// Each test gets its own temporary environment, server and data folder, because hazirla reads and
// writes files under `veri`.
class CihazKimligiTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  SabitHttpSunucu sunucu;
  QString veri;
  void SetUp() override {
    // Error texts are compared as Turkish strings and the registration request must carry
    // Accept-Language "tr", so the language is loaded before anything runs.
    Dil::yukleHemen(QString("tr"));
    veri = ortam.yol("veri");
    QDir().mkpath(veri);
    // Default reply: a successful registration handing out 123456789, the number most tests
    // expect.
    sunucu.govde = R"({"success":true,"data":{"cihazNo":"123456789"},"message":null})";
    // kayitSuresi is a static that AgYokken lowers to 300 ms, so every test sets it back to 20 s
    // here rather than inherit an earlier test's value.
    CihazKimligi::kayitSuresi = std::chrono::milliseconds(20000);
  }
  // A missing file reads as the marker "<yok>", so "no file" can be compared like any content.
  QByteArray dosya(const QString& ad) {
    QFile f(QDir(veri).filePath(ad));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<yok>");
  }
  void yaz(const QString& ad, const QByteArray& icerik) {
    QFile f(QDir(veri).filePath(ad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(icerik);
  }
  // An empty address means the fixture's own server; bitir drives the task that
  // CihazKimligi::hazirla returns to its result.
  CihazKimligi hazirla(const QString& adres = {}) {
    return bitir(CihazKimligi::hazirla(veri, adres.isEmpty() ? sunucu.adres() : adres, "1.2.3"), 30000);
  }
  // Turns a failed preparation into the user-facing text from hataMetni; "<hata yok>" marks
  // success so tests can assert that an error happened.
  QString hataMetniOf(const QString& adres = {}) {
    try {
      hazirla(adres);
    } catch (const std::exception& e) {
      return hataMetni(e);
    }
    return "<hata yok>";
  }
  // Listening on port 0 lets the system pick a free port; closing it right away leaves an address
  // where nothing listens, so a connection is refused rather than timing out.
  static QString kapaliAdres() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
  }
};

TEST_F(CihazKimligiTest, IlkBaslangicKayitVeDosyalar) {
  const CihazKimligi k = hazirla();
  EXPECT_EQ(k.cihazNo, "123456789");
  EXPECT_EQ(dosya("cihaz-no.txt"), QByteArray("123456789"));
  // kimlik.json must hold exactly one key, tohumDpapi: the seed is only kept in protected form.
  const auto j = ordered_json::parse(dosya("kimlik.json").toStdString());
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j.size(), 1u);
  ASSERT_TRUE(j.contains("tohumDpapi"));
  // Base64-decoding and unprotecting the stored value must give back the same 32-byte seed the key
  // pair was built from.
  const QByteArray tohum = Dpapi::coz(QByteArray::fromBase64(QByteArray::fromStdString(j["tohumDpapi"])));
  EXPECT_EQ(tohum, QByteArray(reinterpret_cast<const char*>(k.anahtarCifti->tohum.data()), 32));

  // Exactly one request: the first start registers once.
  ASSERT_EQ(sunucu.istekler.size(), 1);
  const auto& istek = sunucu.istekler[0];
  EXPECT_EQ(istek.yontem, "POST");
  EXPECT_EQ(istek.yol, "/api/cihaz/kayit");
  EXPECT_EQ(istek.baslik("Accept-Language"), "tr");
  EXPECT_TRUE(istek.baslik("Content-Type").startsWith("application/json"));
  const auto govde = ordered_json::parse(istek.govde.toStdString());
  EXPECT_EQ(QString::fromStdString(govde["acikAnahtar"]), k.acikAnahtarBase64());
  // The public key sent is base64 of 32 raw bytes.
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(govde["acikAnahtar"])).size(), 32);
  EXPECT_EQ(govde["platform"], 5);
  EXPECT_EQ(govde["istemciSurumu"], "1.2.3");
  EXPECT_TRUE(govde["ad"].is_string());
  // The operating-system text sent to the server is held to at most 100 characters.
  EXPECT_LE(QString::fromStdString(govde["isletimSistemi"]).size(), 100);

  // The same key is used on the next start.
  EXPECT_EQ(hazirla().acikAnahtarBase64(), k.acikAnahtarBase64());
}

// Table-driven: each row sets up the stored number file and the server's status and body, then
// checks either the resulting number or the error text, and what cihaz-no.txt holds afterwards.
TEST_F(CihazKimligiTest, KayitliNumaraVeSunucuDurumlari) {
  // Row "503 kayitli": stored "987654321\n" plus a 503 keeps 987654321 and leaves the file byte
  // for byte, newline included; "sekiz rakam" and "harfler" show a stored value that is not nine
  // digits is ignored and replaced by the server's 123456789.
  struct Durum {
    const char* ad;
    QByteArray kayitli;
    int durum;
    QByteArray govde;
    QString beklenenNo;         // empty: preparation fails
    // Only checked when beklenenNo is empty; then beklenenDosya "<yok>" means nothing was written
    // on failure.
    QString beklenenHata;
    QByteArray beklenenDosya;
  } durumlar[] = {
      {"503 kayitli", "987654321\n", 503, "oops", "987654321", {}, "987654321\n"},
      {"429 kayitli", "987654321", 429, "", "987654321", {}, "987654321"},
      {"sekiz rakam", "12345678", 200, R"({"success":true,"data":{"cihazNo":"123456789"}})", "123456789", {}, "123456789"},
      {"harfler", "abcdefghi", 200, R"({"success":true,"data":{"cihazNo":"123456789"}})", "123456789", {}, "123456789"},
      {"yeni numara", "987654321", 200, R"({"success":true,"data":{"cihazNo":"123456789"}})", "123456789", {}, "123456789"},
      {"400 mesajli", "987654321", 400, R"({"success":false,"message":"m"})", {}, "m", "987654321"},
      {"200 mesajsiz", "", 200, R"({"success":false})", {}, QString::fromUtf8("Cihaz kaydı başarısız (200)."), "<yok>"},
      {"503 kayitsiz", "", 503, "", {}, QString::fromUtf8("Sunucu hatası (HTTP 503). Biraz sonra yeniden deneyin."), "<yok>"},
      {"html", "", 200, "<html/>", {}, QString::fromUtf8("Sunucudan beklenmeyen yanıt (HTTP 200)."), "<yok>"},
  };
  for (const auto& d : durumlar) {
    // The file is removed before every row so the previous row's number cannot carry over; an
    // empty `kayitli` then means no stored number.
    QFile::remove(QDir(veri).filePath("cihaz-no.txt"));
    if (!d.kayitli.isEmpty()) yaz("cihaz-no.txt", d.kayitli);
    sunucu.durum = d.durum;
    sunucu.govde = d.govde;
    if (d.beklenenNo.isEmpty()) {
      EXPECT_EQ(hataMetniOf(), d.beklenenHata) << d.ad;
    } else {
      EXPECT_EQ(hazirla().cihazNo, d.beklenenNo) << d.ad;
    }
    EXPECT_EQ(dosya("cihaz-no.txt"), d.beklenenDosya) << d.ad;
  }
}

TEST_F(CihazKimligiTest, AgYokken) {
  const QString kapali = kapaliAdres();
  // Without a stored number the transport failure is the error, worded so it classifies.
  const QString hata = hataMetniOf(kapali);
  // The transport error must be worded so that baglantiHatasiCoz, given the host, classifies it as
  // a connection failure ("BAGLANTI").
  EXPECT_EQ(baglantiHatasiCoz(hata, QString("127.0.0.1")).kod, QString("BAGLANTI")) << hata.toStdString();
  EXPECT_EQ(dosya("cihaz-no.txt"), QByteArray("<yok>"));

  yaz("cihaz-no.txt", "555666777");
  // With a stored number, an unreachable server is not an error: the stored number is used.
  EXPECT_EQ(hazirla(kapali).cihazNo, "555666777");

  // A server that never answers: the time limit, then the stored number.
  CihazKimligi::kayitSuresi = std::chrono::milliseconds(300);
  // The server accepts but never replies; the 300 ms limit keeps the wait short before the stored
  // number is used.
  sunucu.cevapVerme = true;
  EXPECT_EQ(hazirla().cihazNo, "555666777");
  QFile::remove(QDir(veri).filePath("cihaz-no.txt"));
  // With no stored number the time-out surfaces as an error that still classifies as a connection
  // failure, here without a host.
  EXPECT_EQ(baglantiHatasiCoz(hataMetniOf(), std::nullopt).kod, QString("BAGLANTI"));
}

// Writes the old layout, a plain base64 seed under "tohum", and expects hazirla to keep the same
// key while rewriting the file in the protected form.
TEST_F(CihazKimligiTest, EskiBicimGocu) {
  unsigned char tohum[32];
  randombytes_buf(tohum, 32);
  unsigned char acik[32], gizli[64];
  // The expected public key is derived from the same seed with libsodium, independently of the
  // code under test.
  crypto_sign_seed_keypair(acik, gizli, tohum);
  ordered_json j;
  j["tohum"] = QByteArray(reinterpret_cast<const char*>(tohum), 32).toBase64().toStdString();
  yaz("kimlik.json", QByteArray::fromStdString(j.dump()));

  const CihazKimligi k = hazirla();
  EXPECT_EQ(k.acikAnahtarBase64(), QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(acik), 32).toBase64()));
  const auto yeni = ordered_json::parse(dosya("kimlik.json").toStdString());
  EXPECT_FALSE(yeni.contains("tohum"));
  EXPECT_TRUE(yeni.contains("tohumDpapi"));
  // The old base64 seed text must not survive anywhere in the rewritten file.
  EXPECT_FALSE(dosya("kimlik.json").contains(QByteArray::fromStdString(j["tohum"])));
  // A second start reads the migrated file and gets the same key.
  EXPECT_EQ(hazirla().acikAnahtarBase64(), k.acikAnahtarBase64());
}

// Every damaged kimlik.json must make preparation fail and be left byte for byte, so a broken key
// is never overwritten by a new one.
TEST_F(CihazKimligiTest, BozukKimlikDosyasiDegismez) {
  const QByteArray yabanci = [] {
    ordered_json j;
    // Well-formed JSON whose tohumDpapi is base64 of 90 'A' bytes, not something Dpapi::koru
    // produced, so the failure comes from unprotecting.
    j["tohumDpapi"] = QByteArray(90, 'A').toBase64().toStdString();
    return QByteArray::fromStdString(j.dump());
  }();
  const QByteArray durumlar[] = {"{bozuk", "[]", R"({"baska":1})", R"({"tohum":"***"})", R"({"tohum":"AAAA"})",
                                 R"({"tohumDpapi":5})", yabanci};
  for (const QByteArray& icerik : durumlar) {
    yaz("kimlik.json", icerik);
    EXPECT_NE(hataMetniOf(), "<hata yok>") << icerik.toStdString();
    EXPECT_EQ(dosya("kimlik.json"), icerik);
  }
  // No case reached registration: a key that cannot be read is never sent to the server.
  EXPECT_TRUE(sunucu.istekler.isEmpty());  // nothing is registered with a broken key
  yaz("kimlik.json", yabanci);
  EXPECT_TRUE(hataMetniOf().startsWith(QString::fromUtf8("DPAPI çözme başarısız (hata ")));
}

// The signature must verify as an Ed25519 detached signature over the prefix, the device number
// and the challenge joined by '|'.
TEST_F(CihazKimligiTest, SoruImzasi) {
  const CihazKimligi k = hazirla();
  // A non-ASCII character checks that the challenge is signed as its UTF-8 bytes.
  const QString soru = QString::fromUtf8("sorü-42");
  // soruyuImzala returns base64 text; decoded it must be a 64-byte signature.
  const QByteArray imza = QByteArray::fromBase64(bitir(k.soruyuImzala(soru)).toLatin1());
  ASSERT_EQ(imza.size(), 64);
  const std::string metin = "zelvano-kimlik|123456789|" + soru.toStdString();
  // KimlikImzasi::imzaliMetin must build the same text the test verifies against.
  EXPECT_EQ(KimlikImzasi::imzaliMetin("123456789", soru.toStdString()), metin);
  EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(imza.constData()),
                                        reinterpret_cast<const unsigned char*>(metin.data()), metin.size(),
                                        k.anahtarCifti->acik.data()),
            0);
  const std::string baska = "zelvano-kimlik|123456789|baska";
  // The same signature must not verify for another challenge.
  EXPECT_NE(crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(imza.constData()),
                                        reinterpret_cast<const unsigned char*>(baska.data()), baska.size(),
                                        k.anahtarCifti->acik.data()),
            0);
}

}  // namespace
