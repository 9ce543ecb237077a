#pragma once
// The platform's screen capture element for a ScreenSource: a bin with one
// "src" pad producing raw video of the rectangle at the source's frame rate.
// One implementation per OS (linux/, windows/).
#include "webrtc/GstSupport.h"
#include "webrtc/ScreenSource.h"

#include <vector>

namespace webrtc::capture {

// GStreamer elements the platform's capture needs.
std::vector<const char*> requiredElements();

// A floating bin; nullptr with `error` set when the source cannot be captured.
GstElement* create(const ScreenSource& source, QString* error);

}  // namespace webrtc::capture
