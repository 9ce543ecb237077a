/*
 * Tests Dpapi::koru and Dpapi::coz, which protect and unprotect bytes with a per-user key file
 * under the temporary environment's home, and GuvenliDepo::platform, a named-item store that keeps
 * each item protected in "<name>.bin" in a given folder. The cases cover round trips of several
 * sizes, the key file's size and rights, the single error text for damaged blobs, failure under
 * another user's key, and the store's read, overwrite, delete and damaged-item behaviour.
 * GeciciOrtam supplies the home and config folders, and configDegistir switches to another user's
 * config.
 */
#include "GeciciOrtam.h"
#include "platform/Dpapi.h"
#include "cekirdek/DpapiDepo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// An unreadable file reads as empty.
QByteArray dosyaOku(const QString& yol) {
  QFile f(yol);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Dpapi, GidisDonusVeAcikMetinYok) {
  GeciciOrtam ortam;
  // Empty, short and 100000-byte inputs all must round-trip unchanged.
  for (const QByteArray& veri : {QByteArray(), QByteArray("gizli-tohum-0123456789abcdef"), QByteArray(100000, 'x')}) {
    const QByteArray blob = Dpapi::koru(veri);
    EXPECT_EQ(Dpapi::coz(blob), veri);
    if (!veri.isEmpty()) {
      // The first 16 plaintext bytes must not appear inside the protected blob.
      EXPECT_FALSE(blob.contains(veri.left(16)));
    }
  }
  // Two protections of the same bytes differ (fresh nonce).
  EXPECT_NE(Dpapi::koru("abc"), Dpapi::koru("abc"));
}

TEST(Dpapi, AnahtarDosyasiKullaniciyaOzel) {
  GeciciOrtam ortam;
  Dpapi::koru("x");
  // The key file is created on first use under the environment's config folder.
  const QString anahtar = ortam.yol("ev/.config/Zelvano/koruma-anahtari");
  ASSERT_TRUE(QFile::exists(anahtar));
  // No read or write rights for group or others.
  EXPECT_EQ(QFileInfo(anahtar).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                  QFile::WriteOther),
            QFile::Permissions());
  // The key is 32 raw bytes.
  EXPECT_EQ(QFileInfo(anahtar).size(), 32);
}

// Every damaged blob, and a good blob under another user's key, must be refused with DpapiHatasi
// instead of yielding bytes.
TEST(Dpapi, BozukVeyaBaskaKullanicininVerisiAcilmaz) {
  GeciciOrtam ortam;
  const QByteArray blob = Dpapi::koru("parola");
  struct Durum {
    const char* ad;
    QByteArray blob;
  } durumlar[] = {
      {"bos", QByteArray()},
      {"kisa", blob.left(10)},
      {"son bayt", [&] {
         QByteArray b = blob;
         // Flips the lowest bit of the last byte.
         b[b.size() - 1] = char(b[b.size() - 1] ^ 1);
         return b;
       }()},
      {"ilk bayt", [&] {
         QByteArray b = blob;
         b[0] = 'X';
         return b;
       }()},
      {"rastgele", QByteArray(80, '\x42')},
  };
  for (const auto& d : durumlar) {
    try {
      Dpapi::coz(d.blob);
      ADD_FAILURE() << d.ad;
    } catch (const DpapiHatasi& h) {
      // All damaged forms give the same text with the same code.
      EXPECT_EQ(QString::fromUtf8(h.what()), QString::fromUtf8("DPAPI çözme başarısız (hata 13).")) << d.ad;
    }
  }
  // Another user (another key) cannot open it either.
  ortam.configDegistir("baska-kullanici");
  try {
    Dpapi::coz(blob);
    FAIL();
  } catch (const DpapiHatasi& h) {
    // Before the second user's key exists only the message prefix is checked.
    EXPECT_TRUE(QString::fromUtf8(h.what()).startsWith(QString::fromUtf8("DPAPI çözme başarısız (hata ")));
  }
  // Creating the second user's key does not make the first user's blob readable.
  Dpapi::koru("ikinci kullanicinin anahtari olusur");
  EXPECT_THROW(Dpapi::coz(blob), DpapiHatasi);
}

TEST(DpapiDepo, OkuYazSil) {
  GeciciOrtam ortam;
  const QString klasor = ortam.yol("veri");
  QDir().mkpath(klasor);
  auto depo = GuvenliDepo::platform(klasor);
  // An item never written reads as nullopt, not as an empty value.
  EXPECT_EQ(bitir(depo->oku("hic-yazilmadi")), std::nullopt);
  // Deleting an item that does not exist completes without throwing.
  bitir(depo->sil("hic-yazilmadi"));  // nothing to delete: no failure

  const QByteArray veri = QByteArray::fromStdString(R"({"belirtec":"cok-gizli-deger"})");
  bitir(depo->yaz("portal-oturumu", veri));
  // Items are stored as "<name>.bin" in the given folder.
  const QString dosya = QDir(klasor).filePath("portal-oturumu.bin");
  ASSERT_TRUE(QFile::exists(dosya));
  // The secret text is not visible in the file on disk.
  EXPECT_FALSE(dosyaOku(dosya).contains("cok-gizli-deger"));
  EXPECT_EQ(bitir(depo->oku("portal-oturumu")), veri);

  // An empty value is stored and read back as empty bytes, distinct from nullopt.
  bitir(depo->yaz("son-eposta", QByteArray()));
  EXPECT_EQ(bitir(depo->oku("son-eposta")), QByteArray());

  // Writing an existing name replaces its value.
  bitir(depo->yaz("portal-oturumu", "ikinci"));
  EXPECT_EQ(bitir(depo->oku("portal-oturumu")), QByteArray("ikinci"));
  // After sil the file is gone and the item reads as nullopt again.
  bitir(depo->sil("portal-oturumu"));
  EXPECT_FALSE(QFile::exists(dosya));
  EXPECT_EQ(bitir(depo->oku("portal-oturumu")), std::nullopt);
}

TEST(DpapiDepo, BaskaKullanicidanKopyalananOgeHataVerirDigerleriKalir) {
  GeciciOrtam ortam;
  const QString klasor = ortam.yol("veri");
  QDir().mkpath(klasor);
  auto depo = GuvenliDepo::platform(klasor);
  bitir(depo->yaz("yetkili-hesaplar", "[]"));
  bitir(depo->yaz("son-eposta", "a@b.c"));

  // Damage one item: only that one fails, with the unprotect text.
  QFile f(QDir(klasor).filePath("yetkili-hesaplar.bin"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray b = f.readAll();
  // XOR with 0x55 on the middle byte corrupts the stored blob in place.
  b[b.size() / 2] = char(b[b.size() / 2] ^ 0x55);
  f.seek(0);
  f.write(b);
  f.close();
  try {
    bitir(depo->oku("yetkili-hesaplar"));
    FAIL();
  } catch (const DpapiHatasi& h) {
    // The text reaches the caller through metin() as well.
    EXPECT_EQ(h.metin(), QString::fromUtf8("DPAPI çözme başarısız (hata 13)."));
  }
  // Damage to one item does not affect reading the others.
  EXPECT_EQ(bitir(depo->oku("son-eposta")), QByteArray("a@b.c"));
  EXPECT_TRUE(f.exists());  // a failed read leaves the item in place for the caller to decide
}

}  // namespace
