#pragma once
// Accounts: password check with lockouts, access tokens (JWT) and rotating
// refresh tokens, device pairing codes and browser sign-in codes. Shared by
// the portal API, the browser sign-in page and the hub.

#include "Depo.h"
#include "HizSiniri.h"
#include "KabaKuvvetKoruyucu.h"
#include "SunucuAyarlari.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class ParolaHavuzu;
class QHostAddress;
class Saat;

class HesapHizmeti
{
public:
    using json = nlohmann::ordered_json;

    HesapHizmeti(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar);
    ~HesapHizmeti();

    // Trimmed and lower-cased; empty when it does not look like an address.
    static QString epostaNormal(const QString& eposta);
    // crypto_pwhash_str text; `islem`/`bellek` 0 mean libsodium's interactive level.
    static QByteArray parolaOzeti(const QByteArray& parola, qint64 islem = 0, qint64 bellek = 0);
    static bool parolaUygun(const QByteArray& parola) { return parola.size() >= 8 && parola.size() <= 1024; }
    // The signing key of a data folder: read from "jwt-anahtari", or made and
    // written there (owner-only) on first start.
    static QByteArray anahtarHazirla(const QString& veriKlasoru);

    struct Giris
    {
        // `yogun`: not checked, the hashing queue (or the address's share of
        // it, or the e-mail's one check at a time) is full; `genelYogun` tells
        // the whole queue from one address's share.
        enum class Tur { tamam, hatali, kilitli, yogun } tur = Tur::hatali;
        qint64 kalanMs = 0;
        bool genelYogun = false;
        std::optional<HesapKaydi> hesap;
    };
    // Checks on a worker thread and calls `sonuc` on this thread: later, or at
    // once when no hash is needed (lockout, full queue). Counts a failure per
    // e-mail and per address (IPv6: per /64); a lockout refuses even the right
    // password. One e-mail is checked one attempt at a time, so parallel
    // guesses cannot run past its lockout.
    void parolaDenetle(const QString& eposta, const QByteArray& parola, const QHostAddress& adres,
                       std::function<void(const Giris&)> sonuc);

    // Opens a sign-in and returns the session object of the portal answer;
    // `uygulama` adds a refresh token.
    json oturumAc(const HesapKaydi& hesap, bool uygulama);
    // "yenile": a still valid access token of a sign-in without refresh token
    // (a web sign-in) gets a fresh access token. An app sign-in renews only
    // through its refresh token, so that its rotation and reuse detection
    // cannot be side-stepped with a copied access token.
    std::optional<json> erisimleYenile(const QByteArray& erisim);
    // "uygulama-yenile": rotates the refresh token. A token that was already
    // rotated away ends the whole sign-in.
    std::optional<json> yenilemeyleYenile(const QByteArray& yenileme);
    void cikis(const QByteArray& yenileme);

    struct Erisim
    {
        HesapKaydi hesap;
        qint64 oturumId = 0;
    };
    // A valid, unexpired access token of a sign-in that is not ended.
    std::optional<Erisim> erisimDogrula(const QByteArray& belirtec);

    // Pairing codes: "XXXX-XXXX", single use; a new one replaces the account's older one.
    QString eslemeKoduUret(qint64 hesapId);
    std::optional<qint64> eslemeKodu(const QString& kod, bool tuket);

    // Browser sign-in: a one-time code bound to the PKCE challenge (S256).
    QString tarayiciKoduUret(qint64 hesapId, const QString& meydan);
    // Used up by any attempt, whatever its outcome.
    std::optional<HesapKaydi> tarayiciKoduTakas(const QString& kod, const QString& dogrulayici);

    PlanKaydi hesapPlani(const HesapKaydi& hesap);
    // The device's plan: the best of its accounts' plans (the free one without accounts).
    json planBilgisi(const PlanKaydi& plan) const;
    PlanKaydi cihazPlani(const QString& cihazNo);

    const QByteArray& anahtar() const { return _anahtar; }

private:
    QByteArray _erisimBelirteci(const HesapKaydi& hesap, qint64 oturumId, qint64 simdiSn) const;
    json _oturumNesnesi(const HesapKaydi& hesap, qint64 oturumId, const std::optional<QByteArray>& yenileme);
    qint64 _simdiSn() const;
    void _kodlariBuda();

    Depo& _depo;
    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    QByteArray _anahtar;
    SunucuAyarlari _girisEsikleri;
    KabaKuvvetKoruyucu _girisKoruyucu;
    QSet<QString> _denenenEpostalar;  // e-mails with a check on the way
    qint64 _doluBildirimi = -1;  // when the full queue was last logged
    qint64 _doluReddi = 0;       // refusals since then

    struct Kod
    {
        qint64 hesapId = 0;
        qint64 son = 0;
        QString meydan;
    };
    QHash<QString, Kod> _eslemeKodlari;
    QHash<QString, Kod> _tarayiciKodlari;
    // Last, so it goes first: it waits for the running hashes.
    std::unique_ptr<ParolaHavuzu> _havuz;
};
