#pragma once
#include <QDateTime>
#include <QtGlobal>

// Source of time, so that throttles and time limits can be tested without waiting.
class Saat {
 public:
  virtual ~Saat() = default;
  // Monotonic microseconds.
  virtual qint64 simdiUs() const;
  // Wall-clock local time.
  virtual QDateTime simdi() const;
  static Saat& sistem();
};
