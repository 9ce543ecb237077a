#pragma once
// A result that several coroutines can wait for at once (a QCoro task has one
// awaiter only). Completes once; later completions change nothing.
#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class Bekleme : public QObject {
  Q_OBJECT
 public:
  bool bitti = false;
  std::optional<QString> deger;

  void tamamla(std::optional<QString> d) {
    if (bitti) return;
    bitti = true;
    deger = std::move(d);
    emit tamamlandi();
  }

  // The caller keeps the object alive (a shared_ptr local) while it waits.
  static QCoro::Task<std::optional<QString>> bekle(std::shared_ptr<Bekleme> b) {
    if (!b->bitti) co_await qCoro(b.get(), &Bekleme::tamamlandi);
    // A copy for each waiter (GCC 12 moves from the operand of co_return).
    const std::optional<QString> kopya = b->deger;
    co_return kopya;
  }

 signals:
  void tamamlandi();
};
