#include "SqliteDepo.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <sodium.h>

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

QString zamanMetni(const QDateTime& z) { return z.toUTC().toString(Qt::ISODateWithMs); }
QDateTime zamanOku(const QVariant& v) { return QDateTime::fromString(v.toString(), Qt::ISODateWithMs); }
QVariant bosOlabilir(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(QMetaType(QMetaType::QString)); }

std::optional<QString> secenekli(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

}  // namespace

SqliteDepo::SqliteDepo(const QString& veriKlasoru)
{
    if (!QDir().mkpath(veriKlasoru))
        throw DepoHatasi("veri klasörü oluşturulamadı: " + veriKlasoru.toStdString());
    _baglantiAdi = QStringLiteral("zelvano-sunucu-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _baglantiAdi);
    _db.setDatabaseName(QDir(veriKlasoru).filePath(QStringLiteral("sunucu.db")));
    _db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!_db.open())
        throw DepoHatasi("veritabanı açılamadı: " + _db.lastError().text().toStdString());
    QSqlQuery q(_db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    _gocEt();
}

SqliteDepo::~SqliteDepo()
{
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_baglantiAdi);
}

namespace {
void calistir(QSqlQuery& q)
{
    if (!q.exec())
        throw DepoHatasi(q.lastError().text().toStdString() + " [" + q.lastQuery().toStdString() + "]");
}
void calistir(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw DepoHatasi(q.lastError().text().toStdString() + " [" + sql.toStdString() + "]");
}
}  // namespace

int SqliteDepo::guncelSemaSurumu() { return static_cast<int>(std::size(gocler)); }

int SqliteDepo::semaSurumu()
{
    QSqlQuery q(_db);
    calistir(q, QStringLiteral("SELECT surum FROM sema_surumu"));
    return q.next() ? q.value(0).toInt() : 0;
}

void SqliteDepo::_gocEt()
{
    QSqlQuery q(_db);
    calistir(q, QStringLiteral("CREATE TABLE IF NOT EXISTS sema_surumu (surum INTEGER NOT NULL)"));
    calistir(q, QStringLiteral("SELECT surum FROM sema_surumu"));
    int surum = 0;
    bool satirVar = false;
    if (q.next()) {
        surum = q.value(0).toInt();
        satirVar = true;
    }
    if (surum > guncelSemaSurumu())
        throw DepoHatasi("veritabanı bu sunucudan daha yeni bir sürümde");
    for (int i = surum; i < guncelSemaSurumu(); ++i) {
        if (!_db.transaction())
            throw DepoHatasi("işlem başlatılamadı");
        const QStringList komutlar = QString::fromUtf8(gocler[i]).split(u';', Qt::SkipEmptyParts);
        for (const QString& k : komutlar) {
            if (k.trimmed().isEmpty())
                continue;
            QSqlQuery g(_db);
            if (!g.exec(k)) {
                _db.rollback();
                throw DepoHatasi("göç " + std::to_string(i + 1) + " başarısız: " + g.lastError().text().toStdString());
            }
        }
        QSqlQuery s(_db);
        s.prepare(satirVar ? QStringLiteral("UPDATE sema_surumu SET surum = ?")
                           : QStringLiteral("INSERT INTO sema_surumu (surum) VALUES (?)"));
        s.addBindValue(i + 1);
        calistir(s);
        satirVar = true;
        if (!_db.commit())
            throw DepoHatasi("göç kaydedilemedi");
    }
}

QString SqliteDepo::_yeniNumara()
{
    for (int deneme = 0; deneme < 100; ++deneme) {
        // 100000000..999999999, so the number never starts with zero.
        const QString no = QString::number(100'000'000u + randombytes_uniform(900'000'000u));
        QSqlQuery q(_db);
        q.prepare(QStringLiteral("SELECT 1 FROM cihazlar WHERE cihaz_no = ?"));
        q.addBindValue(no);
        calistir(q);
        if (!q.next())
            return no;
    }
    throw DepoHatasi("boş cihaz numarası bulunamadı");
}

Depo::KayitSonucu SqliteDepo::cihazKaydet(const QByteArray& acikAnahtar, const QString& ad, int platform,
                                          const QString& isletimSistemi, const QString& istemciSurumu,
                                          const QDateTime& zaman)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT cihaz_no, engelli FROM cihazlar WHERE acik_anahtar = ?"));
    q.addBindValue(acikAnahtar);
    calistir(q);
    if (q.next()) {
        KayitSonucu s{q.value(0).toString(), false, q.value(1).toInt() != 0};
        QSqlQuery u(_db);
        u.prepare(QStringLiteral("UPDATE cihazlar SET ad = ?, platform = ?, isletim_sistemi = ?, istemci_surumu = ?, "
                                 "son_kayit = ? WHERE cihaz_no = ?"));
        u.addBindValue(ad);
        u.addBindValue(platform);
        u.addBindValue(isletimSistemi);
        u.addBindValue(istemciSurumu);
        u.addBindValue(zamanMetni(zaman));
        u.addBindValue(s.cihazNo);
        calistir(u);
        return s;
    }
    const QString no = _yeniNumara();
    QSqlQuery e(_db);
    e.prepare(QStringLiteral("INSERT INTO cihazlar (cihaz_no, acik_anahtar, ad, platform, isletim_sistemi, "
                             "istemci_surumu, engelli, olusturma, son_kayit) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"));
    e.addBindValue(no);
    e.addBindValue(acikAnahtar);
    e.addBindValue(ad);
    e.addBindValue(platform);
    e.addBindValue(isletimSistemi);
    e.addBindValue(istemciSurumu);
    e.addBindValue(zamanMetni(zaman));
    e.addBindValue(zamanMetni(zaman));
    calistir(e);
    return {no, true, false};
}

std::optional<CihazKaydi> SqliteDepo::cihaz(const QString& cihazNo)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT cihaz_no, acik_anahtar, ad, platform, isletim_sistemi, istemci_surumu, engelli, "
                             "olusturma, son_kayit FROM cihazlar WHERE cihaz_no = ?"));
    q.addBindValue(cihazNo);
    calistir(q);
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
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT 1 FROM cihazlar WHERE acik_anahtar = ?"));
    q.addBindValue(acikAnahtar);
    calistir(q);
    return q.next();
}

bool SqliteDepo::engelDegistir(const QString& cihazNo, bool engelli)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE cihazlar SET engelli = ? WHERE cihaz_no = ?"));
    q.addBindValue(engelli ? 1 : 0);
    q.addBindValue(cihazNo);
    calistir(q);
    return q.numRowsAffected() > 0;
}

QList<KvkkMetni> SqliteDepo::kvkkMetinleri(bool yalnizYayindakiler)
{
    QSqlQuery q(_db);
    calistir(q, yalnizYayindakiler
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

qint64 SqliteDepo::kvkkYayinla(int tur, const QString& baslik, const QString& icerik, std::optional<qint64> yerine,
                               const QDateTime& zaman)
{
    int surum = 1;
    if (!_db.transaction())
        throw DepoHatasi("işlem başlatılamadı");
    try {
        if (yerine) {
            QSqlQuery s(_db);
            s.prepare(QStringLiteral("SELECT surum FROM kvkk_metinleri WHERE id = ?"));
            s.addBindValue(*yerine);
            calistir(s);
            if (!s.next())
                throw DepoHatasi("yerine geçilecek metin yok: " + std::to_string(*yerine));
            surum = s.value(0).toInt() + 1;
            QSqlQuery g(_db);
            g.prepare(QStringLiteral("UPDATE kvkk_metinleri SET yayinda = 0 WHERE id = ?"));
            g.addBindValue(*yerine);
            calistir(g);
        }
        QSqlQuery e(_db);
        e.prepare(QStringLiteral("INSERT INTO kvkk_metinleri (tur, baslik, icerik, surum, yayinda, yayin_zamani) "
                                 "VALUES (?, ?, ?, ?, 1, ?)"));
        e.addBindValue(tur);
        e.addBindValue(baslik);
        e.addBindValue(icerik);
        e.addBindValue(surum);
        e.addBindValue(zamanMetni(zaman));
        calistir(e);
        const qint64 id = e.lastInsertId().toLongLong();
        if (!_db.commit())
            throw DepoHatasi("yayın kaydedilemedi");
        return id;
    } catch (...) {
        _db.rollback();
        throw;
    }
}

bool SqliteDepo::kvkkGeriCek(qint64 id)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE kvkk_metinleri SET yayinda = 0 WHERE id = ? AND yayinda = 1"));
    q.addBindValue(id);
    calistir(q);
    return q.numRowsAffected() > 0;
}

bool SqliteDepo::kvkkVar(qint64 id)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT 1 FROM kvkk_metinleri WHERE id = ?"));
    q.addBindValue(id);
    calistir(q);
    return q.next();
}

void SqliteDepo::rizaKaydet(const RizaKaydi& riza)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT INTO rizalar (cihaz_no, metin_id, kabul, zaman) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(cihaz_no, metin_id) DO UPDATE SET kabul = excluded.kabul, zaman = excluded.zaman"));
    q.addBindValue(riza.cihazNo);
    q.addBindValue(riza.metinId);
    q.addBindValue(riza.kabul ? 1 : 0);
    q.addBindValue(zamanMetni(riza.zaman));
    calistir(q);
}

QList<RizaKaydi> SqliteDepo::rizalar(const QString& cihazNo)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT cihaz_no, metin_id, kabul, zaman FROM rizalar WHERE cihaz_no = ? ORDER BY metin_id"));
    q.addBindValue(cihazNo);
    calistir(q);
    QList<RizaKaydi> liste;
    while (q.next())
        liste.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt() != 0, zamanOku(q.value(3))});
    return liste;
}

void SqliteDepo::hataKaydet(const HataRaporu& r)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT INTO hata_raporlari (cihaz_no, adres, kaynak, kategori, mesaj, ayrinti, surum, "
                             "platform, oturum, zaman) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(r.cihazNo);
    q.addBindValue(r.adres);
    q.addBindValue(r.kaynak);
    q.addBindValue(r.kategori);
    q.addBindValue(r.mesaj);
    q.addBindValue(bosOlabilir(r.ayrinti));
    q.addBindValue(bosOlabilir(r.surum));
    q.addBindValue(r.platform);
    q.addBindValue(bosOlabilir(r.oturumKimligi));
    q.addBindValue(zamanMetni(r.zaman));
    calistir(q);
}

QList<HataRaporu> SqliteDepo::hataRaporlari(int sinir)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT cihaz_no, adres, kaynak, kategori, mesaj, ayrinti, surum, platform, oturum, zaman "
                             "FROM hata_raporlari ORDER BY id DESC LIMIT ?"));
    q.addBindValue(sinir);
    calistir(q);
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

void SqliteDepo::telemetriKaydet(const QString& oturum, const QString& cihazNo, const std::string& json,
                                 const QDateTime& zaman)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT INTO telemetri (oturum, cihaz_no, veri, zaman) VALUES (?, ?, ?, ?)"));
    q.addBindValue(oturum);
    q.addBindValue(cihazNo);
    q.addBindValue(QString::fromStdString(json));
    q.addBindValue(zamanMetni(zaman));
    calistir(q);
}

int SqliteDepo::telemetriSayisi(const QString& oturum)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM telemetri WHERE oturum = ?"));
    q.addBindValue(oturum);
    calistir(q);
    return q.next() ? q.value(0).toInt() : 0;
}

void SqliteDepo::kotuyeKullanimKaydet(const KotuyeKullanimRaporu& r)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT INTO kotuye_kullanim (oturum, bildiren, hakkinda, hakkinda_adres, kategori, "
                             "aciklama, zaman) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(r.oturumKimligi);
    q.addBindValue(r.bildiren);
    q.addBindValue(r.hakkinda);
    q.addBindValue(r.hakkindaAdres);
    q.addBindValue(r.kategori);
    q.addBindValue(r.aciklama);
    q.addBindValue(zamanMetni(r.zaman));
    calistir(q);
}

QList<KotuyeKullanimRaporu> SqliteDepo::kotuyeKullanimRaporlari(int sinir)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT oturum, bildiren, hakkinda, hakkinda_adres, kategori, aciklama, zaman "
                             "FROM kotuye_kullanim ORDER BY id DESC LIMIT ?"));
    q.addBindValue(sinir);
    calistir(q);
    QList<KotuyeKullanimRaporu> liste;
    while (q.next())
        liste.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toInt(), q.value(5).toString(), zamanOku(q.value(6))});
    return liste;
}

void SqliteDepo::oturumBasladi(const OturumKaydi& o)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT INTO oturumlar (kimlik, host_no, istemci_no, istemci_adres, baslangic, hesap_id) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(o.kimlik);
    q.addBindValue(o.hostNo);
    q.addBindValue(o.istemciNo);
    q.addBindValue(o.istemciAdres);
    q.addBindValue(zamanMetni(o.baslangic));
    q.addBindValue(o.hesapId ? QVariant(*o.hesapId) : QVariant(QMetaType(QMetaType::LongLong)));
    calistir(q);
}

void SqliteDepo::oturumKabulEdildi(const QString& kimlik, const QDateTime& zaman)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE oturumlar SET kabul = ? WHERE kimlik = ?"));
    q.addBindValue(zamanMetni(zaman));
    q.addBindValue(kimlik);
    calistir(q);
}

void SqliteDepo::oturumBaglantiTuru(const QString& kimlik, int tur)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE oturumlar SET baglanti_turu = ? WHERE kimlik = ?"));
    q.addBindValue(tur);
    q.addBindValue(kimlik);
    calistir(q);
}

void SqliteDepo::oturumBitti(const QString& kimlik, const QString& kod, const QDateTime& zaman)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE oturumlar SET bitis = ?, bitis_kodu = ? WHERE kimlik = ? AND bitis IS NULL"));
    q.addBindValue(zamanMetni(zaman));
    q.addBindValue(kod);
    q.addBindValue(kimlik);
    calistir(q);
}

std::optional<OturumKaydi> SqliteDepo::oturum(const QString& kimlik)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT kimlik, host_no, istemci_no, istemci_adres, baslangic, kabul, bitis, bitis_kodu, "
                             "baglanti_turu, hesap_id FROM oturumlar WHERE kimlik = ?"));
    q.addBindValue(kimlik);
    calistir(q);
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

const QString hesapSutunlari = QStringLiteral("id, eposta, ad, parola_ozeti, plan_kod, olusturma");

HesapKaydi hesapOku(const QSqlQuery& q)
{
    HesapKaydi h;
    h.id = q.value(0).toLongLong();
    h.eposta = q.value(1).toString();
    h.ad = q.value(2).toString();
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
    return o;
}

}  // namespace

qint64 SqliteDepo::hesapEkle(const QString& eposta, const QString& ad, const QByteArray& parolaOzeti,
                             const QString& planKod, const QDateTime& zaman)
{
    if (hesapEpostayla(eposta) || !plan(planKod))
        return 0;
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT INTO hesaplar (eposta, ad, parola_ozeti, plan_kod, olusturma) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(eposta);
    q.addBindValue(ad);
    q.addBindValue(QString::fromUtf8(parolaOzeti));
    q.addBindValue(planKod);
    q.addBindValue(zamanMetni(zaman));
    calistir(q);
    return q.lastInsertId().toLongLong();
}

std::optional<HesapKaydi> SqliteDepo::hesap(qint64 id)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT %1 FROM hesaplar WHERE id = ?").arg(hesapSutunlari));
    q.addBindValue(id);
    calistir(q);
    if (!q.next())
        return std::nullopt;
    return hesapOku(q);
}

std::optional<HesapKaydi> SqliteDepo::hesapEpostayla(const QString& eposta)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT %1 FROM hesaplar WHERE eposta = ?").arg(hesapSutunlari));
    q.addBindValue(eposta);
    calistir(q);
    if (!q.next())
        return std::nullopt;
    return hesapOku(q);
}

QList<HesapKaydi> SqliteDepo::hesaplar()
{
    QSqlQuery q(_db);
    calistir(q, QStringLiteral("SELECT %1 FROM hesaplar ORDER BY id").arg(hesapSutunlari));
    QList<HesapKaydi> l;
    while (q.next())
        l.append(hesapOku(q));
    return l;
}

bool SqliteDepo::planAta(qint64 hesapId, const QString& planKod)
{
    if (!plan(planKod))
        return false;
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE hesaplar SET plan_kod = ? WHERE id = ?"));
    q.addBindValue(planKod);
    q.addBindValue(hesapId);
    calistir(q);
    return q.numRowsAffected() > 0;
}

std::optional<PlanKaydi> SqliteDepo::plan(const QString& kod)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT kod, ad, reklamsiz, katilimsiz_erisim, dosya_transferi FROM planlar WHERE kod = ?"));
    q.addBindValue(kod);
    calistir(q);
    if (!q.next())
        return std::nullopt;
    return planOku(q);
}

QList<PlanKaydi> SqliteDepo::planlar()
{
    QSqlQuery q(_db);
    calistir(q, QStringLiteral("SELECT kod, ad, reklamsiz, katilimsiz_erisim, dosya_transferi FROM planlar ORDER BY kod"));
    QList<PlanKaydi> l;
    while (q.next())
        l.append(planOku(q));
    return l;
}

bool SqliteDepo::hesabaCihazBagla(qint64 hesapId, const QString& cihazNo, const QDateTime& zaman)
{
    if (!cihaz(cihazNo) || !hesap(hesapId))
        return false;
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO hesap_cihazlari (hesap_id, cihaz_no, baglanma) VALUES (?, ?, ?)"));
    q.addBindValue(hesapId);
    q.addBindValue(cihazNo);
    q.addBindValue(zamanMetni(zaman));
    calistir(q);
    return true;
}

bool SqliteDepo::hesaptanCihazKaldir(qint64 hesapId, const QString& cihazNo)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("DELETE FROM hesap_cihazlari WHERE hesap_id = ? AND cihaz_no = ?"));
    q.addBindValue(hesapId);
    q.addBindValue(cihazNo);
    calistir(q);
    return q.numRowsAffected() > 0;
}

bool SqliteDepo::hesapCihaziVar(qint64 hesapId, const QString& cihazNo)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT 1 FROM hesap_cihazlari WHERE hesap_id = ? AND cihaz_no = ?"));
    q.addBindValue(hesapId);
    q.addBindValue(cihazNo);
    calistir(q);
    return q.next();
}

QList<CihazKaydi> SqliteDepo::hesabinCihazlari(qint64 hesapId)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT c.cihaz_no, c.ad, c.platform, c.engelli FROM hesap_cihazlari h "
                             "JOIN cihazlar c ON c.cihaz_no = h.cihaz_no WHERE h.hesap_id = ? ORDER BY h.baglanma, c.cihaz_no"));
    q.addBindValue(hesapId);
    calistir(q);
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

QList<HesapKaydi> SqliteDepo::cihazinHesaplari(const QString& cihazNo)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT h.id, h.eposta, h.ad, h.parola_ozeti, h.plan_kod, h.olusturma FROM hesap_cihazlari c "
                             "JOIN hesaplar h ON h.id = c.hesap_id WHERE c.cihaz_no = ? ORDER BY h.id"));
    q.addBindValue(cihazNo);
    calistir(q);
    QList<HesapKaydi> l;
    while (q.next())
        l.append(hesapOku(q));
    return l;
}

QList<AdresDefteriKaydi> SqliteDepo::adresDefteri(qint64 hesapId)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral(
        "SELECT a.id, a.cihaz_no, a.takma_ad, a.grup, a.notlar, a.favori, c.ad, c.platform, "
        "EXISTS (SELECT 1 FROM hesap_cihazlari h WHERE h.hesap_id = a.hesap_id AND h.cihaz_no = a.cihaz_no) "
        "FROM adres_defteri a LEFT JOIN cihazlar c ON c.cihaz_no = a.cihaz_no WHERE a.hesap_id = ? ORDER BY a.id"));
    q.addBindValue(hesapId);
    calistir(q);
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
        l.append(k);
    }
    return l;
}

qint64 SqliteDepo::adresKaydet(qint64 hesapId, const AdresDefteriKaydi& k)
{
    qint64 id = k.id;
    if (id == 0) {
        QSqlQuery b(_db);
        b.prepare(QStringLiteral("SELECT id FROM adres_defteri WHERE hesap_id = ? AND cihaz_no = ?"));
        b.addBindValue(hesapId);
        b.addBindValue(k.cihazNo);
        calistir(b);
        if (b.next()) {
            id = b.value(0).toLongLong();
        } else {
            QSqlQuery e(_db);
            e.prepare(QStringLiteral("INSERT INTO adres_defteri (hesap_id, cihaz_no, takma_ad, grup, notlar, favori) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"));
            e.addBindValue(hesapId);
            e.addBindValue(k.cihazNo);
            e.addBindValue(bosOlabilir(k.takmaAd));
            e.addBindValue(bosOlabilir(k.grup));
            e.addBindValue(bosOlabilir(k.notMetni));
            e.addBindValue(k.favori ? 1 : 0);
            calistir(e);
            return e.lastInsertId().toLongLong();
        }
    } else {
        // Another entry of the account may already hold the new number.
        QSqlQuery b(_db);
        b.prepare(QStringLiteral("SELECT 1 FROM adres_defteri WHERE hesap_id = ? AND cihaz_no = ? AND id <> ?"));
        b.addBindValue(hesapId);
        b.addBindValue(k.cihazNo);
        b.addBindValue(id);
        calistir(b);
        if (b.next())
            return -1;
    }
    QSqlQuery u(_db);
    u.prepare(QStringLiteral("UPDATE adres_defteri SET cihaz_no = ?, takma_ad = ?, grup = ?, notlar = ?, favori = ? "
                             "WHERE id = ? AND hesap_id = ?"));
    u.addBindValue(k.cihazNo);
    u.addBindValue(bosOlabilir(k.takmaAd));
    u.addBindValue(bosOlabilir(k.grup));
    u.addBindValue(bosOlabilir(k.notMetni));
    u.addBindValue(k.favori ? 1 : 0);
    u.addBindValue(id);
    u.addBindValue(hesapId);
    calistir(u);
    return u.numRowsAffected() > 0 ? id : 0;
}

bool SqliteDepo::adresSil(qint64 hesapId, qint64 id)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("DELETE FROM adres_defteri WHERE id = ? AND hesap_id = ?"));
    q.addBindValue(id);
    q.addBindValue(hesapId);
    calistir(q);
    return q.numRowsAffected() > 0;
}

int SqliteDepo::adresSayisi(qint64 hesapId)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM adres_defteri WHERE hesap_id = ?"));
    q.addBindValue(hesapId);
    calistir(q);
    return q.next() ? q.value(0).toInt() : 0;
}

qint64 SqliteDepo::hesapOturumuAc(qint64 hesapId, const std::optional<QByteArray>& yenilemeOzeti,
                                  const QDateTime& bitis, const QDateTime& zaman)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("INSERT INTO hesap_oturumlari (hesap_id, yenileme_ozeti, olusturma, bitis) VALUES (?, ?, ?, ?)"));
    q.addBindValue(hesapId);
    q.addBindValue(yenilemeOzeti ? QVariant(*yenilemeOzeti) : QVariant(QMetaType(QMetaType::QByteArray)));
    q.addBindValue(zamanMetni(zaman));
    q.addBindValue(bitis.isValid() ? QVariant(zamanMetni(bitis)) : QVariant(QMetaType(QMetaType::QString)));
    calistir(q);
    return q.lastInsertId().toLongLong();
}

std::optional<HesapOturumuKaydi> SqliteDepo::hesapOturumu(qint64 id)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("SELECT id, hesap_id, bitis, iptal FROM hesap_oturumlari WHERE id = ?"));
    q.addBindValue(id);
    calistir(q);
    if (!q.next())
        return std::nullopt;
    return hesapOturumuOku(q);
}

std::optional<HesapOturumuKaydi> SqliteDepo::yenilemeOzetiyle(const QByteArray& ozet)
{
    for (const bool eski : {false, true}) {
        QSqlQuery q(_db);
        q.prepare(eski ? QStringLiteral("SELECT id, hesap_id, bitis, iptal FROM hesap_oturumlari WHERE onceki_ozet = ?")
                       : QStringLiteral("SELECT id, hesap_id, bitis, iptal FROM hesap_oturumlari WHERE yenileme_ozeti = ?"));
        q.addBindValue(ozet);
        calistir(q);
        if (q.next()) {
            HesapOturumuKaydi o = hesapOturumuOku(q);
            o.eskiOzetle = eski;
            return o;
        }
    }
    return std::nullopt;
}

bool SqliteDepo::yenilemeDondur(qint64 oturumId, const QByteArray& eskiOzet, const QByteArray& yeniOzet,
                                const QDateTime& bitis)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE hesap_oturumlari SET onceki_ozet = yenileme_ozeti, yenileme_ozeti = ?, bitis = ? "
                             "WHERE id = ? AND yenileme_ozeti = ? AND iptal = 0"));
    q.addBindValue(yeniOzet);
    q.addBindValue(zamanMetni(bitis));
    q.addBindValue(oturumId);
    q.addBindValue(eskiOzet);
    calistir(q);
    return q.numRowsAffected() > 0;
}

void SqliteDepo::hesapOturumuIptal(qint64 oturumId)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral("UPDATE hesap_oturumlari SET iptal = 1 WHERE id = ?"));
    q.addBindValue(oturumId);
    calistir(q);
}

QList<GecmisOturum> SqliteDepo::hesabinOturumlari(qint64 hesapId, int sinir)
{
    QSqlQuery q(_db);
    q.prepare(QStringLiteral(
        "SELECT o.host_no, c.ad, c.platform, o.baslangic, o.kabul, o.bitis FROM oturumlar o "
        "LEFT JOIN cihazlar c ON c.cihaz_no = o.host_no "
        "WHERE o.hesap_id = ? OR o.istemci_no IN (SELECT cihaz_no FROM hesap_cihazlari WHERE hesap_id = ?) "
        "ORDER BY o.baslangic DESC LIMIT ?"));
    q.addBindValue(hesapId);
    q.addBindValue(hesapId);
    q.addBindValue(sinir);
    calistir(q);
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
