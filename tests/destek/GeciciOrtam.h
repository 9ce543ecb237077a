#pragma once
#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
#include <stdexcept>

// A private HOME/XDG environment in a temporary folder, so tests never touch
// the real user's files. Restores the previous values when it goes.
class GeciciOrtam {
 public:
  GeciciOrtam();
  ~GeciciOrtam();
  QString yol(const QString& alt = {}) const;
  // Points the config folder somewhere else: another user's protection key.
  void configDegistir(const QString& alt);

 private:
  QTemporaryDir _dizin;
  QList<QPair<QByteArray, std::optional<QByteArray>>> _eski;
  void ayarla(const char* ad, const QString& deger);
};

// Runs a task to completion on a local event loop (bounded by `sureMs`).
template <typename T>
T bitir(QCoro::Task<T> gorev, int sureMs = 10000) {
  std::optional<T> sonuc;
  std::exception_ptr hata;
  bool bitti = false;
  QEventLoop dongu;
  auto sarmal = [&](QCoro::Task<T> g) -> QCoro::Task<void> {
    try {
      sonuc.emplace(co_await std::move(g));
    } catch (...) {
      hata = std::current_exception();
    }
    bitti = true;
    dongu.quit();
  };
  auto s = sarmal(std::move(gorev));
  if (!bitti) {
    QTimer::singleShot(sureMs, &dongu, &QEventLoop::quit);
    dongu.exec();
  }
  if (hata) std::rethrow_exception(hata);
  if (!bitti) throw std::runtime_error("zaman asimi");
  return std::move(*sonuc);
}

inline void bitir(QCoro::Task<void> gorev, int sureMs = 10000) {
  bitir([](QCoro::Task<void> g) -> QCoro::Task<int> {
    co_await std::move(g);
    co_return 0;
  }(std::move(gorev)), sureMs);
}

#include <ostream>
// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QDeadlineTimer>
#include <functional>
// Runs the event loop until `kosul` holds or `sureMs` passes; returns whether it held.
inline bool bekle(const std::function<bool()>& kosul, int sureMs = 10000) {
  QDeadlineTimer son(sureMs);
  while (!kosul()) {
    if (son.hasExpired()) return false;
    // Sleep in the event loop between checks instead of spinning.
    QEventLoop dongu;
    QTimer::singleShot(5, &dongu, &QEventLoop::quit);
    dongu.exec();
  }
  return true;
}
