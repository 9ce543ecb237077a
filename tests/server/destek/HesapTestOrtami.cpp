/*
 * Sends HTTP requests that leave redirects unfollowed and keep the response headers. It sets up an
 * account test server with the fixed test key and the lowest libsodium password-hash cost, adds
 * accounts straight into storage, logs in through the portal endpoint, and builds and reads
 * HMAC-SHA256 JWTs. jwtImzala with testAnahtari makes tokens the server should accept, and with
 * any other key makes ones it should reject. jwtIddialari reads claims without checking the
 * signature.
 */
#include "destek/HesapTestOrtami.h"

#include "HesapHizmeti.h"
#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <sodium.h>

// Header names are compared case-insensitively and the first match wins. A missing header gives an
// empty array, so a missing header and an empty one look the same.
QByteArray HttpYaniti::baslik(const QByteArray& ad) const
{
    for (const auto& [a, d] : basliklar) {
        if (a.compare(ad, Qt::CaseInsensitive) == 0)
            return d;
    }
    return {};
}

HttpYaniti httpGonder(const QByteArray& yontem, const QString& url, const QByteArray& govde,
                      const QList<QPair<QByteArray, QByteArray>>& basliklar)
{
    QNetworkAccessManager nam;
    QNetworkRequest r{QUrl(url)};
    // Manual redirects make a 3xx come back as it is, with its Location header, so tests can check
    // it.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    r.setRawHeader("Accept-Language", "tr");
    // These are set after the defaults, so a caller's Accept-Language replaces the "tr" default.
    for (const auto& [a, d] : basliklar)
        r.setRawHeader(a, d);
    r.setTransferTimeout(10000);
    QNetworkReply* y = nam.sendCustomRequest(r, yontem, govde);
    // The wait's result is ignored. On a timeout the reply is read as it stands, which gives durum
    // 0 when no status line arrived.
    bekle([y]() { return y->isFinished(); }, 10000);
    HttpYaniti s;
    s.durum = y->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    s.govde = y->readAll();
    // A body that is not JSON gives a discarded value instead of an exception.
    s.zarf = json::parse(s.govde.constBegin(), s.govde.constEnd(), nullptr, false);
    s.basliklar = y->rawHeaderPairs();
    delete y;
    return s;
}

QByteArray testAnahtari() { return QByteArrayLiteral("0123456789abcdef0123456789abcdef-test"); }

void hesapAyarlari(SunucuAyarlari& a)
{
    a.jwtAnahtari = testAnahtari();
    // Minimal hashing cost keeps tests that create accounts or log in many times fast.
    a.parolaIslemSiniri = crypto_pwhash_OPSLIMIT_MIN;
    a.parolaBellekSiniri = crypto_pwhash_MEMLIMIT_MIN;
}

TestHesabi hesapOlustur(SqliteDepo& depo, const QString& eposta, const QByteArray& parola, const QString& ad,
                        const QString& plan)
{
    TestHesabi h{0, eposta, parola};
    // The stored hash uses the same minimal cost. An id of 0 or less throws, so a test cannot go
    // on without its account.
    h.id = depo.hesapEkle(eposta, ad, HesapHizmeti::parolaOzeti(parola, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
                          plan, QDateTime::currentDateTimeUtc());
    if (h.id <= 0)
        throw std::runtime_error("hesap eklenemedi");
    return h;
}

json girisYap(const QString& taban, const QString& eposta, const QByteArray& parola, bool uygulama)
{
    json g;
    g["email"] = eposta.toStdString();
    g["sifre"] = parola.toStdString();
    g["uygulama"] = uygulama;
    const HttpYaniti y = httpGonder("POST", taban + "/api/portal/giris", QByteArray::fromStdString(g.dump()));
    // Null is returned for a non-200 status, a non-object envelope, or a "success" that is not
    // exactly true.
    if (y.durum != 200 || !y.zarf.is_object() || y.zarf["success"] != true)
        return nullptr;
    return y.zarf["data"];
}

QList<QPair<QByteArray, QByteArray>> yetki(const std::string& belirtec)
{
    return {{"Authorization", "Bearer " + QByteArray::fromStdString(belirtec)}};
}

std::string base64Url(const QByteArray& b)
{
    // JWT segments use the URL-safe alphabet without '=' padding.
    return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string jwtImzala(const json& baslik, const json& iddialar, const QByteArray& anahtar)
{
    // The signing input is compact header JSON and claims JSON joined by '.'. ordered_json keeps
    // the keys in the order the caller inserted them.
    const std::string govde = base64Url(QByteArray::fromStdString(baslik.dump())) + "."
                              + base64Url(QByteArray::fromStdString(iddialar.dump()));
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(anahtar.constData()),
                                static_cast<size_t>(anahtar.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(govde.data()), govde.size());
    crypto_auth_hmacsha256_final(&st, mac);
    // The third segment is the 32-byte HMAC of that input under `anahtar`.
    return govde + "." + base64Url(QByteArray(reinterpret_cast<const char*>(mac), sizeof mac));
}

json jwtIddialari(const std::string& belirtec)
{
    const QList<QByteArray> p = QByteArray::fromStdString(belirtec).split('.');
    // Anything other than exactly three dot-separated parts gives null.
    if (p.size() != 3)
        return nullptr;
    // Only the payload is decoded, and the signature is not checked. Bad base64 or JSON ends in a
    // discarded value.
    const QByteArray y = QByteArray::fromBase64(p[1], QByteArray::Base64UrlEncoding);
    return json::parse(y.constBegin(), y.constEnd(), nullptr, false);
}
