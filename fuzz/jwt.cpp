// Access tokens as a client presents them, and tokens signed with the server's
// key whose header and claims are anything at all.
#include "FuzzDestek.h"
#include "Jwt.h"

#include <sodium.h>

using nlohmann::ordered_json;

namespace {

const QByteArray anahtar(32, 'k');
const QByteArray baskaAnahtar(32, 'g');

QByteArray imzali(const QByteArray& baslik, const QByteArray& yuk) {
  const QByteArray govde = Jwt::base64Url(baslik) + '.' + Jwt::base64Url(yuk);
  QByteArray imza(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(anahtar.constData()), size_t(anahtar.size()));
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(govde.constData()), size_t(govde.size()));
  crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(imza.data()));
  return govde + '.' + Jwt::base64Url(imza);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (sodium_init() < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 1) return 0;
  const QByteArray girdi = FuzzDestek::bayt(veri + 1, boyut - 1);
  if (veri[0] & 1) {
    // A token from outside (the seeds are signed with another key): without
    // this key nothing may pass.
    FuzzDestek::sart(!Jwt::dogrula(girdi, baskaAnahtar), "a token not signed with the key was accepted");
    FuzzDestek::sart(!Jwt::dogrula(girdi, QByteArray()), "an empty key accepted a token");
    if (const auto b = Jwt::base64UrlCoz(girdi))
      FuzzDestek::sart(Jwt::base64Url(*b) == girdi, "base64url has two spellings");
    return 0;
  }
  // Signed by the key: header and claims separated by the first newline.
  const qsizetype ayrim = girdi.indexOf('\n');
  const QByteArray baslik = ayrim < 0 ? girdi : girdi.left(ayrim);
  const QByteArray yuk = ayrim < 0 ? QByteArray() : girdi.mid(ayrim + 1);
  const QByteArray belirtec = imzali(baslik, yuk);
  const std::optional<ordered_json> iddialar = Jwt::dogrula(belirtec, anahtar);
  if (belirtec.size() > 8192) {
    FuzzDestek::sart(!iddialar, "an oversized token was accepted");
    return 0;
  }
  const ordered_json b = ordered_json::parse(baslik.begin(), baslik.end(), nullptr, false);
  const ordered_json y = ordered_json::parse(yuk.begin(), yuk.end(), nullptr, false);
  const auto alg = b.is_object() ? b.find("alg") : b.end();
  const bool gecerli = b.is_object() && alg != b.end() && *alg == "HS256" && y.is_object();
  FuzzDestek::sart(iddialar.has_value() == gecerli, "acceptance does not follow the header and the claims");
  if (iddialar) {
    FuzzDestek::sart(*iddialar == y, "the claims changed");
    // A token the server signs itself is read back as it was signed.
    const QByteArray yeni = Jwt::imzala(*iddialar, anahtar);
    const auto geri = Jwt::dogrula(yeni, anahtar);
    FuzzDestek::sart(yeni.size() > 8192 || (geri && *geri == *iddialar), "a signed token does not verify");
  }
  return 0;
}
