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
    std::optional<qint64> hesapId;   // viewer signed in with an account
};

struct PlanKaydi
{
    QString kod;                // "ucretsiz", "pro", …
    QString ad;                 // shown to the user
    bool reklamsiz = false;
    bool katilimsizErisim = true;
    bool dosyaTransferi = true;
};

struct HesapKaydi
{
    qint64 id = 0;              // the customer number (musteriId)
    QString eposta;             // normalised: trimmed, lower case
    QString ad;                 // full name, may be empty
    QByteArray parolaOzeti;     // crypto_pwhash_str text
    QString planKod;
    QDateTime olusturma;
};

struct AdresDefteriKaydi
{
    qint64 id = 0;
    QString cihazNo;
    std::optional<QString> takmaAd;
    std::optional<QString> grup;
    std::optional<QString> notMetni;
    bool favori = false;
    // Filled when read: the device as the server knows it.
    QString cihazAd;
    int platform = 0;
    bool kendiCihazim = false;  // linked to the same account
    bool taniniyor = false;     // the account (or one of its devices) was let in to it in a session
};

// One sign-in of an account (a refresh-token family, or a web sign-in without one).
struct HesapOturumuKaydi
{
    qint64 id = 0;
    qint64 hesapId = 0;
    QDateTime bitis;            // refresh token expiry; invalid when there is none
    bool iptal = false;
    bool eskiOzetle = false;    // found through the previous, already rotated token
    bool yenilemeli = false;    // an app sign-in: renewed only through its refresh token
};

struct GecmisOturum
{
    QString hostNo;
    QString hostAd;
    int hostPlatform = 0;
    QDateTime baslangic;
    std::optional<QDateTime> kabul;
    std::optional<QDateTime> bitis;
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

    // Report tables (error reports, telemetry) keep at most this many rows and
    // text bytes each; past either, the oldest rows go. 0: no bound.
    virtual void raporSinirlari(qint64 azamiSatir, qint64 azamiBayt) = 0;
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

    // Accounts. `hesapEkle` returns 0 when the e-mail is taken or the plan unknown.
    virtual qint64 hesapEkle(const QString& eposta, const QString& ad, const QByteArray& parolaOzeti,
                             const QString& planKod, const QDateTime& zaman) = 0;
    virtual std::optional<HesapKaydi> hesap(qint64 id) = 0;
    virtual std::optional<HesapKaydi> hesapEpostayla(const QString& eposta) = 0;
    virtual QList<HesapKaydi> hesaplar() = 0;
    virtual bool planAta(qint64 hesapId, const QString& planKod) = 0;
    virtual std::optional<PlanKaydi> plan(const QString& kod) = 0;
    virtual QList<PlanKaydi> planlar() = 0;

    // Devices of an account. `hesabaCihazBagla` is false for an unknown device.
    virtual bool hesabaCihazBagla(qint64 hesapId, const QString& cihazNo, const QDateTime& zaman) = 0;
    virtual bool hesaptanCihazKaldir(qint64 hesapId, const QString& cihazNo) = 0;
    virtual bool hesapCihaziVar(qint64 hesapId, const QString& cihazNo) = 0;
    virtual QList<CihazKaydi> hesabinCihazlari(qint64 hesapId) = 0;
    virtual QList<HesapKaydi> cihazinHesaplari(const QString& cihazNo) = 0;

    // Address book: one entry per account and device number. Saving with id 0
    // creates the entry (or updates the one of that number); another id must be
    // the account's own. Returns the entry's id, 0 when there is no such entry,
    // -1 when another entry of the account already holds the number.
    virtual QList<AdresDefteriKaydi> adresDefteri(qint64 hesapId) = 0;
    virtual qint64 adresKaydet(qint64 hesapId, const AdresDefteriKaydi& kayit) = 0;
    virtual bool adresSil(qint64 hesapId, qint64 id) = 0;
    virtual int adresSayisi(qint64 hesapId) = 0;

    // Account sign-ins. Refresh tokens are kept only as SHA-256 digests.
    virtual qint64 hesapOturumuAc(qint64 hesapId, const std::optional<QByteArray>& yenilemeOzeti,
                                  const QDateTime& bitis, const QDateTime& zaman) = 0;
    virtual std::optional<HesapOturumuKaydi> hesapOturumu(qint64 id) = 0;
    // By the current digest, or by the previous one (then `eskiOzetle` is set).
    virtual std::optional<HesapOturumuKaydi> yenilemeOzetiyle(const QByteArray& ozet) = 0;
    // Replaces the digest only when `eskiOzet` is still the current one.
    virtual bool yenilemeDondur(qint64 oturumId, const QByteArray& eskiOzet, const QByteArray& yeniOzet,
                                const QDateTime& bitis) = 0;
    virtual void hesapOturumuIptal(qint64 oturumId) = 0;

    // Outgoing sessions of an account: as an account viewer or from its devices; newest first.
    virtual QList<GecmisOturum> hesabinOturumlari(qint64 hesapId, int sinir) = 0;
};
