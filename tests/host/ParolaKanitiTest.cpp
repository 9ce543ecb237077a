/*
 * These tests check the password proof. Generated passwords must use a 32-character alphabet
 * evenly, and nonces must be 16 random bytes. A proof built from what the viewer typed must verify
 * on the host only under matching password, session and nonce. The constant-time comparison and
 * the HMAC are also checked directly.
 */
#include "GeciciOrtam.h"
#include "protokol/ParolaKaniti.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ParolaKaniti, ParolaAlfabesiVeDagilim) {
  const QString alfabe = ParolaKaniti::alfabe;
  // The alphabet leaves out I, O, 0 and 1.
  ASSERT_EQ(alfabe.size(), 32);
  for (QChar yok : {QChar('I'), QChar('O'), QChar('0'), QChar('1')}) EXPECT_FALSE(alfabe.contains(yok));
  QSet<QString> parolalar;
  QHash<QChar, int> sayac;
  // 2000 passwords of 6 characters give 12000 characters, so each of the 32 characters is expected
  // 375 times. The bounds 250 and 500 allow for chance.
  for (int i = 0; i < 2000; ++i) {
    const QString p = ParolaKaniti::yeniParola();
    ASSERT_EQ(p.size(), 6);
    for (QChar c : p) {
      ASSERT_TRUE(alfabe.contains(c)) << p.toStdString();
      sayac[c]++;
    }
    parolalar.insert(p);
  }
  EXPECT_GT(parolalar.size(), 1990);  // 32^6 possibilities: repeats are rare
  EXPECT_EQ(sayac.size(), 32);        // every character occurs
  for (auto it = sayac.begin(); it != sayac.end(); ++it) {
    EXPECT_GT(it.value(), 250) << QString(it.key()).toStdString();  // expected 375 each
    EXPECT_LT(it.value(), 500) << QString(it.key()).toStdString();
  }
  // The nonce is base64 text that decodes to 16 bytes.
  const QByteArray soru = QByteArray::fromBase64(ParolaKaniti::yeniSoru().toLatin1());
  EXPECT_EQ(soru.size(), 16);
}

TEST(ParolaKaniti, KanitHerIkiTaraftaAyni) {
  const QString oturum = "AbC-123";
  const QString soru = ParolaKaniti::yeniSoru();
  struct Durum {
    QString hostParolasi;
    QString yazilan;
    bool gecerli;
  } durumlar[] = {
      {"K7MX2Q", "K7MX2Q", true},
      {"K7MX2Q", "k7m x2q", true},     // the viewer removes blanks and upper-cases
      {"K7MX2Q", " k7\tMX2q\n", true},
      {"K7MX2Q", "K7MX2R", false},
      {"k7mx2q", "k7mx2q", false},     // a fixed lower-case host password never matches
      {"K7MX2Q", "", false},
  };
  for (const auto& d : durumlar) {
    // The typed text passes through parolaBicimi before proving, as the viewer does. The proof
    // always decodes to 32 bytes, the size of a SHA-256 HMAC.
    const QString kanit = bitir(ParolaKaniti::parolaYaniti(ParolaKaniti::parolaBicimi(d.yazilan), oturum, soru));
    EXPECT_EQ(QByteArray::fromBase64(kanit.toLatin1()).size(), 32);
    // The host compares against its stored password as given. Because formatting upper-cases the
    // viewer's input, a lower-case host password cannot match.
    EXPECT_EQ(ParolaKaniti::dogrula(d.hostParolasi, oturum, soru, kanit), d.gecerli) << d.yazilan.toStdString();
  }
  // The session id counts in lower case on both sides; the nonce binds the proof.
  const QString k = bitir(ParolaKaniti::parolaYaniti("K7MX2Q", oturum, soru));
  EXPECT_TRUE(ParolaKaniti::dogrula("K7MX2Q", oturum.toUpper(), soru, k));
  // A proof made with one nonce fails under a new nonce or a different session id.
  EXPECT_FALSE(ParolaKaniti::dogrula("K7MX2Q", oturum, ParolaKaniti::yeniSoru(), k));
  EXPECT_FALSE(ParolaKaniti::dogrula("K7MX2Q", "baska", soru, k));
  // Not base64, truncated, or padded proofs are invalid, never a crash.
  for (const QString& bozuk : {QString("***"), k.left(20), k + "AAAA", QString(), QString::fromUtf8("ğüş")})
    EXPECT_FALSE(ParolaKaniti::dogrula("K7MX2Q", oturum, soru, bozuk)) << bozuk.toStdString();
}

TEST(ParolaKaniti, SabitZamanliKarsilastirma) {
  // Texts of different lengths compare unequal, and two empty texts compare equal.
  EXPECT_TRUE(ParolaKaniti::_sabitZamanliEsit("abc", "abc"));
  EXPECT_FALSE(ParolaKaniti::_sabitZamanliEsit("abc", "abd"));
  EXPECT_FALSE(ParolaKaniti::_sabitZamanliEsit("abc", "ab"));
  EXPECT_TRUE(ParolaKaniti::_sabitZamanliEsit("", ""));
  // Known HMAC-SHA-256 value (RFC 4231 test case 2).
  EXPECT_EQ(ParolaKaniti::_hmac("Jefe", "what do ya want for nothing?").toHex(),
            QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
}

}  // namespace
