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

#include <memory>
#include <optional>

class Saat;

class HesapHizmeti
{
public:
    using json = nlohmann::ordered_json;

    HesapHizmeti(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar);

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
        enum class Tur { tamam, hatali, kilitli } tur = Tur::hatali;
        qint64 kalanMs = 0;
        std::optional<HesapKaydi> hesap;
    };
    // Counts a failure per e-mail and per address; a lockout refuses even the right password.
    Giris parolaDenetle(const QString& eposta, const QByteArray& parola, const QString& adres);

    // Opens a sign-in and returns the session object of the portal answer;
    // `uygulama` adds a refresh token.
    json oturumAc(const HesapKaydi& hesap, bool uygulama);
    // "yenile": an access token (expired at most `yenileGecikmeSn` ago) of a
    // sign-in without refresh token gets a fresh access token.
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
    QByteArray _sahteOzet;  // checked for unknown e-mails so that they take as long

    struct Kod
    {
        qint64 hesapId = 0;
        qint64 son = 0;
        QString meydan;
    };
    QHash<QString, Kod> _eslemeKodlari;
    QHash<QString, Kod> _tarayiciKodlari;
};
