/*
 * Declares a Depo backed by one SQLite database, holding a QSqlDatabase handle together with a
 * QString name kept beside it. Every public operation is an override of Depo, covering devices,
 * privacy texts and consents, reports, sessions, accounts, plans, address books and account
 * sessions. Two RaporTablosu members keep counters for the error-report and telemetry tables, and
 * _raporEklendi updates them.
 */
#pragma once
// SQLite storage in the data folder ("sunucu.db"), with a schema version
// table and ordered migrations.

#include "Depo.h"

#include <QSqlDatabase>

class SqliteDepo final : public Depo
{
public:
    // Opens (and creates or migrates) the database file in the folder.
    explicit SqliteDepo(const QString& veriKlasoru);
    ~SqliteDepo() override;
    // Copying is deleted, so only one object ever holds this _db handle and _baglantiAdi. A copy
    // would share them, and destroying either copy would affect the other.
    SqliteDepo(const SqliteDepo&) = delete;
    SqliteDepo& operator=(const SqliteDepo&) = delete;

    // Being static, this needs no open database. semaSurumu is a member, so it works on this
    // object's own _db.
    static int guncelSemaSurumu();
    int semaSurumu();

    KayitSonucu cihazKaydet(const QByteArray& acikAnahtar, const QString& ad, int platform,
                            const QString& isletimSistemi, const QString& istemciSurumu,
                            const QDateTime& zaman) override;
    std::optional<CihazKaydi> cihaz(const QString& cihazNo) override;
    bool anahtarKayitli(const QByteArray& acikAnahtar) override;
    bool engelDegistir(const QString& cihazNo, bool engelli) override;

    QList<KvkkMetni> kvkkMetinleri(bool yalnizYayindakiler) override;
    qint64 kvkkYayinla(int tur, const QString& baslik, const QString& icerik, std::optional<qint64> yerine,
                       const QDateTime& zaman) override;
    bool kvkkGeriCek(qint64 id) override;
    bool kvkkVar(qint64 id) override;
    void rizaKaydet(const RizaKaydi& riza) override;
    QList<RizaKaydi> rizalar(const QString& cihazNo) override;

    void raporSinirlari(qint64 azamiSatir, qint64 azamiBayt) override;
    void hataKaydet(const HataRaporu& rapor) override;
    QList<HataRaporu> hataRaporlari(int sinir) override;
    void telemetriKaydet(const QString& oturum, const QString& cihazNo, const std::string& json,
                         const QDateTime& zaman) override;
    int telemetriSayisi(const QString& oturum) override;
    void kotuyeKullanimKaydet(const KotuyeKullanimRaporu& rapor) override;
    QList<KotuyeKullanimRaporu> kotuyeKullanimRaporlari(int sinir) override;

    void oturumBasladi(const OturumKaydi& oturum) override;
    void oturumKabulEdildi(const QString& kimlik, const QDateTime& zaman) override;
    void oturumBaglantiTuru(const QString& kimlik, int tur) override;
    void oturumBitti(const QString& kimlik, const QString& kod, const QDateTime& zaman) override;
    std::optional<OturumKaydi> oturum(const QString& kimlik) override;

    qint64 hesapEkle(const QString& eposta, const QString& ad, const QByteArray& parolaOzeti, const QString& planKod,
                     const QDateTime& zaman) override;
    std::optional<HesapKaydi> hesap(qint64 id) override;
    std::optional<HesapKaydi> hesapEpostayla(const QString& eposta) override;
    QList<HesapKaydi> hesaplar() override;
    bool planAta(qint64 hesapId, const QString& planKod) override;
    std::optional<PlanKaydi> plan(const QString& kod) override;
    QList<PlanKaydi> planlar() override;
    bool hesabaCihazBagla(qint64 hesapId, const QString& cihazNo, const QDateTime& zaman) override;
    bool hesaptanCihazKaldir(qint64 hesapId, const QString& cihazNo) override;
    bool hesapCihaziVar(qint64 hesapId, const QString& cihazNo) override;
    QList<CihazKaydi> hesabinCihazlari(qint64 hesapId) override;
    QList<HesapKaydi> cihazinHesaplari(const QString& cihazNo) override;
    QList<AdresDefteriKaydi> adresDefteri(qint64 hesapId) override;
    qint64 adresKaydet(qint64 hesapId, const AdresDefteriKaydi& kayit) override;
    bool adresSil(qint64 hesapId, qint64 id) override;
    int adresSayisi(qint64 hesapId) override;
    qint64 hesapOturumuAc(qint64 hesapId, const std::optional<QByteArray>& yenilemeOzeti, const QDateTime& bitis,
                          const QDateTime& zaman) override;
    std::optional<HesapOturumuKaydi> hesapOturumu(qint64 id) override;
    std::optional<HesapOturumuKaydi> yenilemeOzetiyle(const QByteArray& ozet) override;
    bool yenilemeDondur(qint64 oturumId, const QByteArray& eskiOzet, const QByteArray& yeniOzet,
                        const QDateTime& bitis) override;
    void hesapOturumuIptal(qint64 oturumId) override;
    QList<GecmisOturum> hesabinOturumlari(qint64 hesapId, int sinir) override;

private:
    // Rows and text bytes of one report table, counted once and then kept up to date.
    struct RaporTablosu
    {
        const char* ad;
        const char* boyut;  // SQL of one row's bytes, as raporBoyutu counts them
        qint64 satir = -1;  // -1: not counted yet
        // This is meaningful only once satir is no longer -1. Until then, neither number has been
        // counted.
        qint64 bayt = 0;
    };
    // Takes the table by reference, so the counters of _hataTablosu or _telemetriTablosu change in
    // place. bayt is the size of the one new row, measured the way the table's boyut SQL measures
    // it.
    void _raporEklendi(RaporTablosu& t, qint64 bayt);

    void _gocEt();
    QString _yeniNumara();

    // Both limits start at 0 and are stored through raporSinirlari. They apply to each
    // RaporTablosu separately, not to the two tables together.
    qint64 _azamiRaporSatiri = 0;
    qint64 _azamiRaporBayti = 0;
    // ad and boyut have no default initializer, so whichever code builds these members must set
    // them. Only satir and bayt start with known values.
    RaporTablosu _hataTablosu;
    RaporTablosu _telemetriTablosu;

    QString _baglantiAdi;
    QSqlDatabase _db;
};
