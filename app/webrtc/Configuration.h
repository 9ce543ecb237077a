#pragma once
// Peer connection settings, shaped like RTCConfiguration. Bundle policy is
// always max-bundle and SDP semantics unified plan.
#include <QString>
#include <QStringList>
#include <vector>

namespace webrtc {

struct IceServer {
  QStringList urls;  // "stun:host:port", "turn:host:port?transport=udp", "turns:…"
  QString username;
  QString credential;
};

struct Configuration {
  std::vector<IceServer> iceServers;
  // Video codecs a receiving peer accepts, most preferred first ("H264", "VP8").
  // The answer lists them in this order and the sender uses the first.
  QStringList videoCodecs{QStringLiteral("H264"), QStringLiteral("VP8")};
};

}  // namespace webrtc
