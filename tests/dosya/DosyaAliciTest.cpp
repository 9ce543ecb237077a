/*
 * Drives DosyaAlici through the Alici wrapper, checking reply messages, user notices and folder
 * contents for each way a transfer can start, run and end. Each DosyaAliciTest gets a fresh
 * QTemporaryDir and targets a nested indirilen/alt folder that is not created in advance, so tests
 * can check when the receiver creates it. The protocol order is dosyaBasla, then binary pieces
 * through ikili, then dosyaBitti with a digest; the replies are dosyaHazir, dosyaAlindi or
 * dosyaHata. Name cleaning and unique naming are also tested directly through the static helpers.
 */
#include "AliciDestegi.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

class DosyaAliciTest : public ::testing::Test {
 protected:
  QTemporaryDir kok;
  // Not created here; it only exists once the receiver makes it.
  QString klasor() const { return kok.filePath(QStringLiteral("indirilen/alt")); }
  QString yol(const QString& ad) const { return QDir(klasor()).filePath(ad); }
  // Waits until the folder holds exactly `beklenen` (the worker removes files a moment later).
  bool klasorBekle(const QStringList& beklenen) {
    return bekle([&] { return agac(klasor()) == beklenen; }, 5000);
  }
};

TEST_F(DosyaAliciTest, ParcalarHalindeGelenDosyaDogrulanipKaydedilir) {
  struct Durum {
    const char* ad;
    qsizetype boyut;
    std::vector<int> parcalar;  // the rest goes in a last piece
  };
  // bos is empty and tek is one 1000-byte piece. parcali sends 300001 bytes as pieces of 1, 7,
  // 65536, 0, 100000 and 13, with the remaining 134444 in the last piece; the 0 entry sends an
  // empty binary message in the middle of the transfer.
  const std::vector<Durum> durumlar = {
      {"bos", 0, {}},
      {"tek", 1000, {}},
      {"parcali", 300001, {1, 7, 65536, 0, 100000, 13}},
  };
  int n = 0;
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // A new receiver for each case, all writing into one folder, so the tree check after the loop
    // sees all three files.
    Alici al(klasor());
    const QString id = QStringLiteral("a%1").arg(++n);
    const QString ad = QStringLiteral("rapor %1.pdf").arg(n);
    const QByteArray veri = icerik(d.boyut, n);
    al.basla(id, ad, veri.size());
    ASSERT_EQ(al.giden.size(), 1u);
    EXPECT_EQ(al.son(), ordered_json({{"t", "dosyaHazir"}, {"id", id.toStdString()}}).dump());
    // Partial data waits under a hidden temporary name in the target folder.
    EXPECT_TRUE(QFileInfo::exists(yol(QStringLiteral(".%1.indiriliyor").arg(id))));
    EXPECT_EQ(al.a->id(), id);
    EXPECT_EQ(al.a->ad(), ad);
    if (d.boyut == 0) {
      // With boyut 0 ilerleme stays empty instead of giving a fraction of a zero total.
      EXPECT_FALSE(al.a->ilerleme());
    }

    qsizetype gonderilen = 0;
    std::vector<int> parcalar = d.parcalar;
    // The full size is added as a last piece; std::min trims it to whatever is left, so it carries
    // the remainder.
    parcalar.push_back(int(d.boyut));
    for (int p : parcalar) {
      const QByteArray parca = veri.mid(gonderilen, std::min<qsizetype>(p, d.boyut - gonderilen));
      // Checked after the piece is built: for bos, where the only entry is 0, the loop stops
      // without sending anything.
      if (gonderilen == d.boyut) break;
      al.a->ikili(parca);
      gonderilen += parca.size();
      ASSERT_TRUE(al.a->ilerleme());
      // Received bytes over the announced size, e.g. 8/300001 after the first two parcali pieces;
      // the empty piece leaves the value unchanged.
      EXPECT_DOUBLE_EQ(*al.a->ilerleme(), double(gonderilen) / double(d.boyut));
    }
    ASSERT_EQ(gonderilen, d.boyut);
    // The sender's digest may be written in upper case.
    al.bitti(id, sha(veri).toUpper());

    // Exactly two replies per transfer, dosyaHazir and dosyaAlindi; the pieces themselves get no
    // reply.
    ASSERT_EQ(al.giden.size(), 2u);
    const ordered_json alindi = {{"t", "dosyaAlindi"}, {"id", id.toStdString()}, {"ad", ad.toStdString()}};
    EXPECT_EQ(al.son(), alindi.dump());
    EXPECT_EQ(oku(yol(ad)), veri);
    EXPECT_EQ(al.bildirimler, QStringList{QStringLiteral("Dosya alındı: ") + yol(ad)});
    // Once the file is saved the receiver is idle again, with no id, name or progress, and the
    // hidden partial file is gone.
    EXPECT_FALSE(al.a->id());
    EXPECT_FALSE(al.a->ad());
    EXPECT_FALSE(al.a->ilerleme());
    EXPECT_FALSE(QFileInfo::exists(yol(QStringLiteral(".%1.indiriliyor").arg(id))));
  }
  // Names containing spaces are saved exactly as given.
  EXPECT_EQ(agac(klasor()), (QStringList{"rapor 1.pdf", "rapor 2.pdf", "rapor 3.pdf"}));
}

TEST_F(DosyaAliciTest, GecersizBoyutlarReddedilir) {
  // Missing, negative, over 4 GiB, a float beyond any integer, a string or null: every case gets
  // the same dosyaHata text.
  const std::vector<std::pair<const char*, std::optional<ordered_json>>> durumlar = {
      {"yok", std::nullopt},
      {"eksi", ordered_json(-1)},
      {"4 GiB ustu", ordered_json(4294967297LL)},
      {"cok buyuk", ordered_json(1e30)},
      {"metin", ordered_json("100")},
      {"null", ordered_json(nullptr)},
  };
  for (const auto& [ad, boyut] : durumlar) {
    SCOPED_TRACE(ad);
    Alici al(klasor());
    ordered_json m = {{"t", "dosyaBasla"}, {"id", "b1"}, {"ad", "x.bin"}};
    if (boyut) m["boyut"] = *boyut;
    al.mesaj(m);
    ASSERT_EQ(al.giden.size(), 1u);
    EXPECT_EQ(al.son(), js(R"({"t":"dosyaHata","id":"b1","mesaj":"Dosya boyutu geçersiz veya 4 GB üstü."})"));
    // Rejection comes before any file work: no notice, and the target folder is still not created.
    EXPECT_TRUE(al.bildirimler.isEmpty());
    EXPECT_FALSE(al.a->id());
    EXPECT_FALSE(QFileInfo::exists(klasor()));
  }
}

// 4294967296, exactly 4 GiB, is accepted under the default limit while one byte more is refused; a
// limit of 1000 moves the boundary the same way, 1000 in and 1001 out.
TEST_F(DosyaAliciTest, TamDortGibKabulEdilirSinirDaraltilabilir) {
  {
    Alici al(klasor());
    al.basla(QStringLiteral("c1"), QStringLiteral("buyuk.iso"), 4294967296LL);
    EXPECT_EQ(al.son(), js(R"({"t":"dosyaHazir","id":"c1"})"));
    EXPECT_EQ(al.a->boyut(), 4294967296LL);
    // Ends the accepted c1 so that nothing is pending when al goes out of scope.
    bitir(al.a->kapat());
  }
  Alici al(klasor(), 1000);
  al.basla(QStringLiteral("c2"), QStringLiteral("a"), 1001);
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHata","id":"c2","mesaj":"Dosya boyutu geçersiz veya 4 GB üstü."})"));
  // The c2 rejection left the receiver idle, so c3 is accepted.
  al.basla(QStringLiteral("c3"), QStringLiteral("a"), 1000);
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHazir","id":"c3"})"));
}

// A second dosyaBasla during a transfer is refused with its own id in the reply; d1 keeps its
// state and finishes normally with the rest of its bytes.
TEST_F(DosyaAliciTest, IkinciDuyuruCalisaniBozmaz) {
  Alici al(klasor());
  const QByteArray veri = icerik(5000);
  al.basla(QStringLiteral("d1"), QStringLiteral("bir.txt"), veri.size());
  al.a->ikili(veri.left(100));
  al.basla(QStringLiteral("d2"), QStringLiteral("iki.txt"), 10);
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHata","id":"d2","mesaj":"Başka bir aktarım sürüyor."})"));
  EXPECT_EQ(al.a->id(), QStringLiteral("d1"));
  al.a->ikili(veri.mid(100));
  al.bitti(QStringLiteral("d1"), sha(veri));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaAlindi","id":"d1","ad":"bir.txt"})"));
  EXPECT_EQ(oku(yol(QStringLiteral("bir.txt"))), veri);
}

// Every way a transfer ends badly: the reply, the notice, and no data left behind.
TEST_F(DosyaAliciTest, YarimKalanAktarimlarIzBirakmaz) {
  struct Durum {
    const char* ad;
    std::function<void(Alici&, const QByteArray&)> sonu;
    const char* mesaj;
    // Whether a Dosya alınamadı notice is expected; cancellation by the sender and a closed
    // session end without one.
    bool bildirim;
  };
  const QByteArray veri = icerik(200000, 7);
  const std::vector<Durum> durumlar = {
      {"yanlis ozet",
       [](Alici& al, const QByteArray& v) {
         al.a->ikili(v);
         // The length is right but the digest belongs to other data.
         al.bitti(QStringLiteral("e1"), sha(v + "x"));
       },
       "Dosya bütünlük doğrulamasından geçmedi.", true},
      {"ozet yok",
       [](Alici& al, const QByteArray& v) {
         al.a->ikili(v);
         // A dosyaBitti with no sha256 counts as a failed check; verification is not skipped.
         al.bitti(QStringLiteral("e1"), std::nullopt);
       },
       "Dosya bütünlük doğrulamasından geçmedi.", true},
      {"eksik bayt",
       [](Alici& al, const QByteArray& v) {
         // One byte short: the digest matches the bytes that were sent, but the total is below the
         // announced size, so the check still fails.
         al.a->ikili(v.left(v.size() - 1));
         al.bitti(QStringLiteral("e1"), sha(v.left(v.size() - 1)));
       },
       "Dosya bütünlük doğrulamasından geçmedi.", true},
      {"fazla bayt",
       [](Alici& al, const QByteArray& v) {
         al.a->ikili(v);
         // One byte over the announced size fails at that piece, without waiting for dosyaBitti.
         al.a->ikili("!");
       },
       "Bildirilen boyut aşıldı.", true},
      {"gonderen iptali",
       [](Alici& al, const QByteArray& v) {
         al.a->ikili(v.left(1000));
         // dosyaIptal carries no id and ends whatever transfer is running.
         al.mesaj({{"t", "dosyaIptal"}});
       },
       "Gönderen aktarımı iptal etti.", false},
      {"oturum kapandi",
       [](Alici& al, const QByteArray& v) {
         al.a->ikili(v.left(1000));
         bitir(al.a->kapat());
       },
       "Oturum kapandı.", false},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    Alici al(klasor());
    al.basla(QStringLiteral("e1"), QStringLiteral("yarim.bin"), veri.size());
    ASSERT_EQ(al.son(), js(R"({"t":"dosyaHazir","id":"e1"})"));
    d.sonu(al, veri);
    ASSERT_EQ(al.giden.size(), 2u);
    const ordered_json beklenen = {{"t", "dosyaHata"}, {"id", "e1"}, {"mesaj", d.mesaj}};
    EXPECT_EQ(al.son(), beklenen.dump());
    const QStringList bildirim =
        d.bildirim ? QStringList{QStringLiteral("Dosya alınamadı: ") + QString::fromUtf8(d.mesaj)} : QStringList{};
    EXPECT_EQ(al.bildirimler, bildirim);
    EXPECT_FALSE(al.a->id());
    // The folder must end up completely empty, so the hidden partial file is removed as well as
    // the final name never being written.
    EXPECT_TRUE(klasorBekle({})) << agac(klasor()).join(',').toStdString();
    // What comes after the end belongs to no transfer.
    al.a->ikili(veri.left(10));
    al.bitti(QStringLiteral("e1"), sha(veri));
    bitir(al.a->kapat());
    EXPECT_EQ(al.giden.size(), 2u);
    // alinan 0 shows the stray bytes were counted toward no transfer.
    EXPECT_EQ(al.a->alinan(), 0);
  }
}

// Eight 64 KiB pieces against a 1 MiB announcement, then kapat is awaited; the partial file must
// already be gone when it completes, with no polling as in klasorBekle.
TEST_F(DosyaAliciTest, KapatBitinceGeciciDosyaGitmistir) {
  Alici al(klasor());
  al.basla(QStringLiteral("f1"), QStringLiteral("yarim.bin"), 1 << 20);
  for (int i = 0; i < 8; ++i) al.a->ikili(icerik(65536, i));
  bitir(al.a->kapat());
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHata","id":"f1","mesaj":"Oturum kapandı."})"));
  EXPECT_TRUE(agac(klasor()).isEmpty());
  // Closing the session gives no notice, unlike a failed check.
  EXPECT_TRUE(al.bildirimler.isEmpty());
}

// While idle, stray bytes, a dosyaBitti for an unknown id, an unknown type and dosyaBasla without
// a string id all get no reply and create no folder.
TEST_F(DosyaAliciTest, BaskaKimlikliBitisVeBostakiBaytlarYokSayilir) {
  Alici al(klasor());
  al.a->ikili("bosta");
  al.bitti(QStringLiteral("yok"), sha("bosta"));
  al.mesaj({{"t", "bilinmeyen"}});
  al.mesaj({{"t", "dosyaBasla"}, {"ad", "kimliksiz"}, {"boyut", 5}});
  al.mesaj({{"t", "dosyaBasla"}, {"id", 5}, {"ad", "sayi kimlik"}, {"boyut", 5}});
  EXPECT_TRUE(al.giden.empty());
  EXPECT_FALSE(QFileInfo::exists(klasor()));

  // A missing ad is accepted and replaced by dosya.
  al.mesaj({{"t", "dosyaBasla"}, {"id", "g1"}, {"boyut", 5}});
  EXPECT_EQ(al.a->ad(), QStringLiteral("dosya"));  // no name given
  al.a->ikili("12345");
  // A dosyaBitti with a different id is ignored and does not end g1, so the matching one that
  // follows still succeeds.
  al.bitti(QStringLiteral("g2"), sha("12345"));
  EXPECT_EQ(al.giden.size(), 1u);
  EXPECT_EQ(al.a->id(), QStringLiteral("g1"));
  al.bitti(QStringLiteral("g1"), sha("12345"));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaAlindi","id":"g1","ad":"dosya"})"));
}

// The second argument says whether reception is allowed; while it is not, dosyaBasla is refused
// with its id echoed back unchanged, even the number 7 in a message with no name or size.
TEST_F(DosyaAliciTest, KanaldanGelenDuyuruIzinYokkenReddedilir) {
  Alici al(klasor());
  bitir(al.a->kanalMetni(QStringLiteral(R"({"t":"dosyaBasla","id":"h1","ad":"a","boyut":3})"), false));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHata","id":"h1","mesaj":"Karşı taraf dosya alımına izin vermiyor."})"));
  bitir(al.a->kanalMetni(QStringLiteral(R"({"t":"dosyaBasla","id":7})"), false));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHata","id":7,"mesaj":"Karşı taraf dosya alımına izin vermiyor."})"));
  EXPECT_FALSE(al.a->id());
  // Unparsable text and a JSON value that is not an object are dropped without a reply: the count
  // stays at two.
  bitir(al.a->kanalMetni(QStringLiteral("{bozuk"), true));
  bitir(al.a->kanalMetni(QStringLiteral("[1,2]"), true));
  EXPECT_EQ(al.giden.size(), 2u);
  bitir(al.a->kanalMetni(QStringLiteral(R"({"t":"dosyaBasla","id":"h2","ad":"a","boyut":3})"), true));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHazir","id":"h2"})"));
  // Other messages pass while reception is off: a running transfer can still end.
  bitir(al.a->kanalMetni(QStringLiteral(R"({"t":"dosyaIptal"})"), false));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHata","id":"h2","mesaj":"Gönderen aktarımı iptal etti."})"));
}

// Nesting close to the channel's message size: refused whole, nothing recurses
// through it, the receiver keeps working.
TEST_F(DosyaAliciTest, CokDerinMesajReddedilir) {
  // 250000 opening and 250000 closing brackets: a message of about half a million characters,
  // nested 250000 deep.
  Alici al(klasor());
  const int derinlik = 250'000;
  const QString derin = QStringLiteral(R"({"t":"dosyaBasla","id":"d1","ad":)") + QString(derinlik, QLatin1Char('[')) +
                        QString(derinlik, QLatin1Char(']')) + QStringLiteral(R"(,"boyut":3})");
  bitir(al.a->kanalMetni(derin, true));
  // No reply at all, not even a dosyaHata for d1: the message is dropped as unreadable.
  EXPECT_TRUE(al.giden.empty());
  // The next ordinary message is handled, so the refused one left no state behind.
  bitir(al.a->kanalMetni(QStringLiteral(R"({"t":"dosyaBasla","id":"d2","ad":"a","boyut":3})"), true));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaHazir","id":"d2"})"));
}

// Path parts are cut down to the last component for both / and \\; a drive prefix with no
// separator gets its colon replaced; and names that reduce to nothing, such as .., a trailing
// separator or only spaces, become dosya.
TEST(GuvenliAd, Tablo) {
  const QString uzun = QString(200, QLatin1Char('a')) + QStringLiteral(".txt");
  // Leading dots are stripped, so hidden names become visible; Windows-reserved characters and
  // control characters, NUL included, become _; CON, con.txt, LPT1 and COM9 get a leading _ while
  // console and COM10 don't; bidirectional marks are removed rather than replaced, and other
  // non-Latin text is kept.
  const std::vector<std::pair<QString, QString>> tablo = {
      {"rapor.pdf", "rapor.pdf"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\Windows\\system32\\x.dll", "x.dll"},
      {"/etc/shadow", "shadow"},
      {"C:\\Users\\a\\b.txt", "b.txt"},
      {"C:b.txt", "C_b.txt"},
      {"a/b\\c/..", "dosya"},
      {"..", "dosya"},
      {"klasor/", "dosya"},
      {"", "dosya"},
      {"   ", "dosya"},
      {"...gizli", "gizli"},
      {" . x ", " x"},  // trimmed first, then the dots go
      {".bashrc", "bashrc"},
      {"ne?:ne.txt", "ne__ne.txt"},
      {"<a>|\"b\"*.txt", "_a___b__.txt"},
      {QStringLiteral("a\u0001b\tc\u001f.txt"), "a_b_c_.txt"},
      {QString(QChar(0)) + QStringLiteral("x"), "_x"},
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"LPT1.log", "_LPT1.log"},
      {"COM9", "_COM9"},
      {"console.txt", "console.txt"},
      {"COM10", "COM10"},
      {uzun, uzun.right(150)},
      {QStringLiteral("şarkı sözü — ёлка.txt"), QStringLiteral("şarkı sözü — ёлка.txt")},
      {QStringLiteral("fatura\u202Efdp.exe"), "faturafdp.exe"},
      {QStringLiteral("\u2067a\u2069\u200F\u200Eb\u061C\u202A\u202B\u202C\u202D\u2066\u2068.txt"), "ab.txt"},
      {QStringLiteral("ملف.pdf"), QStringLiteral("ملف.pdf")},
  };
  // Every result stays within 150 characters: uzun, 204 characters, keeps its last 150, so the
  // extension survives.
  for (const auto& [girdi, beklenen] : tablo) {
    EXPECT_EQ(DosyaAlici::_guvenliAd(girdi), beklenen) << girdi.toStdString();
    EXPECT_LE(DosyaAlici::_guvenliAd(girdi).size(), 150);
  }
  // A cut never leaves half of a character behind.
  const QString emoji = QString(10, QLatin1Char('a')) + QString::fromUtf8("😀").repeated(80);
  const QString kesik = DosyaAlici::_guvenliAd(emoji);
  EXPECT_LE(kesik.size(), 150);
  EXPECT_FALSE(kesik[0].isLowSurrogate());
}

// Each hostile name goes through the whole protocol and must be saved in the target folder under
// exactly the name _guvenliAd gives it.
TEST_F(DosyaAliciTest, KotuAdlarHedefKlasordenCikamaz) {
  const QStringList adlar = {"../../disari.txt",  "/tmp/mutlak.txt",          "..\\..\\ters.txt",
                             "C:\\Windows\\x.dll", "D:surucu.txt",             "..",
                             "CON",               QStringLiteral("k\u0007t.txt"), QString(300, QLatin1Char('u'))};
  // Snapshot taken before the receiver exists, so only entries it adds can make a difference.
  const QStringList kokOnce = agac(kok.path());
  Alici al(klasor());
  int n = 0;
  QStringList beklenen;
  for (const QString& ad : adlar) {
    SCOPED_TRACE(ad.toStdString());
    const QString id = QStringLiteral("../k%1").arg(++n);  // the id lands in a file name too
    al.gonder(id, ad, icerik(100, n));
    ASSERT_FALSE(al.giden.empty());
    const ordered_json& son = al.giden.back();
    ASSERT_EQ(son["t"], "dosyaAlindi") << son.dump();
    const QString kayitli = QString::fromStdString(son["ad"].get<std::string>());
    EXPECT_EQ(kayitli, DosyaAlici::_guvenliAd(ad));
    EXPECT_EQ(oku(yol(kayitli)), icerik(100, n));
    beklenen << kayitli;
  }
  beklenen.sort();
  EXPECT_EQ(agac(klasor()), beklenen);
  // Nothing appeared anywhere else.
  QStringList disarisi = agac(kok.path());
  disarisi.removeIf([](const QString& s) { return s.startsWith(QLatin1String("indirilen")); });
  EXPECT_EQ(disarisi, kokOnce);
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/mutlak.txt")));
}

// Links sit under both final names and both temporary names, some pointing to an existing file
// outside the folder and some to a missing one; the receiver must write through none of them.
TEST_F(DosyaAliciTest, HedefKlasordekiBaglantilarIzlenmez) {
  QDir().mkpath(klasor());
  QDir().mkpath(kok.filePath(QStringLiteral("disari")));
  const QString gizli = kok.filePath(QStringLiteral("disari/gizli.txt"));
  {
    QFile f(gizli);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("dokunma");
  }
  const QString olmayan = kok.filePath(QStringLiteral("disari/yeni.txt"));
  ASSERT_TRUE(QFile::link(gizli, yol(QStringLiteral("hedef.txt"))));
  ASSERT_TRUE(QFile::link(olmayan, yol(QStringLiteral("bos.txt"))));
  // .s1 and .s2 match the ids sent below, so partial data would land on these links if they were
  // followed.
  ASSERT_TRUE(QFile::link(gizli, yol(QStringLiteral(".s1.indiriliyor"))));
  ASSERT_TRUE(QFile::link(olmayan, yol(QStringLiteral(".s2.indiriliyor"))));

  Alici al(klasor());
  al.gonder(QStringLiteral("s1"), QStringLiteral("hedef.txt"), "birinci");
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaAlindi","id":"s1","ad":"hedef (1).txt"})"));
  al.gonder(QStringLiteral("s2"), QStringLiteral("bos.txt"), "ikinci");
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaAlindi","id":"s2","ad":"bos (1).txt"})"));

  EXPECT_EQ(oku(gizli), "dokunma");
  EXPECT_FALSE(QFileInfo::exists(olmayan));
  EXPECT_EQ(oku(yol(QStringLiteral("hedef (1).txt"))), "birinci");
  EXPECT_EQ(oku(yol(QStringLiteral("bos (1).txt"))), "ikinci");
  EXPECT_FALSE(QFileInfo(yol(QStringLiteral("hedef (1).txt"))).isSymLink());
  // The existing link is left in place; the new file is saved next to it under a (1) name.
  EXPECT_TRUE(QFileInfo(yol(QStringLiteral("hedef.txt"))).isSymLink());
}

// Taken names get (n) before the last extension, counting up from 1; names without an extension
// get it at the end, and in arsiv.tar.gz only .gz counts as the extension.
TEST_F(DosyaAliciTest, AyniAdBenzersizYolAlir) {
  Alici al(klasor());
  const std::vector<std::pair<const char*, const char*>> sira = {
      {"rapor.pdf", "rapor.pdf"}, {"rapor.pdf", "rapor (1).pdf"}, {"rapor.pdf", "rapor (2).pdf"},
      {"README", "README"},       {"README", "README (1)"},       {"arsiv.tar.gz", "arsiv.tar.gz"},
      {"arsiv.tar.gz", "arsiv.tar (1).gz"},
  };
  int n = 0;
  for (const auto& [ad, beklenen] : sira) {
    const QString id = QStringLiteral("u%1").arg(++n);
    al.gonder(id, QString::fromUtf8(ad), icerik(10, n));
    const ordered_json m = {{"t", "dosyaAlindi"}, {"id", id.toStdString()}, {"ad", beklenen}};
    EXPECT_EQ(al.son(), m.dump());
    EXPECT_EQ(oku(yol(QString::fromUtf8(beklenen))), icerik(10, n));
  }
  // A leading dot is part of the base.
  QFile(yol(QStringLiteral(".gizli"))).open(QIODevice::WriteOnly);
  // The empty file created just above is what makes .gizli taken.
  EXPECT_EQ(DosyaAlici::_benzersiz(yol(QStringLiteral(".gizli"))), yol(QStringLiteral(".gizli (1)")));
  // benzersizYol also cleans the name first: ../rapor.pdf becomes rapor.pdf, whose (1) and (2) are
  // already taken, so the result is (3).
  EXPECT_EQ(bitir(DosyaAlici::benzersizYol(klasor(), QStringLiteral("../rapor.pdf"))),
            yol(QStringLiteral("rapor (3).pdf")));
  EXPECT_EQ(bitir(DosyaAlici::benzersizYol(klasor(), QStringLiteral("yeni.pdf"))), yol(QStringLiteral("yeni.pdf")));
}

// The target path runs through a regular file, so creating the folder fails whatever the
// permissions; both attempts must fail the same way, with error text after the prefix and a
// matching notice.
TEST_F(DosyaAliciTest, YazilamayanKlasorBildirilir) {
  QDir().mkpath(kok.path());
  const QString dosya = kok.filePath(QStringLiteral("bir-dosya"));
  QFile(dosya).open(QIODevice::WriteOnly);
  // A folder that cannot exist: a file stands where it should be (works for root too).
  Alici al(QDir(dosya).filePath(QStringLiteral("alt")));
  for (const char* id : {"y1", "y2"}) {
    SCOPED_TRACE(id);
    al.basla(QString::fromLatin1(id), QStringLiteral("a.txt"), 10);
    ASSERT_FALSE(al.giden.empty());
    const ordered_json& son = al.giden.back();
    EXPECT_EQ(son["t"], "dosyaHata");
    EXPECT_EQ(son["id"], id);
    const QString mesaj = QString::fromStdString(son["mesaj"].get<std::string>());
    EXPECT_TRUE(mesaj.startsWith(QStringLiteral("Dosya kaydedilemedi: "))) << mesaj.toStdString();
    EXPECT_GT(mesaj.size(), QStringLiteral("Dosya kaydedilemedi: ").size());
    ASSERT_FALSE(al.bildirimler.isEmpty());
    EXPECT_EQ(al.bildirimler.back(), QStringLiteral("Dosya alınamadı: ") + mesaj);
    EXPECT_FALSE(al.a->id());
  }
  // One reply per attempt, with no dosyaHazir before the error.
  EXPECT_EQ(al.giden.size(), 2u);
}

// The process's file-size limit stands in for a full disk: the write fails part-way.
TEST_F(DosyaAliciTest, DiskYazmayiReddedinceAktarimTemizlenir) {
  Alici al(klasor());
  al.basla(QStringLiteral("z1"), QStringLiteral("dolu.bin"), 4 << 20);
  ASSERT_EQ(al.son(), js(R"({"t":"dosyaHazir","id":"z1"})"));
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  const auto eskiSinyal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit eski{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &eski), 0);
  rlimit dar = eski;
  // A 1 MiB limit against a 4 MiB announcement: the write fails after about 16 of the 64 pieces.
  dar.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &dar), 0);
  // Stops sending as soon as the transfer is dropped, which shows as an empty id().
  for (int i = 0; i < 64 && al.a->id(); ++i) al.a->ikili(icerik(65536, i));
  const bool bildirildi = bekle([&] { return al.giden.size() == 2; }, 5000);
  // Limit and signal are restored before the assertion, so a failed wait cannot leave them
  // narrowed for later tests.
  setrlimit(RLIMIT_FSIZE, &eski);
  std::signal(SIGXFSZ, eskiSinyal);
  ASSERT_TRUE(bildirildi);
  const ordered_json& son = al.giden.back();
  EXPECT_EQ(son["t"], "dosyaHata");
  EXPECT_EQ(son["id"], "z1");
  const QString mesaj = QString::fromStdString(son["mesaj"].get<std::string>());
  EXPECT_TRUE(mesaj.startsWith(QStringLiteral("Dosya kaydedilemedi: "))) << mesaj.toStdString();
  EXPECT_EQ(al.bildirimler, QStringList{QStringLiteral("Dosya alınamadı: ") + mesaj});
  EXPECT_FALSE(al.a->id());
  EXPECT_TRUE(klasorBekle({}));
  // The receiver is usable again once the disk is.
  al.gonder(QStringLiteral("z2"), QStringLiteral("sonra.bin"), icerik(2 << 20));
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaAlindi","id":"z2","ad":"sonra.bin"})"));
}

TEST_F(DosyaAliciTest, VarsayilanKlasorIndirilenlerAltindadir) {
  GeciciOrtam ortam;
  const QString beklenen = QDir(ortam.yol(QStringLiteral("ev"))).filePath(QStringLiteral("Downloads/Zelvano"));
  // The call leaves the folder existing; it is then removed so the next step shows that a receiver
  // given no folder creates it on its own.
  EXPECT_EQ(bitir(DosyaAlici::indirilenlerKlasoru()), beklenen);
  EXPECT_TRUE(QFileInfo(beklenen).isDir());
  QDir(beklenen).removeRecursively();
  // nullopt means the default downloads folder checked above.
  Alici al(std::nullopt);
  al.gonder(QStringLiteral("v1"), QStringLiteral("varsayilan.txt"), "icerik");
  EXPECT_EQ(al.son(), js(R"({"t":"dosyaAlindi","id":"v1","ad":"varsayilan.txt"})"));
  EXPECT_EQ(oku(QDir(beklenen).filePath(QStringLiteral("varsayilan.txt"))), "icerik");
}

// The receiver is destroyed mid-transfer without kapat; the partial file must be gone at once,
// since the tree is checked without waiting.
TEST_F(DosyaAliciTest, SilinenAliciGeciciDosyayiBirakmaz) {
  auto al = std::make_unique<Alici>(klasor());
  al->basla(QStringLiteral("w1"), QStringLiteral("a.bin"), 1 << 20);
  al->a->ikili(icerik(4096));
  ASSERT_FALSE(agac(klasor()).isEmpty());
  al.reset();
  EXPECT_TRUE(agac(klasor()).isEmpty());
}

}  // namespace
