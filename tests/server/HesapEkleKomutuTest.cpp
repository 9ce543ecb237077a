// `yonet hesap-ekle` as the admin runs it: the name may be left out, and a
// failing database never shows the admin its raw message.

#include "SqliteDepo.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// kod stays -1 when the process does not start or does not finish in time, so the caller's
// exit-code check fails.
struct Sonuc
{
    int kod = -1;
    QByteArray cikti;
    QByteArray hata;
};

// Runs the server binary with yonet hesap-ekle on the given data folder and writes the password
// plus a newline to its standard input. Closing the write channel lets the command see the end of
// its input.
Sonuc hesapEkle(const QString& veri, const QStringList& secenekler, const QByteArray& parola)
{
    QProcess p;
    p.start(QStringLiteral(ZELVANO_SUNUCU_YOLU),
            QStringList{"yonet", "hesap-ekle", "--veri", veri} + secenekler);
    Sonuc s;
    // Gives up after 10 s if the process has not started, or after 30 s if it has not finished.
    if (!p.waitForStarted(10000))
        return s;
    p.write(parola + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return s;
    s.kod = p.exitCode();
    s.cikti = p.readAllStandardOutput();
    s.hata = p.readAllStandardError();
    return s;
}

}  // namespace

TEST(HesapEkleKomutu, AdVerilmezseEpostaninYerelKismiAdOlur)
{
    QTemporaryDir dizin;
    const QString veri = dizin.filePath("veri");

    const Sonuc r = hesapEkle(veri, {"--eposta", "Veli.Can@Ornek.com"}, "uzun-parola-1");
    ASSERT_EQ(r.kod, 0) << r.hata.toStdString();
    // Standard output is the new account's id, which is 1 for the first account in an empty
    // folder.
    EXPECT_EQ(r.cikti.trimmed(), "1");
    EXPECT_TRUE(r.hata.isEmpty()) << r.hata.toStdString();
    // Blanks only count as no name.
    ASSERT_EQ(hesapEkle(veri, {"--eposta", "ayse@ornek.com", "--ad", "   "}, "uzun-parola-2").kod, 0);
    // Blanks around a given name are trimmed, leaving "Ali Veli".
    ASSERT_EQ(hesapEkle(veri, {"--eposta", "ali@ornek.com", "--ad", " Ali Veli "}, "uzun-parola-3").kod, 0);

    SqliteDepo depo(veri);
    const auto veli = depo.hesapEpostayla(QStringLiteral("veli.can@ornek.com"));
    ASSERT_TRUE(veli);
    EXPECT_EQ(veli->ad, QStringLiteral("veli.can"));
    EXPECT_EQ(veli->planKod, QStringLiteral("ucretsiz"));
    EXPECT_EQ(depo.hesapEpostayla(QStringLiteral("ayse@ornek.com"))->ad, QStringLiteral("ayse"));
    EXPECT_EQ(depo.hesapEpostayla(QStringLiteral("ali@ornek.com"))->ad, QStringLiteral("Ali Veli"));
}

TEST(HesapEkleKomutu, VeritabaniHatasiYoneticiyeHamGosterilmez)
{
    QTemporaryDir dizin;
    const QString veri = dizin.filePath("veri");
    { SqliteDepo hazirla(veri); }
    // A trigger makes the insert itself fail, with a message that must not be echoed.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tetik"));
        db.setDatabaseName(veri + QStringLiteral("/sunucu.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The trigger aborts every insert into hesaplar with its own text, which leaves the
        // command only its failure path.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER ekleme_engeli BEFORE INSERT ON hesaplar "
                                          "BEGIN SELECT RAISE(ABORT, 'ham-tetik-iletisi'); END")))
            << q.lastError().text().toStdString();
        // The query is released before closing, so the connection is no longer in use when it is
        // removed after the block.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tetik"));

    const Sonuc r = hesapEkle(veri, {"--eposta", "veli@ornek.com", "--ad", "Veli"}, "uzun-parola-1");
    // Expects exit code 1, nothing on standard output and only the fixed message on standard
    // error. Neither the trigger text nor the table name may appear.
    EXPECT_EQ(r.kod, 1);
    EXPECT_TRUE(r.cikti.isEmpty()) << r.cikti.toStdString();
    EXPECT_EQ(r.hata.trimmed(), "hesap eklenemedi");
    EXPECT_FALSE(r.hata.contains("ham-tetik-iletisi")) << r.hata.toStdString();
    EXPECT_FALSE(r.hata.contains("hesaplar")) << r.hata.toStdString();

    SqliteDepo depo(veri);
    // The aborted insert leaves no account behind.
    EXPECT_FALSE(depo.hesapEpostayla(QStringLiteral("veli@ornek.com")));
}
