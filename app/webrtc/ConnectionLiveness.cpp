#include "webrtc/ConnectionLiveness.h"

#include <algorithm>

namespace webrtc {

ConnectionLiveness::ConnectionLiveness(std::chrono::milliseconds disconnectedAfter,
                                       std::chrono::milliseconds failedAfter)
    : _disconnectedUs(qint64(disconnectedAfter.count()) * 1000), _failedUs(qint64(failedAfter.count()) * 1000) {}

void ConnectionLiveness::remoteLeft(qint64 nowUs) {
  if (_leftUs == 0) _leftUs = std::max<qint64>(nowUs, 1);
}

ConnectionLiveness::State ConnectionLiveness::state(State fromStack, qint64 nowUs) {
  if (_failed || fromStack == State::Failed) {
    _failed = fromStack != State::Closed;
    return fromStack == State::Closed ? State::Closed : State::Failed;
  }
  if (fromStack != State::Connected) return fromStack;
  if (_connectedUs == 0) _connectedUs = nowUs;

  qint64 quietUs = 0;  // how long the peer has been gone or silent
  if (_leftUs != 0) quietUs = nowUs - _leftUs;
  if (_expectTraffic) quietUs = std::max(quietUs, nowUs - std::max(_lastTrafficUs, _connectedUs));
  const bool gone = _leftUs != 0;

  if (quietUs >= _failedUs) {
    _failed = true;
    return State::Failed;
  }
  if (gone || quietUs >= _disconnectedUs) return State::Disconnected;
  return State::Connected;
}

}  // namespace webrtc
