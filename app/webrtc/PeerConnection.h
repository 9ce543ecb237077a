#pragma once
// An RTCPeerConnection over GStreamer webrtcbin, used on the Qt main thread.
// The sending side (the host) captures a screen rectangle and sends it as one
// video track; the receiving side (the viewer) delivers decoded frames.
// Every event of GStreamer's threads is re-posted to the main thread.
#include "webrtc/Configuration.h"
#include "webrtc/Error.h"
#include "webrtc/ScreenSource.h"
#include "webrtc/SessionDescription.h"
#include "webrtc/Stats.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

struct _GstStructure;

namespace webrtc {

class DataChannel;
struct DataChannelLink;

class PeerConnection : public QObject {
  Q_OBJECT
 public:
  enum class Role { Sender, Receiver };
  enum class State { New, Connecting, Connected, Disconnected, Failed, Closed };
  Q_ENUM(State)

  // Throws Error when GStreamer or one of the needed elements is missing.
  PeerConnection(Configuration configuration, Role role, QObject* parent = nullptr);
  ~PeerConnection() override;

  Role role() const;
  State connectionState() const;

  QCoro::Task<SessionDescription> createOffer();
  QCoro::Task<SessionDescription> createAnswer();
  QCoro::Task<void> setLocalDescription(SessionDescription description);
  QCoro::Task<void> setRemoteDescription(SessionDescription description);
  std::optional<SessionDescription> localDescription() const;
  std::optional<SessionDescription> remoteDescription() const;

  // An empty candidate (end of candidates) is ignored. A negative index is
  // looked up from `sdpMid`.
  void addIceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex);

  // Ordered, reliable. Create every channel before the first offer so that the
  // offer carries the data section.
  DataChannel* createDataChannel(const QString& label);

  // Sending side, before the offer: one send-only video track offering VP8 and
  // H.264; capture and encoder start once the answer names the codec.
  void addScreenSource(const ScreenSource& source);
  // Captures another rectangle (or reopens the capture) on the same track,
  // without renegotiation. False when there is no screen source.
  bool replaceScreenSource(const ScreenSource& source);
  // Codec of the video being sent or received ("H264", "VP8"); empty before it is known.
  QString videoCodec() const;
  // A key frame soon: the sending side encodes one, the receiving side asks
  // the sender for one (RTCP FIR/PLI). For a broken or missing picture.
  void requestKeyFrame();

  QCoro::Task<Stats> getStats();

  // Stops everything; pending operations fail with Error. Idempotent.
  void close();

 signals:
  // `sdpMid` is that of the offer's m-line the candidate belongs to.
  void localIceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex);
  // From ICE and DTLS, and from what arrives: with video negotiated, a peer
  // that closed (it says so over RTCP) or went silent is disconnected at once
  // or after Configuration::disconnectedAfter, failed after failedAfter.
  // close() itself emits nothing.
  void connectionStateChanged(webrtc::PeerConnection::State state);
  // A channel opened by the remote side.
  void dataChannel(webrtc::DataChannel* channel);
  // Receiving side: the latest decoded frame (older frames are dropped when
  // the receiver is slow).
  void videoFrame(const QImage& frame);
  void negotiationNeeded();
  // A failure of the media pipeline (capture, encoder, decoder).
  void mediaError(const QString& message);

 private:
  struct Private;
  struct Bridge;
  friend struct Bridge;
  std::unique_ptr<Private> d;

  void updateState();
  void onLocalCandidate(int mline, const QString& candidate);
  void onRemoteChannel(void* channel, std::shared_ptr<DataChannelLink> link);
  void onFrameReady();
  void onBusMessage(void* message);
  void onRemoteLeft();
  void setState(State state);
  void checkActivity();
  QCoro::Task<SessionDescription> createDescription(QString kind);
  void hookTransport();
  void startSending();
  Stats buildStats(const _GstStructure* reply) const;
};

const char* toString(PeerConnection::State state);

}  // namespace webrtc
