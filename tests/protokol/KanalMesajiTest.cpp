/*
 * Checks the channel message codec, which turns command, call, reply and session-state structs
 * into ordered JSON and reads them back. The main check is equality after a round trip, and the
 * dumped text is compared so that key order is pinned. Every reader returns an empty optional on
 * malformed input, and each test pairs good cases with a table of texts that must be refused. Byte
 * parsing is checked against a nesting limit and invalid UTF-8. The local ISO 8601 time text used
 * inside session state is checked on its own.
 */
#include "protokol/KanalMesaji.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// Parses the test literals. ordered_json keeps keys in insertion order, so a dumped result can be
// compared as a plain string.
ordered_json j(const char* metin) { return ordered_json::parse(metin); }
// Compact dump with no spaces, which is the form every expected string below is written in.
std::string yazi(const ordered_json& x) { return x.dump(); }

TEST(KanalMesaji, KomutTurleriSirasiylaVeAdlariyla) {
  // Expected names in enum order: index i must map to KomutTuru value i, both from value to name
  // and from name to value.
  const char* beklenen[] = {"kabul",          "ret",         "bitir",       "kontrol",      "ekranSec",  "kotuyeKullanim",
                            "ayarDegisti",    "kisitsizVer", "kisitsizRed", "parolaYenile", "dosyaIzni"};
  // 11 is the number of entries in beklenen, so a new command kind needs both grown together.
  for (int i = 0; i < 11; ++i) {
    const auto tur = static_cast<KomutTuru>(i);
    EXPECT_STREQ(KanalMesaji::ad(tur), beklenen[i]);
    EXPECT_EQ(KanalMesaji::turBul(QString::fromLatin1(beklenen[i])), tur);
  }
  // Lookup by name is case-sensitive, so a capitalised name is not found.
  EXPECT_FALSE(KanalMesaji::turBul(QStringLiteral("Kabul")).has_value());
}

TEST(KanalMesaji, KomutYalnizcaVerilenAlanlarlaGidipGelir) {
  // Only the fields that are set are written; an unset optional leaves its key out entirely.
  KanalKomutu k;
  k.t = KomutTuru::kotuyeKullanim;
  k.oturum = QStringLiteral("o-1");
  k.kategori = 3;
  k.aciklama = QStringLiteral("Rahatsız edici");
  EXPECT_EQ(yazi(KanalMesaji::json(k)), R"({"t":"kotuyeKullanim","oturum":"o-1","kategori":3,"aciklama":"Rahatsız edici"})");
  EXPECT_EQ(KanalMesaji::komutCoz(KanalMesaji::json(k)), k);

  // Every field is set, including false, a negative number and an empty string, to show that a set
  // but falsy value is still written.
  KanalKomutu hepsi{KomutTuru::ekranSec, QStringLiteral("o"), false, QStringLiteral("e1"), -2, QString()};
  // Keys always come in the order t, oturum, acik, ekranId, kategori, aciklama, whichever of them
  // are present.
  EXPECT_EQ(yazi(KanalMesaji::json(hepsi)), R"({"t":"ekranSec","oturum":"o","acik":false,"ekranId":"e1","kategori":-2,"aciklama":""})");
  EXPECT_EQ(KanalMesaji::komutCoz(KanalMesaji::json(hepsi)), hepsi);

  // With only the kind set, the output holds just the t key.
  EXPECT_EQ(yazi(KanalMesaji::json(KanalKomutu{KomutTuru::parolaYenile, {}, {}, {}, {}, {}})), R"({"t":"parolaYenile"})");
  // Null stands for absent.
  EXPECT_EQ(KanalMesaji::komutCoz(j(R"({"t":"kontrol","acik":null})")), (KanalKomutu{KomutTuru::kontrol, {}, {}, {}, {}, {}}));
}

TEST(KanalMesaji, BilinmeyenKomutAyarDegistiBozukKomutYok) {
  // An unknown kind name is not refused. It reads as ayarDegisti and keeps its other fields.
  const auto bilinmeyen = KanalMesaji::komutCoz(j(R"({"t":"yeniBirSey","oturum":"x"})"));
  ASSERT_TRUE(bilinmeyen.has_value());
  EXPECT_EQ(bilinmeyen->t, KomutTuru::ayarDegisti);
  EXPECT_EQ(bilinmeyen->oturum, QStringLiteral("x"));

  // Refused: a root that is not an object, a missing or non-string t, a quoted "true" for a bool,
  // a fractional or out-of-int-range kategori, and a list or object where text is expected.
  for (const char* bozuk : {R"([])", R"("kabul")", R"({})", R"({"t":5})", R"({"t":"kabul","oturum":7})",
                            R"({"t":"kontrol","acik":"true"})", R"({"t":"kotuyeKullanim","kategori":1.5})",
                            R"({"t":"kotuyeKullanim","kategori":99999999999})", R"({"t":"ekranSec","ekranId":[]})",
                            R"({"t":"kotuyeKullanim","aciklama":{}})"}) {
    EXPECT_FALSE(KanalMesaji::komutCoz(j(bozuk)).has_value()) << bozuk;
  }
}

TEST(KanalMesaji, CagriVeYanit) {
  // args is carried as raw JSON, so nested nulls survive the round trip unchanged.
  const KanalCagrisi c{7, QStringLiteral("HesabaBagla"), j(R"(["kod",1,{"a":null}])")};
  EXPECT_EQ(yazi(KanalMesaji::json(c)), R"({"id":7,"metod":"HesabaBagla","args":["kod",1,{"a":null}]})");
  EXPECT_EQ(KanalMesaji::cagriCoz(KanalMesaji::json(c)), c);

  // A call without args reads as an empty array instead of failing.
  const auto argsiz = KanalMesaji::cagriCoz(j(R"({"id":2,"metod":"HesapKoduSorgula"})"));
  ASSERT_TRUE(argsiz.has_value());
  EXPECT_EQ(argsiz->args, ordered_json::array());
  // Refused: a missing, string or fractional id; a missing or empty method; a method containing
  // path characters; args that is not an array; and an id at the largest unsigned 64-bit value.
  for (const char* bozuk :
       {R"({"metod":"X"})", R"({"id":"1","metod":"X"})", R"({"id":1.5,"metod":"X"})", R"({"id":1})",
        R"({"id":1,"metod":""})", R"({"id":1,"metod":"../../etc/passwd"})", R"({"id":1,"metod":"X","args":{}})",
        R"({"id":18446744073709551615,"metod":"X"})"}) {
    EXPECT_FALSE(KanalMesaji::cagriCoz(j(bozuk)).has_value()) << bozuk;
  }

  // A successful reply writes sonuc and leaves out the hata key.
  const KanalYaniti basarili{7, j(R"({"x":[1,2]})"), std::nullopt};
  EXPECT_EQ(yazi(KanalMesaji::json(basarili)), R"({"id":7,"sonuc":{"x":[1,2]}})");
  EXPECT_EQ(KanalMesaji::yanitCoz(KanalMesaji::json(basarili)), basarili);
  // A null result is still written as an explicit sonuc null, not dropped.
  const KanalYaniti bos{8, ordered_json(), std::nullopt};
  EXPECT_EQ(yazi(KanalMesaji::json(bos)), R"({"id":8,"sonuc":null})");
  // With an error set, sonuc is left out and only hata is written.
  const KanalYaniti hatali{9, ordered_json(), QStringLiteral("Sunucuya bağlı değil.")};
  EXPECT_EQ(yazi(KanalMesaji::json(hatali)), R"({"id":9,"hata":"Sunucuya bağlı değil."})");
  EXPECT_EQ(KanalMesaji::yanitCoz(KanalMesaji::json(hatali)), hatali);

  // Both present: the error wins; absent result: null.
  const auto ikisi = KanalMesaji::yanitCoz(j(R"({"id":3,"sonuc":1,"hata":"olmadı"})"));
  ASSERT_TRUE(ikisi.has_value());
  EXPECT_EQ(ikisi->hata, QStringLiteral("olmadı"));
  const auto sonucsuz = KanalMesaji::yanitCoz(j(R"({"id":3})"));
  ASSERT_TRUE(sonucsuz.has_value());
  EXPECT_TRUE(sonucsuz->sonuc.is_null());
  EXPECT_FALSE(sonucsuz->hata.has_value());
  // A non-string error is refused, and so is a reply without an id.
  EXPECT_FALSE(KanalMesaji::yanitCoz(j(R"({"id":3,"hata":5})")).has_value());
  EXPECT_FALSE(KanalMesaji::yanitCoz(j(R"({"sonuc":1})")).has_value());
}

// Builds a state with every optional filled, so the round trip covers each nested object and the
// account list.
OturumDurumu tamDurum() {
  OturumDurumu d;
  d.pid = 4242;
  d.cihazNo = QStringLiteral("123456789");
  d.parola = QStringLiteral("ab12cd");
  d.durum = QStringLiteral("cevrimici");
  d.hata = QStringLiteral("bir hata");
  d.istek = KanalIstek{QStringLiteral("r1"), QStringLiteral("Ayşe"), QStringLiteral("987654321"), true, false, true};
  KanalOturum o;
  o.oturum = QStringLiteral("s1");
  o.istemciAdi = QStringLiteral("Ali");
  o.bagli = true;
  o.hesapMi = true;
  o.dosyaIzinli = true;
  // Milliseconds are set to check that they are written and read back.
  o.baglandiZamani = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
  o.kisitsizIsteyen = QStringLiteral("Ali");
  o.yetkiHesapId = 77;
  o.yetkiEposta = QStringLiteral("ali@example.com");
  d.oturum = o;
  d.kontrolAcik = true;
  d.cevrimici = true;
  d.dosyaIzni = false;
  d.hesaplar = {{1, QStringLiteral("a@example.com")}, {2, QStringLiteral("b@example.com")}};
  return d;
}

TEST(KanalMesaji, DurumAnahtarSirasiVeGidisDonus) {
  const OturumDurumu d = tamDurum();
  // The nested istek and oturum objects also use fixed keys, including bools such as katilimsiz
  // and personelMi that were never set and are written as false.
  EXPECT_EQ(yazi(KanalMesaji::json(d)),
            R"({"pid":4242,"cihazNo":"123456789","parola":"ab12cd","durum":"cevrimici","hata":"bir hata",)"
            R"("istek":{"oturum":"r1","istemciAdi":"Ayşe","istemciCihazNo":"987654321","hesapMi":true,"personelMi":false,"dogrulandi":true},)"
            R"("oturum":{"oturum":"s1","istemciAdi":"Ali","bagli":true,"katilimsiz":false,"hesapMi":true,"personelMi":false,)"
            R"("kisitsizVerildi":false,"dosyaIzinli":true,"baglandiZamani":"2024-05-06T07:08:09.123","kisitsizIsteyen":"Ali",)"
            R"("yetkiHesapId":77,"yetkiEposta":"ali@example.com"},)"
            R"("kontrolAcik":true,"cevrimici":true,"dosyaIzni":false,"hesaplar":[{"id":1,"eposta":"a@example.com"},{"id":2,"eposta":"b@example.com"}]})");
  EXPECT_EQ(KanalMesaji::durumCoz(KanalMesaji::json(d)), d);

  // A default state still writes pid, the texts and the bools even when they are zero, empty or
  // false, while hata, istek and oturum are left out.
  OturumDurumu az;
  az.durum = QStringLiteral("baglantiYok");
  EXPECT_EQ(yazi(KanalMesaji::json(az)),
            R"({"pid":0,"cihazNo":"","parola":"","durum":"baglantiYok","kontrolAcik":false,"cevrimici":false,"dosyaIzni":false,"hesaplar":[]})");
  EXPECT_EQ(KanalMesaji::durumCoz(KanalMesaji::json(az)), az);
}

TEST(KanalMesaji, DurumOkumasiEksigeHosgoruluTureKati) {
  // Missing or null texts are "", non-true bools false, missing pid 0, an unparsable time none.
  const auto d = KanalMesaji::durumCoz(j(
      R"({"cihazNo":null,"kontrolAcik":"true","cevrimici":1,"istek":{"oturum":"r"},"oturum":{"baglandiZamani":"dün","bagli":true}})"));
  // Reading is lenient on absent values. A quoted "true" and the number 1 give false for a bool
  // instead of failing the read.
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->pid, 0);
  EXPECT_EQ(d->cihazNo, QString());
  EXPECT_EQ(d->durum, QString());
  EXPECT_FALSE(d->hata.has_value());
  EXPECT_FALSE(d->kontrolAcik);
  EXPECT_FALSE(d->cevrimici);
  ASSERT_TRUE(d->istek.has_value());
  EXPECT_EQ(d->istek->oturum, QStringLiteral("r"));
  EXPECT_FALSE(d->istek->istemciCihazNo.has_value());
  EXPECT_FALSE(d->istek->dogrulandi);
  ASSERT_TRUE(d->oturum.has_value());
  EXPECT_TRUE(d->oturum->bagli);
  EXPECT_FALSE(d->oturum->baglandiZamani.has_value());
  EXPECT_TRUE(d->hesaplar.empty());

  // A time written elsewhere with microseconds still reads.
  const auto mikro = KanalMesaji::durumCoz(j(R"({"oturum":{"baglandiZamani":"2024-05-06T07:08:09.123456"}})"));
  // Extra fractional digits are cut to milliseconds: .123456 reads back as 123 ms.
  ASSERT_TRUE(mikro && mikro->oturum && mikro->oturum->baglandiZamani);
  EXPECT_EQ(*mikro->oturum->baglandiZamani, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));

  // Unlike bools, a wrong type for a number, text, object or list field, or an account without an
  // id, fails the whole read.
  for (const char* bozuk : {R"([])", R"(null)", R"({"pid":"1"})", R"({"pid":1.5})", R"({"cihazNo":123})",
                            R"({"istek":"r1"})", R"({"oturum":[]})", R"({"oturum":{"oturum":5}})",
                            R"({"oturum":{"yetkiHesapId":"7"}})", R"({"hesaplar":{}})", R"({"hesaplar":[1]})",
                            R"({"hesaplar":[{"eposta":"x"}]})", R"({"hesaplar":[{"id":1,"eposta":2}]})",
                            R"({"hata":false})"}) {
    EXPECT_FALSE(KanalMesaji::durumCoz(j(bozuk)).has_value()) << bozuk;
  }
}

TEST(KanalMesaji, AyristirmaDerinligiVeBozukMetin) {
  EXPECT_TRUE(KanalMesaji::ayristir(R"({"a":[1,2,{"b":null}]})").has_value());
  EXPECT_FALSE(KanalMesaji::ayristir(R"({"t":"kab)").has_value());
  // Bytes before the object that are not UTF-8 make the text refused.
  EXPECT_FALSE(KanalMesaji::ayristir(QByteArray("\xff\xfe{}", 4)).has_value());
  EXPECT_FALSE(KanalMesaji::ayristir(QByteArray("{\"t\":\"\xff\"}")).has_value());  // not UTF-8
  // Empty input gives no value.
  EXPECT_FALSE(KanalMesaji::ayristir(QByteArray()).has_value());

  // Builds derinlik levels of nested empty arrays, for example 2 gives [[]].
  const auto ic = [](int derinlik) { return QByteArray(derinlik, '[') + QByteArray(derinlik, ']'); };
  // Nesting exactly enFazlaDerinlik levels deep is accepted, while two levels more is refused.
  EXPECT_TRUE(KanalMesaji::ayristir(ic(KanalMesaji::enFazlaDerinlik)).has_value());
  EXPECT_FALSE(KanalMesaji::ayristir(ic(KanalMesaji::enFazlaDerinlik + 2)).has_value());
  // Deep enough to overflow a recursive dump or comparison: refused, not crashed.
  EXPECT_FALSE(KanalMesaji::ayristir(ic(500000)).has_value());
}

TEST(KanalMesaji, ZamanYerelIso8601) {
  const QDateTime z(QDate(2025, 1, 2), QTime(3, 4, 5, 6));
  // Written with no zone suffix and with three-digit milliseconds, so 6 ms becomes .006.
  EXPECT_EQ(KanalMesaji::zamanYaz(z), QStringLiteral("2025-01-02T03:04:05.006"));
  EXPECT_EQ(KanalMesaji::zamanOku(KanalMesaji::zamanYaz(z)), z);
  // An impossible month and an empty text both read as no time.
  EXPECT_FALSE(KanalMesaji::zamanOku(QStringLiteral("2025-13-02T03:04:05")).has_value());
  EXPECT_FALSE(KanalMesaji::zamanOku(QString()).has_value());
}

}  // namespace
