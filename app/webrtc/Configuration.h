#pragma once
// Peer connection settings, shaped like RTCConfiguration. Bundle policy is
// always max-bundle and SDP semantics unified plan.
#include <QString>
#include <QStringList>
#include <chrono>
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
  // With media negotiated, a connected peer from which nothing arrives (or
  // that said goodbye) counts as disconnected after this long, and as failed
  // after `failedAfter`.
  std::chrono::milliseconds disconnectedAfter{5000};
  std::chrono::milliseconds failedAfter{30000};
};

}  // namespace webrtc
