#pragma once
#include <QString>

namespace webrtc {

struct SessionDescription {
  QString type;  // "offer" or "answer"
  QString sdp;
};

}  // namespace webrtc
