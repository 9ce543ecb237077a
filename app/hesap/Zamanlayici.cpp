/*
 * Default timer: sonra returns a QtKaydi owning a single-shot QTimer, so destroying the record
 * destroys the timer and cancels the call; sistem hands out one shared instance.
 */
#include "hesap/Zamanlayici.h"

#include <QTimer>
#include <climits>

namespace {

// A QTimer holds at most INT_MAX milliseconds; longer waits are chained.
class QtKaydi : public Zamanlayici::Kayit {
 public:
  QtKaydi(qint64 ms, std::function<void()> is) : _is(std::move(is)) {
    _zamanlayici.setSingleShot(true);
    QObject::connect(&_zamanlayici, &QTimer::timeout, [this] { tetiklendi(); });
    kur(ms);
  }

 private:
  void kur(qint64 ms) {
    // Zero or negative waits clamp to 0, which the single-shot timer fires on the next event-loop
    // pass.
    _kalan = ms > 0 ? ms : 0;
    // For 3,000,000,000 ms the first chunk is 2,147,483,647 and the remaining 852,516,352 is
    // started when it fires.
    const qint64 parca = _kalan > INT_MAX ? INT_MAX : _kalan;
    _kalan -= parca;
    _zamanlayici.start(int(parca));
  }
  void tetiklendi() {
    if (_kalan > 0) {
      kur(_kalan);
      return;
    }
    auto is = _is;  // the call may destroy this record
    is();
  }
  QTimer _zamanlayici;
  std::function<void()> _is;
  qint64 _kalan = 0;
};

}  // namespace

std::unique_ptr<Zamanlayici::Kayit> Zamanlayici::sonra(qint64 ms, std::function<void()> is) {
  return std::make_unique<QtKaydi>(ms, std::move(is));
}

Zamanlayici& Zamanlayici::sistem() {
  static Zamanlayici z;
  return z;
}
