/*
 * Runs a browser sign-in through an outside OpenID Connect provider with the authorization-code
 * flow and PKCE. baslat stores a pending round trip under a random state key and redirects the
 * browser to the provider. donus removes that entry, posts the code and the verifier to the token
 * endpoint, and answers the waiting socket when the reply arrives. Pending entries sit in a hash
 * by state key, in a list ordered by expiry, and in a count per client address, and _sil keeps the
 * three in step.
 */
#include "HariciGiris.h"

#include "Depo.h"
#include "GecYanit.h"
#include "Gunluk.h"
#include "HesapHizmeti.h"
#include "HizSiniri.h"
#include "Jwt.h"
#include "PortalUclari.h"
#include "Saat.h"
#include "SunucuAyarlari.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <sodium.h>

using json = nlohmann::ordered_json;

namespace {

QString rastgele(int bayt)
{
    QByteArray b(bayt, Qt::Uninitialized);
    // libsodium random bytes in base64url, so 24 bytes give 32 URL-safe characters and 48 give 64.
    randombytes_buf(b.data(), static_cast<size_t>(bayt));
    return QString::fromLatin1(Jwt::base64Url(b));
}

QString s256(const QString& dogrulayici)
{
    const QByteArray v = dogrulayici.toLatin1();
    QByteArray h(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    // S256 challenge: the SHA-256 of the verifier's Latin-1 bytes, base64url-encoded.
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(h.data()), reinterpret_cast<const unsigned char*>(v.constData()),
                       static_cast<unsigned long long>(v.size()));
    return QString::fromLatin1(Jwt::base64Url(h));
}

}  // namespace

HariciGiris::HariciGiris(HesapHizmeti& hesaplar, Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, QObject* ust)
    : QObject(ust), _hesaplar(hesaplar), _depo(depo), _saat(saat), _ayarlar(ayarlar)
{
}

bool HariciGiris::etkin() const
{
    if (_ayarlar.oidcIstemci.isEmpty() || _ayarlar.oidcYetkilendirme.isEmpty() || _ayarlar.oidcDonus.isEmpty())
        return false;
    // The code and the client secret travel to the token endpoint: TLS, except on this computer.
    const QUrl b(_ayarlar.oidcBelirtec);
    return b.scheme() == QLatin1String("https") || (b.scheme() == QLatin1String("http") && QHostAddress(b.host()).isLoopback());
}

const QString& HariciGiris::ad() const { return _ayarlar.oidcAd; }

void HariciGiris::_sil(QHash<QString, Bekleyen>::iterator it)
{
    _sira.erase(it->sira);
    // Each removal lowers the address count, and the key goes at zero, so _adresSayilari holds
    // only addresses with something waiting.
    if (--_adresSayilari[it->adres] <= 0)
        _adresSayilari.remove(it->adres);
    _bekleyenler.erase(it);
}

// Only the expired ones, from the front of the ordered list: a request costs
// as much as it removes, never a walk over everything that waits.
void HariciGiris::_budaSuresiDolan()
{
    const qint64 simdi = _saat.simdiMs();
    // The list is ordered by expiry, so the loop stops at the first entry still alive.
    while (!_sira.empty() && _sira.begin()->first <= simdi)
        _sil(_bekleyenler.find(_sira.begin()->second));
}

HttpYanit HariciGiris::baslat(const QString& durum, const QString& meydan, const QString& donus,
                              const QHostAddress& adresBilgisi, Dil dil)
{
    _budaSuresiDolan();
    const QString adres = adresAnahtari(adresBilgisi);
    // The per-address limit is checked before the global one, and a setting below 1 counts as 1;
    // with a limit of 3, a fourth start from one address before any expires gets 429.
    if (_adresSayilari.value(adres) >= std::max(1, _ayarlar.oidcAdresBekleyen)) {
        gunluk(QStringLiteral("dış giriş: %1 için bekleyen sınırı dolu").arg(adres));
        return PortalUclari::hataSayfasi(429, Metinler::metin(Metin::SunucuDolu, dil), dil);
    }
    if (_bekleyenler.size() >= std::max(1, _ayarlar.oidcAzamiBekleyen)) {
        // The oldest round trip makes room: its user starts again, while
        // refusing new ones would shut everybody out for as long as a flood lasts.
        _sil(_bekleyenler.find(_sira.begin()->second));
    }
    // The nonce and the verifier are fresh for each round trip and stay on the server; only the
    // nonce and the verifier's hash go to the provider.
    Bekleyen b{durum, meydan, donus, rastgele(24), rastgele(48), adres, {}};
    QString durumAnahtari;
    // The key is redrawn until it is unused, so one key names at most one pending entry.
    do
        durumAnahtari = rastgele(24);
    while (_bekleyenler.contains(durumAnahtari));
    QUrl u(_ayarlar.oidcYetkilendirme);
    QUrlQuery q(u);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(_ayarlar.oidcIstemci)));
    q.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(QUrl::toPercentEncoding(_ayarlar.oidcDonus)));
    q.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid%20email"));
    q.addQueryItem(QStringLiteral("state"), durumAnahtari);
    q.addQueryItem(QStringLiteral("nonce"), b.nonce);
    q.addQueryItem(QStringLiteral("code_challenge"), s256(b.dogrulayici));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    q.addQueryItem(QStringLiteral("prompt"), QStringLiteral("select_account"));
    u.setQuery(q);
    // Expiry is now plus the configured lifetime; the returned iterator is kept so _sil can remove
    // this exact list entry.
    b.sira = _sira.emplace(_saat.simdiMs() + _ayarlar.oidcOmruMs, durumAnahtari);
    ++_adresSayilari[adres];
    _bekleyenler.insert(durumAnahtari, b);
    HttpYanit y;
    y.durum = 303;
    y.tur = "text/plain; charset=utf-8";
    y.basliklar.emplace_back("Location", u.toEncoded());
    // no-referrer keeps this server's address out of the Referer header sent on the redirect.
    y.basliklar.emplace_back("Referrer-Policy", "no-referrer");
    return y;
}

void HariciGiris::donus(const QUrlQuery& sorgu, Dil dil, QTcpSocket* soket)
{
    _budaSuresiDolan();
    const QString anahtar = sorgu.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString kod = sorgu.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const auto it = _bekleyenler.find(anahtar);
    const QString hataMetni =
        Metinler::metin(Metin::SayfaHariciHata, dil).replace(QStringLiteral("{0}"), _ayarlar.oidcAd);
    // Every failure answers 400 and still consumes a matching entry, so a state key can be used
    // only once, whether or not the callback was valid.
    if (!etkin() || anahtar.isEmpty() || it == _bekleyenler.end() || kod.isEmpty()) {
        if (it != _bekleyenler.end())
            _sil(it);
        GecYanit::yaz(soket, PortalUclari::hataSayfasi(400, hataMetni, dil));
        return;
    }
    // Copied before _sil, which erases the hash entry the iterator points at.
    const Bekleyen b = *it;
    _sil(it);

    QUrlQuery govde;
    govde.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    govde.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(kod)));
    govde.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(QUrl::toPercentEncoding(_ayarlar.oidcDonus)));
    govde.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(_ayarlar.oidcIstemci)));
    govde.addQueryItem(QStringLiteral("client_secret"), QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(_ayarlar.oidcSir))));
    govde.addQueryItem(QStringLiteral("code_verifier"), b.dogrulayici);
    QNetworkRequest r{QUrl(_ayarlar.oidcBelirtec)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    r.setRawHeader("Accept", "application/json");
    // A transfer stalled for more than 15 s ends with an error, which the finished handler turns
    // into 502.
    r.setTransferTimeout(15000);
    QNetworkReply* yanit = _ag.post(r, govde.toString(QUrl::FullyEncoded).toLatin1());
    // The QPointer becomes null if the client socket is destroyed while the token request runs,
    // and GecYanit::yaz then writes nothing.
    QPointer<QTcpSocket> s(soket);
    connect(yanit, &QNetworkReply::finished, this, [this, yanit, s, b, dil, hataMetni]() {
        // deleteLater frees the reply only after this handler has finished reading it.
        yanit->deleteLater();
        const QByteArray icerik = yanit->readAll();
        HttpYanit y = yanit->error() == QNetworkReply::NoError ? _sonuc(b, icerik, dil)
                                                               : PortalUclari::hataSayfasi(502, hataMetni, dil);
        if (yanit->error() != QNetworkReply::NoError)
            gunluk(QStringLiteral("dış giriş: belirteç ucu yanıt vermedi (%1)").arg(yanit->error()));
        GecYanit::yaz(s.data(), y);
    });
}

HttpYanit HariciGiris::_sonuc(const Bekleyen& b, const QByteArray& yanit, Dil dil)
{
    const QString hataMetni =
        Metinler::metin(Metin::SayfaHariciHata, dil).replace(QStringLiteral("{0}"), _ayarlar.oidcAd);
    // With exceptions off, bad JSON parses to a discarded value, which fails is_object.
    const json j = json::parse(yanit.constBegin(), yanit.constEnd(), nullptr, false);
    if (!j.is_object() || !j.contains("id_token") || !j["id_token"].is_string()) {
        gunluk(QStringLiteral("dış giriş: yanıtta kimlik belirteci yok"));
        return PortalUclari::hataSayfasi(502, hataMetni, dil);
    }
    // The ID token comes straight from the token endpoint over TLS, so the
    // channel vouches for its issuer; its claims are still checked one by one.
    const QList<QByteArray> p = QByteArray::fromStdString(j["id_token"].get<std::string>()).split('.');
    // Only the payload, the middle of three dot-separated parts, is decoded; any other shape
    // leaves c null, and every claim check below fails.
    const auto yuk = p.size() == 3 ? Jwt::base64UrlCoz(p[1]) : std::nullopt;
    const json c = yuk ? json::parse(yuk->constBegin(), yuk->constEnd(), nullptr, false) : json();
    const qint64 simdi = _saat.takvim().toSecsSinceEpoch();
    const std::string istemci = _ayarlar.oidcIstemci.toStdString();
    bool aud = false;
    // aud may be a single string or an array, and either form must contain this server's client
    // id.
    if (c.is_object() && c.contains("aud")) {
        if (c["aud"].is_string())
            aud = c["aud"] == istemci;
        else if (c["aud"].is_array())
            aud = std::find(c["aud"].begin(), c["aud"].end(), json(istemci)) != c["aud"].end();
    }
    // All must hold: the issuer equal to the configured one, the nonce stored for this round trip,
    // a numeric exp later than now in seconds, email_verified exactly true, and a string email.
    const bool gecerli = c.is_object() && aud && c.value("iss", std::string()) == _ayarlar.oidcYayinci.toStdString()
                         && c.value("nonce", std::string()) == b.nonce.toStdString() && c.contains("exp")
                         && c["exp"].is_number() && c["exp"].get<double>() > static_cast<double>(simdi)
                         && c.value("email_verified", json(false)) == json(true) && c.contains("email")
                         && c["email"].is_string();
    if (!gecerli) {
        gunluk(QStringLiteral("dış giriş: kimlik belirteci reddedildi"));
        return PortalUclari::hataSayfasi(403, hataMetni, dil);
    }
    const QString eposta = HesapHizmeti::epostaNormal(QString::fromStdString(c["email"].get<std::string>()));
    // The address is normalized before the lookup, and an empty result counts as no account.
    const auto hesap = eposta.isEmpty() ? std::nullopt : _depo.hesapEpostayla(eposta);
    if (!hesap) {
        gunluk(QStringLiteral("dış giriş: hesap yok (%1)").arg(eposta));
        return PortalUclari::hataSayfasi(
            403, Metinler::metin(Metin::SayfaHariciHesapYok, dil).replace(QStringLiteral("{0}"), eposta), dil);
    }
    // A browser code for this account and the app's stored challenge goes back to the app's return
    // address together with the app's own state value.
    const QString kod = _hesaplar.tarayiciKoduUret(hesap->id, b.meydan);
    gunluk(QStringLiteral("hesap %1: %2 ile tarayıcı girişi").arg(hesap->id).arg(_ayarlar.oidcAd));
    return PortalUclari::uygulamayaDon(b.donus, b.durum, kod);
}
