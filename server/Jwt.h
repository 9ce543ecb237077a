#pragma once
// Access tokens: compact JWS with HS256 (HMAC-SHA-256 from libsodium),
// base64url without padding.

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <optional>

namespace Jwt {

QByteArray base64Url(const QByteArray& veri);
std::optional<QByteArray> base64UrlCoz(const QByteArray& metin);

// Header {"alg":"HS256","typ":"JWT"}, then the claims.
QByteArray imzala(const nlohmann::ordered_json& iddialar, const QByteArray& anahtar);
// The claims when the token is well formed, its header names HS256 and the
// signature matches; nothing about expiry is checked here.
std::optional<nlohmann::ordered_json> dogrula(const QByteArray& belirtec, const QByteArray& anahtar);

}  // namespace Jwt
