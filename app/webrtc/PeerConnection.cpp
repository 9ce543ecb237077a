#include "webrtc/PeerConnection.h"

#include "webrtc/ConnectionLiveness.h"
#include "webrtc/DataChannel.h"
#include "webrtc/DataChannelLink.h"
#include "webrtc/GstSupport.h"
#include "webrtc/IceServers.h"
#include "webrtc/ScreenCapture.h"
#include "webrtc/Sdp.h"
#include "webrtc/VideoBranches.h"
#include "webrtc/VideoCounters.h"

#include <gst/app/gstappsink.h>
#include <gst/rtp/gstrtcpbuffer.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace webrtc {

Q_LOGGING_CATEGORY(lcPeer, "zelvano.webrtc.peer")

namespace {

// Jitter buffer of both sides: enough to wait for a retransmission on a good
// path, far below webrtcbin's default 200 ms.
constexpr guint kLatencyMs = 20;

// Offered video payload types (dynamic range).
constexpr int kVp8Payload = 96;
constexpr int kH264Payload = 102;

// RTCP APP packets between two of our peers: the sender tells the receiver
// the round-trip time it measured (the receiver of a one-way stream cannot
// measure it), and a closing peer says so at once. Other stacks ignore them.
constexpr char kAppName[] = "ZLVN";
constexpr guint kRoundTripSubtype = 1;
constexpr guint kLeavingSubtype = 2;

// A closing peer keeps its pipeline until its goodbyes (the RTCP packet, SCTP
// stream resets) are out: at least the first, at most the second. Early RTCP
// is not always allowed; the next regular one comes within a second.
constexpr int kGoodbyeMinMs = 100;
constexpr int kGoodbyeMaxMs = 1500;

PeerConnection::State fromGst(GstWebRTCPeerConnectionState s) {
  switch (s) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW:
      return PeerConnection::State::New;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
      return PeerConnection::State::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
      return PeerConnection::State::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
      return PeerConnection::State::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
      return PeerConnection::State::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
      return PeerConnection::State::Closed;
  }
  return PeerConnection::State::New;
}

GstWebRTCSDPType sdpType(const QString& type) {
  if (type == QStringLiteral("offer")) return GST_WEBRTC_SDP_TYPE_OFFER;
  if (type == QStringLiteral("answer")) return GST_WEBRTC_SDP_TYPE_ANSWER;
  if (type == QStringLiteral("pranswer")) return GST_WEBRTC_SDP_TYPE_PRANSWER;
  if (type == QStringLiteral("rollback")) return GST_WEBRTC_SDP_TYPE_ROLLBACK;
  throw Error("unknown session description type: " + type.toStdString());
}

// GStreamer's description, or Error when the text is not SDP.
GstWebRTCSessionDescription* toGst(const SessionDescription& d) {
  const GstWebRTCSDPType type = sdpType(d.type);
  GstSDPMessage* msg = nullptr;
  gst_sdp_message_new(&msg);
  const QByteArray text = d.sdp.toUtf8();
  if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()), guint(text.size()), msg) !=
          GST_SDP_OK ||
      gst_sdp_message_medias_len(msg) == 0) {
    gst_sdp_message_free(msg);
    throw Error("not a session description");
  }
  return gst_webrtc_session_description_new(type, msg);
}

SessionDescription fromGst(const GstWebRTCSessionDescription* d) {
  gchar* text = gst_sdp_message_as_text(d->sdp);
  SessionDescription r{QString::fromUtf8(gst_webrtc_sdp_type_to_string(d->type)), QString::fromUtf8(text)};
  g_free(text);
  return r;
}

const char* kFeedback = "rtcp-fb-nack=(boolean)true,rtcp-fb-nack-pli=(boolean)true,rtcp-fb-ccm-fir=(boolean)true";

gst::CapsPtr sendCodecPreferences(guint ssrc) {
  // VP8 first: a peer that only knows VP8 then keeps the line (and with it the
  // bundled data channels). The answerer's order decides the codec.
  const QString caps = QStringLiteral(
                           "application/x-rtp,media=video,encoding-name=VP8,payload=%1,clock-rate=90000,%3,"
                           "ssrc=(uint)%4;"
                           "application/x-rtp,media=video,encoding-name=H264,payload=%2,clock-rate=90000,"
                           "packetization-mode=(string)1,profile-level-id=(string)42e01f,"
                           "level-asymmetry-allowed=(string)1,%3,ssrc=(uint)%4")
                           .arg(kVp8Payload)
                           .arg(kH264Payload)
                           .arg(QLatin1String(kFeedback))
                           .arg(ssrc);
  return gst::CapsPtr(gst_caps_from_string(caps.toUtf8().constData()));
}

gst::CapsPtr receiveCodecPreferences(const QStringList& codecs) {
  GstCaps* caps = gst_caps_new_empty();
  for (const QString& c : codecs) {
    const QString name = c.toUpper();
    QString s;
    if (name == QStringLiteral("H264"))
      s = QStringLiteral(
              "application/x-rtp,media=video,encoding-name=H264,clock-rate=90000,packetization-mode=(string)1,%1")
              .arg(QLatin1String(kFeedback));
    else if (name == QStringLiteral("VP8"))
      s = QStringLiteral("application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000,%1")
              .arg(QLatin1String(kFeedback));
    else
      continue;
    gst_caps_append(caps, gst_caps_from_string(s.toUtf8().constData()));
  }
  return gst::CapsPtr(caps);
}

QString camelCase(const char* name) {
  const QString n = QString::fromUtf8(name);
  QString r;
  r.reserve(n.size());
  bool upper = false;
  for (QChar ch : n) {
    if (ch == '-' || ch == '_') {
      upper = true;
      continue;
    }
    r.append(upper ? ch.toUpper() : ch);
    upper = false;
  }
  return r;
}

QVariant toVariant(const GValue* v) {
  const GType t = G_VALUE_TYPE(v);
  switch (G_TYPE_FUNDAMENTAL(t)) {
    case G_TYPE_BOOLEAN:
      return bool(g_value_get_boolean(v));
    case G_TYPE_INT:
      return g_value_get_int(v);
    case G_TYPE_UINT:
      return g_value_get_uint(v);
    case G_TYPE_INT64:
      return qint64(g_value_get_int64(v));
    case G_TYPE_UINT64:
      return quint64(g_value_get_uint64(v));
    case G_TYPE_DOUBLE:
      return g_value_get_double(v);
    case G_TYPE_FLOAT:
      return double(g_value_get_float(v));
    case G_TYPE_STRING:
      return QString::fromUtf8(g_value_get_string(v));
    case G_TYPE_ENUM: {
      GEnumClass* klass = G_ENUM_CLASS(g_type_class_ref(t));
      GEnumValue* ev = g_enum_get_value(klass, g_value_get_enum(v));
      QVariant r = ev ? QVariant(QString::fromUtf8(ev->value_nick)) : QVariant(g_value_get_enum(v));
      g_type_class_unref(klass);
      return r;
    }
    default:
      return {};
  }
}

// One webrtcbin statistics structure with W3C field names.
QVariantMap toReport(const GstStructure* s) {
  QVariantMap m;
  const int n = gst_structure_n_fields(s);
  for (int i = 0; i < n; ++i) {
    const char* name = gst_structure_nth_field_name(s, i);
    QVariant value = toVariant(gst_structure_get_value(s, name));
    if (value.isValid()) m.insert(camelCase(name), value);
  }
  return m;
}

// The sender's frame-rate limit applies whatever the source asks for.
ScreenSource limited(ScreenSource s) {
  s.maxFps = std::clamp(s.maxFps, 1, video::kMaxFps);
  return s;
}

// A channel reference on its way to the main thread; released if it never
// gets there.
struct ChannelRef {
  gpointer channel;
  explicit ChannelRef(gpointer c) : channel(c) {}
  ~ChannelRef() {
    if (channel) g_object_unref(channel);
  }
  gpointer take() { return std::exchange(channel, nullptr); }
};

// Everything GStreamer that outlives close() by the goodbye delay. Whoever
// drops the last reference stops the pipeline.
struct Pipeline {
  GstElement* pipeline = nullptr;
  GstElement* webrtcbin = nullptr;  // owned by the pipeline
  GstPad* requestedPad = nullptr;   // ref; a sink pad we requested
  GObject* session = nullptr;       // ref; the RTP session (bundle: one)

  ~Pipeline() {
    if (!pipeline) return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (requestedPad) {
      gst_element_release_request_pad(webrtcbin, requestedPad);
      gst_object_unref(requestedPad);
    }
    if (session) g_object_unref(session);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
  }
};

}  // namespace

struct PeerConnection::Private {
  Configuration configuration;
  Role role = Role::Sender;
  std::shared_ptr<Bridge> bridge;
  std::shared_ptr<Pipeline> gst = std::make_shared<Pipeline>();
  GstElement* webrtcbin = nullptr;  // owned by the pipeline
  std::vector<std::pair<gpointer, gulong>> handlers;  // signal handlers to drop on close
  State state = State::New;
  bool closed = false;
  bool playing = false;
  bool everConnected = false;
  std::optional<SessionDescription> local;
  std::optional<SessionDescription> remote;
  QStringList offerMids;  // m-line index -> mid of the offer
  std::vector<std::weak_ptr<gst::Promise::State>> pending;
  std::unique_ptr<ConnectionLiveness> liveness;
  QTimer watchdog;
  QSet<GstElement*> watchedSources;  // nicesrc elements with an activity probe
  bool sctpWatched = false;

  // Sending side.
  std::optional<ScreenSource> screen;
  GstWebRTCRTPTransceiver* transceiver = nullptr;  // ref
  guint ssrc = 0;
  GstElement* capture = nullptr;  // in the pipeline
  GstElement* encoder = nullptr;  // in the pipeline
  QString codec;

  // Receiving side: set from the streaming thread, handed over by post.
  GstElement* appsink = nullptr;  // ref
  GstElement* decoder = nullptr;  // ref; the decoder branch

  GstElement* pipeline() const { return gst->pipeline; }

  void setPlaying() {
    if (playing || closed) return;
    playing = true;
    if (gst_element_set_state(pipeline(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      qCWarning(lcPeer) << "pipeline refused to start";
    watchdog.start();
  }

  template <class F>
  void emitWithPromise(F emitter, gst::Promise& promise) {
    std::erase_if(pending, [](const auto& w) { return w.expired(); });
    pending.push_back(promise.state());
    emitter(promise.get());
  }

  template <class T>
  void connect(gpointer instance, const char* signal, GCallback cb, const std::shared_ptr<T>& data) {
    handlers.emplace_back(g_object_ref(instance), gst::connect(instance, signal, cb, data));
  }
};

// Shared with GStreamer's threads. Only atomics are touched there; `owner` is
// read on the main thread only.
struct PeerConnection::Bridge {
  QPointer<PeerConnection> owner;
  std::atomic<bool> framePending{false};
  std::atomic<bool> receivingVideo{false};
  std::atomic<qint64> lastReceivedUs{0};
  std::atomic<quint32> roundTripUs{0};
  std::atomic<guint> ssrc{0};
  std::atomic<bool> leaving{false};
  // Feedback the sending side received (webrtcbin reports none of it).
  std::atomic<quint32> firReceived{0};
  std::atomic<quint32> pliReceived{0};
  std::atomic<quint32> nackReceived{0};
  std::atomic<bool> goodbyeSent{false};
  bool sendsRoundTrip = false;  // set before the RTCP handlers are connected
  std::shared_ptr<VideoCounters> sent = std::make_shared<VideoCounters>();
  std::shared_ptr<VideoCounters> received = std::make_shared<VideoCounters>();

  // Runs `f` with the connection on the main thread unless it is gone by then.
  template <class F>
  static void deliver(const std::shared_ptr<Bridge>& b, F f) {
    gst::post([b, f = std::move(f)] {
      if (PeerConnection* pc = b->owner) f(pc);
    });
  }

  static void onNegotiationNeeded(GstElement*, gpointer data) {
    // webrtcbin also fires it after the answer; only the first offer matters.
    deliver(gst::shared<Bridge>(data), [](PeerConnection* pc) {
      if (!pc->d->local && !pc->d->closed) emit pc->negotiationNeeded();
    });
  }
  static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    const QString text = QString::fromUtf8(candidate ? candidate : "");
    deliver(gst::shared<Bridge>(data), [mline, text](PeerConnection* pc) { pc->onLocalCandidate(int(mline), text); });
  }
  static void onStateNotify(GObject*, GParamSpec*, gpointer data) {
    deliver(gst::shared<Bridge>(data), [](PeerConnection* pc) { pc->updateState(); });
  }
  static void onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
    // Connected here, on the stack's thread, so that no message of the new
    // channel is emitted before someone listens.
    auto link = DataChannelLink::attach(channel);
    auto ref = std::make_shared<ChannelRef>(g_object_ref(channel));
    deliver(gst::shared<Bridge>(data), [ref, link](PeerConnection* pc) { pc->onRemoteChannel(ref->take(), link); });
  }
  static void onPadAdded(GstElement* webrtcbin, GstPad* pad, gpointer data);
  static GstFlowReturn onNewSample(GstAppSink*, gpointer data) {
    // One notification at a time: the main thread takes the newest sample.
    auto b = gst::shared<Bridge>(data);
    if (!b->framePending.exchange(true)) deliver(b, [](PeerConnection* pc) { pc->onFrameReady(); });
    return GST_FLOW_OK;
  }
  static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_QOS:
        // The decoder reports every frame it drops.
        if (g_strcmp0(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), "dec") == 0) {
          GstFormat format = GST_FORMAT_UNDEFINED;
          guint64 processed = 0, dropped = 0;
          gst_message_parse_qos_stats(message, &format, &processed, &dropped);
          if (format == GST_FORMAT_BUFFERS || format == GST_FORMAT_DEFAULT)
            gst::data<Bridge>(data).received->dropped.store(dropped, std::memory_order_relaxed);
        }
        break;
      case GST_MESSAGE_ERROR:
      case GST_MESSAGE_WARNING:
      case GST_MESSAGE_LATENCY: {
        gst_message_ref(message);
        auto b = gst::shared<Bridge>(data);
        gst::post([b, message] {
          if (PeerConnection* pc = b->owner) pc->onBusMessage(message);
          gst_message_unref(message);
        });
        break;
      }
      default:
        break;
    }
    return GST_BUS_DROP;
  }
  static GstPadProbeReturn onReceived(GstPad*, GstPadProbeInfo*, gpointer data) {
    (*static_cast<std::shared_ptr<Bridge>*>(data))->lastReceivedUs.store(g_get_monotonic_time(),
                                                                        std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
  }
  static void onBye(GstElement*, guint, guint, gpointer data) {
    deliver(gst::shared<Bridge>(data), [](PeerConnection* pc) { pc->onRemoteLeft(); });
  }
  static void onSctpState(GObject* transport, GParamSpec*, gpointer data) {
    GstWebRTCSCTPTransportState s = GST_WEBRTC_SCTP_TRANSPORT_STATE_NEW;
    g_object_get(transport, "state", &s, nullptr);
    if (s == GST_WEBRTC_SCTP_TRANSPORT_STATE_CLOSED)
      deliver(gst::shared<Bridge>(data), [](PeerConnection* pc) { pc->onRemoteLeft(); });
  }
  // Appends our APP packets to outgoing RTCP.
  static gboolean onSendingRtcp(GObject*, GstBuffer* buffer, gboolean, gpointer data) {
    auto& b = gst::data<Bridge>(data);
    const bool leaving = b.leaving.load();
    const quint32 rtt = b.roundTripUs.load(std::memory_order_relaxed);
    if (!leaving && (rtt == 0 || !b.sendsRoundTrip)) return FALSE;
    GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
    if (!gst_rtcp_buffer_map(buffer, GST_MAP_READWRITE, &rtcp)) return FALSE;
    GstRTCPPacket packet;
    if (gst_rtcp_buffer_add_packet(&rtcp, GST_RTCP_TYPE_APP, &packet)) {
      gst_rtcp_packet_app_set_subtype(&packet, leaving ? kLeavingSubtype : kRoundTripSubtype);
      gst_rtcp_packet_app_set_ssrc(&packet, b.ssrc.load(std::memory_order_relaxed));
      gst_rtcp_packet_app_set_name(&packet, kAppName);
      if (gst_rtcp_packet_app_set_data_length(&packet, 1))
        GST_WRITE_UINT32_BE(gst_rtcp_packet_app_get_data(&packet), leaving ? 0 : rtt);
    }
    gst_rtcp_buffer_unmap(&rtcp);
    if (leaving) b.goodbyeSent = true;
    return leaving;
  }
  static void onFeedback(GObject*, guint type, guint fbtype, guint, guint, GstBuffer*, gpointer data) {
    auto& b = gst::data<Bridge>(data);
    if (type == GST_RTCP_TYPE_PSFB && fbtype == GST_RTCP_PSFB_TYPE_PLI) ++b.pliReceived;
    if (type == GST_RTCP_TYPE_PSFB && fbtype == GST_RTCP_PSFB_TYPE_FIR) ++b.firReceived;
    if (type == GST_RTCP_TYPE_RTPFB && fbtype == GST_RTCP_RTPFB_TYPE_NACK) ++b.nackReceived;
  }
  static void onAppRtcp(GObject*, guint subtype, guint, const gchar* name, GstBuffer* payload, gpointer data) {
    if (g_strcmp0(name, kAppName) != 0) return;
    auto b = gst::shared<Bridge>(data);
    guint8 bytes[4];
    if (subtype == kRoundTripSubtype && payload && gst_buffer_extract(payload, 0, bytes, 4) == 4)
      b->roundTripUs.store(GST_READ_UINT32_BE(bytes), std::memory_order_relaxed);
    else if (subtype == kLeavingSubtype)
      deliver(b, [](PeerConnection* pc) { pc->onRemoteLeft(); });
  }
};

void PeerConnection::Bridge::onPadAdded(GstElement* webrtcbin, GstPad* pad, gpointer data) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  auto b = gst::shared<Bridge>(data);
  GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(webrtcbin));
  if (!pipeline) return;
  gst::CapsPtr caps(gst_pad_get_current_caps(pad));
  if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
  const QString codec = video::codecOf(caps.get());
  // Linked here, in the stack's thread, as a dynamic pad must be; only
  // GStreamer objects are touched. Anything but the first video goes to a
  // fakesink.
  QString error;
  GstElement* branch = nullptr;
  if (!codec.isEmpty() && !b->receivingVideo.exchange(true)) {
    branch = video::createDecoder(codec, b->received, &error);
    if (branch) {
      GstElement* sink = gst_bin_get_by_name(GST_BIN(branch), "frames");
      GstAppSinkCallbacks callbacks{};
      callbacks.new_sample = &Bridge::onNewSample;
      gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Bridge>(b),
                                 [](gpointer p) { delete static_cast<std::shared_ptr<Bridge>*>(p); });
      // Posted before the first sample can be.
      auto hold = [](GstElement* e) {
        return std::shared_ptr<GstElement>(GST_ELEMENT(gst_object_ref(e)), [](GstElement* x) { gst_object_unref(x); });
      };
      deliver(b, [sinkRef = hold(sink), binRef = hold(branch), codec](PeerConnection* pc) {
        if (!pc->d->closed && !pc->d->appsink) {
          pc->d->appsink = GST_ELEMENT(gst_object_ref(sinkRef.get()));
          pc->d->decoder = GST_ELEMENT(gst_object_ref(binRef.get()));
          pc->d->codec = codec;
        }
      });
      gst_object_unref(sink);
    }
  }
  if (!branch) {
    if (!error.isEmpty()) deliver(b, [error](PeerConnection* pc) { emit pc->mediaError(error); });
    branch = gst_element_factory_make("fakesink", nullptr);
    g_object_set(branch, "sync", FALSE, "async", FALSE, nullptr);
  }
  gst_bin_add(GST_BIN(pipeline), branch);
  GstPad* sinkPad = gst_element_get_static_pad(branch, "sink");
  if (gst_pad_link(pad, sinkPad) != GST_PAD_LINK_OK)
    deliver(b, [](PeerConnection* pc) { emit pc->mediaError(QStringLiteral("cannot link the received video")); });
  gst_object_unref(sinkPad);
  gst_element_sync_state_with_parent(branch);
  // The key frame may have gone by before the decoder existed: ask for one.
  gst_pad_send_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
  gst_object_unref(pipeline);
}

const char* toString(PeerConnection::State state) {
  switch (state) {
    case PeerConnection::State::New:
      return "new";
    case PeerConnection::State::Connecting:
      return "connecting";
    case PeerConnection::State::Connected:
      return "connected";
    case PeerConnection::State::Disconnected:
      return "disconnected";
    case PeerConnection::State::Failed:
      return "failed";
    case PeerConnection::State::Closed:
      return "closed";
  }
  return "?";
}

PeerConnection::PeerConnection(Configuration configuration, Role role, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
  std::vector<const char*> needed{"webrtcbin", "rtpbin", "nicesrc", "nicesink", "dtlssrtpenc", "sctpenc"};
  const auto more = role == Role::Sender ? video::encoderElements() : video::decoderElements();
  needed.insert(needed.end(), more.begin(), more.end());
  if (role == Role::Sender) {
    const auto cap = capture::requiredElements();
    needed.insert(needed.end(), cap.begin(), cap.end());
  }
  gst::require(needed);

  d->configuration = std::move(configuration);
  d->role = role;
  d->bridge = std::make_shared<Bridge>();
  d->bridge->owner = this;
  d->liveness =
      std::make_unique<ConnectionLiveness>(d->configuration.disconnectedAfter, d->configuration.failedAfter);
  d->watchdog.setInterval(250);
  connect(&d->watchdog, &QTimer::timeout, this, &PeerConnection::checkActivity);

  d->gst->pipeline = gst_pipeline_new(nullptr);
  gst_object_ref_sink(d->gst->pipeline);
  d->webrtcbin = d->gst->webrtcbin = gst_element_factory_make("webrtcbin", "webrtc");
  gst_bin_add(GST_BIN(d->pipeline()), d->webrtcbin);
  gst_util_set_object_arg(G_OBJECT(d->webrtcbin), "bundle-policy", "max-bundle");
  g_object_set(d->webrtcbin, "latency", kLatencyMs, nullptr);

  const GstIceServers servers = toGstIceServers(d->configuration.iceServers);
  if (!servers.stunServer.isEmpty())
    g_object_set(d->webrtcbin, "stun-server", servers.stunServer.toUtf8().constData(), nullptr);
  for (const QString& turn : servers.turnServers) {
    gboolean ok = FALSE;
    g_signal_emit_by_name(d->webrtcbin, "add-turn-server", turn.toUtf8().constData(), &ok);
    if (!ok) qCWarning(lcPeer) << "TURN server refused";
  }

  // Restricted ICE (ZELVANO_ICE_ADRESLERI): candidates on exactly those
  // addresses, UDP only, no UPnP (it multicasts on the local network).
  const QStringList addresses = restrictedIceAddresses();
  GObject* ice = nullptr;
  g_object_get(d->webrtcbin, "ice-agent", &ice, nullptr);
  if (ice) {
    for (const QString& a : addresses) {
      gboolean ok = FALSE;
      g_signal_emit_by_name(ice, "add-local-ip-address", a.toUtf8().constData(), &ok);
      if (!ok) qCWarning(lcPeer) << "ICE address refused:" << a;
    }
    if (!addresses.isEmpty()) g_object_set(ice, "ice-tcp", FALSE, nullptr);
    GObject* agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) g_object_get(ice, "agent", &agent, nullptr);
    if (agent) {
      // Keep-alives that expect an answer: a peer that went away turns ICE
      // to failed instead of leaving it "connected" for ever.
      g_object_set(agent, "keepalive-conncheck", TRUE, nullptr);
      if (!addresses.isEmpty()) g_object_set(agent, "upnp", FALSE, nullptr);
      g_object_unref(agent);
    }
    g_object_unref(ice);
  }

  gpointer w = d->webrtcbin;
  d->connect(w, "on-negotiation-needed", G_CALLBACK(Bridge::onNegotiationNeeded), d->bridge);
  d->connect(w, "on-ice-candidate", G_CALLBACK(Bridge::onIceCandidate), d->bridge);
  d->connect(w, "notify::connection-state", G_CALLBACK(Bridge::onStateNotify), d->bridge);
  d->connect(w, "on-data-channel", G_CALLBACK(Bridge::onDataChannel), d->bridge);
  d->connect(w, "pad-added", G_CALLBACK(Bridge::onPadAdded), d->bridge);

  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(d->pipeline()));
  gst_bus_set_sync_handler(bus, &Bridge::onBusMessage, new std::shared_ptr<Bridge>(d->bridge),
                           [](gpointer p) { delete static_cast<std::shared_ptr<Bridge>*>(p); });
  gst_object_unref(bus);

  // READY: data channels and transceivers are set up before the pipeline
  // plays, so that the first offer carries them.
  if (gst_element_set_state(d->pipeline(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
    close();
    throw Error("webrtcbin could not be started");
  }

  if (role == Role::Receiver) {
    // Our codec order, matched to the offer's video line; the answer lists
    // only these, in this order.
    gst::CapsPtr prefs = receiveCodecPreferences(d->configuration.videoCodecs);
    GstWebRTCRTPTransceiver* t = nullptr;
    g_signal_emit_by_name(d->webrtcbin, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, prefs.get(),
                          &t);
    if (t) {
      g_object_set(t, "do-nack", TRUE, nullptr);
      gst_object_unref(t);
    }
  }
}

PeerConnection::~PeerConnection() {
  close();
  d->bridge->owner = nullptr;
}

PeerConnection::Role PeerConnection::role() const { return d->role; }
PeerConnection::State PeerConnection::connectionState() const { return d->state; }
std::optional<SessionDescription> PeerConnection::localDescription() const { return d->local; }
std::optional<SessionDescription> PeerConnection::remoteDescription() const { return d->remote; }
QString PeerConnection::videoCodec() const { return d->codec; }

QCoro::Task<SessionDescription> PeerConnection::createOffer() { return createDescription(QStringLiteral("offer")); }

QCoro::Task<SessionDescription> PeerConnection::createAnswer() { return createDescription(QStringLiteral("answer")); }

// "offer" or "answer": webrtcbin's "create-<kind>" signal answers with a field of that name.
QCoro::Task<SessionDescription> PeerConnection::createDescription(QString kind) {
  if (d->closed) throw Error("connection closed");
  d->setPlaying();
  gst::Promise promise;
  GstElement* w = d->webrtcbin;
  const QByteArray signal = "create-" + kind.toLatin1();
  d->emitWithPromise([w, signal](GstPromise* p) { g_signal_emit_by_name(w, signal.constData(), nullptr, p); }, promise);
  gst::StructurePtr reply = co_await promise;
  GstWebRTCSessionDescription* description = nullptr;
  const QByteArray field = kind.toLatin1();
  if (reply) gst_structure_get(reply.get(), field.constData(), GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
  if (!description) throw Error(("no " + kind + " was created").toStdString());
  SessionDescription r = fromGst(description);
  gst_webrtc_session_description_free(description);
  co_return r;
}

QCoro::Task<void> PeerConnection::setLocalDescription(SessionDescription description) {
  if (d->closed) throw Error("connection closed");
  GstWebRTCSessionDescription* desc = toGst(description);
  if (description.type == QStringLiteral("offer")) d->offerMids = sdp::mids(description.sdp);
  d->setPlaying();
  gst::Promise promise;
  GstElement* w = d->webrtcbin;
  d->emitWithPromise([w, desc](GstPromise* p) { g_signal_emit_by_name(w, "set-local-description", desc, p); },
                     promise);
  gst_webrtc_session_description_free(desc);
  co_await promise;
  d->local = description;
  hookTransport();
}

QCoro::Task<void> PeerConnection::setRemoteDescription(SessionDescription description) {
  if (d->closed) throw Error("connection closed");
  GstWebRTCSessionDescription* desc = toGst(description);
  if (description.type == QStringLiteral("offer")) d->offerMids = sdp::mids(description.sdp);
  d->setPlaying();
  gst::Promise promise;
  GstElement* w = d->webrtcbin;
  d->emitWithPromise([w, desc](GstPromise* p) { g_signal_emit_by_name(w, "set-remote-description", desc, p); },
                     promise);
  gst_webrtc_session_description_free(desc);
  co_await promise;
  d->remote = description;
  if (description.type == QStringLiteral("answer") && d->screen && !d->encoder) startSending();
  hookTransport();
}

void PeerConnection::addIceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex) {
  if (d->closed) return;
  QString c = candidate.trimmed();
  if (c.startsWith(QStringLiteral("a="))) c = c.mid(2);
  if (c.isEmpty()) return;
  int index = sdpMLineIndex;
  if (index < 0) index = int(d->offerMids.indexOf(sdpMid));
  if (index < 0) index = 0;
  g_signal_emit_by_name(d->webrtcbin, "add-ice-candidate", guint(index), c.toUtf8().constData());
}

DataChannel* PeerConnection::createDataChannel(const QString& label) {
  if (d->closed) throw Error("connection closed");
  if (d->local) qCWarning(lcPeer) << "data channel" << label << "created after the offer";
  GstWebRTCDataChannel* channel = nullptr;
  g_signal_emit_by_name(d->webrtcbin, "create-data-channel", label.toUtf8().constData(), nullptr, &channel);
  if (!channel) throw Error("data channel could not be created");
  auto link = DataChannelLink::attach(channel);
  return new DataChannel(channel, std::move(link), this);
}

void PeerConnection::onRemoteChannel(void* channel, std::shared_ptr<DataChannelLink> link) {
  if (d->closed) {
    link->detach(static_cast<GstWebRTCDataChannel*>(channel));
    g_object_unref(channel);
    return;
  }
  auto* c = new DataChannel(channel, std::move(link), this);
  emit dataChannel(c);
}

void PeerConnection::addScreenSource(const ScreenSource& source) {
  if (d->closed) throw Error("connection closed");
  if (d->role != Role::Sender) throw Error("only the sending side captures the screen");
  if (d->transceiver) throw Error("a screen source exists already");
  d->screen = source;
  d->ssrc = g_random_int();
  d->bridge->ssrc = d->ssrc;
  gst::CapsPtr prefs = sendCodecPreferences(d->ssrc);
  g_signal_emit_by_name(d->webrtcbin, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, prefs.get(),
                        &d->transceiver);
  if (!d->transceiver) throw Error("video transceiver could not be added");
  // Retransmissions are only honoured when the offer names our SSRC (above).
  g_object_set(d->transceiver, "do-nack", TRUE, nullptr);
}

void PeerConnection::startSending() {
  const auto chosen = sdp::firstVideoCodec(d->remote->sdp, d->local ? d->local->sdp : QString());
  if (!chosen) {
    qCWarning(lcPeer) << "the answer accepts no video";
    return;
  }
  // The sink pad webrtcbin made for our transceiver when the answer was set;
  // requesting another would add a second transceiver.
  GstPad* sinkPad = nullptr;
  GstIterator* it = gst_element_iterate_sink_pads(d->webrtcbin);
  GValue item = G_VALUE_INIT;
  while (!sinkPad && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* pad = GST_PAD(g_value_get_object(&item));
    GstWebRTCRTPTransceiver* t = nullptr;
    g_object_get(pad, "transceiver", &t, nullptr);
    if (t == d->transceiver) sinkPad = GST_PAD(gst_object_ref(pad));
    if (t) gst_object_unref(t);
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  if (!sinkPad) {
    sinkPad = gst_element_request_pad_simple(d->webrtcbin, "sink_%u");
    d->gst->requestedPad = sinkPad ? GST_PAD(gst_object_ref(sinkPad)) : nullptr;
  }
  if (!sinkPad) {
    emit mediaError(QStringLiteral("no video input on webrtcbin"));
    return;
  }

  QString error;
  GstElement* encoder = video::createEncoder(chosen->name, chosen->payloadType, d->ssrc, d->bridge->sent, &error);
  GstElement* capture = encoder ? capture::create(limited(*d->screen), &error) : nullptr;
  if (!encoder || !capture) {
    if (encoder) gst_object_unref(encoder);
    gst_object_unref(sinkPad);
    emit mediaError(error);
    return;
  }
  gst_bin_add_many(GST_BIN(d->pipeline()), capture, encoder, nullptr);
  GstPad* encoderOut = gst_element_get_static_pad(encoder, "src");
  const GstPadLinkReturn linked = gst_pad_link(encoderOut, sinkPad);
  gst_object_unref(encoderOut);
  gst_object_unref(sinkPad);
  if (linked != GST_PAD_LINK_OK || !gst_element_link(capture, encoder)) {
    gst_bin_remove_many(GST_BIN(d->pipeline()), capture, encoder, nullptr);
    emit mediaError(QStringLiteral("cannot link the video sender"));
    return;
  }
  d->encoder = encoder;
  d->capture = capture;
  d->codec = chosen->name;
  gst_element_sync_state_with_parent(encoder);
  gst_element_sync_state_with_parent(capture);
}

bool PeerConnection::replaceScreenSource(const ScreenSource& source) {
  if (d->closed || !d->screen) return false;
  d->screen = source;
  if (!d->capture) return true;  // used when the answer arrives
  QString error;
  GstElement* fresh = capture::create(limited(source), &error);
  if (!fresh) {
    emit mediaError(error);
    return false;
  }
  // Stop and drop the old capture; the encoder and the RTP stream carry on
  // (a new size reconfigures the encoder, which starts with a key frame).
  gst_element_set_locked_state(d->capture, TRUE);
  gst_element_set_state(d->capture, GST_STATE_NULL);
  gst_element_unlink(d->capture, d->encoder);
  gst_bin_remove(GST_BIN(d->pipeline()), d->capture);
  d->capture = fresh;
  gst_bin_add(GST_BIN(d->pipeline()), fresh);
  if (!gst_element_link(fresh, d->encoder)) {
    emit mediaError(QStringLiteral("cannot link the new capture"));
    return false;
  }
  gst_element_sync_state_with_parent(fresh);
  return true;
}

void PeerConnection::requestKeyFrame() {
  if (d->closed) return;
  if (d->encoder) {
    // Into the encoder, as a request from the network would arrive.
    if (GstElement* enc = gst_bin_get_by_name(GST_BIN(d->encoder), "enc")) {
      GstPad* pad = gst_element_get_static_pad(enc, "src");
      gst_pad_send_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
      gst_object_unref(pad);
      gst_object_unref(enc);
    }
  } else if (d->decoder) {
    // Upstream into webrtcbin, whose RTP session turns it into FIR/PLI.
    GstPad* pad = gst_element_get_static_pad(d->decoder, "sink");
    gst_pad_push_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(pad);
  }
}

void PeerConnection::hookTransport() {
  if (d->closed) return;
  // Activity: every packet that arrives on an ICE transport.
  GstIterator* it = gst_bin_iterate_all_by_element_factory_name(GST_BIN(d->webrtcbin), "nicesrc");
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* e = GST_ELEMENT(g_value_get_object(&item));
    if (!d->watchedSources.contains(e)) {
      d->watchedSources.insert(e);
      GstPad* pad = gst_element_get_static_pad(e, "src");
      gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                        &Bridge::onReceived, new std::shared_ptr<Bridge>(d->bridge),
                        [](gpointer p) { delete static_cast<std::shared_ptr<Bridge>*>(p); });
      gst_object_unref(pad);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);

  if (!d->sctpWatched) {
    GObject* sctp = nullptr;
    g_object_get(d->webrtcbin, "sctp-transport", &sctp, nullptr);
    if (sctp) {
      d->sctpWatched = true;
      d->connect(sctp, "notify::state", G_CALLBACK(Bridge::onSctpState), d->bridge);
      g_object_unref(sctp);
    }
  }

  if (!d->gst->session) {
    GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(d->webrtcbin), "rtpbin");
    GObject* session = nullptr;
    if (rtpbin) g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
    if (session) {
      d->gst->session = session;
      // RTCP at least every 1.5 s instead of up to 7.5 s (the RFC 3550 default
      // minimum of 5 s, randomised): fresher round-trip and loss figures, and
      // the sending side, which receives nothing but RTCP, is never silent
      // for long while the peer lives.
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(session), "rtcp-min-interval"))
        g_object_set(session, "rtcp-min-interval", guint64(GST_SECOND), nullptr);
      d->bridge->sendsRoundTrip = d->role == Role::Sender;
      if (d->role == Role::Receiver && g_object_class_find_property(G_OBJECT_GET_CLASS(session), "internal-ssrc")) {
        guint own = 0;
        g_object_get(session, "internal-ssrc", &own, nullptr);
        d->bridge->ssrc = own;
      }
      // Stays connected until the pipeline is gone: it carries the goodbye.
      gst::connect(session, "on-sending-rtcp", G_CALLBACK(Bridge::onSendingRtcp), d->bridge);
      d->connect(session, "on-app-rtcp", G_CALLBACK(Bridge::onAppRtcp), d->bridge);
      if (d->role == Role::Sender)
        d->connect(session, "on-feedback-rtcp", G_CALLBACK(Bridge::onFeedback), d->bridge);
      d->connect(rtpbin, "on-bye-ssrc", G_CALLBACK(Bridge::onBye), d->bridge);
    }
    if (rtpbin) gst_object_unref(rtpbin);
  }

  // With video negotiated, RTP or RTCP arrives all the time.
  if (d->local && d->remote) {
    const QString& answer = d->local->type == QStringLiteral("answer") ? d->local->sdp : d->remote->sdp;
    if (sdp::firstVideoCodec(answer)) d->liveness->expectTraffic();
  }
}

void PeerConnection::onRemoteLeft() {
  if (d->closed || !d->everConnected) return;
  d->liveness->remoteLeft(g_get_monotonic_time());
  updateState();
}

void PeerConnection::checkActivity() {
  if (d->closed) return;
  d->liveness->traffic(d->bridge->lastReceivedUs.load(std::memory_order_relaxed));
  // The sender's round-trip time from the receiver's reports, for the stats
  // and for the receiver (see onSendingRtcp).
  if (d->role == Role::Sender && d->gst->session) {
    GValueArray* sources = nullptr;
    g_object_get(d->gst->session, "sources", &sources, nullptr);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    for (guint i = 0; sources && i < sources->n_values; ++i) {
      GObject* source = static_cast<GObject*>(g_value_get_object(g_value_array_get_nth(sources, i)));
      GstStructure* st = nullptr;
      g_object_get(source, "stats", &st, nullptr);
      gboolean internal = TRUE, haveRb = FALSE;
      guint rtt = 0;
      if (st && gst_structure_get_boolean(st, "internal", &internal) && !internal &&
          gst_structure_get_boolean(st, "have-rb", &haveRb) && haveRb &&
          gst_structure_get_uint(st, "rb-round-trip", &rtt) && rtt > 0)
        d->bridge->roundTripUs = quint32(quint64(rtt) * 1000000 / 65536);
      if (st) gst_structure_free(st);
    }
    if (sources) g_value_array_free(sources);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  updateState();
}

void PeerConnection::onLocalCandidate(int mline, const QString& candidate) {
  if (d->closed || candidate.isEmpty()) return;
  const QString mid = mline >= 0 && mline < d->offerMids.size() ? d->offerMids[mline] : QString();
  emit localIceCandidate(candidate, mid, mline);
}

void PeerConnection::updateState() {
  if (d->closed) return;
  GstWebRTCPeerConnectionState s = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(d->webrtcbin, "connection-state", &s, nullptr);
  const State next = d->liveness->state(fromGst(s), g_get_monotonic_time());
  if (next != d->state && next != fromGst(s))
    qCDebug(lcPeer) << "webrtcbin says" << toString(fromGst(s)) << "- nothing received for"
                    << (g_get_monotonic_time() - d->bridge->lastReceivedUs.load()) / 1000 << "ms";
  setState(next);
}

void PeerConnection::setState(State state) {
  if (state == d->state) return;
  d->state = state;
  qCDebug(lcPeer) << "connection" << toString(state);
  if (state == State::Connected && !d->everConnected) {
    d->everConnected = true;
    // Whatever was sent before DTLS was up is lost: start with a key frame.
    requestKeyFrame();
  }
  emit connectionStateChanged(state);
}

namespace {
// A decoded frame kept mapped for as long as a QImage refers to its memory.
struct MappedFrame {
  GstSample* sample = nullptr;
  GstVideoFrame frame;
};
void releaseMappedFrame(void* p) {
  auto* m = static_cast<MappedFrame*>(p);
  gst_video_frame_unmap(&m->frame);
  gst_sample_unref(m->sample);
  delete m;
}
}  // namespace

void PeerConnection::onFrameReady() {
  d->bridge->framePending = false;
  if (d->closed || !d->appsink) return;
  GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(d->appsink), 0);
  if (!sample) return;
  GstVideoInfo info;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  auto* mapped = new MappedFrame;
  mapped->sample = sample;
  if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
      !gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ)) {
    gst_sample_unref(sample);
    delete mapped;
    return;
  }
  // No copy: the image wraps the decoder's buffer (BGRx, which is Qt's RGB32
  // in memory) and gives it back when the last copy of the image goes away.
  // The buffer comes from a pool without an upper limit, so holding on to it
  // does not stall the decoder.
  const QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
                     GST_VIDEO_FRAME_WIDTH(&mapped->frame), GST_VIDEO_FRAME_HEIGHT(&mapped->frame),
                     GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32, releaseMappedFrame, mapped);
  if (image.isNull()) {
    releaseMappedFrame(mapped);
    return;
  }
  emit videoFrame(image);
}

void PeerConnection::onBusMessage(void* message) {
  auto* m = static_cast<GstMessage*>(message);
  if (d->closed) return;
  if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_LATENCY) {
    gst_bin_recalculate_latency(GST_BIN(d->pipeline()));
    return;
  }
  GError* error = nullptr;
  gchar* debug = nullptr;
  const bool isError = GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR;
  if (isError)
    gst_message_parse_error(m, &error, &debug);
  else
    gst_message_parse_warning(m, &error, &debug);
  const QString text =
      QStringLiteral("%1: %2").arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(m))), gst::errorText(error));
  qCWarning(lcPeer).noquote() << (isError ? "error" : "warning") << text << (debug ? debug : "");
  if (error) g_error_free(error);
  g_free(debug);
  if (isError) emit mediaError(text);
}

QCoro::Task<Stats> PeerConnection::getStats() {
  if (d->closed) throw Error("connection closed");
  gst::Promise promise;
  GstElement* w = d->webrtcbin;
  d->emitWithPromise([w](GstPromise* p) { g_signal_emit_by_name(w, "get-stats", nullptr, p); }, promise);
  gst::StructurePtr reply = co_await promise;
  if (d->closed) throw Error("connection closed");
  co_return buildStats(reply.get());
}

Stats PeerConnection::buildStats(const GstStructure* reply) const {
  const QString kType = QStringLiteral("type");
  const QString kId = QStringLiteral("id");
  const bool sender = d->role == Role::Sender;
  const double now = double(QDateTime::currentMSecsSinceEpoch());

  QList<QVariantMap> reports;
  const int n = reply ? gst_structure_n_fields(reply) : 0;
  for (int i = 0; i < n; ++i) {
    const GValue* v = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
    if (!GST_VALUE_HOLDS_STRUCTURE(v)) continue;
    QVariantMap r = toReport(gst_value_get_structure(v));
    const QString type = r.value(kType).toString();
    // One direction per role: webrtcbin also lists the opposite side's RTCP-only streams.
    if (sender && (type == QStringLiteral("inbound-rtp") || type == QStringLiteral("remote-outbound-rtp"))) continue;
    if (!sender && (type == QStringLiteral("outbound-rtp") || type == QStringLiteral("remote-inbound-rtp"))) continue;
    r.insert(QStringLiteral("timestamp"), now);
    reports.append(r);
  }

  // Candidate pairs name their candidates right; webrtcbin 1.22 swaps the
  // candidates' own types. Take the type from the pairs.
  QSet<QString> localIds, remoteIds;
  QString selectedPair;
  double remoteRtt = -1;
  for (const auto& r : reports) {
    const QString type = r.value(kType).toString();
    if (type == QStringLiteral("candidate-pair")) {
      localIds.insert(r.value(QStringLiteral("localCandidateId")).toString());
      remoteIds.insert(r.value(QStringLiteral("remoteCandidateId")).toString());
    } else if (type == QStringLiteral("transport")) {
      selectedPair = r.value(QStringLiteral("selectedCandidatePairId")).toString();
    } else if (type == QStringLiteral("remote-inbound-rtp") && r.contains(QStringLiteral("roundTripTime"))) {
      remoteRtt = r.value(QStringLiteral("roundTripTime")).toDouble();
    }
  }
  double rtt = remoteRtt >= 0 ? remoteRtt : -1;
  if (rtt < 0 && d->bridge->roundTripUs.load() > 0) rtt = d->bridge->roundTripUs.load() / 1e6;

  const VideoCounters& sent = *d->bridge->sent;
  const VideoCounters& received = *d->bridge->received;
  QString videoCodecId;
  for (auto& r : reports) {
    const QString type = r.value(kType).toString();
    const QString id = r.value(kId).toString();
    if (type == QStringLiteral("local-candidate") || type == QStringLiteral("remote-candidate")) {
      if (localIds.contains(id))
        r.insert(kType, QStringLiteral("local-candidate"));
      else if (remoteIds.contains(id))
        r.insert(kType, QStringLiteral("remote-candidate"));
    } else if (type == QStringLiteral("candidate-pair")) {
      if (selectedPair.isEmpty() || id == selectedPair) {
        r.insert(QStringLiteral("nominated"), true);
        r.insert(QStringLiteral("state"), QStringLiteral("succeeded"));
        if (rtt >= 0) r.insert(QStringLiteral("currentRoundTripTime"), rtt);
      }
    } else if (type == QStringLiteral("outbound-rtp") && r.value(QStringLiteral("kind")) == QStringLiteral("video")) {
      videoCodecId = r.value(QStringLiteral("codecId")).toString();
      r.insert(QStringLiteral("mediaType"), QStringLiteral("video"));
      r.insert(QStringLiteral("framesEncoded"), sent.frames.load());
      r.insert(QStringLiteral("framesSent"), sent.frames.load());
      r.insert(QStringLiteral("keyFramesEncoded"), sent.keyFrames.load());
      r.insert(QStringLiteral("framesPerSecond"), sent.currentFps(g_get_monotonic_time()));
      r.insert(QStringLiteral("frameWidth"), sent.width.load());
      r.insert(QStringLiteral("frameHeight"), sent.height.load());
      r.insert(QStringLiteral("firCount"), d->bridge->firReceived.load());
      r.insert(QStringLiteral("pliCount"), d->bridge->pliReceived.load());
      r.insert(QStringLiteral("nackCount"), d->bridge->nackReceived.load());
    } else if (type == QStringLiteral("inbound-rtp") && r.value(QStringLiteral("kind")) == QStringLiteral("video")) {
      videoCodecId = r.value(QStringLiteral("codecId")).toString();
      const quint64 in = received.framesIn.load();
      const quint64 decoded = received.frames.load();
      r.insert(QStringLiteral("mediaType"), QStringLiteral("video"));
      r.insert(QStringLiteral("framesReceived"), in);
      r.insert(QStringLiteral("framesDecoded"), decoded);
      r.insert(QStringLiteral("keyFramesDecoded"), received.keyFrames.load());
      r.insert(QStringLiteral("framesDropped"), received.dropped.load());
      r.insert(QStringLiteral("framesPerSecond"), received.currentFps(g_get_monotonic_time()));
      if (received.width.load() > 0) {
        r.insert(QStringLiteral("frameWidth"), received.width.load());
        r.insert(QStringLiteral("frameHeight"), received.height.load());
      }
    }
  }
  // The receiving side's codec report carries no MIME type.
  for (auto& r : reports) {
    if (r.value(kType) != QStringLiteral("codec") || r.value(kId).toString() != videoCodecId) continue;
    if (!r.contains(QStringLiteral("mimeType")) && !d->codec.isEmpty())
      r.insert(QStringLiteral("mimeType"), QStringLiteral("video/") + d->codec);
    if (!r.contains(QStringLiteral("clockRate"))) r.insert(QStringLiteral("clockRate"), 90000);
  }
  Stats stats;
  stats.reports = std::move(reports);
  return stats;
}

void PeerConnection::close() {
  if (d->closed) return;
  d->closed = true;
  d->state = State::Closed;
  d->watchdog.stop();
  for (const auto& w : d->pending) gst::Promise::cancel(w, QStringLiteral("connection closed"));
  d->pending.clear();

  // Goodbyes: an RTCP packet saying we leave (sent at once), open channels
  // reset (the remote side sees them close).
  bool goodbye = false;
  if (d->gst->session && d->everConnected) {
    d->bridge->leaving = true;
    gboolean sent = FALSE;
    g_signal_emit_by_name(d->gst->session, "send-rtcp-full", guint64(0), &sent);
    goodbye = true;
  }
  for (auto& [instance, id] : d->handlers) {
    g_signal_handler_disconnect(instance, id);
    g_object_unref(instance);
  }
  d->handlers.clear();

  for (DataChannel* c : findChildren<DataChannel*>(Qt::FindDirectChildrenOnly)) {
    if (c->state() == DataChannel::State::Open) {
      c->close();
      goodbye = true;
    }
    c->connectionClosed();
  }
  if (d->capture) {
    // The capture stops now: it holds a connection to the display.
    gst_element_set_locked_state(d->capture, TRUE);
    gst_element_set_state(d->capture, GST_STATE_NULL);
  }

  if (d->appsink) gst_object_unref(d->appsink);
  if (d->decoder) gst_object_unref(d->decoder);
  d->appsink = d->decoder = nullptr;
  if (d->transceiver) gst_object_unref(d->transceiver);
  d->transceiver = nullptr;
  d->capture = d->encoder = d->webrtcbin = nullptr;

  std::shared_ptr<Pipeline> pipeline = std::move(d->gst);
  d->gst = std::make_shared<Pipeline>();
  if (goodbye && d->playing && QCoreApplication::instance()) {
    // The timer belongs to the application: the pipeline goes with it at the
    // latest.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    QElapsedTimer since;
    since.start();
    QObject::connect(timer, &QTimer::timeout, [timer, pipeline, bridge = d->bridge, since]() mutable {
      if (!pipeline) return;
      const qint64 ms = since.elapsed();
      if ((bridge->goodbyeSent && ms >= kGoodbyeMinMs) || ms >= kGoodbyeMaxMs) {
        pipeline.reset();
        timer->deleteLater();
      }
    });
    timer->start();
  }
  // Otherwise it stops here, with the last reference.
}

}  // namespace webrtc
