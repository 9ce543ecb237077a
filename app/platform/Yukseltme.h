#pragma once
// Administrator rights of this program: whether the process has them, the
// restart with them, and the hand-over of the current password to the
// restarted copy, so that a viewer can reconnect with the same password.
// The OS part is one backend per OS; the hand-over is the same everywhere.
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Yukseltme {
 public:
  // Exit code of a process that ends so that a restarted copy takes its place.
  static constexpr int devirCikisKodu = 10;
  // The hand-over file in the data folder and how long it is good for.
  static constexpr const char* devirDosyasi = "parola-devri.bin";
  static constexpr qint64 devirGecerlilikMs = 120000;

  virtual ~Yukseltme() = default;

  // This OS's backend.
  static std::unique_ptr<Yukseltme> platform();

  // Whether this process runs with administrator rights; none when that cannot be told.
  virtual std::optional<bool> yukseltilmisKesin() const = 0;

  // Whether this machine offers a restart with administrator rights at all.
  virtual bool yukseltebilir() const = 0;

  // Starts this program's own executable with administrator rights and
  // `argumanlar`. True once it runs; false when the user refused or it could
  // not start. The caller then ends itself.
  virtual QCoro::Task<bool> yoneticiOlarakBaslat(QStringList argumanlar) = 0;

  // Writes the hand-over file: {"parola", "zaman" (UTC, ISO 8601)} as UTF-8
  // JSON, protected for this user (Dpapi), replacing an earlier one; only the
  // user can read it. Failures propagate.
  static QCoro::Task<void> parolayiDevret(QString veriKlasoru, QString parola,
                                          QDateTime simdi = QDateTime::currentDateTimeUtc());

  // Takes the handed-over password: none without a file. Otherwise the file is
  // claimed and deleted whatever it holds, and the password comes back only
  // when it opens for this user, is intact and was written at most two minutes
  // before `simdi` (nor later than two minutes after it: a clock set back).
  static QCoro::Task<std::optional<QString>> devredilenParola(QString veriKlasoru,
                                                              QDateTime simdi = QDateTime::currentDateTimeUtc());

  // Removes a hand-over that will not be taken (the restart did not happen).
  static void devriSil(const QString& veriKlasoru);
};
