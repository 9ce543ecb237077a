/*
 * Converts portal JSON into the account record types and back. Required string fields go through
 * gerekliMetin and raise a runtime_error prefixed "FormatException: " that names the record and
 * the key. Optional fields become nullopt or an empty string. The session expiry is taken from the
 * access token's exp claim when it can be read, and otherwise from the "expiration" field; both
 * are kept in local time.
 */
#include "hesap/HesapKayitlari.h"

#include "protokol/JsonOku.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <stdexcept>

using nlohmann::ordered_json;

namespace {

// Always throws; the message names the record kind and the key.
[[noreturn]] void hatali(const char* kayit, const char* anahtar) {
  throw std::runtime_error(std::string("FormatException: ") + kayit + ": eksik ya da hatalı alan \"" + anahtar + "\"");
}

std::optional<QString> istegeBagliMetin(const ordered_json& j, const char* anahtar) { return JsonOku::metin(j, anahtar); }

// Throws when JsonOku::metin finds no text under the key.
QString gerekliMetin(const ordered_json& j, const char* kayit, const char* anahtar) {
  const std::optional<QString> m = JsonOku::metin(j, anahtar);
  if (!m) hatali(kayit, anahtar);
  return *m;
}

// Any JSON number truncated toward zero; 0 when absent or not a number.
qint64 tamSayi(const ordered_json& j, const char* anahtar) { return JsonOku::tamsayi(j, anahtar).value_or(0); }

bool dogru(const ordered_json& j, const char* anahtar) { return JsonOku::dogruMu(j, anahtar); }

// Rejects arrays, nulls and scalars before any key lookup.
void nesneOlmali(const ordered_json& j, const char* kayit) {
  if (!j.is_object()) throw std::runtime_error(std::string("FormatException: ") + kayit + " bir nesne değil");
}

// ISO-8601 with any number of second fractions (Qt reads at most three).
QDateTime isoOku(QString s) {
  // Only a dot right after the seconds, at index 19 of "yyyy-MM-ddTHH:mm:ss", is treated as a
  // fraction; any other first dot leaves the string as it is.
  const int nokta = s.indexOf(QLatin1Char('.'), 19);
  if (nokta == 19) {
    int son = nokta + 1;
    while (son < s.size() && s[son].isDigit()) ++son;
    // The fraction is cut or zero-padded to exactly three digits: ".1234567Z" becomes ".123Z" and
    // ".5" becomes ".500".
    QString kesir = s.mid(nokta + 1, son - nokta - 1).left(3);
    while (kesir.size() < 3) kesir += QLatin1Char('0');
    s = s.left(nokta + 1) + kesir + s.mid(son);
  }
  return QDateTime::fromString(s, Qt::ISODateWithMs);
}

}  // namespace

// Decodes the middle, base64url part of a three-part token. A malformed part, a payload that is
// not an object, or any exception gives nullopt.
std::optional<QDateTime> jwtBitisi(const QString& token) {
  try {
    const QStringList parcalar = token.split(QLatin1Char('.'));
    if (parcalar.size() != 3) return std::nullopt;
    QByteArray orta = parcalar[1].toLatin1();
    while (orta.size() % 4 != 0) orta.append('=');
    const auto cozum = QByteArray::fromBase64Encoding(orta, QByteArray::Base64UrlEncoding |
                                                                QByteArray::AbortOnBase64DecodingErrors);
    if (!cozum) return std::nullopt;
    const QByteArray& b = *cozum;
    const ordered_json j = ordered_json::parse(b.begin(), b.end());  // rejects invalid UTF-8
    if (!j.is_object()) return std::nullopt;
    const auto exp = j.find("exp");
    if (exp == j.end() || !exp->is_number()) return std::nullopt;
    const double d = exp->get<double>();
    // Non-finite values, and values beyond 1e14 seconds in either direction, are refused before
    // conversion.
    if (!std::isfinite(d) || std::fabs(d) > 1e14) return std::nullopt;
    // An integer exp is used as it is; a fractional one is truncated toward zero, so 12.9 gives
    // 12.
    const qint64 sn = exp->is_number_integer() ? exp->get<qint64>() : qint64(std::trunc(d));
    const QDateTime z = QDateTime::fromSecsSinceEpoch(sn, Qt::UTC);
    if (!z.isValid()) return std::nullopt;
    return z.toLocalTime();
  } catch (...) {
    return std::nullopt;
  }
}

// The token's own expiry wins over the stored "expiration", which is required only when the token
// cannot be read.
HesapOturumu HesapOturumu::json(const ordered_json& j) {
  nesneOlmali(j, "oturum");
  HesapOturumu o;
  o.token = gerekliMetin(j, "oturum", "token");
  if (const auto bitis = jwtBitisi(o.token)) {
    o.expiration = *bitis;
  } else {
    const QString s = gerekliMetin(j, "oturum", "expiration");
    const QDateTime z = isoOku(s);
    if (!z.isValid()) hatali("oturum", "expiration");
    o.expiration = z.toLocalTime();
  }
  o.adSoyad = istegeBagliMetin(j, "adSoyad");
  // email defaults to an empty string, so gorunenAd can always fall back to it.
  o.email = istegeBagliMetin(j, "email").value_or(QString());
  o.yenilemeBelirteci = istegeBagliMetin(j, "yenilemeBelirteci");
  return o;
}

// Writes expiration as local time without an offset, in the form isoOku reads back. adSoyad is
// written as null when absent, while yenilemeBelirteci is left out.
ordered_json HesapOturumu::json() const {
  ordered_json j = ordered_json::object();
  j["token"] = token.toStdString();
  j["expiration"] = expiration.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
  j["adSoyad"] = adSoyad ? ordered_json(adSoyad->toStdString()) : ordered_json();
  j["email"] = email.toStdString();
  if (yenilemeBelirteci) j["yenilemeBelirteci"] = yenilemeBelirteci->toStdString();
  return j;
}

// A blank or whitespace-only name falls back to the email.
QString HesapOturumu::gorunenAd() const {
  const QString ad = adSoyad ? adSoyad->trimmed() : QString();
  return ad.isEmpty() ? email : ad;
}

HesapCihazi HesapCihazi::json(const ordered_json& j) {
  nesneOlmali(j, "cihaz");
  HesapCihazi c;
  c.cihazNo = gerekliMetin(j, "cihaz", "cihazNo");
  c.ad = istegeBagliMetin(j, "ad").value_or(QString());
  c.platform = int(tamSayi(j, "platform"));
  c.cevrimici = dogru(j, "cevrimici");
  return c;
}

AdresKaydi AdresKaydi::json(const ordered_json& j) {
  nesneOlmali(j, "adres kaydı");
  AdresKaydi a;
  const auto id = j.find("id");
  // id is checked as a number first, because tamSayi alone would turn a missing id into 0.
  if (id == j.end() || !id->is_number()) hatali("adres kaydı", "id");
  a.id = tamSayi(j, "id");
  a.cihazNo = gerekliMetin(j, "adres kaydı", "cihazNo");
  a.cihazAd = istegeBagliMetin(j, "cihazAd").value_or(QString());
  a.takmaAd = istegeBagliMetin(j, "takmaAd");
  a.grup = istegeBagliMetin(j, "grup");
  a.not_ = istegeBagliMetin(j, "not");
  a.cevrimici = dogru(j, "cevrimici");
  a.favori = dogru(j, "favori");
  a.platform = int(tamSayi(j, "platform"));
  return a;
}

// A blank nickname falls back to the device name.
QString AdresKaydi::gorunenAd() const {
  const QString ad = takmaAd ? takmaAd->trimmed() : QString();
  return ad.isEmpty() ? cihazAd : ad;
}

