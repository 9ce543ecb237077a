/*
 * Implements the Depo store on one SQLite database through a named Qt connection. The constructor
 * creates the data folder and limits the file modes. It then opens the connection, turns on WAL
 * and foreign keys, and brings the schema up to the last gocler entry. Every query runs through
 * SqlSorgu::calistir, so any failing statement throws DepoHatasi. Times are stored as UTC ISO text
 * with milliseconds. The two report tables keep running row and byte totals, and the oldest rows
 * are pruned whenever the bounds set by raporSinirlari are passed.
 */
#include "SqliteDepo.h"

#include "SqlSorgu.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <sodium.h>

#include <algorithm>

using SqlSorgu::calistir;

namespace {

// Each entry moves the schema one version up; never edit a released entry.
const char* const gocler[] = {
    // 1
    R"(CREATE TABLE cihazlar (
         cihaz_no TEXT PRIMARY KEY,
         acik_anahtar BLOB NOT NULL UNIQUE,
         ad TEXT NOT NULL,
         platform INTEGER NOT NULL,
         isletim_sistemi TEXT NOT NULL,
         istemci_surumu TEXT NOT NULL,
         engelli INTEGER NOT NULL DEFAULT 0,
         olusturma TEXT NOT NULL,
         son_kayit TEXT NOT NULL);
       CREATE TABLE kvkk_metinleri (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         tur INTEGER NOT NULL,
         baslik TEXT NOT NULL,
         icerik TEXT NOT NULL,
         surum INTEGER NOT NULL,
         yayinda INTEGER NOT NULL,
         yayin_zamani TEXT NOT NULL);
       CREATE TABLE rizalar (
         cihaz_no TEXT NOT NULL,
         metin_id INTEGER NOT NULL,
         kabul INTEGER NOT NULL,
         zaman TEXT NOT NULL,
         PRIMARY KEY (cihaz_no, metin_id));
       CREATE TABLE hata_raporlari (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         cihaz_no TEXT, adres TEXT, kaynak INTEGER, kategori TEXT, mesaj TEXT, ayrinti TEXT,
         surum TEXT, platform INTEGER, oturum TEXT, zaman TEXT NOT NULL);
       CREATE TABLE telemetri (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         oturum TEXT NOT NULL, cihaz_no TEXT, veri TEXT NOT NULL, zaman TEXT NOT NULL);
       CREATE INDEX telemetri_oturum ON telemetri(oturum);
       CREATE TABLE kotuye_kullanim (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         oturum TEXT NOT NULL, bildiren TEXT NOT NULL, hakkinda TEXT, hakkinda_adres TEXT,
         kategori INTEGER NOT NULL, aciklama TEXT NOT NULL, zaman TEXT NOT NULL);
       CREATE TABLE oturumlar (
         kimlik TEXT PRIMARY KEY,
         host_no TEXT NOT NULL, istemci_no TEXT NOT NULL, istemci_adres TEXT,
         baslangic TEXT NOT NULL, kabul TEXT, bitis TEXT, bitis_kodu TEXT,
         baglanti_turu INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX oturumlar_host ON oturumlar(host_no);)",
    // 2: accounts
    R"(CREATE TABLE planlar (
         kod TEXT PRIMARY KEY,
         ad TEXT NOT NULL,
         reklamsiz INTEGER NOT NULL,
         katilimsiz_erisim INTEGER NOT NULL,
         dosya_transferi INTEGER NOT NULL);
       INSERT INTO planlar VALUES ('ucretsiz', 'Ücretsiz', 0, 1, 1);
       INSERT INTO planlar VALUES ('pro', 'Pro', 1, 1, 1);
       CREATE TABLE hesaplar (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         eposta TEXT NOT NULL UNIQUE,
         ad TEXT NOT NULL DEFAULT '',
         parola_ozeti TEXT NOT NULL,
         plan_kod TEXT NOT NULL REFERENCES planlar(kod),
         olusturma TEXT NOT NULL);
       CREATE TABLE hesap_cihazlari (
         hesap_id INTEGER NOT NULL REFERENCES hesaplar(id) ON DELETE CASCADE,
         cihaz_no TEXT NOT NULL REFERENCES cihazlar(cihaz_no),
         baglanma TEXT NOT NULL,
         PRIMARY KEY (hesap_id, cihaz_no));
       CREATE INDEX hesap_cihazlari_cihaz ON hesap_cihazlari(cihaz_no);
       CREATE TABLE adres_defteri (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         hesap_id INTEGER NOT NULL REFERENCES hesaplar(id) ON DELETE CASCADE,
         cihaz_no TEXT NOT NULL,
         takma_ad TEXT, grup TEXT, notlar TEXT,
         favori INTEGER NOT NULL DEFAULT 0,
         UNIQUE (hesap_id, cihaz_no));
       CREATE TABLE hesap_oturumlari (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         hesap_id INTEGER NOT NULL REFERENCES hesaplar(id) ON DELETE CASCADE,
         yenileme_ozeti BLOB UNIQUE,
         onceki_ozet BLOB,
         olusturma TEXT NOT NULL,
         bitis TEXT,
         iptal INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX hesap_oturumlari_onceki ON hesap_oturumlari(onceki_ozet);
       ALTER TABLE oturumlar ADD COLUMN hesap_id INTEGER;
       CREATE INDEX oturumlar_hesap ON oturumlar(hesap_id);
       CREATE INDEX oturumlar_istemci ON oturumlar(istemci_no);)",
};

// Converting to UTC first gives every stored time the same zone and format, so text comparison and
// ORDER BY on these columns follow time order only while every value is written through here.
QString zamanMetni(const QDateTime& z) { return z.toUTC().toString(Qt::ISODateWithMs); }
// A NULL or malformed value yields an invalid QDateTime, so readers test isNull first on columns
// that may be empty.
QDateTime zamanOku(const QVariant& v) { return QDateTime::fromString(v.toString(), Qt::ISODateWithMs); }
// An absent optional is bound as a typed null QString, so the column gets SQL NULL rather than an
// empty string, and secenekli later reads it back as nullopt.
QVariant bosOlabilir(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(QMetaType(QMetaType::QString)); }

// Bytes of a report row as the report bounds count them: its texts plus a
// fixed share for the numbers, the time and SQLite's own bookkeeping.
constexpr qint64 satirPayi = 64;
// SQL form of the byte count hataKaydet adds for each new row: CAST AS BLOB makes length() count
// UTF-8 bytes, not characters, and IFNULL counts a NULL column as 0; the literal 64 must stay
// equal to satirPayi or the recounted and the running totals disagree.
const char* const hataSatiriBayti =
    "64 + IFNULL(length(CAST(cihaz_no AS BLOB)), 0) + IFNULL(length(CAST(adres AS BLOB)), 0)"
    " + IFNULL(length(CAST(kategori AS BLOB)), 0) + IFNULL(length(CAST(mesaj AS BLOB)), 0)"
    " + IFNULL(length(CAST(ayrinti AS BLOB)), 0) + IFNULL(length(CAST(surum AS BLOB)), 0)"
    " + IFNULL(length(CAST(oturum AS BLOB)), 0)";
// The same count for telemetry rows, matching the sum telemetriKaydet passes for each insert.
const char* const telemetriSatiriBayti =
    "64 + IFNULL(length(CAST(oturum AS BLOB)), 0) + IFNULL(length(CAST(cihaz_no AS BLOB)), 0)"
    " + IFNULL(length(CAST(veri AS BLOB)), 0)";

// Keeps NULL and an empty string apart: only NULL becomes nullopt.
std::optional<QString> secenekli(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

}  // namespace

// Each report table is paired with its own size expression; _raporEklendi treats a negative row
// count as not yet counted and counts the table on first use.
SqliteDepo::SqliteDepo(const QString& veriKlasoru)
    : _hataTablosu{"hata_raporlari", hataSatiriBayti}, _telemetriTablosu{"telemetri", telemetriSatiriBayti}
{
    // mkpath also succeeds when the folder already exists; a failure throws before any file is
    // touched.
    if (!QDir().mkpath(veriKlasoru))
        throw DepoHatasi("veri klasörü oluşturulamadı: " + veriKlasoru.toStdString());
    // Password hashes, addresses and reports: for the server's user only. The
    // database is created 0600 before SQLite opens it (its -wal and -shm files
    // take the same mode); older installations are tightened on start.
    const QString dbYolu = QDir(veriKlasoru).filePath(QStringLiteral("sunucu.db"));
    // Owner read, write and execute gives the folder mode 0700; execute is what allows entering
    // it. The result is not checked.
    QFile::setPermissions(veriKlasoru, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // O_CREAT with mode 0600 means a new database never exists with wider permissions, and
    // O_NOFOLLOW refuses to open through a symbolic link at that path. When open fails nothing is
    // thrown here; opening the database below is what reports an unusable path.
    if (const int fd = ::open(QFile::encodeName(dbYolu).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        fd >= 0)
        ::close(fd);
    // open() leaves the mode of an existing file unchanged, so the main file (the empty suffix),
    // -wal and -shm are each set to 0600 on every start.
    for (const QString& ek : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(dbYolu + ek))
            QFile::setPermissions(dbYolu + ek, QFile::ReadOwner | QFile::WriteOwner);
    // A UUID-based name gives each SqliteDepo its own entry in Qt's connection registry, so two
    // instances in one process never share a connection; the destructor removes exactly this name.
    _baglantiAdi = QStringLiteral("zelvano-sunucu-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _baglantiAdi);
    _db.setDatabaseName(dbYolu);
    // While another connection holds the lock, a statement waits up to 5000 ms before it fails
    // with a busy error.
    _db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!_db.open())
        throw DepoHatasi("veritabanı açılamadı: " + _db.lastError().text().toStdString());
    QSqlQuery q(_db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    _gocEt();
}

// Qt's removeDatabase expects no QSqlDatabase object to still refer to the connection, so the
// connection is closed and _db is emptied first.
SqliteDepo::~SqliteDepo()
{
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_baglantiAdi);
}

// The target version is the entry count: with the two entries above it is 2.
int SqliteDepo::guncelSemaSurumu() { return static_cast<int>(std::size(gocler)); }

// A missing row reads as version 0; the table itself always exists once the constructor's
// migration has run.
int SqliteDepo::semaSurumu()
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT surum FROM sema_surumu"));
    return q.next() ? q.value(0).toInt() : 0;
}

// Migration i (counted from 0) runs in its own transaction, and its version row is written in that
// same transaction, so the schema and its number commit together. For example, a new database at 0
// runs entry 0 and inserts 1, then runs entry 1 and updates the row to 2; a database at 1 runs
// only entry 1.
void SqliteDepo::_gocEt()
{
    calistir(_db, QStringLiteral("CREATE TABLE IF NOT EXISTS sema_surumu (surum INTEGER NOT NULL)"));
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT surum FROM sema_surumu"));
    int surum = 0;
    bool satirVar = false;
    if (q.next()) {
        surum = q.value(0).toInt();
        satirVar = true;
    }
    // A database written by a later schema is refused instead of used with tables this code does
    // not know.
    if (surum > guncelSemaSurumu())
        throw DepoHatasi("veritabanı bu sunucudan daha yeni bir sürümde");
    for (int i = surum; i < guncelSemaSurumu(); ++i) {
        if (!_db.transaction())
            throw DepoHatasi("işlem başlatılamadı");
        // The SQLite driver runs one statement per exec, hence the split on ';'. An entry
        // therefore must not contain a semicolon inside a string literal or a trigger body. The
        // empty piece after the final ';' is dropped.
        const QStringList komutlar = QString::fromUtf8(gocler[i]).split(u';', Qt::SkipEmptyParts);
        for (const QString& k : komutlar) {
            if (k.trimmed().isEmpty())
                continue;
            QSqlQuery g(_db);
            // On failure the whole entry rolls back and the version stays at i, so the next start
            // retries the entry from its first statement; the message numbers migrations from 1.
            if (!g.exec(k)) {
                _db.rollback();
                throw DepoHatasi("göç " + std::to_string(i + 1) + " başarısız: " + g.lastError().text().toStdString());
            }
        }
        // Only the first migration applied inserts the row; satirVar then makes every later one
        // update it, so the table holds a single row.
        calistir(_db,
                 satirVar ? QStringLiteral("UPDATE sema_surumu SET surum = ?")
                          : QStringLiteral("INSERT INTO sema_surumu (surum) VALUES (?)"),
                 {i + 1});
        satirVar = true;
        if (!_db.commit())
            throw DepoHatasi("göç kaydedilemedi");
    }
}

QString SqliteDepo::_yeniNumara()
{
    // Each draw comes from libsodium's uniform generator and is kept only if no device holds it
    // yet; after 100 taken numbers in a row the call throws DepoHatasi.
    for (int deneme = 0; deneme < 100; ++deneme) {
        // 100000000..999999999, so the number never starts with zero.
        const QString no = QString::number(100'000'000u + randombytes_uniform(900'000'000u));
        QSqlQuery q = calistir(_db, QStringLiteral("SELECT 1 FROM cihazlar WHERE cihaz_no = ?"), {no});
        if (!q.next())
            return no;
    }
    throw DepoHatasi("boş cihaz numarası bulunamadı");
}

// Devices are found by public key. A known key keeps its number and its blocked flag as stored,
// while its name, platform, system, client version and last-registration time are refreshed; the
// second result field is false. An unknown key gets a fresh number and is inserted unblocked, with
// creation and last-registration both set to zaman; the second field is true.
Depo::KayitSonucu SqliteDepo::cihazKaydet(const QByteArray& acikAnahtar, const QString& ad, int platform,
                                          const QString& isletimSistemi, const QString& istemciSurumu,
                                          const QDateTime& zaman)
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT cihaz_no, engelli FROM cihazlar WHERE acik_anahtar = ?"),
                           {acikAnahtar});
    if (q.next()) {
        KayitSonucu s{q.value(0).toString(), false, q.value(1).toInt() != 0};
        calistir(_db,
                 QStringLiteral("UPDATE cihazlar SET ad = ?, platform = ?, isletim_sistemi = ?, istemci_surumu = ?, "
                                "son_kayit = ? WHERE cihaz_no = ?"),
                 {ad, platform, isletimSistemi, istemciSurumu, zamanMetni(zaman), s.cihazNo});
        return s;
    }
    const QString no = _yeniNumara();
    calistir(_db,
             QStringLiteral("INSERT INTO cihazlar (cihaz_no, acik_anahtar, ad, platform, isletim_sistemi, "
                            "istemci_surumu, engelli, olusturma, son_kayit) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
             {no, acikAnahtar, ad, platform, isletimSistemi, istemciSurumu, zamanMetni(zaman), zamanMetni(zaman)});
    return {no, true, false};
}

// Returns the full row, or nullopt when no device has that number.
std::optional<CihazKaydi> SqliteDepo::cihaz(const QString& cihazNo)
{
    QSqlQuery q = calistir(_db,
                           QStringLiteral("SELECT cihaz_no, acik_anahtar, ad, platform, isletim_sistemi, istemci_surumu, "
                                          "engelli, olusturma, son_kayit FROM cihazlar WHERE cihaz_no = ?"),
                           {cihazNo});
    if (!q.next())
        return std::nullopt;
    CihazKaydi c;
    c.cihazNo = q.value(0).toString();
    c.acikAnahtar = q.value(1).toByteArray();
    c.ad = q.value(2).toString();
    c.platform = q.value(3).toInt();
    c.isletimSistemi = q.value(4).toString();
    c.istemciSurumu = q.value(5).toString();
    c.engelli = q.value(6).toInt() != 0;
    c.olusturma = zamanOku(q.value(7));
    c.sonKayit = zamanOku(q.value(8));
    return c;
}

bool SqliteDepo::anahtarKayitli(const QByteArray& acikAnahtar)
{
    return calistir(_db, QStringLiteral("SELECT 1 FROM cihazlar WHERE acik_anahtar = ?"), {acikAnahtar}).next();
}

// False means no device has that number; SQLite counts matched rows, so setting the flag to the
// value it already has still returns true.
bool SqliteDepo::engelDegistir(const QString& cihazNo, bool engelli)
{
    return calistir(_db, QStringLiteral("UPDATE cihazlar SET engelli = ? WHERE cihaz_no = ?"),
                    {engelli ? 1 : 0, cihazNo})
               .numRowsAffected()
           > 0;
}

// Texts come back in id order; with yalnizYayindakiler only the published ones are returned.
QList<KvkkMetni> SqliteDepo::kvkkMetinleri(bool yalnizYayindakiler)
{
    QSqlQuery q = calistir(
        _db, yalnizYayindakiler
                 ? QStringLiteral("SELECT id, tur, baslik, icerik, surum, yayinda, yayin_zamani FROM kvkk_metinleri "
                                  "WHERE yayinda = 1 ORDER BY id")
                 : QStringLiteral("SELECT id, tur, baslik, icerik, surum, yayinda, yayin_zamani FROM kvkk_metinleri "
                                  "ORDER BY id"));
    QList<KvkkMetni> liste;
    while (q.next()) {
        KvkkMetni m;
        m.id = q.value(0).toLongLong();
        m.tur = q.value(1).toInt();
        m.baslik = q.value(2).toString();
        m.icerik = q.value(3).toString();
        m.surum = q.value(4).toInt();
        m.yayinda = q.value(5).toInt() != 0;
        m.yayinZamani = zamanOku(q.value(6));
        liste.append(m);
    }
    return liste;
}

// Without yerine the new text starts at version 1. With yerine, the replaced text is unpublished
// and the new one gets its version plus one, all in one transaction. For example, replacing id 4
// at version 2 inserts a published row at version 3 and sets id 4 to unpublished.
qint64 SqliteDepo::kvkkYayinla(int tur, const QString& baslik, const QString& icerik, std::optional<qint64> yerine,
                               const QDateTime& zaman)
{
    int surum = 1;
    if (!_db.transaction())
        throw DepoHatasi("işlem başlatılamadı");
    try {
        if (yerine) {
            QSqlQuery s = calistir(_db, QStringLiteral("SELECT surum FROM kvkk_metinleri WHERE id = ?"), {*yerine});
            if (!s.next())
                throw DepoHatasi("yerine geçilecek metin yok: " + std::to_string(*yerine));
            surum = s.value(0).toInt() + 1;
            calistir(_db, QStringLiteral("UPDATE kvkk_metinleri SET yayinda = 0 WHERE id = ?"), {*yerine});
        }
        const qint64 id =
            calistir(_db,
                     QStringLiteral("INSERT INTO kvkk_metinleri (tur, baslik, icerik, surum, yayinda, yayin_zamani) "
                                    "VALUES (?, ?, ?, ?, 1, ?)"),
                     {tur, baslik, icerik, surum, zamanMetni(zaman)})
                .lastInsertId()
                .toLongLong();
        if (!_db.commit())
            throw DepoHatasi("yayın kaydedilemedi");
        return id;
    } catch (...) {
        _db.rollback();
        throw;
    }
}

// True only when the text was published until now; an unknown or already withdrawn id gives false.
bool SqliteDepo::kvkkGeriCek(qint64 id)
{
    return calistir(_db, QStringLiteral("UPDATE kvkk_metinleri SET yayinda = 0 WHERE id = ? AND yayinda = 1"), {id})
               .numRowsAffected()
           > 0;
}

bool SqliteDepo::kvkkVar(qint64 id)
{
    return calistir(_db, QStringLiteral("SELECT 1 FROM kvkk_metinleri WHERE id = ?"), {id}).next();
}

// One row per device and text: a later answer to the same text overwrites the earlier acceptance
// and time.
void SqliteDepo::rizaKaydet(const RizaKaydi& riza)
{
    calistir(_db,
             QStringLiteral("INSERT INTO rizalar (cihaz_no, metin_id, kabul, zaman) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT(cihaz_no, metin_id) DO UPDATE SET kabul = excluded.kabul, zaman = excluded.zaman"),
             {riza.cihazNo, riza.metinId, riza.kabul ? 1 : 0, zamanMetni(riza.zaman)});
}

// Consents come back ordered by text id.
QList<RizaKaydi> SqliteDepo::rizalar(const QString& cihazNo)
{
    QSqlQuery q = calistir(
        _db, QStringLiteral("SELECT cihaz_no, metin_id, kabul, zaman FROM rizalar WHERE cihaz_no = ? ORDER BY metin_id"),
        {cihazNo});
    QList<RizaKaydi> liste;
    while (q.next())
        liste.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt() != 0, zamanOku(q.value(3))});
    return liste;
}

// A bound of zero or less switches that bound off; with both off, _raporEklendi neither counts nor
// prunes.
void SqliteDepo::raporSinirlari(qint64 azamiSatir, qint64 azamiBayt)
{
    _azamiRaporSatiri = azamiSatir;
    _azamiRaporBayti = azamiBayt;
}

// Called after each report insert with the new row's bytes. The first call counts the whole table,
// new row included, so it does not add bayt. Past a bound, the oldest rows go until the totals are
// at nine tenths. For example, with a 1000-row bound, reaching 1001 rows deletes the 101 oldest,
// leaving 900.
void SqliteDepo::_raporEklendi(RaporTablosu& t, qint64 bayt)
{
    if (_azamiRaporSatiri <= 0 && _azamiRaporBayti <= 0)
        return;
    if (t.satir < 0) {
        // Counted once per start (the new row included), then kept up to date.
        QSqlQuery q = calistir(
            _db, QStringLiteral("SELECT COUNT(*), IFNULL(SUM(%1), 0) FROM %2").arg(QLatin1String(t.boyut), QLatin1String(t.ad)));
        t.satir = q.next() ? q.value(0).toLongLong() : 0;
        t.bayt = q.value(1).toLongLong();
    } else {
        ++t.satir;
        t.bayt += bayt;
    }
    // A bound of zero or less never counts as exceeded.
    auto fazla = [&t](qint64 satirSiniri, qint64 baytSiniri) {
        return (satirSiniri > 0 && t.satir > satirSiniri) || (baytSiniri > 0 && t.bayt > baytSiniri);
    };
    if (!fazla(_azamiRaporSatiri, _azamiRaporBayti))
        return;
    // Down to nine tenths of the bounds: one pruning makes room for many reports.
    const qint64 hedefSatir = _azamiRaporSatiri > 0 ? std::max<qint64>(1, _azamiRaporSatiri * 9 / 10) : 0;
    const qint64 hedefBayt = _azamiRaporBayti > 0 ? std::max<qint64>(1, _azamiRaporBayti * 9 / 10) : 0;
    // Reads the oldest rows in batches of 1000 and subtracts each from the totals until the target
    // is reached. It then deletes every row up to the last id read and repeats while still over
    // the target.
    while (fazla(hedefSatir, hedefBayt)) {
        QSqlQuery q = calistir(_db, QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id LIMIT 1000")
                                        .arg(QLatin1String(t.boyut), QLatin1String(t.ad)));
        qint64 sonId = -1;
        while (fazla(hedefSatir, hedefBayt) && q.next()) {
            sonId = q.value(0).toLongLong();
            --t.satir;
            t.bayt -= q.value(1).toLongLong();
        }
        // The SELECT's read cursor is released before the DELETE runs on the same connection.
        q.finish();
        // No rows left while the totals are still over the target means the totals no longer match
        // the table; they are reset to zero instead of looping forever.
        if (sonId < 0) {
            t.satir = 0;
            t.bayt = 0;
            break;
        }
        // Ids come from AUTOINCREMENT and only grow, so every id at or below sonId belongs to an
        // older row.
        calistir(_db, QStringLiteral("DELETE FROM %1 WHERE id <= ?").arg(QLatin1String(t.ad)), {sonId});
    }
}

// Absent optional fields are stored as NULL. The byte sum matches hataSatiriBayti: a 9-byte device
// number, an 8-byte address, a 5-byte category, a 20-byte message and no optional fields give 64 +
// 9 + 8 + 5 + 20 = 106. kaynak, platform and the time fall within the fixed 64.
void SqliteDepo::hataKaydet(const HataRaporu& r)
{
    calistir(_db,
             QStringLiteral("INSERT INTO hata_raporlari (cihaz_no, adres, kaynak, kategori, mesaj, ayrinti, surum, "
                            "platform, oturum, zaman) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {r.cihazNo, r.adres, r.kaynak, r.kategori, r.mesaj, bosOlabilir(r.ayrinti), bosOlabilir(r.surum), r.platform,
              bosOlabilir(r.oturumKimligi), zamanMetni(r.zaman)});
    // An absent field counts 0, just as IFNULL does in the SQL form.
    auto b = [](const std::optional<QString>& m) { return m ? m->toUtf8().size() : 0; };
    _raporEklendi(_hataTablosu, satirPayi + r.cihazNo.toUtf8().size() + r.adres.toUtf8().size()
                                    + r.kategori.toUtf8().size() + r.mesaj.toUtf8().size() + b(r.ayrinti)
                                    + b(r.surum) + b(r.oturumKimligi));
}

// Newest reports come first, at most sinir of them; SQLite treats a negative LIMIT as no limit.
QList<HataRaporu> SqliteDepo::hataRaporlari(int sinir)
{
    QSqlQuery q = calistir(_db,
                           QStringLiteral("SELECT cihaz_no, adres, kaynak, kategori, mesaj, ayrinti, surum, platform, "
                                          "oturum, zaman FROM hata_raporlari ORDER BY id DESC LIMIT ?"),
                           {sinir});
    QList<HataRaporu> liste;
    while (q.next()) {
        HataRaporu r;
        r.cihazNo = q.value(0).toString();
        r.adres = q.value(1).toString();
        r.kaynak = q.value(2).toInt();
        r.kategori = q.value(3).toString();
        r.mesaj = q.value(4).toString();
        r.ayrinti = secenekli(q.value(5));
        r.surum = secenekli(q.value(6));
        r.platform = q.value(7).toInt();
        r.oturumKimligi = secenekli(q.value(8));
        r.zaman = zamanOku(q.value(9));
        liste.append(r);
    }
    return liste;
}

// json.size() is the string's byte length, the same measure as length(CAST(veri AS BLOB)) on the
// stored text.
void SqliteDepo::telemetriKaydet(const QString& oturum, const QString& cihazNo, const std::string& json,
                                 const QDateTime& zaman)
{
    calistir(_db, QStringLiteral("INSERT INTO telemetri (oturum, cihaz_no, veri, zaman) VALUES (?, ?, ?, ?)"),
             {oturum, cihazNo, QString::fromStdString(json), zamanMetni(zaman)});
    _raporEklendi(_telemetriTablosu, satirPayi + oturum.toUtf8().size() + cihazNo.toUtf8().size()
                                         + static_cast<qint64>(json.size()));
}

int SqliteDepo::telemetriSayisi(const QString& oturum)
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT COUNT(*) FROM telemetri WHERE oturum = ?"), {oturum});
    return q.next() ? q.value(0).toInt() : 0;
}

// Fields are bound as plain strings, so an empty hakkinda is stored as an empty text, not as NULL.
void SqliteDepo::kotuyeKullanimKaydet(const KotuyeKullanimRaporu& r)
{
    calistir(_db,
             QStringLiteral("INSERT INTO kotuye_kullanim (oturum, bildiren, hakkinda, hakkinda_adres, kategori, "
                            "aciklama, zaman) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {r.oturumKimligi, r.bildiren, r.hakkinda, r.hakkindaAdres, r.kategori, r.aciklama, zamanMetni(r.zaman)});
}

QList<KotuyeKullanimRaporu> SqliteDepo::kotuyeKullanimRaporlari(int sinir)
{
    QSqlQuery q = calistir(_db,
                           QStringLiteral("SELECT oturum, bildiren, hakkinda, hakkinda_adres, kategori, aciklama, zaman "
                                          "FROM kotuye_kullanim ORDER BY id DESC LIMIT ?"),
                           {sinir});
    QList<KotuyeKullanimRaporu> liste;
    while (q.next())
        liste.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toInt(), q.value(5).toString(), zamanOku(q.value(6))});
    return liste;
}

// kabul, bitis and bitis_kodu stay NULL until the later calls fill them, and baglanti_turu takes
// its default of 0; a missing account id is bound as a typed null.
void SqliteDepo::oturumBasladi(const OturumKaydi& o)
{
    calistir(_db,
             QStringLiteral("INSERT INTO oturumlar (kimlik, host_no, istemci_no, istemci_adres, baslangic, hesap_id) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {o.kimlik, o.hostNo, o.istemciNo, o.istemciAdres, zamanMetni(o.baslangic),
              o.hesapId ? QVariant(*o.hesapId) : QVariant(QMetaType(QMetaType::LongLong))});
}

void SqliteDepo::oturumKabulEdildi(const QString& kimlik, const QDateTime& zaman)
{
    calistir(_db, QStringLiteral("UPDATE oturumlar SET kabul = ? WHERE kimlik = ?"), {zamanMetni(zaman), kimlik});
}

void SqliteDepo::oturumBaglantiTuru(const QString& kimlik, int tur)
{
    calistir(_db, QStringLiteral("UPDATE oturumlar SET baglanti_turu = ? WHERE kimlik = ?"), {tur, kimlik});
}

// The bitis IS NULL condition records only the first end: later calls for an already ended session
// change nothing, so the first code stays.
void SqliteDepo::oturumBitti(const QString& kimlik, const QString& kod, const QDateTime& zaman)
{
    calistir(_db, QStringLiteral("UPDATE oturumlar SET bitis = ?, bitis_kodu = ? WHERE kimlik = ? AND bitis IS NULL"),
             {zamanMetni(zaman), kod, kimlik});
}

// Optional times and the account id are set only for non-NULL columns; a NULL bitis_kodu reads as
// an empty string.
std::optional<OturumKaydi> SqliteDepo::oturum(const QString& kimlik)
{
    QSqlQuery q = calistir(_db,
                           QStringLiteral("SELECT kimlik, host_no, istemci_no, istemci_adres, baslangic, kabul, bitis, "
                                          "bitis_kodu, baglanti_turu, hesap_id FROM oturumlar WHERE kimlik = ?"),
                           {kimlik});
    if (!q.next())
        return std::nullopt;
    OturumKaydi o;
    o.kimlik = q.value(0).toString();
    o.hostNo = q.value(1).toString();
    o.istemciNo = q.value(2).toString();
    o.istemciAdres = q.value(3).toString();
    o.baslangic = zamanOku(q.value(4));
    if (!q.value(5).isNull())
        o.kabul = zamanOku(q.value(5));
    if (!q.value(6).isNull())
        o.bitis = zamanOku(q.value(6));
    o.bitisKodu = q.value(7).toString();
    o.baglantiTuru = q.value(8).toInt();
    if (!q.value(9).isNull())
        o.hesapId = q.value(9).toLongLong();
    return o;
}

// ---- accounts ----

namespace {

// The reader functions below take values by position, so each column list and its reader must
// change together; the last column in hesapOturumuSutunlari is a boolean telling whether a renewal
// digest is held.
const QString hesapSutunlari = QStringLiteral("id, eposta, ad, parola_ozeti, plan_kod, olusturma");
const QString planSutunlari = QStringLiteral("kod, ad, reklamsiz, katilimsiz_erisim, dosya_transferi");
const QString hesapOturumuSutunlari = QStringLiteral("id, hesap_id, bitis, iptal, yenileme_ozeti IS NOT NULL");

HesapKaydi hesapOku(const QSqlQuery& q)
{
    HesapKaydi h;
    h.id = q.value(0).toLongLong();
    h.eposta = q.value(1).toString();
    h.ad = q.value(2).toString();
    // parola_ozeti is stored as text: hesapEkle writes it with fromUtf8 and this reads it back as
    // UTF-8 bytes.
    h.parolaOzeti = q.value(3).toString().toUtf8();
    h.planKod = q.value(4).toString();
    h.olusturma = zamanOku(q.value(5));
    return h;
}

PlanKaydi planOku(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0, q.value(3).toInt() != 0,
            q.value(4).toInt() != 0};
}

HesapOturumuKaydi hesapOturumuOku(const QSqlQuery& q)
{
    HesapOturumuKaydi o;
    o.id = q.value(0).toLongLong();
    o.hesapId = q.value(1).toLongLong();
    if (!q.value(2).isNull())
        o.bitis = zamanOku(q.value(2));
    o.iptal = q.value(3).toInt() != 0;
    o.yenilemeli = q.value(4).toInt() != 0;
    return o;
}

}  // namespace

// Returns 0 when the e-mail is already used, compared exactly as stored, or when the plan code is
// unknown; otherwise it returns the new id, which is at least 1 under AUTOINCREMENT.
qint64 SqliteDepo::hesapEkle(const QString& eposta, const QString& ad, const QByteArray& parolaOzeti,
                             const QString& planKod, const QDateTime& zaman)
{
    if (hesapEpostayla(eposta) || !plan(planKod))
        return 0;
    return calistir(_db,
                    QStringLiteral("INSERT INTO hesaplar (eposta, ad, parola_ozeti, plan_kod, olusturma) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {eposta, ad, QString::fromUtf8(parolaOzeti), planKod, zamanMetni(zaman)})
        .lastInsertId()
        .toLongLong();
}

std::optional<HesapKaydi> SqliteDepo::hesap(qint64 id)
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT %1 FROM hesaplar WHERE id = ?").arg(hesapSutunlari), {id});
    if (!q.next())
        return std::nullopt;
    return hesapOku(q);
}

std::optional<HesapKaydi> SqliteDepo::hesapEpostayla(const QString& eposta)
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT %1 FROM hesaplar WHERE eposta = ?").arg(hesapSutunlari), {eposta});
    if (!q.next())
        return std::nullopt;
    return hesapOku(q);
}

QList<HesapKaydi> SqliteDepo::hesaplar()
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT %1 FROM hesaplar ORDER BY id").arg(hesapSutunlari));
    QList<HesapKaydi> l;
    while (q.next())
        l.append(hesapOku(q));
    return l;
}

// False for an unknown plan code or when no account has that id.
bool SqliteDepo::planAta(qint64 hesapId, const QString& planKod)
{
    if (!plan(planKod))
        return false;
    return calistir(_db, QStringLiteral("UPDATE hesaplar SET plan_kod = ? WHERE id = ?"), {planKod, hesapId})
               .numRowsAffected()
           > 0;
}

std::optional<PlanKaydi> SqliteDepo::plan(const QString& kod)
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT %1 FROM planlar WHERE kod = ?").arg(planSutunlari), {kod});
    if (!q.next())
        return std::nullopt;
    return planOku(q);
}

QList<PlanKaydi> SqliteDepo::planlar()
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT %1 FROM planlar ORDER BY kod").arg(planSutunlari));
    QList<PlanKaydi> l;
    while (q.next())
        l.append(planOku(q));
    return l;
}

// True whenever both the device and the account exist, even if they were already linked; INSERT OR
// IGNORE keeps the first link time.
bool SqliteDepo::hesabaCihazBagla(qint64 hesapId, const QString& cihazNo, const QDateTime& zaman)
{
    if (!cihaz(cihazNo) || !hesap(hesapId))
        return false;
    calistir(_db, QStringLiteral("INSERT OR IGNORE INTO hesap_cihazlari (hesap_id, cihaz_no, baglanma) VALUES (?, ?, ?)"),
             {hesapId, cihazNo, zamanMetni(zaman)});
    return true;
}

bool SqliteDepo::hesaptanCihazKaldir(qint64 hesapId, const QString& cihazNo)
{
    return calistir(_db, QStringLiteral("DELETE FROM hesap_cihazlari WHERE hesap_id = ? AND cihaz_no = ?"),
                    {hesapId, cihazNo})
               .numRowsAffected()
           > 0;
}

bool SqliteDepo::hesapCihaziVar(qint64 hesapId, const QString& cihazNo)
{
    return calistir(_db, QStringLiteral("SELECT 1 FROM hesap_cihazlari WHERE hesap_id = ? AND cihaz_no = ?"),
                    {hesapId, cihazNo})
        .next();
}

// Only number, name, platform and blocked flag are filled; devices come in link-time order, ties
// broken by number.
QList<CihazKaydi> SqliteDepo::hesabinCihazlari(qint64 hesapId)
{
    QSqlQuery q = calistir(_db,
                           QStringLiteral("SELECT c.cihaz_no, c.ad, c.platform, c.engelli FROM hesap_cihazlari h "
                                          "JOIN cihazlar c ON c.cihaz_no = h.cihaz_no WHERE h.hesap_id = ? "
                                          "ORDER BY h.baglanma, c.cihaz_no"),
                           {hesapId});
    QList<CihazKaydi> l;
    while (q.next()) {
        CihazKaydi c;
        c.cihazNo = q.value(0).toString();
        c.ad = q.value(1).toString();
        c.platform = q.value(2).toInt();
        c.engelli = q.value(3).toInt() != 0;
        l.append(c);
    }
    return l;
}

// Accounts the device is linked to, ordered by account id.
QList<HesapKaydi> SqliteDepo::cihazinHesaplari(const QString& cihazNo)
{
    QSqlQuery q = calistir(_db,
                           QStringLiteral("SELECT h.id, h.eposta, h.ad, h.parola_ozeti, h.plan_kod, h.olusturma "
                                          "FROM hesap_cihazlari c JOIN hesaplar h ON h.id = c.hesap_id "
                                          "WHERE c.cihaz_no = ? ORDER BY h.id"),
                           {cihazNo});
    QList<HesapKaydi> l;
    while (q.next())
        l.append(hesapOku(q));
    return l;
}

// The LEFT JOIN keeps entries whose number has no device row; these get an empty name and platform
// 0. The first EXISTS marks a device linked to this same account. The second requires an accepted
// session with the device as host, recorded either under the account or started from any device
// the account has linked.
QList<AdresDefteriKaydi> SqliteDepo::adresDefteri(qint64 hesapId)
{
    QSqlQuery q = calistir(
        _db,
        QStringLiteral(
            "SELECT a.id, a.cihaz_no, a.takma_ad, a.grup, a.notlar, a.favori, c.ad, c.platform, "
            "EXISTS (SELECT 1 FROM hesap_cihazlari h WHERE h.hesap_id = a.hesap_id AND h.cihaz_no = a.cihaz_no), "
            // Accepted sessions only: a request alone is no proof that the account may know the device.
            "EXISTS (SELECT 1 FROM oturumlar o WHERE o.host_no = a.cihaz_no AND o.kabul IS NOT NULL "
            "AND (o.hesap_id = a.hesap_id OR o.istemci_no IN "
            "(SELECT cihaz_no FROM hesap_cihazlari WHERE hesap_id = a.hesap_id))) "
            "FROM adres_defteri a LEFT JOIN cihazlar c ON c.cihaz_no = a.cihaz_no WHERE a.hesap_id = ? ORDER BY a.id"),
        {hesapId});
    QList<AdresDefteriKaydi> l;
    while (q.next()) {
        AdresDefteriKaydi k;
        k.id = q.value(0).toLongLong();
        k.cihazNo = q.value(1).toString();
        k.takmaAd = secenekli(q.value(2));
        k.grup = secenekli(q.value(3));
        k.notMetni = secenekli(q.value(4));
        k.favori = q.value(5).toInt() != 0;
        k.cihazAd = q.value(6).toString();
        k.platform = q.value(7).toInt();
        k.kendiCihazim = q.value(8).toInt() != 0;
        k.taniniyor = q.value(9).toInt() != 0;
        l.append(k);
    }
    return l;
}

// With id 0, an entry already holding this number for the account is updated instead of
// duplicated; otherwise a new entry is inserted and its id returned. With a given id, saving
// returns -1 when another entry of the account holds the new number. For example, with entry 12
// holding 123456789 and entry 13 holding 987654321, saving entry 13 as 123456789 gives -1.
qint64 SqliteDepo::adresKaydet(qint64 hesapId, const AdresDefteriKaydi& k)
{
    qint64 id = k.id;
    if (id == 0) {
        QSqlQuery b = calistir(_db, QStringLiteral("SELECT id FROM adres_defteri WHERE hesap_id = ? AND cihaz_no = ?"),
                               {hesapId, k.cihazNo});
        if (b.next()) {
            id = b.value(0).toLongLong();
        } else {
            return calistir(_db,
                            QStringLiteral("INSERT INTO adres_defteri (hesap_id, cihaz_no, takma_ad, grup, notlar, "
                                           "favori) VALUES (?, ?, ?, ?, ?, ?)"),
                            {hesapId, k.cihazNo, bosOlabilir(k.takmaAd), bosOlabilir(k.grup), bosOlabilir(k.notMetni),
                             k.favori ? 1 : 0})
                .lastInsertId()
                .toLongLong();
        }
    } else {
        // Another entry of the account may already hold the new number.
        QSqlQuery b =
            calistir(_db, QStringLiteral("SELECT 1 FROM adres_defteri WHERE hesap_id = ? AND cihaz_no = ? AND id <> ?"),
                     {hesapId, k.cihazNo, id});
        if (b.next())
            return -1;
    }
    QSqlQuery u = calistir(_db,
                           QStringLiteral("UPDATE adres_defteri SET cihaz_no = ?, takma_ad = ?, grup = ?, notlar = ?, "
                                          "favori = ? WHERE id = ? AND hesap_id = ?"),
                           {k.cihazNo, bosOlabilir(k.takmaAd), bosOlabilir(k.grup), bosOlabilir(k.notMetni),
                            k.favori ? 1 : 0, id, hesapId});
    // The hesap_id condition means an id belonging to another account matches nothing, and the
    // result is 0.
    return u.numRowsAffected() > 0 ? id : 0;
}

// True only when the entry exists and belongs to this account.
bool SqliteDepo::adresSil(qint64 hesapId, qint64 id)
{
    return calistir(_db, QStringLiteral("DELETE FROM adres_defteri WHERE id = ? AND hesap_id = ?"), {id, hesapId})
               .numRowsAffected()
           > 0;
}

int SqliteDepo::adresSayisi(qint64 hesapId)
{
    QSqlQuery q = calistir(_db, QStringLiteral("SELECT COUNT(*) FROM adres_defteri WHERE hesap_id = ?"), {hesapId});
    return q.next() ? q.value(0).toInt() : 0;
}

// An absent digest is stored as NULL, and SQLite allows many NULLs in a UNIQUE column. An invalid
// bitis is stored as NULL as well, which hesapOturumuOku leaves unset.
qint64 SqliteDepo::hesapOturumuAc(qint64 hesapId, const std::optional<QByteArray>& yenilemeOzeti,
                                  const QDateTime& bitis, const QDateTime& zaman)
{
    return calistir(_db,
                    QStringLiteral("INSERT INTO hesap_oturumlari (hesap_id, yenileme_ozeti, olusturma, bitis) "
                                   "VALUES (?, ?, ?, ?)"),
                    {hesapId, yenilemeOzeti ? QVariant(*yenilemeOzeti) : QVariant(QMetaType(QMetaType::QByteArray)),
                     zamanMetni(zaman),
                     bitis.isValid() ? QVariant(zamanMetni(bitis)) : QVariant(QMetaType(QMetaType::QString))})
        .lastInsertId()
        .toLongLong();
}

std::optional<HesapOturumuKaydi> SqliteDepo::hesapOturumu(qint64 id)
{
    QSqlQuery q =
        calistir(_db, QStringLiteral("SELECT %1 FROM hesap_oturumlari WHERE id = ?").arg(hesapOturumuSutunlari), {id});
    if (!q.next())
        return std::nullopt;
    return hesapOturumuOku(q);
}

// The current digest is searched first, then the previous one, so a digest that is current in some
// row always wins. eskiOzetle tells the caller which of the two matched; onceki_ozet is not
// unique, and the first matching row is returned.
std::optional<HesapOturumuKaydi> SqliteDepo::yenilemeOzetiyle(const QByteArray& ozet)
{
    for (const bool eski : {false, true}) {
        QSqlQuery q = calistir(_db,
                               QStringLiteral("SELECT %1 FROM hesap_oturumlari WHERE %2 = ?")
                                   .arg(hesapOturumuSutunlari,
                                        eski ? QStringLiteral("onceki_ozet") : QStringLiteral("yenileme_ozeti")),
                               {ozet});
        if (q.next()) {
            HesapOturumuKaydi o = hesapOturumuOku(q);
            o.eskiOzetle = eski;
            return o;
        }
    }
    return std::nullopt;
}

// A compare-and-swap: it succeeds only while the row still holds eskiOzet as its current digest
// and is not cancelled, and the replaced digest moves to onceki_ozet. For example, a row holding A
// rotated to B has current B and previous A, and a second rotation from A then returns false.
bool SqliteDepo::yenilemeDondur(qint64 oturumId, const QByteArray& eskiOzet, const QByteArray& yeniOzet,
                                const QDateTime& bitis)
{
    return calistir(_db,
                    QStringLiteral("UPDATE hesap_oturumlari SET onceki_ozet = yenileme_ozeti, yenileme_ozeti = ?, "
                                   "bitis = ? WHERE id = ? AND yenileme_ozeti = ? AND iptal = 0"),
                    {yeniOzet, zamanMetni(bitis), oturumId, eskiOzet})
               .numRowsAffected()
           > 0;
}

// No check is made that the row exists; an unknown id changes nothing.
void SqliteDepo::hesapOturumuIptal(qint64 oturumId)
{
    calistir(_db, QStringLiteral("UPDATE hesap_oturumlari SET iptal = 1 WHERE id = ?"), {oturumId});
}

// Sessions recorded under the account or started from any of its linked devices, newest start
// first. Ordering on the text start times holds because every time is written in one UTC format.
// The LEFT JOIN keeps sessions whose host has no device row.
QList<GecmisOturum> SqliteDepo::hesabinOturumlari(qint64 hesapId, int sinir)
{
    QSqlQuery q = calistir(
        _db,
        QStringLiteral("SELECT o.host_no, c.ad, c.platform, o.baslangic, o.kabul, o.bitis FROM oturumlar o "
                       "LEFT JOIN cihazlar c ON c.cihaz_no = o.host_no "
                       "WHERE o.hesap_id = ? OR o.istemci_no IN (SELECT cihaz_no FROM hesap_cihazlari WHERE hesap_id = ?) "
                       "ORDER BY o.baslangic DESC LIMIT ?"),
        {hesapId, hesapId, sinir});
    QList<GecmisOturum> l;
    while (q.next()) {
        GecmisOturum g;
        g.hostNo = q.value(0).toString();
        g.hostAd = q.value(1).toString();
        g.hostPlatform = q.value(2).toInt();
        g.baslangic = zamanOku(q.value(3));
        if (!q.value(4).isNull())
            g.kabul = zamanOku(q.value(4));
        if (!q.value(5).isNull())
            g.bitis = zamanOku(q.value(5));
        l.append(g);
    }
    return l;
}
