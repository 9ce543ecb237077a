#pragma once
// What happened to the requests and sessions of this host, oldest first, kept
// in the data folder for its user: sessions accepted and passwords that did
// not prove (someone guessing). Never a password, a proof or a question.
#include "ZelvanoApi.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class ZELVANO_API OturumGecmisi {
 public:
  enum class Tur { baglandi, yanlisParola };
  struct Kayit {
    QDateTime zaman;
    Tur tur = Tur::baglandi;
    QString istemciAdi;
    std::optional<QString> istemciCihazNo;
    QString oturum;
  };
  // The newest this many are kept.
  static constexpr int enFazla = 200;

  // `dosya`: where it is kept; empty: only in memory. A missing or damaged
  // file starts an empty history.
  explicit OturumGecmisi(QString dosya = {});
  const QList<Kayit>& kayitlar() const { return _kayitlar; }
  // Adds one and stores the history; a file that cannot be written keeps it in memory.
  void ekle(Kayit kayit);

  // The entry for a request of `istemciAdi` (device `istemciCihazNo`) in session `oturum`.
  static Kayit kayit(Tur tur, const QDateTime& zaman, const QString& istemciAdi,
                     const std::optional<QString>& istemciCihazNo, const QString& oturum);
  // The viewer as the host's user knows it: its name, and its number (grouped by three) when it has one.
  static QString kimMetni(const QString& istemciAdi, const std::optional<QString>& istemciCihazNo);

  static QString turAdi(Tur tur);
  static std::optional<Tur> turCoz(const QString& ad);

 private:
  QString _dosya;
  QList<Kayit> _kayitlar;
};
