#pragma once
// Storage of the server behind one interface (SQLite now; another database
// can stand behind it later). Failures throw DepoHatasi.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

struct DepoHatasi : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct CihazKaydi
{
    QString cihazNo;
    QByteArray acikAnahtar;   // 32 raw bytes
    QString ad;
    int platform = 0;
    QString isletimSistemi;
    QString istemciSurumu;
    bool engelli = false;
    QDateTime olusturma;
    QDateTime sonKayit;
};

struct KvkkMetni
{
    qint64 id = 0;
    int tur = 1;
    QString baslik;
    QString icerik;
    int surum = 1;
    bool yayinda = true;
    QDateTime yayinZamani;
};

struct RizaKaydi
{
    QString cihazNo;
    qint64 metinId = 0;
    bool kabul = false;
    QDateTime zaman;
};

struct HataRaporu
{
    QString cihazNo;            // empty before the identity is verified
    QString adres;
    int kaynak = 0;
    QString kategori;
    QString mesaj;
    std::optional<QString> ayrinti;
    std::optional<QString> surum;
    int platform = 0;
    std::optional<QString> oturumKimligi;
    QDateTime zaman;
};

struct KotuyeKullanimRaporu
{
    QString oturumKimligi;
    QString bildiren;           // host device number
    QString hakkinda;           // viewer device number
    QString hakkindaAdres;
    int kategori = 0;
    QString aciklama;
    QDateTime zaman;
};

struct OturumKaydi
{
    QString kimlik;
    QString hostNo;
    QString istemciNo;
    QString istemciAdres;
    QDateTime baslangic;
    std::optional<QDateTime> kabul;
    std::optional<QDateTime> bitis;
    QString bitisKodu;
    int baglantiTuru = 0;
};

class Depo
{
public:
    virtual ~Depo() = default;

    struct KayitSonucu
    {
        QString cihazNo;
        bool yeni = false;
        bool engelli = false;
    };
    // Same key, same number; name and versions refreshed on every call.
    virtual KayitSonucu cihazKaydet(const QByteArray& acikAnahtar, const QString& ad, int platform,
                                    const QString& isletimSistemi, const QString& istemciSurumu,
                                    const QDateTime& zaman) = 0;
    virtual std::optional<CihazKaydi> cihaz(const QString& cihazNo) = 0;
    virtual bool anahtarKayitli(const QByteArray& acikAnahtar) = 0;
    virtual bool engelDegistir(const QString& cihazNo, bool engelli) = 0;

    virtual QList<KvkkMetni> kvkkMetinleri(bool yalnizYayindakiler) = 0;
    // Publishing "instead of" an earlier notice withdraws it and counts its version up.
    virtual qint64 kvkkYayinla(int tur, const QString& baslik, const QString& icerik,
                               std::optional<qint64> yerine, const QDateTime& zaman) = 0;
    virtual bool kvkkGeriCek(qint64 id) = 0;
    virtual bool kvkkVar(qint64 id) = 0;
    virtual void rizaKaydet(const RizaKaydi& riza) = 0;
    virtual QList<RizaKaydi> rizalar(const QString& cihazNo) = 0;

    virtual void hataKaydet(const HataRaporu& rapor) = 0;
    virtual QList<HataRaporu> hataRaporlari(int sinir) = 0;
    virtual void telemetriKaydet(const QString& oturum, const QString& cihazNo, const std::string& json,
                                 const QDateTime& zaman) = 0;
    virtual int telemetriSayisi(const QString& oturum) = 0;
    virtual void kotuyeKullanimKaydet(const KotuyeKullanimRaporu& rapor) = 0;
    virtual QList<KotuyeKullanimRaporu> kotuyeKullanimRaporlari(int sinir) = 0;

    virtual void oturumBasladi(const OturumKaydi& oturum) = 0;
    virtual void oturumKabulEdildi(const QString& kimlik, const QDateTime& zaman) = 0;
    virtual void oturumBaglantiTuru(const QString& kimlik, int tur) = 0;
    virtual void oturumBitti(const QString& kimlik, const QString& kod, const QDateTime& zaman) = 0;
    virtual std::optional<OturumKaydi> oturum(const QString& kimlik) = 0;
};
