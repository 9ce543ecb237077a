/*
 * Holds the single process-wide language state: the loaded code, its dictionary read from
 * "<code>.json", and an English fallback dictionary. yukleHemen picks a code, reads the files and
 * emits degistiSinyali with the new counter. t looks up each Turkish key in the dictionary, then
 * in the fallback, and fills numbered placeholders. esle and cihazDili map system locale tags onto
 * the fixed table, and localeOf turns a table code into a QLocale.
 */
#include "dil/Dil.h"

#include <QFile>
#include <nlohmann/json.hpp>

QString Dil::varlikKoku = QStringLiteral(":/assets/i18n");
std::function<QStringList()> Dil::cihazTercihleri = [] { return QLocale::system().uiLanguages(); };

const std::vector<Dil::Kayit>& Dil::diller() {
  static const std::vector<Kayit> tablo = {
      {"tr", QString::fromUtf8("Türkçe")},
      {"en", "English"},
      {"es", QString::fromUtf8("Español")},
      {"pt-BR", QString::fromUtf8("Português (Brasil)")},
      {"de", "Deutsch"},
      {"fr", QString::fromUtf8("Français")},
      {"ru", QString::fromUtf8("Русский")},
      {"ar", QString::fromUtf8("العربية")},
  };
  return tablo;
}

Dil& Dil::ornek() {
  static Dil* d = new Dil();  // lives for the process; screens hold connections to it
  return *d;
}

QString Dil::kod() { return ornek()._kod; }
int Dil::degisti() { return ornek()._degisti; }

QString Dil::adi(const QString& kod) {
  for (const auto& k : diller())
    if (k.kod == kod) return k.ad;
  // A code not in the table is shown as the code itself.
  return kod;
}

QString Dil::t(const QString& anahtar, const QVariantList& degerler) {
  const Dil& d = ornek();
  QString metin = anahtar;
  // With Turkish, or before any load (empty code), the key text is used unchanged.
  if (d._kod != QLatin1String("tr") && !d._kod.isEmpty()) {
    auto it = d._sozluk.constFind(anahtar);
    if (it == d._sozluk.constEnd()) {
      auto y = d._yedek.constFind(anahtar);
      // An empty translation counts as missing in both dictionaries, so the key text is used
      // rather than a blank label.
      if (y != d._yedek.constEnd() && !y->isEmpty()) metin = *y;
    } else if (!it->isEmpty()) {
      metin = *it;
    }
  }
  // Strictly in index order over the whole text, so a value containing "{1}"
  // is itself replaced when argument 1 is filled in.
  for (int i = 0; i < degerler.size(); ++i) {
    const QVariant& v = degerler[i];
    // A null value fills its placeholder with nothing.
    const QString deger = v.isNull() ? QString() : v.toString();
    metin.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), deger);
  }
  return metin;
}

QHash<QString, QString> Dil::dosyaOku(const QString& yol) {
  QHash<QString, QString> sozluk;
  QFile f(yol);
  if (!f.open(QIODevice::ReadOnly)) return sozluk;
  const QByteArray veri = f.readAll();
  // Parsed without exceptions: broken JSON is marked discarded and yields an empty dictionary.
  const auto j = nlohmann::json::parse(veri.begin(), veri.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return sozluk;
  for (const auto& [k, v] : j.items()) {
    // A single non-string value rejects the whole file, not only that entry.
    if (!v.is_string()) return {};
    sozluk.insert(QString::fromStdString(k), QString::fromStdString(v.get<std::string>()));
  }
  return sozluk;
}

void Dil::yukleHemen(const std::optional<QString>& istenen) {
  QString kod;
  bool tablodaVar = false;
  if (istenen) {
    for (const auto& k : diller())
      if (k.kod == *istenen) tablodaVar = true;
  }
  // Example: "pt-BR" is kept as given, while "xx" or none falls back to the device language.
  kod = tablodaVar ? *istenen : cihazDili();

  Dil& d = ornek();
  const auto dosya = [](const QString& c) { return varlikKoku + QLatin1Char('/') + c + QStringLiteral(".json"); };
  // Turkish needs no dictionary because the keys are Turkish. English is its own fallback, so
  // neither Turkish nor English reads the fallback file.
  d._sozluk = kod == QLatin1String("tr") ? QHash<QString, QString>{} : dosyaOku(dosya(kod));
  d._yedek = (kod == QLatin1String("tr") || kod == QLatin1String("en")) ? QHash<QString, QString>{}
                                                                          : dosyaOku(dosya(QStringLiteral("en")));
  d._kod = kod;
  // The code and dictionaries are set before the signal, so listeners already see the new language
  // through kod() and t.
  d._degisti += 1;
  emit d.degistiSinyali(d._degisti);
}

QCoro::Task<void> Dil::yukle(std::optional<QString> kod) {
  yukleHemen(kod);
  co_return;
}

QString Dil::esle(const QString& etiket) {
  if (etiket.isEmpty()) return QStringLiteral("en");
  QString e = etiket;
  // Example: "pt_BR" becomes "pt-BR" and matches exactly. "pt-PT" misses, then matches "pt-BR" by
  // its first part "pt". "ja" matches nothing and gives "en".
  e.replace(QLatin1Char('_'), QLatin1Char('-'));
  for (const auto& k : diller())
    if (k.kod.compare(e, Qt::CaseInsensitive) == 0) return k.kod;
  const QString ilk = e.section(QLatin1Char('-'), 0, 0).toLower();
  for (const auto& k : diller())
    if (k.kod.section(QLatin1Char('-'), 0, 0).toLower() == ilk) return k.kod;
  return QStringLiteral("en");
}

QString Dil::cihazDili(const QStringList& tercihler) {
  for (const QString& etiket : tercihler) {
    const QString kod = esle(etiket);
    if (kod != QLatin1String("en")) return kod;
    // "en" only counts when the locale really is English, not a fallback.
    if (QLocale(etiket).language() == QLocale::English) return kod;
  }
  // No tags, or only unsupported non-English ones, give English.
  return QStringLiteral("en");
}

QString Dil::cihazDili() { return cihazDili(cihazTercihleri()); }

QLocale Dil::localeOf(const QString& kod) {
  const QString dil = kod.section(QLatin1Char('-'), 0, 0);
  const QString ulke = kod.section(QLatin1Char('-'), 1, 1);
  // Example: "pt-BR" gives QLocale("pt_BR") and "de" gives QLocale("de").
  return QLocale(ulke.isEmpty() ? dil : dil + QLatin1Char('_') + ulke);
}

QLocale Dil::locale() { return localeOf(kod()); }

QList<QLocale> Dil::desteklenen() {
  QList<QLocale> l;
  // Same order as the table.
  for (const auto& k : diller()) l << localeOf(k.kod);
  return l;
}
