#pragma once
// Decides the reported connection state from webrtcbin's and from what
// arrives: webrtcbin keeps saying "connected" long after the remote side has
// gone (libnice notices nothing while it does not send checks). With media
// flowing, RTP or RTCP arrives several times a second; a long silence, an
// RTCP BYE or the remote closing SCTP means the peer is gone.
#include "webrtc/PeerConnection.h"

#include <chrono>

namespace webrtc {

class ConnectionLiveness {
 public:
  using State = PeerConnection::State;
  ConnectionLiveness(std::chrono::milliseconds disconnectedAfter, std::chrono::milliseconds failedAfter);

  // Media is negotiated: silence counts.
  void expectTraffic() { _expectTraffic = true; }
  // Something arrived at `nowUs` (monotonic microseconds).
  void traffic(qint64 nowUs) { _lastTrafficUs = nowUs; }
  // The remote side said goodbye (BYE, SCTP shutdown).
  void remoteLeft(qint64 nowUs);

  State state(State fromStack, qint64 nowUs);

 private:
  qint64 _disconnectedUs;
  qint64 _failedUs;
  bool _expectTraffic = false;
  bool _failed = false;
  qint64 _lastTrafficUs = 0;
  qint64 _connectedUs = 0;  // 0: not connected yet
  qint64 _leftUs = 0;       // 0: not left
};

}  // namespace webrtc
