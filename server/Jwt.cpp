/*
 * Signs and checks HS256 tokens. imzala joins the base64url header and claims with dots and
 * appends the base64url HMAC of that text. dogrula splits a token into its three parts and
 * recomputes the HMAC over the first two exactly as received; only after the signature matches
 * does it parse the header and the claims. The HMAC state is wiped after each use.
 */
#include "Jwt.h"

#include <QList>

#include <sodium.h>

namespace Jwt {

using json = nlohmann::ordered_json;

QByteArray base64Url(const QByteArray& veri)
{
    return veri.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> base64UrlCoz(const QByteArray& metin)
{
    // Only the unpadded URL alphabet is accepted, so one token has one spelling.
    for (char c : metin) {
        // Padding, '+', '/' and whitespace are all refused here, before decoding.
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return std::nullopt;
    }
    auto r = QByteArray::fromBase64Encoding(metin, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // The round trip refuses non-canonical trailing bits. Example: "QQ" and "QR" both decode to
    // "A", but "A" encodes back only to "QQ", so "QR" fails.
    if (!r || base64Url(*r) != metin)
        return std::nullopt;
    return *r;
}

namespace {
QByteArray hmac(const QByteArray& veri, const QByteArray& anahtar)
{
    QByteArray m(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(anahtar.constData()),
                                static_cast<size_t>(anahtar.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(veri.constData()),
                                  static_cast<unsigned long long>(veri.size()));
    crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(m.data()));
    sodium_memzero(&st, sizeof st);
    return m;
}
}  // namespace

QByteArray imzala(const json& iddialar, const QByteArray& anahtar)
{
    const json baslik = {{"alg", "HS256"}, {"typ", "JWT"}};
    const QByteArray govde = base64Url(QByteArray::fromStdString(baslik.dump())) + '.'
                             + base64Url(QByteArray::fromStdString(iddialar.dump()));
    return govde + '.' + base64Url(hmac(govde, anahtar));
}

std::optional<json> dogrula(const QByteArray& belirtec, const QByteArray& anahtar)
{
    // Tokens over 8192 bytes and empty keys are refused before any decoding or hashing.
    if (belirtec.size() > 8192 || anahtar.isEmpty())
        return std::nullopt;
    const QList<QByteArray> parcalar = belirtec.split('.');
    // Exactly two dots are required; a token with an empty part still reaches the checks below.
    if (parcalar.size() != 3)
        return std::nullopt;
    const auto baslikBaytlari = base64UrlCoz(parcalar[0]);
    const auto yukBaytlari = base64UrlCoz(parcalar[1]);
    const auto imza = base64UrlCoz(parcalar[2]);
    // All three parts must decode, and the signature must be exactly the 32 bytes of an
    // HMAC-SHA-256.
    if (!baslikBaytlari || !yukBaytlari || !imza || imza->size() != crypto_auth_hmacsha256_BYTES)
        return std::nullopt;
    // The HMAC covers the header and payload text as it arrived, not a re-encoding. sodium_memcmp
    // compares in constant time, so the timing does not show how many bytes matched.
    const QByteArray beklenen = hmac(parcalar[0] + '.' + parcalar[1], anahtar);
    if (sodium_memcmp(beklenen.constData(), imza->constData(), crypto_auth_hmacsha256_BYTES) != 0)
        return std::nullopt;
    // The algorithm is fixed: a header asking for anything else ("none") is refused.
    const json baslik = json::parse(baslikBaytlari->constBegin(), baslikBaytlari->constEnd(), nullptr, false);
    // A missing alg yields null, which does not equal "HS256" and so is refused.
    if (!baslik.is_object() || baslik.value("alg", json()) != "HS256")
        return std::nullopt;
    // Claims that are not a JSON object, including unparsable ones, give no result even with a
    // valid signature.
    json yuk = json::parse(yukBaytlari->constBegin(), yukBaytlari->constEnd(), nullptr, false);
    if (!yuk.is_object())
        return std::nullopt;
    return yuk;
}

}  // namespace Jwt
