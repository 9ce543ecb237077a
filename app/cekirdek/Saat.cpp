/*
 * Default clock: monotonic microseconds counted from the first simdiUs call, local wall time, and
 * one shared process-wide instance.
 */
#include "cekirdek/Saat.h"

#include <QElapsedTimer>

qint64 Saat::simdiUs() const {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t.nsecsElapsed() / 1000;
}

QDateTime Saat::simdi() const { return QDateTime::currentDateTime(); }

Saat& Saat::sistem() {
  static Saat s;
  return s;
}
