/*
 * Builds GStreamer bins that turn raw frames into RTP (encoder) and RTP into BGRx frames in an
 * appsink (decoder). Each bin is a linear chain of elements that finishBin adds, links and exposes
 * through ghost pads. Pad probes around the encoder or decoder element update a VideoCounters
 * shared with the caller from GStreamer's streaming threads. Each probe holds its own reference to
 * the counters, released by the probe's destroy function, so the counters live as long as any
 * probe or the caller holds them.
 */
#include "webrtc/VideoBranches.h"

#include <gst/video/video.h>

namespace webrtc::video {

namespace {

using CountersRef = std::shared_ptr<VideoCounters>;

// With a null name GStreamer assigns a unique one, which the unnamed decoder elements rely on.
GstElement* make(const char* factory, const char* name) { return gst_element_factory_make(factory, name); }

void setIfExists(GstElement* e, const char* property, const char* value) {
  // A property that this element lacks is skipped instead of being set, so no GLib warning about
  // an unknown property appears.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(e), property)) gst_util_set_object_arg(G_OBJECT(e), property, value);
}

void addProbe(GstPad* pad, GstPadProbeType mask, GstPadProbeCallback cb, const CountersRef& counters) {
  // Each probe gets a heap copy of the shared pointer; GStreamer calls the destroy lambda when the
  // probe goes away, dropping that reference.
  gst_pad_add_probe(pad, mask, cb, new CountersRef(counters),
                    [](gpointer p) { delete static_cast<CountersRef*>(p); });
}

void rememberSize(VideoCounters& c, GstEvent* event) {
  GstCaps* caps = nullptr;
  gst_event_parse_caps(event, &caps);
  GstVideoInfo info;
  // Only caps that parse as video info update the size; otherwise the previous width and height
  // stay.
  if (caps && gst_video_info_from_caps(&info, caps)) {
    c.width.store(GST_VIDEO_INFO_WIDTH(&info));
    c.height.store(GST_VIDEO_INFO_HEIGHT(&info));
  }
}

// Monotonic microseconds, the unit countFrame and currentFps expect.
qint64 nowUs() { return g_get_monotonic_time(); }

// Raw side of a codec: frame size from the caps, frames counted.
GstPadProbeReturn rawProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
  // The user data is addProbe's heap CountersRef, so two dereferences reach the counters.
  auto& c = **static_cast<CountersRef*>(data);
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    c.framesIn.fetch_add(1, std::memory_order_relaxed);
  } else if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent* e = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(e) == GST_EVENT_CAPS) rememberSize(c, e);
  }
  return GST_PAD_PROBE_OK;
}

// Encoder output: frames and key frames.
GstPadProbeReturn encodedProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& c = **static_cast<CountersRef*>(data);
  GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info);
  // Encoders flag non-key buffers with DELTA_UNIT, so a buffer without that flag counts as a key
  // frame.
  c.countFrame(nowUs(), !GST_BUFFER_FLAG_IS_SET(b, GST_BUFFER_FLAG_DELTA_UNIT));
  return GST_PAD_PROBE_OK;
}

// An H.264 access unit (byte-stream) whose slices are IDR slices; the first
// slice decides, all slices of a picture have the same kind.
bool isH264KeyFrame(const guint8* p, gsize n) {
  // Looks for the start code 00 00 01 (the four-byte form ends the same way) and reads the NAL
  // type from the low five bits of the next byte. Type 5 is an IDR slice and 1 a non-IDR slice;
  // others such as SPS 7 or PPS 8 are passed over. E.g. 00 00 01 67 … 00 00 01 65 finds 7, then 5,
  // and returns true.
  for (gsize i = 0; i + 3 < n; ++i) {
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
      const int type = p[i + 3] & 0x1f;
      if (type == 5) return true;
      if (type == 1) return false;
      // With the loop's increment this lands on the NAL header byte, so scanning resumes after the
      // start code.
      i += 2;
    }
  }
  // No slice found, as in a buffer of only parameter sets or shorter than four bytes, counts as
  // not key.
  return false;
}

// A VP8 frame: bit 0 of the first byte is 0 on key frames.
bool isVp8KeyFrame(const guint8* p, gsize n) { return n > 0 && (p[0] & 1) == 0; }

// User data of receivedProbe: the counters plus which bitstream check to use, deleted by the
// probe's destroy lambda.
struct ReceivedProbe {
  CountersRef counters;
  bool h264;
};

// Decoder input: frames received whole from the depayloader. Depayloaders do
// not flag key frames reliably; the bitstream says it.
GstPadProbeReturn receivedProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& probe = *static_cast<ReceivedProbe*>(data);
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info);
    probe.counters->framesIn.fetch_add(1, std::memory_order_relaxed);
    GstMapInfo map;
    // If mapping fails the frame is still counted in framesIn but not checked for being key.
    if (gst_buffer_map(b, &map, GST_MAP_READ)) {
      const bool key = probe.h264 ? isH264KeyFrame(map.data, map.size) : isVp8KeyFrame(map.data, map.size);
      gst_buffer_unmap(b, &map);
      if (key) probe.counters->keyFrames.fetch_add(1, std::memory_order_relaxed);
    }
  }
  return GST_PAD_PROBE_OK;
}

// Decoder output: decoded frames and their size.
GstPadProbeReturn decodedProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& c = **static_cast<CountersRef*>(data);
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    // Decoded frames never count as key; on the receiving side keyFrames comes from receivedProbe
    // instead.
    c.countFrame(nowUs(), false);
  } else if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent* e = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(e) == GST_EVENT_CAPS) rememberSize(c, e);
  }
  return GST_PAD_PROBE_OK;
}

GstElement* capsFilter(const char* name, const char* caps) {
  GstElement* f = make("capsfilter", name);
  gst::CapsPtr c(gst_caps_from_string(caps));
  g_object_set(f, "caps", c.get(), nullptr);
  return f;
}

// Takes ownership of the floating bin and every element. If any element is null, all existing ones
// and the bin are released and nullptr is returned with error set. Otherwise the elements are
// added and linked in order. The first element's sink pad and the last element's src pad become
// the bin's ghost pads; an appsink has no src pad, so the decoder bin gets none.
GstElement* finishBin(GstElement* bin, const std::vector<GstElement*>& chain, QString* error) {
  for (GstElement* e : chain) {
    if (!e) {
      for (GstElement* other : chain)
        if (other) gst_object_unref(other);
      gst_object_unref(bin);
      if (error) *error = QStringLiteral("a GStreamer element is missing");
      return nullptr;
    }
  }
  // gst_bin_add takes the floating references, so from here unreffing the bin releases the
  // elements too.
  for (GstElement* e : chain) gst_bin_add(GST_BIN(bin), e);
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    if (!gst_element_link(chain[i], chain[i + 1])) {
      gst_object_unref(bin);
      if (error) *error = QStringLiteral("cannot link %1").arg(QString::fromUtf8(GST_ELEMENT_NAME(chain[i + 1])));
      return nullptr;
    }
  }
  GstPad* sink = gst_element_get_static_pad(chain.front(), "sink");
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink));
  gst_object_unref(sink);
  if (GstPad* src = gst_element_get_static_pad(chain.back(), "src")) {
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(src);
  }
  return bin;
}

}  // namespace

// Lists both codecs' factories, so a check over this list requires H.264 and VP8 support together.
std::vector<const char*> encoderElements() {
  return {"videoconvert", "capsfilter", "queue", "x264enc", "rtph264pay", "vp8enc", "rtpvp8pay"};
}

std::vector<const char*> decoderElements() {
  return {"rtph264depay", "avdec_h264", "rtpvp8depay", "vp8dec", "videoconvert", "capsfilter", "appsink"};
}

// Reads the first caps structure, where RTP caps carry media and encoding-name as strings; e.g.
// media=video with encoding-name=h264 gives "H264".
QString codecOf(const GstCaps* caps) {
  if (!caps || gst_caps_get_size(caps) == 0) return {};
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  const gchar* media = gst_structure_get_string(s, "media");
  const gchar* name = gst_structure_get_string(s, "encoding-name");
  if (!media || g_strcmp0(media, "video") != 0 || !name) return {};
  return QString::fromUtf8(name).toUpper();
}

GstElement* createEncoder(const QString& codec, int payloadType, guint ssrc, const CountersRef& counters,
                          QString* error) {
  // The comparison is exact and case-sensitive, so callers pass the upper-case names that codecOf
  // and sdp::Codec produce.
  const bool h264 = codec == QStringLiteral("H264");
  if (!h264 && codec != QStringLiteral("VP8")) {
    if (error) *error = QStringLiteral("unsupported codec %1").arg(codec);
    return nullptr;
  }
  GstElement* bin = gst_bin_new("encoder");
  GstElement* convert = make("videoconvert", "enc_convert");
  if (convert) g_object_set(convert, "n-threads", 2u, nullptr);
  GstElement* raw = capsFilter("enc_raw", "video/x-raw,format=I420");
  // One frame at most waits for the encoder; a newer one replaces it.
  GstElement* queue = make("queue", "enc_queue");
  if (queue) {
    // Zero for bytes and time lifts those limits, leaving the one-buffer limit as the only one.
    g_object_set(queue, "max-size-buffers", 1u, "max-size-bytes", 0u, "max-size-time", guint64(0), nullptr);
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
  }

  std::vector<GstElement*> chain{convert, raw, queue};
  GstElement* encoder = nullptr;
  if (h264) {
    encoder = make("x264enc", "enc");
    if (encoder) {
      // zerolatency stops x264 from buffering frames, and ultrafast keeps encoding time per frame
      // low.
      gst_util_set_object_arg(G_OBJECT(encoder), "tune", "zerolatency");
      gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
      // Key frames only on request: the receiver asks with PLI/FIR.
      g_object_set(encoder, "bitrate", guint(kMaxBitrate / 1000), "vbv-buf-capacity", 120u, "bframes", 0u,
                   "b-adapt", FALSE, "rc-lookahead", 0, "sync-lookahead", 0, "key-int-max", guint(G_MAXINT),
                   "intra-refresh", FALSE, nullptr);
    }
    // x264enc takes bitrate in kbit/s: 8'000'000 / 1000 gives 8000. A null encoder is still pushed
    // so that finishBin reports the missing element.
    chain.push_back(encoder);
    // Constrained baseline has no B-frames, matching bframes 0; byte-stream is the format the
    // receiving side's key-frame check parses.
    chain.push_back(capsFilter("enc_caps", "video/x-h264,profile=constrained-baseline,stream-format=byte-stream"));
    GstElement* pay = make("rtph264pay", "pay");
    if (pay) {
      // x264 repeats SPS/PPS before every IDR itself. The payloader's own
      // insertion (config-interval -1) puts them before each IDR slice, and
      // with x264's sliced threads the depayloader then splits the picture
      // into two access units.
      g_object_set(pay, "config-interval", 0, "pt", guint(payloadType), "ssrc", ssrc, "mtu", 1200u, nullptr);
      // zero-latency makes the payloader send aggregated NAL units without waiting for more; it is
      // set only when this rtph264pay has the property.
      setIfExists(pay, "aggregate-mode", "zero-latency");
    }
    chain.push_back(pay);
  } else {
    encoder = make("vp8enc", "enc");
    if (encoder) {
      // Real time: fastest speed (slower ones fall below 20 fps at 1080p
      // here), no look-ahead, a short rate-control buffer.
      g_object_set(encoder, "deadline", gint64(1), "cpu-used", 16, "lag-in-frames", 0, "target-bitrate",
                   kMaxBitrate, "threads", 2, "static-threshold", 100, "buffer-size", 1000, "buffer-initial-size",
                   500, "buffer-optimal-size", 600, "undershoot", 100, "overshoot", 15, nullptr);
      // Constant bitrate at kMaxBitrate; vp8enc's target-bitrate is in bit/s, unlike x264enc's
      // kbit/s.
      gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
      gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default+partitions");
      gst_util_set_object_arg(G_OBJECT(encoder), "keyframe-mode", "disabled");
      gst_util_set_object_arg(G_OBJECT(encoder), "token-partitions", "2");
    }
    chain.push_back(encoder);
    GstElement* pay = make("rtpvp8pay", "pay");
    if (pay) {
      g_object_set(pay, "pt", guint(payloadType), "ssrc", ssrc, "mtu", 1200u, nullptr);
      // Writes a 15-bit picture ID into each packet's VP8 payload descriptor.
      gst_util_set_object_arg(G_OBJECT(pay), "picture-id-mode", "15-bit");
    }
    chain.push_back(pay);
  }
  // From here the bin owns the chain; on failure finishBin has already released everything.
  GstElement* result = finishBin(bin, chain, error);
  if (!result) return nullptr;

  // The probes sit on the encoder itself: its sink pad sees raw frames and the caps giving their
  // size, and its src pad sees each encoded frame once.
  GstPad* in = gst_element_get_static_pad(encoder, "sink");
  addProbe(in, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM), rawProbe, counters);
  gst_object_unref(in);
  GstPad* out = gst_element_get_static_pad(encoder, "src");
  addProbe(out, GST_PAD_PROBE_TYPE_BUFFER, encodedProbe, counters);
  gst_object_unref(out);
  return result;
}

GstElement* createDecoder(const QString& codec, const CountersRef& counters, QString* error) {
  const bool h264 = codec == QStringLiteral("H264");
  if (!h264 && codec != QStringLiteral("VP8")) {
    if (error) *error = QStringLiteral("unsupported codec %1").arg(codec);
    return nullptr;
  }
  // Only the decoder and the appsink get fixed names; the others take unique generated names.
  GstElement* bin = gst_bin_new(nullptr);
  std::vector<GstElement*> chain;
  GstElement* decoder = nullptr;
  if (h264) {
    GstElement* depay = make("rtph264depay", nullptr);
    // With request-keyframe set, the depayloader asks upstream for a key frame when it detects
    // lost packets.
    if (depay) g_object_set(depay, "request-keyframe", TRUE, nullptr);
    chain.push_back(depay);
    // Whole frames into the decoder: one buffer is one frame for the counters.
    chain.push_back(capsFilter(nullptr, "video/x-h264,stream-format=byte-stream,alignment=au"));
    decoder = make("avdec_h264", "dec");
    // Slice threads add no delay; frame threads add a frame per thread.
    if (decoder) {
      setIfExists(decoder, "thread-type", "slice");
      g_object_set(decoder, "max-threads", 2, nullptr);
    }
  } else {
    // A null rtpvp8depay is pushed as it is, so finishBin reports the missing element.
    chain.push_back(make("rtpvp8depay", nullptr));
    decoder = make("vp8dec", "dec");
    if (decoder) g_object_set(decoder, "threads", 2u, nullptr);
  }
  if (decoder) {
    // Ask the sender for a key frame when the picture is broken; never give up on errors.
    setIfExists(decoder, "automatic-request-sync-points", "true");
    setIfExists(decoder, "max-errors", "-1");
  }
  chain.push_back(decoder);
  GstElement* convert = make("videoconvert", nullptr);
  if (convert) g_object_set(convert, "n-threads", 2u, nullptr);
  chain.push_back(convert);
  chain.push_back(capsFilter(nullptr, "video/x-raw,format=BGRx"));
  GstElement* sink = make("appsink", "frames");
  if (sink)
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, "emit-signals", FALSE, "enable-last-sample",
                 FALSE, "qos", FALSE, nullptr);
  chain.push_back(sink);
  GstElement* result = finishBin(bin, chain, error);
  if (!result) return nullptr;

  GstPad* in = gst_element_get_static_pad(decoder, "sink");
  // Buffer-only probe; its ReceivedProbe is freed by the lambda when the probe is removed.
  gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, receivedProbe, new ReceivedProbe{counters, h264},
                    [](gpointer p) { delete static_cast<ReceivedProbe*>(p); });
  gst_object_unref(in);
  GstPad* out = gst_element_get_static_pad(decoder, "src");
  // Decoded buffers and caps on the decoder's src pad give the frame count, frame rate and decoded
  // size.
  addProbe(out, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM), decodedProbe,
           counters);
  gst_object_unref(out);
  return result;
}

}  // namespace webrtc::video
