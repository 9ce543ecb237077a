#pragma once
// A stand-in pkexec first on PATH for one test: it records the arguments it
// was started with (one NUL after each), then answers the way the test asks.
// PATH is restored when it goes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class SahtePkexec {
 public:
  enum class Davranis {
    yok,        // no pkexec on PATH at all (PATH is only an empty folder)
    reddet,     // the user dismissed the prompt: 126
    yetkisiz,   // not authorized: 127
    calistir,   // yes: runs what it was given (env, then the program)
    devret,     // yes: turns into the program (its first argument reads as the program), then waits
    bitti,      // yes, and the program already ended: 0
  };

  explicit SahtePkexec(Davranis davranis, int gecikmeMs = 0);
  ~SahtePkexec();
  SahtePkexec(const SahtePkexec&) = delete;
  SahtePkexec& operator=(const SahtePkexec&) = delete;

  QString klasor() const { return _dizin.path(); }
  // The arguments of the last start; none when it was never started.
  std::optional<QStringList> argumanlar() const;
  // How many times it was started.
  int cagriSayisi() const;
  // With `devret`: the process that now stands for the program (the test ends it).
  std::optional<qint64> devredilenPid() const;

 private:
  QTemporaryDir _dizin;
  QByteArray _eskiYol;
};
