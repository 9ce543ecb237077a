#pragma once
// One-shot timers behind an interface, so that refresh schedules and waiting
// limits can be driven by a hand-moved clock in tests.
#include <QtGlobal>
#include <functional>
#include <memory>

class Zamanlayici {
 public:
  // A scheduled call; destroying it cancels the call.
  class Kayit {
   public:
    virtual ~Kayit() = default;
  };

  virtual ~Zamanlayici() = default;
  // Calls `is` once on the event loop after `ms` milliseconds (0 or less: as soon as possible).
  virtual std::unique_ptr<Kayit> sonra(qint64 ms, std::function<void()> is);

  static Zamanlayici& sistem();
};
