// Storage of accounts: a database of the schema before accounts is brought
// up to date at start and keeps its devices and sessions.

#include "AyarDosyasi.h"
#include "HesapHizmeti.h"
#include "SunucuAyarlari.h"
#include "SqliteDepo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

// Turns a current database back into the schema without accounts.
void hesapsizSemayaIndir(const QString& klasor)
{
    {
        // A named connection keeps this downgrade apart from any default connection, and it is
        // removed only after the block ends, once the handle and the query are gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("indir"));
        db.setDatabaseName(QDir(klasor).filePath(QStringLiteral("sunucu.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Each statement must succeed, and a failure prints the SQL that broke. Setting
        // sema_surumu back to 1 is what makes the next SqliteDepo treat the file as the old
        // schema.
        for (const char* k : {"DROP TABLE hesap_oturumlari", "DROP TABLE adres_defteri", "DROP TABLE hesap_cihazlari",
                              "DROP TABLE hesaplar", "DROP TABLE planlar", "DROP INDEX oturumlar_hesap",
                              "DROP INDEX oturumlar_istemci", "ALTER TABLE oturumlar DROP COLUMN hesap_id",
                              "UPDATE sema_surumu SET surum = 1"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(k))) << k;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("indir"));
}

}  // namespace

TEST(HesapDepo, EskiSemaGocEderVeKayitlarKalir)
{
    QTemporaryDir dizin;
    // A fixed instant keeps stored times the same on every run.
    const QDateTime z = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QString no;
    {
        // The block scope closes this store before the file is downgraded underneath it.
        SqliteDepo d(dizin.path());
        // The device number is kept so the test can check that the device survives the migration.
        no = d.cihazKaydet(QByteArray(32, 'a'), "pc", 1, "Windows", "0.1", z).cihazNo;
        OturumKaydi o;
        o.kimlik = QStringLiteral("0123456789abcdef0123456789abcdef");
        o.hostNo = no;
        o.istemciNo = QStringLiteral("111222333");
        o.baslangic = z;
        d.oturumBasladi(o);
    }
    hesapsizSemayaIndir(dizin.path());

    // Opening the downgraded file is what runs the migration from version 1.
    SqliteDepo d(dizin.path());
    EXPECT_EQ(d.semaSurumu(), SqliteDepo::guncelSemaSurumu());
    // Pins the current version at 2, so any new schema step must also update this test.
    EXPECT_EQ(SqliteDepo::guncelSemaSurumu(), 2);
    ASSERT_TRUE(d.cihaz(no));
    const auto eski = d.oturum(QStringLiteral("0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(eski);
    // The re-added account column comes back empty for sessions written before accounts existed.
    EXPECT_FALSE(eski->hesapId);

    // The new tables work, with the plans in place.
    ASSERT_EQ(d.planlar().size(), 2);
    EXPECT_EQ(d.plan(QStringLiteral("pro"))->reklamsiz, true);
    // The minimum hashing limits keep the test fast, and the store only receives the finished
    // digest.
    const qint64 id = d.hesapEkle(QStringLiteral("ali@ornek.com"), QStringLiteral("Ali"),
                                  HesapHizmeti::parolaOzeti("parola-123", crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
                                  QStringLiteral("ucretsiz"), z);
    ASSERT_GT(id, 0);
    // A second account with the same e-mail is refused, which shows as an id of 0 instead of a new
    // row.
    EXPECT_EQ(d.hesapEkle(QStringLiteral("ali@ornek.com"), {}, "x", QStringLiteral("ucretsiz"), z), 0);
    EXPECT_TRUE(d.hesabaCihazBagla(id, no, z));
    // A device number that was never registered cannot be linked to an account.
    EXPECT_FALSE(d.hesabaCihazBagla(id, QStringLiteral("999999999"), z));
    EXPECT_EQ(d.cihazinHesaplari(no).size(), 1);
}

TEST(HesapAyarlari, AyarDosyasiHesapVeSaglayiciAnahtarlariniOkur)
{
    SunucuAyarlari a;
    AyarDosyasi::oku(QByteArrayLiteral(R"({"erisimOmruSn": 60, "yenilemeOmruSn": 3600, "girisEpostaEsigi": 3,
        "jwtAnahtari": "0123456789abcdef0123456789abcdef",
        "oidc": {"yetkilendirme": "https://s.example/auth", "belirtec": "https://s.example/token",
                 "istemci": "i", "sir": "s", "donus": "https://p.example/uygulama-giris/harici-donus",
                 "yayinci": "https://s.example"}})"),
                     a);
    EXPECT_EQ(a.erisimOmruSn, 60);
    EXPECT_EQ(a.yenilemeOmruSn, 3600);
    EXPECT_EQ(a.girisEpostaEsigi, 3);
    EXPECT_EQ(a.jwtAnahtari, "0123456789abcdef0123456789abcdef");
    // The file gives no provider name, yet the read settings carry "Google".
    EXPECT_EQ(a.oidcAd, "Google");
    EXPECT_EQ(a.oidcIstemci, "i");
    EXPECT_EQ(a.oidcSir, "s");
    // Each bad file must throw: a too-short JWT key, an oidc block holding only a client, and a
    // negative access lifetime. A fresh settings object for each case keeps values from one case
    // out of the next.
    for (const char* bozuk : {R"({"jwtAnahtari": "kisa"})", R"({"oidc": {"istemci": "i"}})", R"({"erisimOmruSn": -1})"}) {
        SunucuAyarlari b;
        EXPECT_THROW(AyarDosyasi::oku(QByteArray(bozuk), b), std::runtime_error) << bozuk;
    }
}
