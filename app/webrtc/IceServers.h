#pragma once
// W3C ICE server entries turned into the URIs webrtcbin takes.
#include "webrtc/Configuration.h"

#include <QString>
#include <QStringList>

namespace webrtc {

struct GstIceServers {
  QString stunServer;       // "stun://host:port"; webrtcbin takes one, the first wins
  QStringList turnServers;  // "turn://user:pass@host:port?transport=udp"
};

// Unknown or malformed URLs are skipped.
GstIceServers toGstIceServers(const std::vector<IceServer>& servers);

// Local addresses ICE is restricted to, from ZELVANO_ICE_ADRESLERI (comma-separated);
// empty: no restriction.
QStringList restrictedIceAddresses();

}  // namespace webrtc
