#pragma once
// Connects a GstWebRTCDataChannel's signals (emitted on GStreamer's threads)
// to its DataChannel on the main thread. Built on whatever thread the channel
// appears; the DataChannel is attached later on the main thread, before any
// of the posted events run.
#include "webrtc/DataChannel.h"
#include "webrtc/GstSupport.h"

#include <gst/webrtc/webrtc.h>

#include <QPointer>
#include <memory>
#include <vector>

namespace webrtc {

struct DataChannelLink {
  QPointer<DataChannel> owner;  // main thread only
  std::vector<gulong> handlers;

  static std::shared_ptr<DataChannelLink> attach(GstWebRTCDataChannel* channel);
  void detach(GstWebRTCDataChannel* channel);

 private:
  static void onOpen(GstWebRTCDataChannel*, gpointer data);
  static void onClose(GstWebRTCDataChannel*, gpointer data);
  static void onError(GstWebRTCDataChannel*, GError* error, gpointer data);
  static void onText(GstWebRTCDataChannel*, const gchar* text, gpointer data);
  static void onBinary(GstWebRTCDataChannel*, GBytes* bytes, gpointer data);
  static void onBufferedAmountLow(GstWebRTCDataChannel*, gpointer data);
};

}  // namespace webrtc
