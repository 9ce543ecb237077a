/*
 * Implements the account service on top of Depo, Saat and the settings. Password checks run as
 * jobs on ParolaHavuzu; a lockout guard counts failures per e-mail and per address. A correct
 * password leads the caller to oturumAc, which stores a session in Depo and returns a signed
 * access token, plus a refresh token for apps. erisimDogrula, erisimleYenile, yenilemeyleYenile
 * and cikis all go back to that stored session, and refresh tokens are looked up only by their
 * SHA-256. Pairing codes and browser codes live only in memory, with an absolute expiry in
 * milliseconds, and are pruned at the start of every code call.
 */
#include "HesapHizmeti.h"

#include "Gunluk.h"
#include "Jwt.h"
#include "ParolaHavuzu.h"
#include "Saat.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using json = HesapHizmeti::json;
using KT = KabaKuvvetKoruyucu::Tur;

namespace {

// n bytes from libsodium's random generator; these bytes become the fallback signing key, refresh
// tokens and browser codes.
QByteArray rastgeleBayt(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    randombytes_buf(b.data(), static_cast<size_t>(n));
    return b;
}

// Raw 32-byte digest. Refresh tokens are stored and looked up only by this digest, and PKCE
// verifiers are compared through it.
QByteArray sha256(const QByteArray& v)
{
    QByteArray o(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(o.data()), reinterpret_cast<const unsigned char*>(v.constData()),
                       static_cast<unsigned long long>(v.size()));
    return o;
}

// Letters and digits that cannot be mistaken for each other when typed.
constexpr char kodAlfabesi[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Keeps only letters and digits, upper-cased, so "abcd-efgh" and " ABCD EFGH " both become
// "ABCDEFGH", the key under which eslemeKoduUret stores the code.
QString kodNormal(const QString& kod)
{
    QString s;
    for (QChar c : kod) {
        if (c.isLetterOrNumber())
            s.append(c.toUpper());
    }
    return s;
}

// UTC ISO 8601 text for the "expiration" field, e.g. 0 gives "1970-01-01T00:00:00Z".
QString zamanIso(qint64 sn) { return QDateTime::fromSecsSinceEpoch(sn, Qt::UTC).toString(Qt::ISODate); }

}  // namespace

// _girisEsikleri is a copy of the settings, and _girisKoruyucu is built from it; the body then
// sets the copy's two thresholds to the sign-in values.
HesapHizmeti::HesapHizmeti(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar)
    : _depo(depo),
      _saat(saat),
      _ayarlar(ayarlar),
      _anahtar(ayarlar.jwtAnahtari),
      _girisEsikleri(ayarlar),
      _girisKoruyucu(saat, _girisEsikleri),
      _havuz(std::make_unique<ParolaHavuzu>(ayarlar.parolaEsZamanli, ayarlar.parolaKuyrukSiniri,
                                            ayarlar.parolaAdresSiniri))
{
    // parolaDenetle counts failures under KT::kimlik (the e-mail) and KT::adres (the address key),
    // which these two thresholds correspond to.
    _girisEsikleri.kimlikEsigi = ayarlar.girisEpostaEsigi;
    _girisEsikleri.adresEsigi = ayarlar.girisAdresEsigi;
    // Without a configured key the tokens live as long as this process.
    if (_anahtar.isEmpty())
        _anahtar = rastgeleBayt(32);
}

// Defined here so that unique_ptr<ParolaHavuzu> is destroyed where ParolaHavuzu is a complete
// type.
HesapHizmeti::~HesapHizmeti() = default;

QString HesapHizmeti::epostaNormal(const QString& eposta)
{
    const QString e = eposta.trimmed().toLower();
    static const QRegularExpression bicim(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
    if (e.size() > 254 || !bicim.match(e).hasMatch())
        return {};
    return e;
}

// The crypto_pwhash_str output is null-terminated text that carries its own salt and limits, so
// QByteArray(ozet) stops at the terminator, and a later verify needs nothing else. Throws when
// hashing fails.
QByteArray HesapHizmeti::parolaOzeti(const QByteArray& parola, qint64 islem, qint64 bellek)
{
    char ozet[crypto_pwhash_STRBYTES];
    const unsigned long long ops = islem > 0 ? static_cast<unsigned long long>(islem) : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = bellek > 0 ? static_cast<size_t>(bellek) : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(ozet, parola.constData(), static_cast<unsigned long long>(parola.size()), ops, mem) != 0)
        throw std::runtime_error("parola özeti çıkarılamadı");
    return QByteArray(ozet);
}

// An existing file must be strict base64 that decodes to at least 32 bytes; otherwise this throws,
// so the server never starts with a short or damaged key.
QByteArray HesapHizmeti::anahtarHazirla(const QString& veriKlasoru)
{
    const QString yol = QDir(veriKlasoru).filePath(QStringLiteral("jwt-anahtari"));
    QFile f(yol);
    if (f.open(QIODevice::ReadOnly)) {
        const auto a = QByteArray::fromBase64Encoding(f.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!a || a.decoded.size() < 32)
            throw std::runtime_error("imza anahtarı dosyası bozuk: " + yol.toStdString());
        return *a;
    }
    const QByteArray a = rastgeleBayt(32);
    // Created owner-only from the start, never readable by others for a moment.
    const int fd = ::open(QFile::encodeName(yol).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("imza anahtarı yazılamadı: " + yol.toStdString());
    const QByteArray metin = a.toBase64() + '\n';
    // A short write counts as failure just as an error does.
    const bool tamam = ::write(fd, metin.constData(), static_cast<size_t>(metin.size())) == metin.size();
    ::close(fd);
    if (!tamam)
        throw std::runtime_error("imza anahtarı yazılamadı: " + yol.toStdString());
    gunluk(QStringLiteral("imza anahtarı oluşturuldu: %1").arg(yol));
    return a;
}

qint64 HesapHizmeti::_simdiSn() const { return _saat.takvim().toSecsSinceEpoch(); }

// The lockout and in-flight keys use the normalized e-mail. When the input is no valid address,
// they use the raw input trimmed, lower-cased and cut to 254 characters, so malformed names are
// still counted and the key stays bounded.
void HesapHizmeti::parolaDenetle(const QString& epostaGirdi, const QByteArray& parola, const QHostAddress& adresBilgisi,
                                 std::function<void(const Giris&)> sonuc)
{
    const QString eposta = epostaNormal(epostaGirdi);
    const QString anahtar = eposta.isEmpty() ? epostaGirdi.trimmed().toLower().left(254) : eposta;
    const QString adres = adresAnahtari(adresBilgisi);
    Giris g;
    // The longer of the two remaining lock times is reported, e.g. 0 ms for the e-mail and 30000
    // ms for the address gives kalanMs 30000.
    g.kalanMs = std::max(_girisKoruyucu.kalanMs(KT::kimlik, anahtar), _girisKoruyucu.kalanMs(KT::adres, adres));
    if (g.kalanMs > 0) {
        g.tur = Giris::Tur::kilitli;
        gunluk(QStringLiteral("giriş reddedildi (kilit): %1 (%2)").arg(anahtar, adres));
        sonuc(g);
        return;
    }
    // One attempt per e-mail at a time: parallel guesses would all pass the
    // lockout check above before the first of them is counted.
    if (_denenenEpostalar.contains(anahtar)) {
        g.tur = Giris::Tur::yogun;
        sonuc(g);
        return;
    }
    // An invalid or unknown e-mail has no account and takes the dummy-hash branch below.
    const auto hesap = eposta.isEmpty() ? std::nullopt : _depo.hesapEpostayla(eposta);
    std::function<bool()> is;
    if (hesap) {
        is = [ozet = hesap->parolaOzeti, parola]() {
            return crypto_pwhash_str_verify(ozet.constData(), parola.constData(),
                                            static_cast<unsigned long long>(parola.size()))
                   == 0;
        };
    } else {
        // An unknown e-mail costs one hash like a known one, so the answer's
        // time does not tell which addresses have accounts.
        const unsigned long long ops = _ayarlar.parolaIslemSiniri > 0
                                           ? static_cast<unsigned long long>(_ayarlar.parolaIslemSiniri)
                                           : crypto_pwhash_OPSLIMIT_INTERACTIVE;
        const size_t mem = _ayarlar.parolaBellekSiniri > 0 ? static_cast<size_t>(_ayarlar.parolaBellekSiniri)
                                                           : crypto_pwhash_MEMLIMIT_INTERACTIVE;
        is = [parola, ops, mem]() {
            unsigned char cikti[32];
            unsigned char tuz[crypto_pwhash_SALTBYTES];
            randombytes_buf(tuz, sizeof tuz);
            // Only the time it takes matters; there is no right password here.
            [[maybe_unused]] const int r = crypto_pwhash(cikti, sizeof cikti, parola.constData(),
                                                         static_cast<unsigned long long>(parola.size()), tuz, ops, mem,
                                                         crypto_pwhash_ALG_DEFAULT);
            // Always false, and the callback treats a missing account as a failure anyway.
            return false;
        };
    }
    // The pool is given the address key to limit that address's share. The callback first clears
    // the in-flight mark, then counts a failure under both keys, or on success clears only the
    // e-mail counter.
    const auto kabul = _havuz->gonder(adres, std::move(is), [this, anahtar, adres, hesap, sonuc](bool dogru) {
        _denenenEpostalar.remove(anahtar);
        Giris g;
        if (!hesap || !dogru) {
            _girisKoruyucu.hataSay(KT::kimlik, anahtar);
            _girisKoruyucu.hataSay(KT::adres, adres);
            gunluk(QStringLiteral("giriş başarısız: %1 (%2)").arg(anahtar, adres));
            g.tur = Giris::Tur::hatali;
            sonuc(g);
            return;
        }
        // The address counter stays as it is on success, so failures spread over many e-mails from
        // one address keep adding up.
        _girisKoruyucu.temizle(KT::kimlik, anahtar);
        g.tur = Giris::Tur::tamam;
        g.hesap = hesap;
        sonuc(g);
    });
    // A refused job counts no failure, since nothing was checked; kalanMs stays 0 and the caller
    // sees only "busy".
    if (kabul != ParolaHavuzu::Kabul::tamam) {
        g.tur = Giris::Tur::yogun;
        g.genelYogun = kabul == ParolaHavuzu::Kabul::dolu;
        // A flood would write a line per request: one line a minute, with the count.
        if (g.genelYogun) {
            ++_doluReddi;
            const qint64 simdi = _saat.simdiMs();
            // The first refusal logs at once (_doluBildirimi is -1). Refusals in the next 60 s
            // only raise _doluReddi, and the first one after that logs the count and resets it.
            if (_doluBildirimi < 0 || simdi - _doluBildirimi >= 60'000) {
                gunluk(QStringLiteral("giriş: parola kuyruğu dolu (%1 iş), %2 giriş meşgul yanıtı aldı")
                           .arg(_havuz->isSayisi())
                           .arg(_doluReddi));
                _doluBildirimi = simdi;
                _doluReddi = 0;
            }
        }
        sonuc(g);
        return;
    }
    // Marked only once the job is accepted; every refusal returned above, so it leaves no mark
    // that the callback would have to remove.
    _denenenEpostalar.insert(anahtar);
}

// Claims: "sub" is the account id as text, "musteriId" the same id as a number (checked by
// erisimDogrula and erisimleYenile), "sid" the Depo session id, and "exp" is iat + erisimOmruSn.
QByteArray HesapHizmeti::_erisimBelirteci(const HesapKaydi& h, qint64 oturumId, qint64 simdiSn) const
{
    json c;
    c["iss"] = "zelvano";
    c["sub"] = std::to_string(h.id);
    c["musteriId"] = h.id;
    c["email"] = h.eposta.toStdString();
    c["name"] = h.ad.toStdString();
    c["sid"] = oturumId;
    c["iat"] = simdiSn;
    c["exp"] = simdiSn + _ayarlar.erisimOmruSn;
    return Jwt::imzala(c, _anahtar);
}

// Both "expiration" and the token's exp come from the same simdi, so they agree. A blank name
// becomes JSON null, and the refresh token appears only when one is passed in.
json HesapHizmeti::_oturumNesnesi(const HesapKaydi& h, qint64 oturumId, const std::optional<QByteArray>& yenileme)
{
    const qint64 simdi = _simdiSn();
    json o;
    o["token"] = _erisimBelirteci(h, oturumId, simdi).toStdString();
    o["expiration"] = zamanIso(simdi + _ayarlar.erisimOmruSn).toStdString();
    if (h.ad.trimmed().isEmpty())
        o["adSoyad"] = nullptr;
    else
        o["adSoyad"] = h.ad.toStdString();
    o["email"] = h.eposta.toStdString();
    if (yenileme)
        o["yenilemeBelirteci"] = yenileme->toStdString();
    return o;
}

// An app sign-in gets 32 random bytes as base64url (43 characters), and Depo stores only their
// SHA-256. The plain token leaves the server only in this answer. Both kinds of sign-in get an end
// time of now + yenilemeOmruSn.
json HesapHizmeti::oturumAc(const HesapKaydi& h, bool uygulama)
{
    std::optional<QByteArray> yenileme;
    if (uygulama)
        yenileme = Jwt::base64Url(rastgeleBayt(32));
    const QDateTime simdi = _saat.takvim();
    const qint64 id = _depo.hesapOturumuAc(h.id, yenileme ? std::optional(sha256(*yenileme)) : std::nullopt,
                                           simdi.addSecs(_ayarlar.yenilemeOmruSn), simdi);
    gunluk(QStringLiteral("hesap %1: oturum %2 açıldı%3").arg(h.id).arg(id).arg(uygulama ? " (uygulama)" : ""));
    return _oturumNesnesi(h, id, yenileme);
}

// Order of checks: signature and integer claims, then the token's own expiry, then the stored
// session (not cancelled, not past its end, same account). Only a sign-in without a refresh token
// gets a new token, with the same sid.
std::optional<json> HesapHizmeti::erisimleYenile(const QByteArray& erisim)
{
    const auto c = Jwt::dogrula(erisim, _anahtar);
    if (!c || !(*c)["exp"].is_number_integer() || !(*c)["sid"].is_number_integer())
        return std::nullopt;
    // Only while the token itself is valid: an expired copy renews nothing.
    if ((*c)["exp"].get<qint64>() <= _simdiSn())
        return std::nullopt;
    const auto o = _depo.hesapOturumu((*c)["sid"].get<qint64>());
    // An ended sign-in stays ended; a web sign-in lasts `yenilemeOmruSn` at most.
    if (!o || o->iptal || (o->bitis.isValid() && o->bitis < _saat.takvim())
        || !(*c)["musteriId"].is_number_integer() || (*c)["musteriId"].get<qint64>() != o->hesapId)
        return std::nullopt;
    if (o->yenilemeli) {
        gunluk(QStringLiteral("hesap %1: uygulama oturumu %2 erişim belirteciyle yenilenmek istendi, reddedildi")
                   .arg(o->hesapId)
                   .arg(o->id));
        return std::nullopt;
    }
    const auto h = _depo.hesap(o->hesapId);
    if (!h)
        return std::nullopt;
    gunluk(QStringLiteral("hesap %1: erişim yenilendi (oturum %2)").arg(h->id).arg(o->id));
    return _oturumNesnesi(*h, o->id, std::nullopt);
}

// The length cap of 256 is applied before hashing. Depo finds the session by the current hash or
// by an earlier one, and eskiOzetle marks the second case.
std::optional<json> HesapHizmeti::yenilemeyleYenile(const QByteArray& yenileme)
{
    if (yenileme.isEmpty() || yenileme.size() > 256)
        return std::nullopt;
    const QByteArray ozet = sha256(yenileme);
    const auto o = _depo.yenilemeOzetiyle(ozet);
    if (!o)
        return std::nullopt;
    if (o->eskiOzetle) {
        // A rotated token came back: someone holds a copy. End the sign-in for both.
        _depo.hesapOturumuIptal(o->id);
        gunluk(QStringLiteral("hesap %1: eski yenileme belirteci yeniden kullanıldı, oturum %2 kapatıldı")
                   .arg(o->hesapId)
                   .arg(o->id));
        return std::nullopt;
    }
    // An app session always has a valid end time from oturumAc, so an invalid one is refused here.
    if (o->iptal || !o->bitis.isValid() || o->bitis < _saat.takvim())
        return std::nullopt;
    const auto h = _depo.hesap(o->hesapId);
    if (!h)
        return std::nullopt;
    const QByteArray yeni = Jwt::base64Url(rastgeleBayt(32));
    // The old hash is passed along with the new one. When yenilemeDondur answers false, nothing is
    // returned and the new token is never handed out. On success the end time moves forward by
    // yenilemeOmruSn from now.
    if (!_depo.yenilemeDondur(o->id, ozet, sha256(yeni), _saat.takvim().addSecs(_ayarlar.yenilemeOmruSn)))
        return std::nullopt;
    gunluk(QStringLiteral("hesap %1: oturum %2 yenilendi").arg(h->id).arg(o->id));
    return _oturumNesnesi(*h, o->id, yeni);
}

// Only the current refresh token ends the sign-in. An already rotated one does nothing here,
// unlike in yenilemeyleYenile, where it would end the session.
void HesapHizmeti::cikis(const QByteArray& yenileme)
{
    if (yenileme.isEmpty() || yenileme.size() > 256)
        return;
    const auto o = _depo.yenilemeOzetiyle(sha256(yenileme));
    if (!o || o->eskiOzetle)
        return;
    _depo.hesapOturumuIptal(o->id);
    gunluk(QStringLiteral("hesap %1: oturum %2 kapatıldı (çıkış)").arg(o->hesapId).arg(o->id));
}

// Each call reads the session from Depo, so an unexpired token of a cancelled session is refused
// at once. The token's musteriId must also name the session's account.
std::optional<HesapHizmeti::Erisim> HesapHizmeti::erisimDogrula(const QByteArray& belirtec)
{
    const auto c = Jwt::dogrula(belirtec, _anahtar);
    if (!c || !(*c)["exp"].is_number_integer() || !(*c)["sid"].is_number_integer()
        || !(*c)["musteriId"].is_number_integer())
        return std::nullopt;
    if ((*c)["exp"].get<qint64>() <= _simdiSn())
        return std::nullopt;
    const auto o = _depo.hesapOturumu((*c)["sid"].get<qint64>());
    if (!o || o->iptal || o->hesapId != (*c)["musteriId"].get<qint64>())
        return std::nullopt;
    const auto h = _depo.hesap(o->hesapId);
    if (!h)
        return std::nullopt;
    return Erisim{*h, o->id};
}

// son is an absolute time in ms; a code is gone once son <= now, e.g. a code issued at 1000 with a
// life of 600000 is pruned from 601000 on.
void HesapHizmeti::_kodlariBuda()
{
    const qint64 simdi = _saat.simdiMs();
    for (auto* tablo : {&_eslemeKodlari, &_tarayiciKodlari}) {
        for (auto it = tablo->begin(); it != tablo->end();) {
            if (it->son <= simdi)
                it = tablo->erase(it);
            else
                ++it;
        }
    }
}

// The account's older code is removed first, so it holds at most one. Eight symbols from the
// 32-letter alphabet give 32^8 (about 1.1e12) codes; a clash is drawn again. The code is stored
// without the dash and returned as "ABCD-EFGH".
QString HesapHizmeti::eslemeKoduUret(qint64 hesapId)
{
    _kodlariBuda();
    for (auto it = _eslemeKodlari.begin(); it != _eslemeKodlari.end();) {
        if (it->hesapId == hesapId)
            it = _eslemeKodlari.erase(it);
        else
            ++it;
    }
    QString kod;
    do {
        kod.clear();
        for (int i = 0; i < 8; ++i)
            kod.append(QChar::fromLatin1(kodAlfabesi[randombytes_uniform(sizeof kodAlfabesi - 1)]));
    } while (_eslemeKodlari.contains(kod));
    _eslemeKodlari.insert(kod, {hesapId, _saat.simdiMs() + _ayarlar.eslemeKoduOmruMs, {}});
    gunluk(QStringLiteral("hesap %1: eşleme kodu verildi").arg(hesapId));
    return kod.left(4) + u'-' + kod.mid(4);
}

// Input is cut to 64 characters before normalizing. With tuket false the code is only looked up
// and stays usable.
std::optional<qint64> HesapHizmeti::eslemeKodu(const QString& kodGirdi, bool tuket)
{
    _kodlariBuda();
    const QString kod = kodNormal(kodGirdi.left(64));
    const auto it = _eslemeKodlari.find(kod);
    if (kod.isEmpty() || it == _eslemeKodlari.end())
        return std::nullopt;
    const qint64 id = it->hesapId;
    if (tuket)
        _eslemeKodlari.erase(it);
    return id;
}

// A 43-character base64url code; the challenge is stored as given and checked only in
// tarayiciKoduTakas.
QString HesapHizmeti::tarayiciKoduUret(qint64 hesapId, const QString& meydan)
{
    _kodlariBuda();
    const QString kod = QString::fromLatin1(Jwt::base64Url(rastgeleBayt(32)));
    _tarayiciKodlari.insert(kod, {hesapId, _saat.simdiMs() + _ayarlar.tarayiciKoduOmruMs, meydan});
    return kod;
}

std::optional<HesapKaydi> HesapHizmeti::tarayiciKoduTakas(const QString& kod, const QString& dogrulayici)
{
    _kodlariBuda();
    const auto it = _tarayiciKodlari.find(kod);
    if (kod.isEmpty() || it == _tarayiciKodlari.end())
        return std::nullopt;
    // Copied and erased before any other check, so a wrong or malformed verifier also uses up the
    // code.
    const Kod k = *it;
    _tarayiciKodlari.erase(it);
    // RFC 7636: 43 to 128 characters of the unreserved set.
    static const QRegularExpression bicim(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    if (!bicim.match(dogrulayici).hasMatch())
        return std::nullopt;
    // S256: base64url(SHA-256(verifier)) must equal the stored challenge. Lengths are compared
    // first because sodium_memcmp compares a fixed number of bytes, in constant time.
    const QByteArray beklenen = Jwt::base64Url(sha256(dogrulayici.toLatin1()));
    const QByteArray meydan = k.meydan.toLatin1();
    if (beklenen.size() != meydan.size()
        || sodium_memcmp(beklenen.constData(), meydan.constData(), static_cast<size_t>(meydan.size())) != 0) {
        gunluk(QStringLiteral("hesap %1: tarayıcı kodu doğrulayıcısı tutmadı").arg(k.hesapId));
        return std::nullopt;
    }
    return _depo.hesap(k.hesapId);
}

// When the account's plan code is not in Depo, a built-in free plan is used.
PlanKaydi HesapHizmeti::hesapPlani(const HesapKaydi& h)
{
    if (auto p = _depo.plan(h.planKod))
        return *p;
    return {QStringLiteral("ucretsiz"), QStringLiteral("Ücretsiz"), false, true, true};
}

json HesapHizmeti::planBilgisi(const PlanKaydi& p) const
{
    json j;
    j["planAd"] = p.ad.toStdString();
    j["reklamsiz"] = p.reklamsiz;
    j["katilimsizErisim"] = p.katilimsizErisim;
    j["dosyaTransferi"] = p.dosyaTransferi;
    return j;
}

// Score weights: reklamsiz 4, katilimsizErisim 2, dosyaTransferi 1. A plan with only reklamsiz (4)
// beats one with the other two (3), and on a tie the earlier account's plan stays.
PlanKaydi HesapHizmeti::cihazPlani(const QString& cihazNo)
{
    std::optional<PlanKaydi> en;
    for (const HesapKaydi& h : _depo.cihazinHesaplari(cihazNo)) {
        const PlanKaydi p = hesapPlani(h);
        const auto puan = [](const PlanKaydi& x) { return int(x.reklamsiz) * 4 + int(x.katilimsizErisim) * 2 + int(x.dosyaTransferi); };
        if (!en || puan(p) > puan(*en))
            en = p;
    }
    if (en)
        return *en;
    // With no accounts, Depo's "ucretsiz" plan is used when present, otherwise the built-in one.
    if (auto p = _depo.plan(QStringLiteral("ucretsiz")))
        return *p;
    return {QStringLiteral("ucretsiz"), QStringLiteral("Ücretsiz"), false, true, true};
}
