#pragma once
// One running copy per suffix (profile and mode). The decision rules are the
// same on every platform; only the named objects behind them differ.
#include <QString>

#include <functional>
#include <memory>

#include "RunnerKurallari.h"

class QWidget;

class TekKopya {
 public:
  enum class Karar {
    Calis,           // this copy runs and holds the lock for its whole life
    CalisKorumasiz,  // the lock could not be created: run without protection
    Cik,             // another copy runs (or the user closed it meanwhile): end with 0
  };

  // The backend of this OS for the given suffix.
  static std::unique_ptr<TekKopya> platform(const QString& sonek);

  virtual ~TekKopya() = default;

  // Takes the lock, or, when another copy holds it, clears the closed marker,
  // asks that copy to show itself (unless `hizmet`) and waits up to
  // `beklemeMs` for it to end. A copy that ends because its user closed it
  // does not get a successor.
  virtual Karar karar(bool hizmet, unsigned long beklemeMs = RunnerKurallari::kVarsayilanBeklemeMs) = 0;

  // The copy runs: clear the closed marker left by an earlier copy.
  virtual void calismayaBasla() = 0;

  // The user closed the window: a successor that is waiting must not run.
  virtual void kapatildiIsaretle() = 0;

  // Starts receiving show requests of later copies for `pencere` (the main
  // window, already created); `goster` runs on the event loop for each one.
  // System-mode copies do not call this.
  virtual void gosterIstekleriniDinle(QWidget* pencere, std::function<void()> goster) = 0;

  // Releases the lock and the named objects.
  virtual void birak() = 0;
};
