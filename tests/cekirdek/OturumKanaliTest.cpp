/*
 * Tests OturumKanali, a folder channel through which an interface process and a system process
 * talk: commands go through komut/, calls through cagri/, replies through yanit/, while the status
 * (durum.json), a strip rectangle (serit.json), a wallpaper (duvar.png), a liveness mark
 * (arayuz.canli) and received files (indirilen/) sit at known names. The fixture points two
 * channels, one for each side, at the same folder with a hand-moved clock, so file names and
 * freshness checks give fixed values. Cases cover ordering and one-time consumption, retried
 * status writes, reads that never see half a file while another thread writes, and readers and
 * writers that refuse malformed entries, links, folders, FIFOs and files owned by others. The last
 * test exercises GuvenliDizin, the directory layer the channel rests on.
 */
#include "GeciciOrtam.h"
#include "cekirdek/KanalHatasi.h"
#include "cekirdek/OturumKanali.h"
#include "platform/GuvenliDizin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// A clock moved by hand.
class ElleSaat : public Saat {
 public:
  // 1700000000123 ms times 1000 gives the 1700000000123000 microseconds that appear in command
  // file names.
  QDateTime an = QDateTime::fromMSecsSinceEpoch(1700000000123);
  // Only whole milliseconds exist here, so every microsecond value ends in three zeros.
  qint64 simdiUs() const override { return an.toMSecsSinceEpoch() * 1000; }
  QDateTime simdi() const override { return an; }
};

QByteArray dosyaOku(const QString& yol) {
  QFile f(yol);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders and truncates, so a test can plant any content at any channel path.
void dosyaYaz(const QString& yol, const QByteArray& veri) {
  QDir().mkpath(QFileInfo(yol).absolutePath());
  QFile f(yol);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << yol.toStdString();
  f.write(veri);
}

// Hidden and system entries are included so dot-named temporaries and FIFOs are counted; the list
// is sorted by name.
QStringList adlar(const QString& klasor) {
  return QDir(klasor).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The file is opened because QFileDevice::setFileTime only works on an open file.
void mtimeAyarla(const QString& yol, const QDateTime& zaman) {
  QFile f(yol);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(zaman, QFileDevice::FileModificationTime));
}

KanalKomutu komut(KomutTuru t, std::optional<QString> oturum = {}) {
  KanalKomutu k;
  k.t = t;
  k.oturum = std::move(oturum);
  return k;
}

// Fills every field, the optional ones too, so a round trip compares the whole status.
OturumDurumu ornekDurum(const QString& parola = QStringLiteral("ab12cd")) {
  OturumDurumu d;
  d.pid = 321;
  d.cihazNo = QStringLiteral("123456789");
  d.parola = parola;
  d.durum = QStringLiteral("cevrimici");
  d.istek = KanalIstek{QStringLiteral("r1"), QStringLiteral("Ayşe"), std::nullopt, false, false, true};
  KanalOturum o;
  o.oturum = QStringLiteral("s1");
  o.istemciAdi = QStringLiteral("Ali");
  o.bagli = true;
  o.baglandiZamani = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
  d.oturum = o;
  d.kontrolAcik = true;
  d.cevrimici = true;
  d.dosyaIzni = true;
  d.hesaplar = {{5, QStringLiteral("a@example.com")}};
  return d;
}

const QByteArray pngBaslik("\x89PNG\r\n\x1a\n", 8);
const QByteArray pngSon("\x00\x00\x00\x00IEND\xae\x42\x60\x82", 12);
// Surrounds a body with the fixed leading and trailing bytes that duvarKagidiOku checks for;
// dropping the tail makes a cut-short image.
QByteArray png(const QByteArray& govde) { return pngBaslik + govde + pngSon; }

// Runs the status write to completion (it only waits when a rename fails).
void durumYaz(OturumKanali& k, const OturumDurumu& d) { bitir(k.durumYaz(d)); }

// `arayuz` and `sistem` share one folder and one clock, playing the two processes; the folder
// itself does not exist until something writes.
class OturumKanaliTest : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  ElleSaat saat;
  // Member order matters: `dizin` needs `tmp` and the channels need `dizin` and `saat`, and
  // members are built in declaration order.
  QString dizin = tmp.filePath(QStringLiteral("kanal"));
  OturumKanali arayuz{dizin, saat};
  OturumKanali sistem{dizin, saat};

  QString yol(const QString& alt) const { return QDir(dizin).filePath(alt); }
};

// ---------------------------------------------------------------- location

TEST(OturumKanaliKonum, OrtamDegiskeniYaDaPaylasilanKok) {
  // The explicit location wins, with its trailing slash dropped.
  EXPECT_EQ(OturumKanali::varsayilanDizin(QStringLiteral("/srv/kanal/"), QStringLiteral("/var/lib")),
            QStringLiteral("/srv/kanal"));
  // Without one, fixed subfolders under the given shared root are used.
  EXPECT_EQ(OturumKanali::varsayilanDizin(QString(), QStringLiteral("/var/lib")), QStringLiteral("/var/lib/Zelvano/oturum"));
  // With neither an explicit location nor a shared root there is no default channel.
  EXPECT_FALSE(OturumKanali::varsayilanDizin(QString(), std::nullopt).has_value());
  EXPECT_FALSE(OturumKanali::varsayilanDizin(QString(), QString()).has_value());

  QTemporaryDir tmp;
  // The variable is saved and restored before any assertion, so a failed check cannot leave it
  // changed for later tests.
  const QByteArray eski = qgetenv("ZELVANO_KANAL");
  qputenv("ZELVANO_KANAL", tmp.path().toUtf8());
  const auto k = OturumKanali::varsayilan();
  if (eski.isNull()) qunsetenv("ZELVANO_KANAL"); else qputenv("ZELVANO_KANAL", eski);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->dizin(), QDir::cleanPath(tmp.path()));
  EXPECT_TRUE(k->varMi());
  EXPECT_EQ(k->indirilenKlasoru(), QDir::cleanPath(tmp.path()) + QStringLiteral("/indirilen"));
}

// Every read on a missing folder returns nothing and creates nothing; only the first write creates
// the channel.
TEST_F(OturumKanaliTest, OkumaKlasorOlusturmazYazmaOlusturur) {
  EXPECT_FALSE(sistem.varMi());
  EXPECT_TRUE(sistem.komutlariAl().empty());
  EXPECT_TRUE(sistem.cagrilariAl().empty());
  EXPECT_FALSE(arayuz.yanitAl(1).has_value());
  EXPECT_FALSE(arayuz.durumOku().has_value());
  EXPECT_FALSE(sistem.seritOku().has_value());
  EXPECT_FALSE(sistem.duvarKagidiOku().has_value());
  EXPECT_TRUE(arayuz.indirilenDosyalari().isEmpty());
  sistem.artiklariTemizle();
  arayuz.seritYaz(std::nullopt);  // nothing to delete: does nothing
  EXPECT_FALSE(QFileInfo::exists(dizin));

  arayuz.komutYolla(komut(KomutTuru::parolaYenile));
  EXPECT_TRUE(sistem.varMi());
  EXPECT_TRUE(QFileInfo(yol(QStringLiteral("komut"))).isDir());
}

// ---------------------------------------------------------------- commands

TEST_F(OturumKanaliTest, KomutDosyasiAdiVeIcerigi) {
  arayuz.komutYolla(komut(KomutTuru::kabul, QStringLiteral("r1")));
  const QStringList dosyalar = adlar(yol(QStringLiteral("komut")));
  ASSERT_EQ(dosyalar.size(), 1);  // no temporary file left behind
  // The name is the clock in microseconds, 1700000000123 ms × 1000, followed by a six-digit
  // counter.
  EXPECT_EQ(dosyalar[0], QStringLiteral("1700000000123000-000000.json"));
  // Compact JSON with keys in a fixed order.
  EXPECT_EQ(dosyaOku(yol(QStringLiteral("komut/") + dosyalar[0])), R"({"t":"kabul","oturum":"r1"})");
}

TEST_F(OturumKanaliTest, HerKomutTuruSirasiylaGidipGelirVeSilinir) {
  std::vector<KanalKomutu> gonderilen;
  // Casts 0..10 to KomutTuru, one command per type.
  for (int i = 0; i < 11; ++i) {
    KanalKomutu k = komut(static_cast<KomutTuru>(i), QStringLiteral("o%1").arg(i));
    // Odd i get `acik` set: true for 3 and 9, false for 1, 5 and 7; even i leave it unset.
    if (i % 2) k.acik = i % 3 == 0;
    if (k.t == KomutTuru::kotuyeKullanim) {
      k.kategori = 4;
      k.aciklama = QStringLiteral("açıklama");
    }
    if (k.t == KomutTuru::ekranSec) k.ekranId = QStringLiteral("e2");
    gonderilen.push_back(k);
    arayuz.komutYolla(k);
  }
  // Eleven commands in the same microsecond: the counter keeps them in order
  // (the 8th after the 7th, the 11th after the 10th).
  const QStringList dosyalar = adlar(yol(QStringLiteral("komut")));
  ASSERT_EQ(dosyalar.size(), 11);
  static const QRegularExpression bicim(QStringLiteral("^[0-9]{16}-[0-9]{6}\\.json$"));
  for (int i = 0; i < 11; ++i) {
    EXPECT_TRUE(bicim.match(dosyalar[i]).hasMatch()) << dosyalar[i].toStdString();
    // The clock does not move, so the counter alone numbers the files, and it matches the send
    // index.
    EXPECT_TRUE(dosyalar[i].endsWith(QStringLiteral("-%1.json").arg(i, 6, 10, QLatin1Char('0'))));
  }
  // komutlariAl returns the commands field for field in send order and removes their files.
  EXPECT_EQ(sistem.komutlariAl(), gonderilen);
  EXPECT_TRUE(adlar(yol(QStringLiteral("komut"))).isEmpty());
  EXPECT_TRUE(sistem.komutlariAl().empty());
}

TEST_F(OturumKanaliTest, SaatGeriAlinsaBileKomutSirasiKorunur) {
  arayuz.komutYolla(komut(KomutTuru::kabul, QStringLiteral("ilk")));
  // The clock goes back an hour between two sends, yet the second command is still read after the
  // first.
  saat.an = saat.an.addSecs(-3600);
  arayuz.komutYolla(komut(KomutTuru::ret, QStringLiteral("ikinci")));
  const auto alinan = sistem.komutlariAl();
  ASSERT_EQ(alinan.size(), 2u);
  EXPECT_EQ(alinan[0].oturum, QStringLiteral("ilk"));
  EXPECT_EQ(alinan[1].oturum, QStringLiteral("ikinci"));
}

TEST_F(OturumKanaliTest, BilinmeyenKomutAyarDegistiOlarakOkunur) {
  // A command type this reader does not know is read as ayarDegisti, not dropped.
  dosyaYaz(yol(QStringLiteral("komut/1700000000000000-000000.json")), R"({"t":"gelecektenBirKomut","oturum":"x"})");
  const auto alinan = sistem.komutlariAl();
  ASSERT_EQ(alinan.size(), 1u);
  EXPECT_EQ(alinan[0].t, KomutTuru::ayarDegisti);
}

TEST_F(OturumKanaliTest, GeciciKomutDosyalariOkunmaz) {
  // A write under way: the temporary name is never taken, nor removed.
  dosyaYaz(yol(QStringLiteral("komut/.1700000000000000-000000.json.tmp")), R"({"t":"kab)");
  dosyaYaz(yol(QStringLiteral("cagri/1.json.1a2b.tmp")), R"({"id":1,"met)");
  EXPECT_TRUE(sistem.komutlariAl().empty());
  EXPECT_TRUE(sistem.cagrilariAl().empty());
  // The temporary files are still there: readers neither take nor remove them.
  EXPECT_EQ(adlar(yol(QStringLiteral("komut"))).size(), 1);
  EXPECT_EQ(adlar(yol(QStringLiteral("cagri"))).size(), 1);
}

TEST_F(OturumKanaliTest, BirGecisteSinirliKomutKalaniSonrakiGecisteSirayla) {
  // Ten more commands than one pass may take.
  const int n = OturumKanali::enFazlaBirGecis + 10;
  for (int i = 0; i < n; ++i) arayuz.komutYolla(komut(KomutTuru::bitir, QString::number(i)));
  const auto ilk = sistem.komutlariAl();
  // The first pass takes exactly enFazlaBirGecis, oldest first ("0" onwards); the second takes the
  // remaining 10, starting at enFazlaBirGecis and ending at n - 1.
  ASSERT_EQ(int(ilk.size()), OturumKanali::enFazlaBirGecis);
  const auto ikinci = sistem.komutlariAl();
  ASSERT_EQ(int(ikinci.size()), 10);
  EXPECT_EQ(ilk.front().oturum, QStringLiteral("0"));
  EXPECT_EQ(ikinci.front().oturum, QString::number(OturumKanali::enFazlaBirGecis));
  EXPECT_EQ(ikinci.back().oturum, QString::number(n - 1));
}

TEST_F(OturumKanaliTest, SilinemeyenKomutUygulanmaz) {
  // root can remove files even from a folder without write rights, so the test cannot run as root.
  if (::geteuid() == 0) GTEST_SKIP() << "root removes files from any folder";
  arayuz.komutYolla(komut(KomutTuru::parolaYenile));
  // Mode 0555 takes away write rights on komut/, so the command file cannot be removed after
  // reading.
  ASSERT_EQ(::chmod(QFile::encodeName(yol(QStringLiteral("komut"))).constData(), 0555), 0);
  // A command that cannot be removed is not returned, so it cannot be carried out twice.
  EXPECT_TRUE(sistem.komutlariAl().empty());
  EXPECT_TRUE(sistem.komutlariAl().empty());  // not again on the next pass either
  ::chmod(QFile::encodeName(yol(QStringLiteral("komut"))).constData(), 0755);
}

// ---------------------------------------------------------------- calls and replies

TEST_F(OturumKanaliTest, CagriVeYanitGidipGelir) {
  arayuz.cagriYolla(1, QStringLiteral("HesabaBagla"), ordered_json::parse(R"(["kod-1", 5])"));
  arayuz.cagriYolla(2, QStringLiteral("HesapKoduSorgula"), ordered_json::array());
  // The call file is named by its id and holds id, method and arguments.
  EXPECT_EQ(dosyaOku(yol(QStringLiteral("cagri/1.json"))), R"({"id":1,"metod":"HesabaBagla","args":["kod-1",5]})");

  const auto cagrilar = sistem.cagrilariAl();
  ASSERT_EQ(cagrilar.size(), 2u);
  EXPECT_EQ(cagrilar[0], (KanalCagrisi{1, QStringLiteral("HesabaBagla"), ordered_json::parse(R"(["kod-1", 5])")}));
  EXPECT_EQ(cagrilar[1].id, 2);
  // Reading the calls removes their files.
  EXPECT_TRUE(adlar(yol(QStringLiteral("cagri"))).isEmpty());

  EXPECT_FALSE(arayuz.yanitAl(1).has_value());  // not answered yet
  // A reply carries either a result or an error text; both are written as yanit/<id>.json.
  sistem.yanitYaz(KanalYaniti{1, ordered_json::parse(R"({"hesapId":9})"), std::nullopt});
  sistem.yanitYaz(KanalYaniti{2, ordered_json(), QStringLiteral("Sunucuya bağlı değil.")});
  EXPECT_EQ(dosyaOku(yol(QStringLiteral("yanit/1.json"))), R"({"id":1,"sonuc":{"hesapId":9}})");
  EXPECT_EQ(adlar(yol(QStringLiteral("yanit"))), (QStringList{QStringLiteral("1.json"), QStringLiteral("2.json")}));

  // yanitAl returns the result and removes the file, so a second read finds nothing.
  EXPECT_EQ(arayuz.yanitAl(1), ordered_json::parse(R"({"hesapId":9})"));
  EXPECT_FALSE(arayuz.yanitAl(1).has_value());  // read once, then gone
  try {
    // A reply with an error text is thrown as KanalHatasi carrying that text.
    arayuz.yanitAl(2);
    ADD_FAILURE() << "an error reply must throw";
  } catch (const KanalHatasi& h) {
    EXPECT_EQ(h.mesaj(), QStringLiteral("Sunucuya bağlı değil."));
  }
  EXPECT_TRUE(adlar(yol(QStringLiteral("yanit"))).isEmpty());
}

TEST_F(OturumKanaliTest, YanitBicimleri) {
  // Null result, absent result, both result and error (the error wins).
  dosyaYaz(yol(QStringLiteral("yanit/3.json")), R"({"id":3,"sonuc":null})");
  dosyaYaz(yol(QStringLiteral("yanit/4.json")), R"({"id":4})");
  dosyaYaz(yol(QStringLiteral("yanit/5.json")), R"({"id":5,"sonuc":true,"hata":"olmadı"})");
  // The file name says 6 but the content says 7, so yanitAl(6) must not return it.
  dosyaYaz(yol(QStringLiteral("yanit/6.json")), R"({"id":7,"sonuc":1})");  // somebody else's reply
  const auto ucu = arayuz.yanitAl(3);
  ASSERT_TRUE(ucu.has_value());
  // A null result is still an answer, distinct from no answer at all.
  EXPECT_TRUE(ucu->is_null());
  // A reply without "sonuc" also counts as an answer.
  ASSERT_TRUE(arayuz.yanitAl(4).has_value());
  EXPECT_THROW(arayuz.yanitAl(5), KanalHatasi);
  EXPECT_FALSE(arayuz.yanitAl(6).has_value());
  // Every file is removed once read, the mismatched one included.
  EXPECT_TRUE(adlar(yol(QStringLiteral("yanit"))).isEmpty());
}

TEST_F(OturumKanaliTest, EskiSurecinKalanYanitiYeniCagriyaKarismaz) {
  // An earlier interface process gave up on its call 1; the answer came late.
  sistem.yanitYaz(KanalYaniti{1, ordered_json("eski"), std::nullopt});
  OturumKanali yeniArayuz(dizin, saat);
  // The new interface reuses id 1 while the earlier reply to id 1 is still there.
  yeniArayuz.cagriYolla(1, QStringLiteral("HesapKoduSorgula"), ordered_json::array());
  // The stale reply is not handed to the new call.
  EXPECT_FALSE(yeniArayuz.yanitAl(1).has_value());
  ASSERT_EQ(sistem.cagrilariAl().size(), 1u);
  // Only the reply written after the new call is taken.
  sistem.yanitYaz(KanalYaniti{1, ordered_json("yeni"), std::nullopt});
  EXPECT_EQ(yeniArayuz.yanitAl(1), ordered_json("yeni"));
}

TEST_F(OturumKanaliTest, CagriGecersizGirdiyiReddeder) {
  // Rejected before anything is written: id 0, arguments that are not an array, and a method name
  // containing a path.
  EXPECT_THROW(arayuz.cagriYolla(0, QStringLiteral("X"), ordered_json::array()), std::invalid_argument);
  EXPECT_THROW(arayuz.cagriYolla(1, QStringLiteral("X"), ordered_json::object()), std::invalid_argument);
  EXPECT_THROW(arayuz.cagriYolla(1, QStringLiteral("../X"), ordered_json::array()), std::invalid_argument);
  // A rejected call leaves no cagri/ folder behind.
  EXPECT_FALSE(QFileInfo::exists(yol(QStringLiteral("cagri"))));
}

TEST_F(OturumKanaliTest, AdiKimligiyleUyusmayanCagriAtilir) {
  // The reply is written under the id; a call claiming another id than its
  // file name, or a name that is not an id, is dropped.
  dosyaYaz(yol(QStringLiteral("cagri/1.json")), R"({"id":2,"metod":"HesabaBagla"})");
  dosyaYaz(yol(QStringLiteral("cagri/abc.json")), R"({"id":3,"metod":"HesabaBagla"})");
  // An id that is a path string instead of a number is dropped like any mismatch.
  dosyaYaz(yol(QStringLiteral("cagri/4.json")), R"({"id":"../../etc/passwd","metod":"HesabaBagla"})");
  dosyaYaz(yol(QStringLiteral("cagri/5.json")), R"({"id":5,"metod":"HesabaBagla"})");
  const auto c = sistem.cagrilariAl();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].id, 5);
  // A call without "args" is read with an array there.
  EXPECT_TRUE(c[0].args.is_array());
  // Dropped calls are removed along with the taken one.
  EXPECT_TRUE(adlar(yol(QStringLiteral("cagri"))).isEmpty());
}

// ---------------------------------------------------------------- status

TEST_F(OturumKanaliTest, DurumGidipGelirAnahtarSirasiyla) {
  const OturumDurumu d = ornekDurum();
  // Freshness is judged against the clock, so the hand clock is moved to real time to match the
  // file's modification time.
  saat.an = QDateTime::currentDateTime();
  durumYaz(sistem, d);
  // Only durum.json remains; no temporary file is left.
  EXPECT_EQ(adlar(dizin), QStringList{QStringLiteral("durum.json")});
  // The file holds exactly KanalMesaji::kodla's bytes, with keys in its fixed order.
  EXPECT_EQ(dosyaOku(yol(QStringLiteral("durum.json"))), KanalMesaji::kodla(d));
  EXPECT_TRUE(dosyaOku(yol(QStringLiteral("durum.json"))).startsWith(R"({"pid":321,"cihazNo":"123456789","parola":)"));
  EXPECT_EQ(arayuz.durumOku(), d);

  OturumDurumu ikinci = ornekDurum(QStringLiteral("zz99yy"));
  // A status without a session round-trips too.
  ikinci.oturum.reset();
  durumYaz(sistem, ikinci);
  EXPECT_EQ(arayuz.durumOku(), ikinci);
}

TEST_F(OturumKanaliTest, TazelikSekizSaniye) {
  durumYaz(sistem, ornekDurum());
  const QDateTime yazildi = QDateTime::fromMSecsSinceEpoch(1700000000000);
  // The file's modification time is pinned so the ages below are exact.
  mtimeAyarla(yol(QStringLiteral("durum.json")), yazildi);

  // Exactly 8000 ms old is still fresh; 8001 ms is not.
  saat.an = yazildi.addMSecs(8000);
  EXPECT_TRUE(arayuz.durumOku().has_value());
  saat.an = yazildi.addMSecs(8001);
  EXPECT_FALSE(arayuz.durumOku().has_value());
  saat.an = yazildi.addSecs(9);  // 9 seconds old: the system side is gone
  EXPECT_FALSE(arayuz.durumOku().has_value());
  // A clock set back far does not keep an old status alive.
  saat.an = yazildi.addSecs(-9);
  EXPECT_FALSE(arayuz.durumOku().has_value());
  saat.an = yazildi.addSecs(-2);
  EXPECT_TRUE(arayuz.durumOku().has_value());
  // The file is left for the next fresh write.
  EXPECT_TRUE(QFileInfo::exists(yol(QStringLiteral("durum.json"))));
}

// A channel whose wait function records each requested delay and returns at once, with an optional
// hook run during each wait, so retries take no real time.
class DurumYenidenDeneme : public OturumKanaliTest {
 protected:
  std::vector<std::chrono::milliseconds> beklemeler;
  std::function<void()> beklerken;
  // The third constructor argument replaces the real wait between status rename attempts.
  OturumKanali yazan{dizin, saat, [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
                       beklemeler.push_back(ms);
                       if (beklerken) beklerken();
                       co_return;
                     }};

  // A non-empty folder named "durum.json": every rename onto it fails.
  void engelle() { dosyaYaz(yol(QStringLiteral("durum.json/tutulan")), "x"); }
};

// While durum.json is a non-empty folder every rename fails; after the last attempt the temporary
// file is removed and the error is thrown.
TEST_F(DurumYenidenDeneme, AltiDenemedenSonraGeciciSilinirHataAtilir) {
  engelle();
  QStringList gecenler;
  // Snapshots the folder during each wait; the last snapshot is checked below.
  beklerken = [&] { gecenler = adlar(dizin); };
  EXPECT_THROW(durumYaz(yazan, ornekDurum()), std::filesystem::filesystem_error);
  EXPECT_EQ(beklemeler, std::vector<std::chrono::milliseconds>(5, 40ms));  // 6 attempts, 5 waits of 40 ms
  // While waiting, the whole text stood under "durum.json.<hex tag>.tmp".
  ASSERT_EQ(gecenler.size(), 2);
  static const QRegularExpression gecici(QStringLiteral("^durum\\.json\\.[0-9a-f]{1,8}\\.tmp$"));
  EXPECT_TRUE(gecici.match(gecenler[1]).hasMatch()) << gecenler[1].toStdString();
  EXPECT_EQ(adlar(dizin), QStringList{QStringLiteral("durum.json")});  // temporary removed
}

TEST_F(DurumYenidenDeneme, ArayaGirenEngelKalkincaYazilir) {
  engelle();
  beklerken = [&] {
    // The blocker is removed during the second wait, so the third attempt succeeds.
    if (beklemeler.size() == 2) QDir(yol(QStringLiteral("durum.json"))).removeRecursively();
  };
  saat.an = QDateTime::currentDateTime();
  durumYaz(yazan, ornekDurum());
  // Two waits mean three attempts, the last of which succeeded.
  EXPECT_EQ(beklemeler.size(), 2u);
  EXPECT_EQ(arayuz.durumOku(), ornekDurum());
  EXPECT_EQ(adlar(dizin), QStringList{QStringLiteral("durum.json")});
}

TEST_F(OturumKanaliTest, ArtiklariTemizleYalnizcaGeciciDurumDosyalari) {
  saat.an = QDateTime::currentDateTime();
  durumYaz(sistem, ornekDurum());
  // Only regular files named "durum.json.<hex>.tmp" count as leftovers: "1f" and "abcdef12" go,
  // while the ".bak" suffix, "jsonx", the strip's temporary and the non-hex "klasor" folder stay.
  for (const char* a : {"durum.json.1f.tmp", "durum.json.abcdef12.tmp", "serit.json.1f.tmp", "durum.jsonx.tmp",
                        "durum.json.1f.tmp.bak"})
    dosyaYaz(yol(QString::fromLatin1(a)), "x");
  QDir().mkpath(yol(QStringLiteral("durum.json.klasor.tmp")));
  sistem.artiklariTemizle();
  EXPECT_EQ(adlar(dizin), (QStringList{QStringLiteral("durum.json"), QStringLiteral("durum.json.1f.tmp.bak"),
                                       QStringLiteral("durum.json.klasor.tmp"), QStringLiteral("durum.jsonx.tmp"),
                                       QStringLiteral("serit.json.1f.tmp")}));
  // The real status file is untouched.
  EXPECT_TRUE(arayuz.durumOku().has_value());
}

// ---------------------------------------------------------------- strip, wallpaper, liveness

TEST_F(OturumKanaliTest, SeritYazOkuSil) {
  // A negative left edge is allowed.
  const SeritDikdortgeni r{-10, 0, 560, 40};
  arayuz.seritYaz(r);
  // Written as compact JSON with keys in a fixed order.
  EXPECT_EQ(dosyaOku(yol(QStringLiteral("serit.json"))), R"({"sol":-10,"ust":0,"genislik":560,"yukseklik":40})");
  EXPECT_EQ(sistem.seritOku(), r);
  arayuz.seritYaz(SeritDikdortgeni{5, 6, 7, 8});
  EXPECT_EQ(sistem.seritOku(), (SeritDikdortgeni{5, 6, 7, 8}));
  // nullopt deletes the file, and then nothing is read.
  arayuz.seritYaz(std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(yol(QStringLiteral("serit.json"))));
  EXPECT_FALSE(sistem.seritOku().has_value());
  arayuz.seritYaz(std::nullopt);  // already gone: nothing happens
  EXPECT_EQ(adlar(dizin), QStringList());

  // Each malformed file reads as no strip: a missing key, a fractional height, a string,
  // 4294967296 (2^32) as height, a negative width, and an array.
  for (const char* bozuk : {R"({"sol":1,"ust":2,"genislik":3})", R"({"sol":1,"ust":2,"genislik":3,"yukseklik":4.5})",
                            R"({"sol":"1","ust":2,"genislik":3,"yukseklik":4})",
                            R"({"sol":1,"ust":2,"genislik":3,"yukseklik":4294967296})",
                            R"({"sol":1,"ust":2,"genislik":-3,"yukseklik":4})", R"([1,2,3,4])"}) {
    dosyaYaz(yol(QStringLiteral("serit.json")), bozuk);
    EXPECT_FALSE(sistem.seritOku().has_value()) << bozuk;
  }
}

TEST_F(OturumKanaliTest, DuvarKagidiGidipGelir) {
  // A 40000-byte body inside the PNG framing.
  const QByteArray resim = png(QByteArray(40000, '\x07'));
  arayuz.duvarKagidiYaz(resim);
  // Only duvar.png remains, with no temporary file.
  EXPECT_EQ(adlar(dizin), QStringList{QStringLiteral("duvar.png")});
  EXPECT_EQ(sistem.duvarKagidiOku(), resim);
  // Not a PNG, or cut short (no end chunk): none.
  dosyaYaz(yol(QStringLiteral("duvar.png")), "GIF89a....");
  EXPECT_FALSE(sistem.duvarKagidiOku().has_value());
  // Half a file lacks the trailing bytes and is refused.
  dosyaYaz(yol(QStringLiteral("duvar.png")), resim.left(resim.size() / 2));
  EXPECT_FALSE(sistem.duvarKagidiOku().has_value());
}

TEST_F(OturumKanaliTest, CanlilikIsaretiYerelSaat) {
  saat.an = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89));
  // The mark is the clock's local time with milliseconds and no zone.
  arayuz.canliIsaretiBirak();
  EXPECT_EQ(dosyaOku(yol(QStringLiteral("arayuz.canli"))), "2025-03-04T05:06:07.089");
  saat.an = saat.an.addSecs(2);
  arayuz.canliIsaretiBirak();
  EXPECT_EQ(dosyaOku(yol(QStringLiteral("arayuz.canli"))), "2025-03-04T05:06:09.089");
}

// ---------------------------------------------------------------- received files

TEST_F(OturumKanaliTest, IndirilenDosyalarBitmisVeDuzDosyalar) {
  // Creates indirilen/ and returns its path.
  const QString indirilen = sistem.indirilenKlasoruHazirla();
  EXPECT_EQ(indirilen, yol(QStringLiteral("indirilen")));
  dosyaYaz(yol(QStringLiteral("indirilen/rapor.pdf")), "pdf");
  dosyaYaz(yol(QStringLiteral("indirilen/a (1).txt")), "a");
  // Dot-named ".indiriliyor" files are transfers still under way and are not listed.
  dosyaYaz(yol(QStringLiteral("indirilen/.x1.indiriliyor")), "yarım");
  QDir().mkpath(yol(QStringLiteral("indirilen/klasor")));
  const QString disari = tmp.filePath(QStringLiteral("gizli.txt"));
  dosyaYaz(disari, "gizli");
  // A link leading outside is not listed, nor is the subfolder; only plain finished files are.
  ASSERT_TRUE(QFile::link(disari, yol(QStringLiteral("indirilen/bag.txt"))));
  // The list is sorted by name, so "a (1).txt" comes before "rapor.pdf".
  EXPECT_EQ(arayuz.indirilenDosyalari(),
            (QStringList{yol(QStringLiteral("indirilen/a (1).txt")), yol(QStringLiteral("indirilen/rapor.pdf"))}));
}

TEST_F(OturumKanaliTest, IndirilenKlasoruKanalHaklariylaOlusur) {
  QDir().mkpath(dizin);
  // The channel folder gets 0773 plus the sticky bit.
  ASSERT_EQ(::chmod(QFile::encodeName(dizin).constData(), 01773), 0);
  sistem.indirilenKlasoruHazirla();
  arayuz.komutYolla(komut(KomutTuru::ayarDegisti));
  for (const char* alt : {"indirilen", "komut"}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(yol(QString::fromLatin1(alt))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0773u) << alt;  // the channel's rights, without the sticky bit
  }
}

// ---------------------------------------------------------------- atomic writes

TEST_F(OturumKanaliTest, YarimYazilmisDurumHicOkunmaz) {
  OturumDurumu a = ornekDurum(QStringLiteral("aaaaaa"));
  OturumDurumu b = ornekDurum(QStringLiteral("bbbbbb"));
  // 6000 accounts push the encoded status past 100000 bytes but keep it under durumSiniri, so a
  // write takes long enough for a reader to catch it half done.
  for (int i = 0; i < 6000; ++i) {
    a.hesaplar.push_back({i, QStringLiteral("a%1@example.com").arg(i)});
    b.hesaplar.push_back({i, QStringLiteral("b%1@example.com").arg(i)});
  }
  ASSERT_GT(KanalMesaji::kodla(a).size(), 100000);
  ASSERT_LT(KanalMesaji::kodla(a).size(), OturumKanali::durumSiniri);
  // A real clock, because the other thread's reader checks freshness against the real time.
  OturumKanali yazan(dizin);  // real clock: the reader checks freshness against it
  durumYaz(yazan, a);

  std::atomic<bool> bitti{false};
  std::atomic<int> okunan{0}, bozuk{0};
  // The reader counts anything other than a complete `a` or `b`, no value included, as broken.
  std::thread okuyucu([&] {
    OturumKanali okur(dizin);
    while (!bitti) {
      const auto d = okur.durumOku();
      if (d && (*d == a || *d == b)) {
        ++okunan;
      } else {
        ++bozuk;
      }
    }
  });
  // 150 writes alternating between the two statuses while the reader runs.
  for (int i = 0; i < 150; ++i) durumYaz(yazan, i % 2 ? a : b);
  bitti = true;
  okuyucu.join();
  // No read ever saw a partial or missing status.
  EXPECT_EQ(bozuk, 0);
  EXPECT_GT(okunan, 0);
}

TEST_F(OturumKanaliTest, YarimYazilmisDuvarKagidiHicOkunmaz) {
  // Two images of different sizes, so a partly replaced file can match neither.
  const QByteArray a = png(QByteArray(1500000, 'a'));
  const QByteArray b = png(QByteArray(1400000, 'b'));
  arayuz.duvarKagidiYaz(a);
  std::atomic<bool> bitti{false};
  std::atomic<int> okunan{0}, bozuk{0};
  std::thread okuyucu([&] {
    OturumKanali okur(dizin);
    while (!bitti) {
      const auto r = okur.duvarKagidiOku();
      if (r && (*r == a || *r == b)) {
        ++okunan;
      } else {
        ++bozuk;
      }
    }
  });
  // 100 alternating writes while the other thread reads.
  for (int i = 0; i < 100; ++i) arayuz.duvarKagidiYaz(i % 2 ? a : b);
  bitti = true;
  okuyucu.join();
  EXPECT_EQ(bozuk, 0);
  EXPECT_GT(okunan, 0);
}

TEST_F(OturumKanaliTest, EsZamanliKomutlarEksiksizVeSirayla) {
  const int n = 400;
  std::atomic<bool> bitti{false};
  // A second channel instance on its own thread sends 400 commands with 2000-character
  // descriptions while this thread keeps reading.
  std::thread gonderen([&] {
    OturumKanali k(dizin);
    for (int i = 0; i < n; ++i) {
      KanalKomutu x = komut(KomutTuru::kotuyeKullanim, QString::number(i));
      x.aciklama = QString(2000, QLatin1Char('x'));
      k.komutYolla(x);
    }
    bitti = true;
  });
  std::vector<KanalKomutu> alinan;
  // Keeps reading until the sender is done and the folder is empty.
  while (!bitti || !adlar(yol(QStringLiteral("komut"))).isEmpty()) {
    for (auto& k : sistem.komutlariAl()) alinan.push_back(std::move(k));
  }
  gonderen.join();
  // One last pass after join collects anything written after the loop's final check.
  for (auto& k : sistem.komutlariAl()) alinan.push_back(std::move(k));
  // All commands arrive once each, in send order, with descriptions intact.
  ASSERT_EQ(int(alinan.size()), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(alinan[i].oturum, QString::number(i));
    EXPECT_EQ(alinan[i].aciklama->size(), 2000);
  }
}

// ---------------------------------------------------------------- hostile input

struct Tur {
  // Used in the trace and to choose the follow-up check.
  const char* ad;
  QString dosya;            // relative to the channel
  QByteArray gecerli;       // what a real writer would put there
  QByteArray yanlisTurler;  // valid JSON, wrong types
  // Reads with the channel; true when the reader took nothing.
  std::function<bool(OturumKanali&)> hicbirSeyYok;
  bool okuyanSiler;  // the reader removes what it could not use
};

// Status, strip and wallpaper readers leave unusable files in place, as they are left for the
// writer's next replacement; the command, call and reply readers remove them.
std::vector<Tur> turler() {
  return {
      {"komut", QStringLiteral("komut/1700000000000000-000000.json"), R"({"t":"kabul","oturum":"r1"})",
       R"({"t":"kabul","oturum":["r1"]})", [](OturumKanali& k) { return k.komutlariAl().empty(); }, true},
      {"cagri", QStringLiteral("cagri/1.json"), R"({"id":1,"metod":"HesabaBagla","args":[]})",
       R"({"id":1,"metod":"HesabaBagla","args":"x"})", [](OturumKanali& k) { return k.cagrilariAl().empty(); }, true},
      {"yanit", QStringLiteral("yanit/1.json"), R"({"id":1,"sonuc":"tamam"})", R"({"id":1,"hata":{"x":1}})",
       [](OturumKanali& k) { return !k.yanitAl(1).has_value(); }, true},
      {"durum", QStringLiteral("durum.json"), KanalMesaji::kodla(ornekDurum()), R"({"pid":1,"parola":12345})",
       [](OturumKanali& k) { return !k.durumOku().has_value(); }, false},
      {"serit", QStringLiteral("serit.json"), R"({"sol":1,"ust":2,"genislik":3,"yukseklik":4})",
       R"({"sol":1,"ust":2,"genislik":true,"yukseklik":4})", [](OturumKanali& k) { return !k.seritOku().has_value(); },
       false},
      {"duvar", QStringLiteral("duvar.png"), png("resim"), "<svg/>",
       [](OturumKanali& k) { return !k.duvarKagidiOku().has_value(); }, false},
  };
}

struct Dusman {
  // Named in the trace.
  const char* ad;
  // Puts the hostile entry at `yol`; `disari` is a valid file outside the channel.
  std::function<void(const QString& yol, const Tur& t, const QString& disari)> kur;
  bool silinebilir;  // a file or a link: a reader that removes can remove it
};

// The bad entries are parse errors, binary bytes, empty files, cut-short texts, oversized or too
// deeply nested JSON, wrong types, arrays, links of three kinds, a folder and a FIFO.
std::vector<Dusman> dusmanlar() {
  return {
      {"bozuk json", [](const QString& y, const Tur&, const QString&) { dosyaYaz(y, R"({"t":"kabul",)"); }, true},
      {"ikili veri", [](const QString& y, const Tur&, const QString&) { dosyaYaz(y, QByteArray("\x00\xff\xfe\x01", 4)); }, true},
      {"bos", [](const QString& y, const Tur&, const QString&) { dosyaYaz(y, QByteArray()); }, true},
      {"yarim", [](const QString& y, const Tur& t, const QString&) { dosyaYaz(y, t.gecerli.left(t.gecerli.size() - 3)); },
       true},
      {"cok buyuk",
       [](const QString& y, const Tur& t, const QString&) { dosyaYaz(y, t.gecerli + QByteArray(5 * 1024 * 1024, ' ')); },
       true},
      {"yanlis turler", [](const QString& y, const Tur& t, const QString&) { dosyaYaz(y, t.yanlisTurler); }, true},
      {"dizi", [](const QString& y, const Tur&, const QString&) { dosyaYaz(y, "[1,2,3]"); }, true},
      {"cok derin", [](const QString& y, const Tur&, const QString&) { dosyaYaz(y, QByteArray(200000, '[')); }, true},
      {"sembolik bag",
       [](const QString& y, const Tur&, const QString& disari) {
         QDir().mkpath(QFileInfo(y).absolutePath());
         // A link to `disari`, which holds valid content, so following it would yield a
         // well-formed entry.
         ASSERT_TRUE(QFile::link(disari, y));
       },
       true},
      {"kirik bag",
       [](const QString& y, const Tur&, const QString& disari) {
         QDir().mkpath(QFileInfo(y).absolutePath());
         ASSERT_TRUE(QFile::link(disari + QStringLiteral(".yok"), y));
       },
       true},
      {"sert bag",
       [](const QString& y, const Tur&, const QString& disari) {
         QDir().mkpath(QFileInfo(y).absolutePath());
         // A hard link shares `disari`'s content, so removing this name must leave `disari`
         // intact.
         ASSERT_EQ(::link(QFile::encodeName(disari).constData(), QFile::encodeName(y).constData()), 0);
       },
       true},
      {"klasor", [](const QString& y, const Tur&, const QString&) { dosyaYaz(y + QStringLiteral("/icinde"), "x"); },
       false},
      {"fifo",
       [](const QString& y, const Tur&, const QString&) {
         QDir().mkpath(QFileInfo(y).absolutePath());
         // Opening a FIFO for reading blocks while no writer exists, so a reader that opened it
         // would hang.
         ASSERT_EQ(::mkfifo(QFile::encodeName(y).constData(), 0666), 0);
       },
       true},
  };
}

TEST_F(OturumKanaliTest, DusmancaGirdilerAtlanirCokmezTakilmaz) {
  for (const Tur& t : turler()) {
    for (const Dusman& d : dusmanlar()) {
      SCOPED_TRACE(std::string(t.ad) + " / " + d.ad);
      // A fresh folder for every pair, so no entry from another case interferes.
      QTemporaryDir alan;
      const QString kanal = alan.filePath(QStringLiteral("kanal"));
      const QString disari = alan.filePath(QStringLiteral("disari"));
      dosyaYaz(disari, t.gecerli);
      const QString hedef = QDir(kanal).filePath(t.dosya);
      d.kur(hedef, t, disari);
      // Real clock, so the freshness check would accept a planted status and only content checks
      // reject it.
      OturumKanali k(kanal);  // real clock: a hostile status is fresh

      EXPECT_TRUE(t.hicbirSeyYok(k));
      // Nothing outside the channel is touched through a link.
      EXPECT_EQ(dosyaOku(disari), t.gecerli);
      // exists() follows links and is false for a broken one, so isSymLink is checked as well.
      const bool duruyor = QFileInfo(hedef).exists() || QFileInfo(hedef).isSymLink();
      // The entry is gone only when the reader removes and the entry can be removed: komut with a
      // FIFO is removed, durum with a symbolic link stays.
      EXPECT_EQ(duruyor, !(t.okuyanSiler && d.silinebilir));

      // The channel is not blocked: a real file in a free place is still taken.
      if (std::string(t.ad) == "komut") {
        // A different name from the planted entry, so it does not collide with what may still be
        // there.
        dosyaYaz(QDir(kanal).filePath(QStringLiteral("komut/1700000000000001-000000.json")), t.gecerli);
        EXPECT_EQ(k.komutlariAl().size(), 1u);
      } else if (std::string(t.ad) == "cagri") {
        dosyaYaz(QDir(kanal).filePath(QStringLiteral("cagri/2.json")), R"({"id":2,"metod":"HesabaBagla"})");
        EXPECT_EQ(k.cagrilariAl().size(), 1u);
      }
    }
  }
}

TEST_F(OturumKanaliTest, AltKlasorYerineBagKonursaIzlenmez) {
  // Somebody swaps a folder of the channel for a link to elsewhere: the reader
  // neither takes nor removes what is there, the writers refuse to write through it.
  const QString baska = tmp.filePath(QStringLiteral("baska"));
  dosyaYaz(QDir(baska).filePath(QStringLiteral("1700000000000000-000000.json")), R"({"t":"kabul"})");
  dosyaYaz(QDir(baska).filePath(QStringLiteral("1.json")), R"({"id":1,"sonuc":"x"})");
  QDir().mkpath(dizin);
  for (const char* alt : {"komut", "cagri", "yanit", "indirilen"})
    ASSERT_TRUE(QFile::link(baska, yol(QString::fromLatin1(alt))));

  // Through the linked folders nothing is read or listed.
  EXPECT_TRUE(sistem.komutlariAl().empty());
  EXPECT_TRUE(sistem.cagrilariAl().empty());
  EXPECT_FALSE(arayuz.yanitAl(1).has_value());
  EXPECT_TRUE(arayuz.indirilenDosyalari().isEmpty());
  // Writers throw rather than create files through the linked folders.
  EXPECT_THROW(arayuz.komutYolla(komut(KomutTuru::kabul)), std::filesystem::filesystem_error);
  EXPECT_THROW(arayuz.cagriYolla(1, QStringLiteral("X"), ordered_json::array()), std::filesystem::filesystem_error);
  EXPECT_THROW(sistem.yanitYaz(KanalYaniti{1, ordered_json(1), std::nullopt}), std::filesystem::filesystem_error);
  EXPECT_THROW(sistem.indirilenKlasoruHazirla(), std::filesystem::filesystem_error);
  // The linked-to folder keeps both files.
  EXPECT_EQ(adlar(baska), (QStringList{QStringLiteral("1.json"), QStringLiteral("1700000000000000-000000.json")}));
}

TEST_F(OturumKanaliTest, YazarlarBaglariIzlemez) {
  // Links put in place of the files the writers replace or rewrite: the link is
  // replaced (or the write refused), the file it points to stays as it was.
  QDir().mkpath(dizin);
  const QString hedef = tmp.filePath(QStringLiteral("hedef"));
  dosyaYaz(hedef, "dokunulmaz");
  // Each file that a writer replaces or rewrites starts out as a link to the same target.
  for (const char* ad : {"durum.json", "serit.json", "duvar.png", "arayuz.canli"})
    ASSERT_TRUE(QFile::link(hedef, yol(QString::fromLatin1(ad))));
  saat.an = QDateTime::currentDateTime();
  durumYaz(sistem, ornekDurum());
  arayuz.seritYaz(SeritDikdortgeni{1, 2, 3, 4});
  arayuz.duvarKagidiYaz(png("r"));
  arayuz.canliIsaretiBirak();
  // The target is unchanged after all four writes.
  EXPECT_EQ(dosyaOku(hedef), "dokunulmaz");
  // Status, strip and wallpaper were written as real files in place of the links.
  EXPECT_EQ(arayuz.durumOku(), ornekDurum());
  EXPECT_EQ(sistem.seritOku(), (SeritDikdortgeni{1, 2, 3, 4}));
  EXPECT_EQ(sistem.duvarKagidiOku(), png("r"));
  EXPECT_TRUE(QFileInfo(yol(QStringLiteral("arayuz.canli"))).isSymLink());  // refused, error ignored
}

TEST_F(OturumKanaliTest, YabanciSahipliSistemDosyalariReddedilir) {
  // Only root can chown files to another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  // A uid that is neither root nor the one running the test.
  const uid_t baskasi = 65534;
  saat.an = QDateTime::currentDateTime();
  durumYaz(sistem, ornekDurum());
  sistem.yanitYaz(KanalYaniti{1, ordered_json("x"), std::nullopt});
  sistem.indirilenKlasoruHazirla();
  dosyaYaz(yol(QStringLiteral("indirilen/ek.txt")), "ek");
  ASSERT_TRUE(arayuz.durumOku().has_value());
  for (const char* a : {"durum.json", "yanit/1.json", "indirilen/ek.txt"})
    ASSERT_EQ(::chown(QFile::encodeName(yol(QString::fromLatin1(a))).constData(), baskasi, baskasi), 0);
  // Written by neither the administrator, this user nor the channel's owner:
  // a forged status, reply or received file.
  EXPECT_FALSE(arayuz.durumOku().has_value());
  EXPECT_FALSE(arayuz.yanitAl(1).has_value());
  EXPECT_TRUE(arayuz.indirilenDosyalari().isEmpty());
  // What the interface writes is read whoever wrote it (the interface runs as the user).
  arayuz.komutYolla(komut(KomutTuru::ret));
  // Commands are still taken even when owned by that uid.
  for (const QString& a : adlar(yol(QStringLiteral("komut"))))
    ASSERT_EQ(::chown(QFile::encodeName(yol(QStringLiteral("komut/") + a)).constData(), baskasi, baskasi), 0);
  EXPECT_EQ(sistem.komutlariAl().size(), 1u);
}

// ---------------------------------------------------------------- the directory layer itself

TEST(GuvenliDizin, AdlarTekParcaOlmali) {
  // Empty, dot names, separators of both kinds and a drive prefix are refused.
  for (const char* kotu : {"", ".", "..", "../x", "a/b", "a\\b", "..\\x", "c:x"})
    EXPECT_FALSE(GuvenliDizin::adGecerli(QString::fromLatin1(kotu))) << kotu;
  // A 300-character name is too long.
  EXPECT_FALSE(GuvenliDizin::adGecerli(QString(300, QLatin1Char('a'))));
  EXPECT_TRUE(GuvenliDizin::adGecerli(QStringLiteral("durum.json.1f.tmp")));
  // A leading dot, as in temporary names, is allowed.
  EXPECT_TRUE(GuvenliDizin::adGecerli(QStringLiteral(".1-000001.json.tmp")));

  QTemporaryDir tmp;
  const QString ic = tmp.filePath(QStringLiteral("ic"));
  // `true` creates the folder; with `false` a missing folder yields nothing, as checked at the
  // end.
  auto d = GuvenliDizin::ac(ic, true);
  ASSERT_TRUE(d);
  // Every operation refuses a name that climbs out, and nothing appears outside.
  EXPECT_THROW(d->yeniYaz(QStringLiteral("../kacis"), "x"), std::filesystem::filesystem_error);
  EXPECT_THROW(d->adDegistir(QStringLiteral("a"), QStringLiteral("../kacis")), std::filesystem::filesystem_error);
  EXPECT_THROW(d->altDizin(QStringLiteral(".."), true), std::filesystem::filesystem_error);
  EXPECT_FALSE(d->sil(QStringLiteral("../ic")));
  EXPECT_EQ(d->oku(QStringLiteral("../ic"), 10, GuvenliDizin::Sahiplik::herkes).durum, GuvenliDizin::Okuma::reddedildi);
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("kacis"))));
  EXPECT_TRUE(QFileInfo(ic).isDir());

  // Never opens an existing file for a new write.
  d->yeniYaz(QStringLiteral("a"), "1");
  // yeniYaz only creates: writing an existing name throws and leaves the old content.
  EXPECT_THROW(d->yeniYaz(QStringLiteral("a"), "2"), std::filesystem::filesystem_error);
  EXPECT_EQ(dosyaOku(QDir(ic).filePath(QStringLiteral("a"))), "1");
  // The bound is exact.
  EXPECT_EQ(d->oku(QStringLiteral("a"), 1, GuvenliDizin::Sahiplik::herkes).durum, GuvenliDizin::Okuma::tamam);
  EXPECT_EQ(d->oku(QStringLiteral("a"), 0, GuvenliDizin::Sahiplik::herkes).durum, GuvenliDizin::Okuma::cokBuyuk);
  // A missing file reports yok, not an error.
  EXPECT_EQ(d->oku(QStringLiteral("yok"), 10, GuvenliDizin::Sahiplik::herkes).durum, GuvenliDizin::Okuma::yok);
  EXPECT_FALSE(GuvenliDizin::ac(tmp.filePath(QStringLiteral("yok")), false));
}

}  // namespace
