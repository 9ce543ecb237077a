// Every text the program shows through t() must have a real translation in
// all seven files, and the files must not carry keys the program no longer uses.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Undoes C escapes in a literal body: \n and \t become newline and tab, and any other escape keeps
// only the character after the backslash, so \" gives a quote and \x41 gives x41. A lone trailing
// backslash is kept.
QString cozC(const QString& govde) {
  QString s;
  for (int i = 0; i < govde.size(); ++i) {
    if (govde[i] == '\\' && i + 1 < govde.size()) {
      const QChar c = govde[++i];
      if (c == 'n')
        s += '\n';
      else if (c == 't')
        s += '\t';
      else
        s += c;
    } else {
      s += govde[i];
    }
  }
  return s;
}

// Scans every .cpp and .h under the app sources. The lookbehind rejects calls such as obj.t(,
// p->t(, Foo::t( and xt(, but Dil::t( is accepted. A call whose first argument is not a literal,
// such as t(ad), is not collected.
QSet<QString> koddakiAnahtarlar() {
  QSet<QString> anahtarlar;
  // t( followed by one or more adjacent string literals.
  static const QRegularExpression cagri(QStringLiteral(R"re((?<![\w.>:])(?:Dil::)?t\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
  static const QRegularExpression parca(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
  QDirIterator it(QStringLiteral(ZELVANO_KAYNAK_KOKU "/app"), {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    // A file that cannot be read is skipped silently.
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString icerik = QString::fromUtf8(f.readAll());
    auto eslesmeler = cagri.globalMatch(icerik);
    while (eslesmeler.hasNext()) {
      const auto e = eslesmeler.next();
      QString anahtar;
      auto parcalar = parca.globalMatch(e.captured(1));
      while (parcalar.hasNext()) anahtar += cozC(parcalar.next().captured(1));
      anahtarlar.insert(anahtar);
    }
  }
  return anahtarlar;
}

// For each translation file: every value is a non-empty string, every key appears in the code,
// every {n} placeholder of a key appears in its value, and every key from the code is in the file.
TEST(CeviriAnahtarlari, YediDilEksiksizVeFazlasiz) {
  const QSet<QString> kod = koddakiAnahtarlar();
  ASSERT_FALSE(kod.isEmpty());
  ASSERT_TRUE(kod.contains(QString::fromUtf8("Sistem dili ({0})")));  // the extractor itself works
  for (const char* dil : {"en", "es", "pt-BR", "de", "fr", "ru", "ar"}) {
    QFile f(QStringLiteral(ZELVANO_KAYNAK_KOKU "/assets/i18n/%1.json").arg(dil));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << dil;
    const QByteArray veri = f.readAll();
    // With exceptions off, invalid JSON gives a discarded value, which then fails is_object.
    const auto j = nlohmann::json::parse(veri.begin(), veri.end(), nullptr, false);
    ASSERT_TRUE(j.is_object()) << dil << ": not a JSON object";
    QSet<QString> dosyada;
    for (const auto& [k, v] : j.items()) {
      const QString anahtar = QString::fromStdString(k);
      dosyada.insert(anahtar);
      // A non-string value and an empty string both fail here.
      EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty()) << dil << ": empty translation for " << k;
      EXPECT_TRUE(kod.contains(anahtar)) << dil << ": stale key " << k;
      if (v.is_string()) {
        // Every placeholder of the key survives translation.
        const QString deger = QString::fromStdString(v.get<std::string>());
        // Placeholders are digits in braces, so a key with {0} and {1} needs both in the value, in
        // any order.
        static const QRegularExpression yerTutucu(QStringLiteral(R"(\{\d+\})"));
        auto y = yerTutucu.globalMatch(anahtar);
        while (y.hasNext()) {
          const QString p = y.next().captured(0);
          EXPECT_TRUE(deger.contains(p)) << dil << ": " << k << " lacks " << p.toStdString();
        }
      }
    }
    // The keys of the code that this file lacks are reported one by one.
    for (const QString& k : kod) EXPECT_TRUE(dosyada.contains(k)) << dil << ": missing key " << k.toStdString();
  }
}

}  // namespace
