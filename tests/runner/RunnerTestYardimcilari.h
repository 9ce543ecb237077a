#pragma once
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// True when another open file holds the flock() of `yol`.
inline bool kilitTutuluyor(const QString& yol) {
  const int fd = ::open(QFile::encodeName(yol).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool tutuluyor = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);  // also drops our own lock when we got it
  return tutuluyor;
}

// Runs the event loop until `kosul` holds, at most `sureMs`.
inline bool olanaKadar(const std::function<bool()>& kosul, int sureMs) {
  QElapsedTimer sure;
  sure.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (kosul()) return true;
    if (sure.elapsed() >= sureMs) return false;
    QThread::msleep(10);
  }
}
