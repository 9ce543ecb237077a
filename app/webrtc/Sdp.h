#pragma once
// The few SDP readings and edits the binding needs.
#include <QString>
#include <QStringList>
#include <optional>

namespace webrtc::sdp {

// a=mid of each m-line, in order (empty where a line has none).
QStringList mids(const QString& sdp);

struct Codec {
  int payloadType = -1;
  QString name;  // upper case, e.g. "H264"
};

// The first media codec (not rtx/red/ulpfec) of the first video m-line; the
// name comes from that description's rtpmap, else from `fallbackSdp`'s.
std::optional<Codec> firstVideoCodec(const QString& sdp, const QString& fallbackSdp = {});

}  // namespace webrtc::sdp
