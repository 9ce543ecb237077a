#pragma once
#include <QCoroTask>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// Languages of the program. The Turkish text is the key of every translation.
class Dil : public QObject {
  Q_OBJECT
 public:
  struct Kayit {
    QString kod;
    QString ad;
  };

  // Fixed table; its order is the order of the picker.
  static const std::vector<Kayit>& diller();

  static Dil& ornek();

  // Code of the loaded language; empty before the first load.
  static QString kod();
  // Increased by one after each completed load.
  static int degisti();

  static QString t(const QString& anahtar, const QVariantList& degerler = {});

  // Loads the given language; none or an unknown code selects the device language.
  static QCoro::Task<void> yukle(std::optional<QString> kod);
  // Same, synchronously (the work is a resource read).
  static void yukleHemen(const std::optional<QString>& kod);

  static QString cihazDili();
  static QString cihazDili(const QStringList& tercihler);
  static QString esle(const QString& etiket);
  static QString adi(const QString& kod);

  static QLocale locale();
  static QList<QLocale> desteklenen();
  static QLocale localeOf(const QString& kod);

  // Reads one translation file; any failure gives an empty dictionary.
  static QHash<QString, QString> dosyaOku(const QString& yol);
  // Folder holding "<code>.json"; the compiled-in resources unless a test changes it.
  static QString varlikKoku;
  // Source of the device's preferred UI languages; the system's unless a test replaces it.
  static std::function<QStringList()> cihazTercihleri;

 signals:
  void degistiSinyali(int sayac);

 private:
  Dil() = default;
  QString _kod;
  QHash<QString, QString> _sozluk;
  QHash<QString, QString> _yedek;
  int _degisti = 0;
};

// Translation of a Turkish text with numbered placeholders {0}, {1}, ...
inline QString t(const QString& anahtar, const QVariantList& degerler = {}) { return Dil::t(anahtar, degerler); }
