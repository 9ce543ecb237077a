#pragma once
// Favourites of a signed-out user: device numbers in "yerel-favoriler.json"
// of the data folder, in insertion order, without duplicates.
#include "ZelvanoApi.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

class ZELVANO_API YerelFavoriler : public QObject {
  Q_OBJECT
 public:
  explicit YerelFavoriler(const QString& veriKlasoru, QObject* ust = nullptr);

  // Loads the file; a missing or unreadable file leaves the set as it was.
  QCoro::Task<void> yukle();
  bool iceriyor(const QString& numara) const;
  // Adds or removes the number, notifies, then writes the file.
  QCoro::Task<void> ayarla(QString numara, bool favori);
  // The numbers in set order.
  const QStringList& numaralar() const { return _numaralar; }
  QString dosya() const { return _dosya; }

 signals:
  // The change notification the screens listen to.
  void degisti();

 private:
  QString _dosya;
  QStringList _numaralar;
};
