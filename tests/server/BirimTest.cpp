// Pieces of the server that need no network: hub codec, JSON readers, storage,
// password-failure limiter, ICE list, the settings file and the server's texts.

#include "AyarDosyasi.h"
#include "GelenJson.h"
#include "HubKodlayici.h"
#include "IceSunuculari.h"
#include "Jwt.h"
#include "KabaKuvvetKoruyucu.h"
#include "Metinler.h"
#include "Saat.h"
#include "SqlSorgu.h"
#include "SqliteDepo.h"

#include <sys/stat.h>
#include "protokol/KimlikImzasi.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using json = nlohmann::ordered_json;

// Feeds the reader two chunks that split a record in the middle. The first call yields the
// complete record before the separator and keeps the trailing fragment, and the second call
// completes it. The output vector is appended to across calls rather than cleared, which is why
// the second record lands at index 1.
TEST(HubKodlayici, KayitlariAyiriciyaGoreBolerVeYarimKaydiSaklar)
{
    // The constructor argument is the largest record the reader accepts, as the next test shows
    // with 10; here it is far above these short records.
    HubKodlayici::Okuyucu o(1024);
    std::vector<std::string> k;
    ASSERT_TRUE(o.ekle("{\"type\":6}\x1e{\"ty", k));
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0], "{\"type\":6}");
    // The held fragment {"ty plus this chunk's pe":6} rebuilds the same text as the first record.
    // Nothing is left buffered afterwards, so bos() holds.
    ASSERT_TRUE(o.ekle("pe\":6}\x1e", k));
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[1], "{\"type\":6}");
    EXPECT_TRUE(o.bos());
}

TEST(HubKodlayici, SiniriAsanKayitHataVerir)
{
    // With a limit of 10 bytes, an 11-byte record is refused even once its separator has arrived.
    HubKodlayici::Okuyucu o(10);
    std::vector<std::string> k;
    EXPECT_FALSE(o.ekle(QByteArray(11, 'x') + '\x1e', k));
    // A fresh reader is used, since the first one already refused input. Here the refusal must
    // come from the buffered length alone, otherwise a peer could keep the buffer growing by never
    // sending a separator.
    HubKodlayici::Okuyucu o2(10);
    EXPECT_FALSE(o2.ekle(QByteArray(11, 'x'), k));  // no separator yet, already too long
}

TEST(HubKodlayici, GecersizMesajlarNedenleriyleReddedilir)
{
    // Each of these is refused for a different reason: not JSON, a top-level array, no type, a
    // type given as text, an invocation without a target, arguments as an object, a numeric target
    // and a numeric invocation id.
    const std::vector<std::string> kotu = {
        "not json", "[1,2]", "{}", "{\"type\":\"1\"}", "{\"type\":1,\"arguments\":[]}",
        "{\"type\":1,\"target\":\"X\",\"arguments\":{}}", "{\"type\":1,\"target\":5}",
        "{\"type\":1,\"target\":\"X\",\"invocationId\":7}",
    };
    for (const auto& m : kotu) {
        HubKodlayici::Mesaj msj;
        // coz returns the reason text when it refuses and an empty optional when it accepts, so a
        // value here means refusal. The input is streamed so that a failure names it.
        EXPECT_TRUE(HubKodlayici::coz(m, msj).has_value()) << m;
    }
    HubKodlayici::Mesaj msj;
    // An accepted invocation copies type, invocation id, target and the argument array into the
    // message, with mixed argument types kept.
    ASSERT_FALSE(HubKodlayici::coz(R"({"type":1,"invocationId":"3","target":"A","arguments":[1,"b"]})", msj));
    EXPECT_EQ(msj.tur, 1);
    EXPECT_EQ(msj.cagriKimligi, "3");
    EXPECT_EQ(msj.hedef, "A");
    EXPECT_EQ(msj.argumanlar, json::array({1, "b"}));
    // A streamIds field does not make the message fail to parse; it only sets the flag for later
    // handling.
    ASSERT_FALSE(HubKodlayici::coz(R"({"type":1,"target":"A","arguments":[],"streamIds":["1"]})", msj));
    EXPECT_TRUE(msj.akisKimlikleriVar);
}

TEST(HubKodlayici, DerinIcIceGecmeAyristirilmadanReddedilir)
{
    // derinlikUygun counts bracket nesting outside strings. Here the deepest point is the object,
    // its array and the inner [1] or {"b":...}, which gives 3. The brackets inside "[[[[[[[[" are
    // text and do not count.
    EXPECT_TRUE(HubKodlayici::derinlikUygun(R"({"a":[[1],{"b":"[[[[[[[["}]})", 3));
    // Four nested arrays exceed a limit of 3.
    EXPECT_FALSE(HubKodlayici::derinlikUygun("[[[[1]]]]", 3));
    // The escaped quote does not end the string, so the brackets after it are still text and the
    // depth stays 1.
    EXPECT_TRUE(HubKodlayici::derinlikUygun(R"(["\"[[[[[["])", 1));
    // A hundred thousand unclosed brackets produce the depth reason rather than a JSON syntax
    // error, which shows the depth check runs before the text is parsed.
    const std::string derin = R"({"type":1,"target":"X","arguments":[)" + std::string(100000, '[') + "]}";
    HubKodlayici::Mesaj m;
    EXPECT_EQ(HubKodlayici::coz(derin, m), std::optional<std::string>("iç içe geçme çok derin"));
}

TEST(HubKodlayici, ElSikisma)
{
    // Only the json protocol at version 1 is accepted; another protocol, another version or a
    // missing version each yield a refusal.
    EXPECT_FALSE(HubKodlayici::elSikismaCoz(R"({"protocol":"json","version":1})"));
    EXPECT_TRUE(HubKodlayici::elSikismaCoz(R"({"protocol":"messagepack","version":1})"));
    EXPECT_TRUE(HubKodlayici::elSikismaCoz(R"({"protocol":"json","version":2})"));
    EXPECT_TRUE(HubKodlayici::elSikismaCoz(R"({"protocol":"json"})"));
    // The handshake reply is an empty object followed by the record separator, and every encoder
    // output here ends with that separator.
    EXPECT_EQ(HubKodlayici::elSikismaYaniti(), QByteArray("{}\x1e"));
    // cagri writes an invocation of type 1 with no invocation id, and a null argument stays null.
    EXPECT_EQ(HubKodlayici::cagri("Olay", json::array({"a", nullptr})),
              QByteArray(R"({"type":1,"target":"Olay","arguments":["a",null]})" "\x1e"));
    // kapat writes a type 7 close record carrying the error text and the reconnect flag.
    EXPECT_EQ(HubKodlayici::kapat(std::string("x"), true),
              QByteArray(R"({"type":7,"error":"x","allowReconnect":true})" "\x1e"));
}

// A correctly signed token whose header names the algorithm with something
// other than a text is refused like any other algorithm, not thrown over.
TEST(Jwt, AlgoritmaMetinDegilseReddedilir)
{
    // The lambda signs header.payload with HMAC-SHA256 under this key and appends the base64url
    // signature. Each token below therefore carries a valid signature, and only its header decides
    // the outcome.
    const QByteArray anahtar(32, 'k');
    const auto belirtec = [&](const QByteArray& baslik, const QByteArray& yuk) {
        const QByteArray govde = Jwt::base64Url(baslik) + '.' + Jwt::base64Url(yuk);
        QByteArray imza(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
        crypto_auth_hmacsha256_state st;
        crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(anahtar.constData()), size_t(anahtar.size()));
        crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(govde.constData()), size_t(govde.size()));
        crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(imza.data()));
        return govde + '.' + Jwt::base64Url(imza);
    };
    // Each of these is refused: the alg field as a number, as an array, as null or as the text
    // "none", and a header that is an array rather than an object.
    for (const char* baslik : {R"({"alg":1})", R"({"alg":["HS256"]})", R"({"alg":null})", R"({"alg":"none"})", "[]"})
        EXPECT_FALSE(Jwt::dogrula(belirtec(baslik, R"({"sub":"1"})"), anahtar)) << baslik;
    // The same payload under an HS256 header is accepted, and its claims come back readable.
    const auto iddialar = Jwt::dogrula(belirtec(R"({"alg":"HS256","typ":"JWT"})", R"({"sub":"1"})"), anahtar);
    ASSERT_TRUE(iddialar);
    EXPECT_EQ((*iddialar)["sub"], "1");
}

TEST(KimlikImzasi, EtiketOnBesKarakterVeMetinSirali)
{
    // The label's length is fixed at 15 characters.
    EXPECT_EQ(KimlikImzasi::etiket.size(), 15u);
    // The signed text joins the label, the first argument and the second argument with vertical
    // bars, in that order.
    EXPECT_EQ(KimlikImzasi::imzaliMetin("123456789", "abc"), "zelvano-kimlik|123456789|abc");
}

TEST(ElleSaat, IslerZamanSirasindaVeIptalEdilenlerHaric)
{
    // ElleSaat only moves when ilerle is called, so timer order can be checked exactly. Timers at
    // 100, 200 and 300 ms are set out of order, and the 200 ms one is stopped before time moves.
    ElleSaat s;
    std::vector<int> sira;
    Zamanlayici a, b, c;
    a.kur(s, 300, [&]() { sira.push_back(3); });
    b.kur(s, 100, [&]() { sira.push_back(1); });
    c.kur(s, 200, [&]() { sira.push_back(2); });
    c.durdur();
    // At 250 ms only the 100 ms timer has fired. The stopped one never runs, and the 300 ms one is
    // still pending.
    s.ilerle(250);
    EXPECT_EQ(sira, (std::vector<int>{1}));
    // A timer that has fired is no longer active, so each kur arms it only once.
    EXPECT_FALSE(b.aktif());
    EXPECT_TRUE(a.aktif());
    // 250 + 50 reaches 300 ms, which fires the last timer.
    s.ilerle(50);
    EXPECT_EQ(sira, (std::vector<int>{1, 3}));
}

// Each test gets its own temporary folder, removed with the fixture, and a fixed timestamp so
// stored times do not depend on the real clock.
class DepoTest : public ::testing::Test
{
protected:
    QTemporaryDir dizin;
    QDateTime z = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
};

// Hashes, addresses and reports are for the server's user only, and an
// installation made with looser modes is tightened on start.
TEST_F(DepoTest, VeriKlasoruVeVeritabaniYalnizSahibine)
{
    const QString klasor = dizin.filePath("veri");
    // Returns the permission bits of a path, or -1 when stat fails, so a missing file never
    // matches an expected mode.
    const auto kip = [](const QString& yol) {
        struct stat st {};
        return ::stat(QFile::encodeName(yol).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    {
        SqliteDepo d(klasor);
        // This write makes the store create its database files before their modes are checked.
        d.cihazKaydet(QByteArray(32, 'a'), "pc1", 5, "Linux 6", "0.1", z);
        EXPECT_EQ(kip(klasor), 0700);
        // The write-ahead and shared-memory side files are checked only when they exist.
        for (const char* ek : {"", "-wal", "-shm"}) {
            const QString yol = klasor + "/sunucu.db" + ek;
            if (QFile::exists(yol)) {
                EXPECT_EQ(kip(yol), 0600) << ek;
            }
        }
        ASSERT_TRUE(QFile::exists(klasor + "/sunucu.db"));
    }
    ::chmod(QFile::encodeName(klasor).constData(), 0755);
    ::chmod(QFile::encodeName(klasor + "/sunucu.db").constData(), 0644);
    // The block above closed the first store, and the folder and database were then loosened by
    // hand to 0755 and 0644. Opening again must bring them back to 0700 and 0600.
    SqliteDepo d(klasor);
    EXPECT_EQ(kip(klasor), 0700);
    EXPECT_EQ(kip(klasor + "/sunucu.db"), 0600);
}

TEST_F(DepoTest, AyniAnahtarAyniNumarayiAlirVeBilgilerGuncellenir)
{
    // Two distinct 32-byte public keys.
    const QByteArray a1(32, 'a'), a2(32, 'b');
    QString no;
    {
        SqliteDepo d(dizin.path());
        // A new database is created directly at the current schema version.
        EXPECT_EQ(d.semaSurumu(), SqliteDepo::guncelSemaSurumu());
        const auto k1 = d.cihazKaydet(a1, "pc1", 5, "Linux 6", "0.1", z);
        EXPECT_TRUE(k1.yeni);
        // Device numbers are nine digits with no leading zero.
        EXPECT_TRUE(QRegularExpression("^[1-9][0-9]{8}$").match(k1.cihazNo).hasMatch());
        const auto k2 = d.cihazKaydet(a2, "pc2", 1, "Windows", "0.1", z);
        EXPECT_NE(k1.cihazNo, k2.cihazNo);
        no = k1.cihazNo;
    }
    SqliteDepo d(dizin.path());  // reopened: no second migration
    // Registering the first key again returns its existing number with yeni false. Name, platform,
    // operating system and client version are overwritten with the new values.
    const auto k3 = d.cihazKaydet(a1, "yeni-ad", 1, "Windows 11", "0.2", z.addSecs(60));
    EXPECT_FALSE(k3.yeni);
    EXPECT_EQ(k3.cihazNo, no);
    const auto c = d.cihaz(no);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ad, "yeni-ad");
    EXPECT_EQ(c->platform, 1);
    EXPECT_EQ(c->isletimSistemi, "Windows 11");
    EXPECT_EQ(c->istemciSurumu, "0.2");
    EXPECT_EQ(c->acikAnahtar, a1);
    // Blocking an existing device returns true, and later registrations with its key report it as
    // blocked. An unknown number returns false.
    EXPECT_TRUE(d.engelDegistir(no, true));
    EXPECT_TRUE(d.cihazKaydet(a1, "x", 1, "y", "z", z).engelli);
    EXPECT_FALSE(d.engelDegistir("000000000", true));
}

// A store whose schema is newer than this build knows must refuse to open rather than run on it.
TEST_F(DepoTest, DahaYeniSemaliVeritabaniAcilmaz)
{
    { SqliteDepo d(dizin.path()); }
    {
        // A separately named connection edits the file directly. It is closed and goes out of
        // scope before its name is removed, as Qt requires before dropping a connection.
        auto db = QSqlDatabase::addDatabase("QSQLITE", "elle");
        db.setDatabaseName(dizin.filePath("sunucu.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // 999 is simply a version above the current one.
        ASSERT_TRUE(q.exec("UPDATE sema_surumu SET surum = 999"));
        db.close();
    }
    QSqlDatabase::removeDatabase("elle");
    EXPECT_THROW(SqliteDepo d(dizin.path()), DepoHatasi);
}

TEST_F(DepoTest, KvkkYayinlaGeriCekVeYerineGec)
{
    SqliteDepo d(dizin.path());
    // a is the first version of one notice and b a separate notice. a2 replaces a because a's id
    // is passed in.
    const qint64 a = d.kvkkYayinla(1, "Aydınlatma", "metin", std::nullopt, z);
    const qint64 b = d.kvkkYayinla(2, "Açık rıza", "metin2", std::nullopt, z);
    const qint64 a2 = d.kvkkYayinla(1, "Aydınlatma", "metin v2", a, z);
    // Only published texts are listed. a is no longer published once replaced, so b and a2 remain,
    // and a2 carries version 2.
    auto yayinda = d.kvkkMetinleri(true);
    ASSERT_EQ(yayinda.size(), 2);
    EXPECT_EQ(yayinda[0].id, b);
    EXPECT_EQ(yayinda[1].id, a2);
    EXPECT_EQ(yayinda[1].surum, 2);
    // Withdrawing works once; a second withdrawal of the same text returns false.
    EXPECT_TRUE(d.kvkkGeriCek(b));
    EXPECT_FALSE(d.kvkkGeriCek(b));
    EXPECT_EQ(d.kvkkMetinleri(true).size(), 1);
    // With false every text is listed: a, b and a2.
    EXPECT_EQ(d.kvkkMetinleri(false).size(), 3);
    EXPECT_TRUE(d.kvkkVar(a));  // withdrawn notices still take answers
    // Replacing an id that does not exist throws instead of publishing.
    EXPECT_THROW(d.kvkkYayinla(1, "x", "y", 12345, z), DepoHatasi);
}

TEST(GelenJson, TamSayiTamKayanNoktayiAlirKesirliyiReddeder)
{
    // tamSayi accepts JSON integers of either sign and a floating value with no fraction, such as
    // 2.0.
    EXPECT_EQ(GelenJson::tamSayi(json(2)).value_or(0), 2);
    EXPECT_EQ(GelenJson::tamSayi(json(-7)).value_or(0), -7);
    EXPECT_EQ(GelenJson::tamSayi(json(2.0)).value_or(0), 2);
    EXPECT_FALSE(GelenJson::tamSayi(json(2.5)));
    // 1e16 lies above 2^53, where doubles no longer hold every whole number, so such values are
    // refused even without a fraction.
    EXPECT_FALSE(GelenJson::tamSayi(json(1e16)));  // past exact whole floats
    // Texts and booleans are refused even when they look like numbers.
    EXPECT_FALSE(GelenJson::tamSayi(json("2")));
    EXPECT_FALSE(GelenJson::tamSayi(json(true)));
    // The keyed overload gives nothing for a missing key, a null value or a text value.
    const json o = json::parse(R"({"a":3,"b":null,"c":"3"})");
    EXPECT_EQ(GelenJson::tamSayi(o, "a").value_or(0), 3);
    EXPECT_FALSE(GelenJson::tamSayi(o, "b"));
    EXPECT_FALSE(GelenJson::tamSayi(o, "c"));
    EXPECT_FALSE(GelenJson::tamSayi(o, "yok"));
}

TEST(SqlSorgu, DegerleriSirayaVeAdaGoreBaglarHatadaKomutuSoyler)
{
    QTemporaryDir dizin;
    {
        auto db = QSqlDatabase::addDatabase("QSQLITE", "sql-sorgu");
        db.setDatabaseName(dizin.filePath("t.db"));
        ASSERT_TRUE(db.open());
        SqlSorgu::calistir(db, "CREATE TABLE t (a INTEGER, b TEXT)");
        // Positional values bind to the ? markers in list order.
        SqlSorgu::calistir(db, "INSERT INTO t VALUES (?, ?)", {1, "bir"});
        // Named values bind by name, so the map order does not matter; the second row gets insert
        // id 2.
        EXPECT_EQ(SqlSorgu::calistir(db, "INSERT INTO t VALUES (:a, :b)", QVariantMap{{":b", "iki"}, {":a", 2}})
                      .lastInsertId()
                      .toLongLong(),
                  2);
        QStringList okunan;
        // The returned query is positioned before the first row, so next() walks all the results.
        for (QSqlQuery q = SqlSorgu::calistir(db, "SELECT b FROM t WHERE a >= ? ORDER BY a", {1}); q.next();)
            okunan.append(q.value(0).toString());
        EXPECT_EQ(okunan, QStringList({"bir", "iki"}));
        // An update reports how many rows it changed.
        EXPECT_EQ(SqlSorgu::calistir(db, "UPDATE t SET b = ? WHERE a = ?", {"x", 2}).numRowsAffected(), 1);

        // A failing statement, with or without bound values, throws DepoHatasi. Its message must
        // end with the statement in square brackets so that logs show which command failed.
        for (const auto& [sql, degerler] : {std::pair<QString, QVariantList>{"SELECT a FROM yok", {}},
                                            std::pair<QString, QVariantList>{"SELECT a FROM yok WHERE a = ?", {1}}}) {
            try {
                SqlSorgu::calistir(db, sql, degerler);
                // Reaching this line means no exception was thrown.
                ADD_FAILURE() << sql.toStdString();
            } catch (const DepoHatasi& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(" [" + sql + "]")) << e.what();
            }
        }
        // The database is closed and its handle goes out of scope before the connection name is
        // removed.
        db.close();
    }
    QSqlDatabase::removeDatabase("sql-sorgu");
}

TEST(KabaKuvvetKoruyucu, EsiktenSonraUstelKilitVeSessizSaattenSonraUnutma)
{
    // Three failures are allowed before the first lock. Locks start at 1 s and are capped at 5 s,
    // and failures are forgotten after 60 s.
    ElleSaat saat;
    SunucuAyarlari a;
    a.kimlikEsigi = 3;
    a.kilitTabanMs = 1000;
    a.kilitTavanMs = 5000;
    a.hataUnutmaMs = 60'000;
    KabaKuvvetKoruyucu k(saat, a);
    using T = KabaKuvvetKoruyucu::Tur;
    // Two failures stay below the threshold, so there is no lock yet.
    k.hataSay(T::kimlik, "111111111");
    k.hataSay(T::kimlik, "111111111");
    EXPECT_EQ(k.kalanMs(T::kimlik, "111111111"), 0);
    // Third failure: 1 s, then 2 s, 4 s, capped at 5 s.
    const std::vector<qint64> beklenen = {1000, 2000, 4000, 5000, 5000};
    for (qint64 b : beklenen) {
        k.hataSay(T::kimlik, "111111111");
        EXPECT_EQ(k.kalanMs(T::kimlik, "111111111"), b);
    }
    EXPECT_EQ(k.kalanMs(T::adres, "111111111"), 0);  // kinds are separate
    // A different key of the same kind is unaffected.
    EXPECT_EQ(k.kalanMs(T::kimlik, "222222222"), 0);
    // After 5000 ms the capped lock has run out, but the failure count remains.
    saat.ilerle(5000);
    EXPECT_EQ(k.kalanMs(T::kimlik, "111111111"), 0);
    // 60 s more without failures exceeds the forgetting time. The next failure therefore starts
    // the count again at 1, below the threshold, with no lock.
    saat.ilerle(60'000);
    k.hataSay(T::kimlik, "111111111");
    EXPECT_EQ(k.hataSayisi(T::kimlik, "111111111"), 1);
    EXPECT_EQ(k.kalanMs(T::kimlik, "111111111"), 0);
}

// A lock as long as the quiet time must not forget the failures when it ends:
// the next wrong guess keeps the count and the lock stays at its cap.
TEST(KabaKuvvetKoruyucu, UnutmaKilitBitincedenSayilir)
{
    // The threshold is 2 and locks run from 1 s, doubling to a 4 s cap. The forgetting time equals
    // the cap.
    ElleSaat saat;
    SunucuAyarlari a;
    a.hedefEsigi = 2;
    a.kilitTabanMs = 1000;
    a.kilitTavanMs = 4000;
    a.hataUnutmaMs = 4000;
    KabaKuvvetKoruyucu k(saat, a);
    using T = KabaKuvvetKoruyucu::Tur;
    // Each failure is followed by waiting out its lock. The locks run 0, 1000, 2000, 4000 and 4000
    // ms, the last one capped from 8000.
    for (int i = 0; i < 5; ++i) {
        k.hataSay(T::hedef, "123456789");
        saat.ilerle(k.kalanMs(T::hedef, "123456789"));
    }
    // All five failures are still counted.
    EXPECT_EQ(k.hataSayisi(T::hedef, "123456789"), 5);
    // Right after the capped lock ends, one more guess: still counted, still the cap.
    saat.ilerle(10);
    // 4010 ms have passed since the previous failure, more than the forgetting time, but only 10
    // ms since its lock ended. The count continuing to 6 shows that forgetting is measured from
    // the end of the lock.
    k.hataSay(T::hedef, "123456789");
    EXPECT_EQ(k.hataSayisi(T::hedef, "123456789"), 6);
    EXPECT_EQ(k.kalanMs(T::hedef, "123456789"), 4000);
    // Quiet for the whole forgetting time after the lock: forgotten.
    saat.ilerle(4000 + 4000);
    k.hataSay(T::hedef, "123456789");
    EXPECT_EQ(k.hataSayisi(T::hedef, "123456789"), 1);
    EXPECT_EQ(k.kalanMs(T::hedef, "123456789"), 0);
}

TEST(IceSunuculari, BosListeNullVeTurnRestKimlikBilgisi)
{
    ElleSaat saat;
    SunucuAyarlari a;
    IceSunuculari ice(saat, a);
    // With no servers configured, the list is JSON null rather than an empty array.
    EXPECT_TRUE(ice.liste("123456789").is_null());

    // The settings are changed after construction and later lists reflect them, so the list is
    // built from the current settings on each call.
    a.turnOmruSn = 3600;
    // Each entry holds URLs, user name, credential and the REST flag. The three entries are a STUN
    // server, a REST relay with two URLs and a relay with fixed credentials.
    a.iceSunuculari.push_back({{"stun:127.0.0.1:3478"}, {}, {}, false});
    a.iceSunuculari.push_back({{"turn:127.0.0.1:3478?transport=udp", "turn:127.0.0.1:3478?transport=tcp"}, {}, {}, true});
    a.iceSunuculari.push_back({{"turn:127.0.0.1:3479"}, "sabit", "parola", false});
    // Without a secret the REST relay is left out rather than sent without credentials.
    EXPECT_EQ(ice.liste("123456789").size(), 2u);

    a.turnSirri = "gizli-sir";
    const json l = ice.liste("123456789");
    ASSERT_EQ(l.size(), 3u);
    // A STUN entry carries only its URL, written as a single string.
    EXPECT_EQ(l[0], json({{"urls", "stun:127.0.0.1:3478"}}));
    // Several URLs are written as an array.
    EXPECT_EQ(l[1]["urls"].size(), 2u);
    // takvim() of the hand clock is 1 700 001 000 s; expiry one hour later.
    EXPECT_EQ(l[1]["username"], "1700004600:123456789");
    // The credential is pinned, so any change in how the user name or secret feed into it shows up
    // here.
    EXPECT_EQ(l[1]["credential"], "B5qxuF7ZsOYtQ4p+vCOnGQKFBZ0=");
    // Fixed credentials are passed through unchanged.
    EXPECT_EQ(l[2]["username"], "sabit");
    EXPECT_EQ(l[2]["credential"], "parola");
}

TEST(AyarDosyasi, OkurVeHataliDegerleriReddeder)
{
    SunucuAyarlari a;
    // urls accepts either a single string or an array, and turnRest marks the REST relay.
    AyarDosyasi::oku(QByteArray(R"({"istemciZamanAsimiMs": 1500, "turnSirri": "s",
        "iceSunuculari": [{"urls": "stun:127.0.0.1"}, {"urls": ["turn:127.0.0.1"], "turnRest": true}]})"),
                     a);
    EXPECT_EQ(a.istemciZamanAsimiMs, 1500);
    EXPECT_EQ(a.turnSirri, "s");
    ASSERT_EQ(a.iceSunuculari.size(), 2u);
    EXPECT_TRUE(a.iceSunuculari[1].turnRest);
    // Each of these is rejected: a top-level array, a negative interval, a number given as text,
    // an ICE entry without urls, a non-text secret and broken JSON.
    for (const char* kotu : {"[]", "{\"pingAraligiMs\": -1}", "{\"pingAraligiMs\": \"5\"}", "{\"iceSunuculari\": [{}]}",
                             "{\"turnSirri\": 5}", "{bozuk"}) {
        // A fresh settings object is used for each input, so one failed read cannot affect the
        // next.
        SunucuAyarlari b;
        EXPECT_THROW(AyarDosyasi::oku(QByteArray(kotu), b), std::runtime_error) << kotu;
    }
}

TEST(Metinler, DilSecimiBasliktanVeKoddan)
{
    struct Durum
    {
        const char* girdi;
        Dil beklenen;
    };
    // dilSec must handle both the app's bare codes and browser Accept-Language headers.
    const Durum durumlar[] = {
        // What the app sends: its own language code.
        {"tr", Dil::tr}, {"en", Dil::en}, {"es", Dil::es}, {"pt-BR", Dil::ptBR},
        {"de", Dil::de}, {"fr", Dil::fr}, {"ru", Dil::ru}, {"ar", Dil::ar},
        // What a browser sends.
        {"tr-TR,tr;q=0.9,en;q=0.8", Dil::tr}, {"en-US,en;q=0.9", Dil::en}, {"es-MX", Dil::es},
        {"pt-PT", Dil::ptBR}, {"pt_br", Dil::ptBR}, {"de-AT,de;q=0.9", Dil::de}, {"fr-CA", Dil::fr},
        {"ru-RU", Dil::ru}, {"AR-sa", Dil::ar},
        // A language the server lacks gives way to the next one, then to English.
        {"ja,de;q=0.5", Dil::de}, {"zh-CN", Dil::en}, {"*", Dil::en}, {"", Dil::en}, {"tr;q=0", Dil::en},
        // Quality decides before order.
        {"fr;q=0.3,ru;q=0.9", Dil::ru}, {"es;q=0.5,ar;q=0.5", Dil::es},
    };
    // The byte-array and text overloads must choose the same language for each input.
    for (const Durum& d : durumlar) {
        EXPECT_EQ(Metinler::dilSec(QByteArray(d.girdi)), d.beklenen) << d.girdi;
        EXPECT_EQ(Metinler::dilSec(QString::fromUtf8(d.girdi)), d.beklenen) << d.girdi;
    }
    // Choosing a language by its code and then asking for its code returns the same text, so codes
    // round-trip.
    for (const char* kod : {"tr", "en", "es", "pt-BR", "de", "fr", "ru", "ar"})
        EXPECT_EQ(Metinler::kod(Metinler::dilSec(QByteArray(kod))), QString::fromLatin1(kod));
}

TEST(Metinler, HerMetinSekizDildeGercekCeviri)
{
    // A placeholder is a single digit inside braces.
    static const QRegularExpression yerTutucu(QStringLiteral(R"(\{\d\})"));
    // Turkish is the reference: every text must exist in Turkish, and its placeholders are
    // collected for comparison.
    for (int i = 0; i < metinSayisi; ++i) {
        const Metin m = Metin(i);
        const QString tr = Metinler::metin(m, Dil::tr), en = Metinler::metin(m, Dil::en);
        ASSERT_FALSE(tr.isEmpty()) << i;
        QStringList yerler;
        for (auto y = yerTutucu.globalMatch(tr); y.hasNext();)
            yerler << y.next().captured(0);
        for (const Dil dil : {Dil::en, Dil::es, Dil::ptBR, Dil::de, Dil::fr, Dil::ru, Dil::ar}) {
            const QString metin = Metinler::metin(m, dil);
            EXPECT_FALSE(metin.isEmpty()) << i << " " << Metinler::kod(dil).toStdString();
            // A translation equal to the Turkish would mean the text was never translated.
            EXPECT_NE(metin, tr) << i << " " << Metinler::kod(dil).toStdString();
            // Every placeholder of the Turkish text must appear in each translation, otherwise
            // formatting would drop a value.
            for (const QString& y : std::as_const(yerler))
                EXPECT_TRUE(metin.contains(y)) << i << " " << Metinler::kod(dil).toStdString() << " lacks " << y.toStdString();
            // "E-mail" is the word itself in Portuguese and French.
            if (dil != Dil::en && m != Metin::SayfaEposta) {
                EXPECT_NE(metin, en) << i << " " << Metinler::kod(dil).toStdString() << ": a copy of English";
            }
        }
    }
    // Two pinned samples, one in a right-to-left script, check that texts are stored and returned
    // intact.
    EXPECT_EQ(Metinler::metin(Metin::BulunamadiYol, Dil::ar), QString::fromUtf8("لا يوجد عنوان كهذا."));
    EXPECT_EQ(Metinler::metin(Metin::SayfaGirisYap, Dil::de), QStringLiteral("Anmelden"));
}
