// Files from a sender on the viewer's side through the "dosya" channel: they
// arrive intact at any size, every failure leaves no partial file behind and
// gets its answer, and hostile names stay inside the downloads folder.
#include "DosyaGonderici.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Each test gets a fresh session with the host's file permission switched on and the downloads
// folder path in `klasor`.
class Dosya : public ::testing::Test {
 protected:
  void SetUp() override {
    QString neden;
    ASSERT_TRUE(d.kur(&neden)) << neden.toStdString();
    d.host->oturum()->dosyaIzniDegistir(true);
    ASSERT_TRUE(d.host->oturum()->dosyaIzni);
    klasor = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/Zelvano");
  }

  // Every file under the home folder (the downloads folder lies inside it).
  QStringList dosyalar() const {
    QStringList l;
    // Hidden and system entries are included so leftover temporary files are counted; relative
    // paths keep a '/' for anything in a subfolder.
    QDirIterator it(klasor, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) l << QDir(klasor).relativeFilePath(it.next());
    l.sort();
    return l;
  }

  static QByteArray dosyaOzeti(const QString& yol) {
    QFile f(yol);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
  }

  // Yields "" for a null answer (timeout) as well as for a missing key, so comparisons fail
  // instead of throwing.
  static std::string metin(const Json& j, const char* k) { return j.is_object() ? j.value(k, std::string()) : ""; }

  OturumDuzenegi d;
  // Declared after `d`, so it is built after the harness it keeps a reference to.
  DosyaGonderici gonderici{d};
  QString klasor;
};

TEST_F(Dosya, BoyutlarOzetiyleGelir) {
  struct Boyut {
    const char* ad;
    qint64 bayt;
  };
  // An empty file, 1 MiB and 1 GiB; ids run b1, b2, b3.
  const Boyut boyutlar[] = {{"bos.bin", 0}, {"bir-mib.bin", 1 << 20}, {"bir-gib.bin", qint64(1) << 30}};
  int n = 0;
  for (const Boyut& b : boyutlar) {
    DosyaGonderici::Secenekler s;
    s.sureMs = 240000;
    QByteArray ozet;
    const QString id = QStringLiteral("b%1").arg(++n);
    const Json y = gonderici.gonder(id, QString::fromLatin1(b.ad), b.bayt, s, &ozet);
    ASSERT_EQ(metin(y, "t"), "dosyaAlindi") << b.ad << " " << y.dump();
    EXPECT_EQ(metin(y, "id"), id.toStdString());
    EXPECT_EQ(metin(y, "ad"), b.ad);
    const QString yol = klasor + QLatin1Char('/') + QString::fromLatin1(b.ad);
    EXPECT_EQ(QFileInfo(yol).size(), b.bayt) << b.ad;
    EXPECT_EQ(dosyaOzeti(yol), ozet) << b.ad;
    // The host user is told where the file went.
    EXPECT_TRUE(bekle([&] { return d.host->mesaj && d.host->mesaj->contains(yol); }, 5000)) << b.ad;
    // Only the 1 GiB file is removed, which is why the two smaller ones, in sorted order, are
    // expected at the end.
    if (b.bayt > (1 << 20)) QFile::remove(yol);  // keep the disk free
  }
  EXPECT_EQ(dosyalar(), QStringList({"bir-mib.bin", "bos.bin"}));
}

TEST_F(Dosya, HatalarYarimDosyaBirakmaz) {
  struct Durum {
    const char* aciklama;
    DosyaGonderici::Secenekler secenek;
    bool izinKapali;
    const char* beklenen;
  };
  DosyaGonderici::Secenekler ozetYanlis;
  ozetYanlis.yanlisOzet = true;
  DosyaGonderici::Secenekler fazla;
  fazla.fazlaBayt = 10;
  DosyaGonderici::Secenekler iptal;
  // Fires after 3 MiB of the 8 MiB announced.
  iptal.araKonum = 3 << 20;
  iptal.araEylem = [this] {
    // The cancel goes out on the same channel without an id; returning false makes the sender only
    // wait for the answer.
    d.dosyaKanali->send(QStringLiteral(R"({"t":"dosyaIptal"})"));
    return false;
  };
  DosyaGonderici::Secenekler kapatilir;
  kapatilir.araKonum = 3 << 20;
  kapatilir.araEylem = [this] {
    d.host->oturum()->dosyaIzniDegistir(false);
    return false;
  };
  const std::vector<Durum> durumlar = {
      {"digest mismatch", ozetYanlis, false, "Dosya bütünlük doğrulamasından geçmedi."},
      {"more bytes than announced", fazla, false, "Bildirilen boyut aşıldı."},
      {"sender cancels", iptal, false, "Gönderen aktarımı iptal etti."},
      {"reception off", {}, true, "Karşı taraf dosya alımına izin vermiyor."},
      {"reception switched off mid-way", kapatilir, false, "Oturum kapandı."},
  };
  int n = 0;
  for (const Durum& durum : durumlar) {
    // Permission is reset for each case; only "reception off" has it off before the announcement.
    d.host->oturum()->dosyaIzniDegistir(!durum.izinKapali);
    const QString id = QStringLiteral("h%1").arg(++n);
    const Json y = gonderici.gonder(id, QStringLiteral("yarim.bin"), 8 << 20, durum.secenek);
    EXPECT_EQ(metin(y, "t"), "dosyaHata") << durum.aciklama << " " << y.dump();
    EXPECT_EQ(metin(y, "id"), id.toStdString()) << durum.aciklama;
    EXPECT_EQ(QString::fromStdString(metin(y, "mesaj")), QString::fromUtf8(durum.beklenen)) << durum.aciklama;
    // Neither the stored name nor the temporary file is left.
    EXPECT_TRUE(bekle([&] { return dosyalar().isEmpty(); }, 3000))
        << durum.aciklama << ": " << dosyalar().join(", ").toStdString();
    d.dosyaYanitlari();
  }
  // A second announcement while one runs is refused; the first goes on.
  d.host->oturum()->dosyaIzniDegistir(true);
  DosyaGonderici::Secenekler ikinci;
  // At 1 MiB of 2 MiB a second announcement is sent, and its refusal is awaited for up to 5 s;
  // returning true lets the first transfer continue to "dosyaAlindi".
  ikinci.araKonum = 1 << 20;
  Json ikinciYanit;
  ikinci.araEylem = [&] {
    d.dosyaKanali->send(QStringLiteral(R"({"t":"dosyaBasla","id":"ikinci","ad":"b.bin","boyut":5})"));
    d.dosyaYanitiBekle([](const Json& m) { return m.value("id", "") == "ikinci"; }, ikinciYanit, 5000);
    return true;
  };
  const Json y = gonderici.gonder(QStringLiteral("birinci"), QStringLiteral("a.bin"), 2 << 20, ikinci);
  EXPECT_EQ(metin(y, "t"), "dosyaAlindi") << y.dump();
  EXPECT_EQ(metin(ikinciYanit, "t"), "dosyaHata");
  EXPECT_EQ(QString::fromStdString(metin(ikinciYanit, "mesaj")), QString::fromUtf8("Başka bir aktarım sürüyor."));
}

TEST_F(Dosya, OturumBitinceYarimDosyaSilinir) {
  DosyaGonderici::Secenekler s;
  s.araKonum = 2 << 20;
  // Short limit: once the session ends, the sender gives up waiting after 3 s.
  s.sureMs = 3000;
  s.araEylem = [this] {
    // The temporary file is there while the transfer runs.
    EXPECT_TRUE(bekle([&] { return !dosyalar().isEmpty(); }, 3000));
    bitir(d.host->oturumuBitir());
    return false;
  };
  gonderici.gonder(QStringLiteral("yarida"), QStringLiteral("yarida.bin"), 8 << 20, s);
  // The session is gone, and the partial file must then disappear within 3 s.
  EXPECT_FALSE(d.host->aktifOturum.has_value());
  EXPECT_TRUE(bekle([&] { return dosyalar().isEmpty(); }, 3000)) << dosyalar().join(", ").toStdString();
}

TEST_F(Dosya, TehlikeliAdlarKlasordeKalir) {
  // 304 characters; the stored name keeps the last 150, i.e. 146 'b's and ".txt".
  const QString uzun = QString(140, QLatin1Char('a')) + QString(160, QLatin1Char('b')) + QStringLiteral(".txt");
  struct Ad {
    QString gonderilen;
    QString saklanan;
  };
  // Order matters: ".." takes "dosya" so "  " becomes "dosya (1)", and the first entry's "passwd"
  // forces "passwd (1)" at the end.
  const std::vector<Ad> adlar = {
      {QStringLiteral("../../../etc/passwd"), QStringLiteral("passwd")},
      {QStringLiteral("..\\..\\Windows\\win.ini"), QStringLiteral("win.ini")},
      {QStringLiteral("/tmp/mutlak.txt"), QStringLiteral("mutlak.txt")},
      {QStringLiteral("a:b?c*d<e>f|g\".txt"), QStringLiteral("a_b_c_d_e_f_g_.txt")},
      {QString::fromUtf8("\x01kontrol\x1f\t.txt"), QStringLiteral("_kontrol__.txt")},
      {QStringLiteral("...gizli"), QStringLiteral("gizli")},
      {QStringLiteral(".."), QStringLiteral("dosya")},
      {QStringLiteral("  "), QStringLiteral("dosya (1)")},
      {uzun, uzun.right(150)},
      {QStringLiteral("passwd"), QStringLiteral("passwd (1)")},
  };
  int n = 0;
  for (const Ad& a : adlar) {
    const QString id = QStringLiteral("ad%1").arg(++n);
    // Three bytes each with default options.
    const Json y = gonderici.gonder(id, a.gonderilen, 3, {});
    ASSERT_EQ(metin(y, "t"), "dosyaAlindi") << a.gonderilen.toStdString() << " " << y.dump();
    EXPECT_EQ(QString::fromStdString(metin(y, "ad")), a.saklanan) << a.gonderilen.toStdString();
    EXPECT_TRUE(QFile::exists(klasor + QLatin1Char('/') + a.saklanan)) << a.saklanan.toStdString();
  }
  // Everything landed directly in the downloads folder, nothing beside or above it.
  for (const QString& f : dosyalar()) EXPECT_FALSE(f.contains(QLatin1Char('/'))) << f.toStdString();
  // One stored file per sent name, ten in all: no extras and none overwritten.
  EXPECT_EQ(dosyalar().size(), qsizetype(adlar.size()));
}

}  // namespace
