/*
 * Makes the six-character one-time password and random nonces, then builds and checks an
 * HMAC-SHA-256 proof of the password over the label, the lower-cased session id and the nonce. The
 * viewer sends the result of parolaYaniti; the host recomputes it in dogrula and compares the two
 * in constant time.
 */
#include "protokol/ParolaKaniti.h"

#include <QRegularExpression>
#include <sodium.h>

namespace ParolaKaniti {
namespace {
// 15 ASCII characters ending in "|", the same on host and viewer.
constexpr char kEtiket[] = "zelvano-parola|";
static_assert(sizeof(kEtiket) - 1 == 15);

// sodium_init runs once, on first use, through the static local; each function here that draws
// randomness or hashes calls this first.
void hazirla() {
  static const bool tamam = sodium_init() >= 0;
  (void)tamam;
}
}  // namespace

QString yeniParola() {
  hazirla();
  QString p;
  // 32 symbols over six draws give 32^6 = 1,073,741,824 passwords; randombytes_uniform draws
  // without modulo bias.
  for (int i = 0; i < 6; ++i) p += QLatin1Char(alfabe[randombytes_uniform(32)]);
  return p;
}

QString yeniSoru() {
  hazirla();
  QByteArray b(16, Qt::Uninitialized);
  randombytes_buf(b.data(), 16);
  return QString::fromLatin1(b.toBase64());
}

QByteArray mesaj(const QString& oturumKimligi, const QString& soru) {
  // Lower-casing lets either side pass the session id in any case.
  return QByteArray(kEtiket) + oturumKimligi.toLower().toUtf8() + '|' + soru.toUtf8();
}

QByteArray _hmac(const QString& parola, const QByteArray& m) {
  hazirla();
  const QByteArray anahtar = parola.toUtf8();
  crypto_auth_hmacsha256_state durum;
  crypto_auth_hmacsha256_init(&durum, reinterpret_cast<const unsigned char*>(anahtar.constData()), size_t(anahtar.size()));
  crypto_auth_hmacsha256_update(&durum, reinterpret_cast<const unsigned char*>(m.constData()), quint64(m.size()));
  QByteArray cikti(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
  crypto_auth_hmacsha256_final(&durum, reinterpret_cast<unsigned char*>(cikti.data()));
  return cikti;
}

bool _sabitZamanliEsit(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char fark = 0;
  // Differences are OR-ed over every byte, so the time taken does not depend on where the first
  // differing byte is.
  for (qsizetype i = 0; i < a.size(); ++i) fark |= static_cast<unsigned char>(a[i] ^ b[i]);
  return fark == 0;
}

QString parolaBicimi(const QString& yazilan) {
  static const QRegularExpression bosluk(QStringLiteral("\\s+"));
  QString s = yazilan;
  return s.remove(bosluk).toUpper();
}

QCoro::Task<QString> parolaYaniti(QString parola, QString oturumKimligi, QString soru) {
  co_return QString::fromLatin1(_hmac(parola, mesaj(oturumKimligi, soru)).toBase64());
}

bool dogrula(const QString& parola, const QString& oturumKimligi, const QString& soru, const QString& kanitBase64) {
  const auto kanit = QByteArray::fromBase64Encoding(kanitBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!kanit) return false;
  return _sabitZamanliEsit(*kanit, _hmac(parola, mesaj(oturumKimligi, soru)));
}

}  // namespace ParolaKaniti
