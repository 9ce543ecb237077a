#pragma once
// A one-shot event a coroutine can wait for, optionally with a time limit.
// The waiter is always resumed from the event loop, never from inside fire(),
// so whoever fires it may be destroyed by what the waiter does next.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>

namespace signalr {

class OneShot {
  struct State {
    bool fired = false;
    bool resumed = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    void resume() {
      if (resumed || !waiter) return;
      resumed = true;
      auto h = waiter;
      QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  };

 public:
  OneShot() : _s(std::make_shared<State>()) {}
  void fire() {
    if (_s->fired) return;
    _s->fired = true;
    _s->resume();
  }
  bool fired() const { return _s->fired; }

  // co_await shot.wait(timeout) -> true when fired, false on time-out.
  struct Awaiter {
    std::shared_ptr<State> s;
    std::chrono::milliseconds timeout;
    bool await_ready() const noexcept { return s->fired; }
    void await_suspend(std::coroutine_handle<> h) {
      s->waiter = h;
      s->resumed = false;
      if (timeout.count() >= 0) {
        std::weak_ptr<State> w = s;
        QTimer::singleShot(timeout, QCoreApplication::instance(), [w] {
          if (auto st = w.lock(); st && !st->fired && !st->resumed) {
            st->timedOut = true;
            st->resume();
          }
        });
      }
    }
    bool await_resume() const noexcept { return s->fired; }
  };
  Awaiter wait(std::chrono::milliseconds timeout = std::chrono::milliseconds{-1}) const { return {_s, timeout}; }

 private:
  std::shared_ptr<State> _s;
};

}  // namespace signalr
