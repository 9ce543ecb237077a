#pragma once
// The encoder branch of the sending side and the decoder branch of the
// receiving side, as bins with ghost pads.
#include "webrtc/GstSupport.h"
#include "webrtc/VideoCounters.h"

#include <memory>
#include <vector>

namespace webrtc::video {

constexpr int kMaxBitrate = 8'000'000;  // bits per second
constexpr int kMaxFps = 30;

std::vector<const char*> encoderElements();
std::vector<const char*> decoderElements();

// Raw video in ("sink"), RTP of `codec` ("H264" or "VP8") out ("src").
// Key frames only when asked for (PLI/FIR arrive as force-key-unit events).
GstElement* createEncoder(const QString& codec, int payloadType, guint ssrc,
                          const std::shared_ptr<VideoCounters>& counters, QString* error);

// RTP of `codec` in ("sink"), decoded RGB frames into the appsink named "frames".
GstElement* createDecoder(const QString& codec, const std::shared_ptr<VideoCounters>& counters, QString* error);

// Codec name ("H264", "VP8") of RTP caps; empty when not video.
QString codecOf(const GstCaps* rtpCaps);

}  // namespace webrtc::video
