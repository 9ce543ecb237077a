// The screen of a private Xvfb display sent from one loopback peer to the
// other: what arrives, which codec, switching the rectangle, statistics and
// frame dropping.
#include "LoopbackPeers.h"
#include "XvfbEkrani.h"

#include "webrtc/Sdp.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace webrtc;

namespace {

bool near(const QColor& a, const QColor& b, int tolerance = 16) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c) { return c.name().toStdString(); }

struct Frames {
  int count = 0;
  QImage last;
  void watch(PeerConnection& pc) {
    QObject::connect(&pc, &PeerConnection::videoFrame, [this](const QImage& f) {
      ++count;
      last = f;
    });
  }
  // A frame whose pixel at `at` (fractions of the size) shows `color`.
  bool waitFor(const QColor& color, QPointF at = {0.5, 0.5}, int ms = 10000) {
    return waitUntil(
        [&] {
          if (last.isNull()) return false;
          const QPoint p(int(at.x() * (last.width() - 1)), int(at.y() * (last.height() - 1)));
          return near(last.pixelColor(p), color);
        },
        ms);
  }
};

Stats statsOf(PeerConnection& pc) {
  Stats s;
  auto read = [&]() -> QCoro::Task<void> { s = co_await pc.getStats(); };
  EXPECT_TRUE(runFor(read(), 5000));
  return s;
}

class Video : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display = std::make_unique<XvfbEkrani>(1280, 720); }
  static void TearDownTestSuite() { display.reset(); }
  void SetUp() override { ASSERT_TRUE(display && display->hazir()) << "Xvfb did not start"; }

  static ScreenSource source(int x, int y, int w, int h) {
    ScreenSource s;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.display = display->ad();
    s.drawCursor = false;
    return s;
  }

  static std::unique_ptr<XvfbEkrani> display;
};
std::unique_ptr<XvfbEkrani> Video::display;

}  // namespace

TEST_F(Video, ReceiverShowsTheCapturedPicture) {
  // Left half and right half differ, so a mirrored or shifted picture fails.
  display->boya(QRect(0, 0, 320, 360), QColor(220, 40, 40));
  display->boya(QRect(320, 0, 320, 360), QColor(40, 60, 220));
  LoopbackPeers peers;
  peers.sender().addScreenSource(source(0, 0, 640, 360));
  Frames frames;
  frames.watch(peers.receiver());
  ASSERT_TRUE(peers.negotiate());
  ASSERT_TRUE(peers.waitConnected());
  ASSERT_TRUE(frames.waitFor(QColor(220, 40, 40), {0.25, 0.5})) << describe(frames.last.pixelColor(160, 180));
  EXPECT_TRUE(near(frames.last.pixelColor(480, 180), QColor(40, 60, 220))) << describe(frames.last.pixelColor(480, 180));
  EXPECT_EQ(frames.last.size(), QSize(640, 360));
  EXPECT_TRUE(frames.last.format() == QImage::Format_RGB32);

  // A change on the screen shows up.
  display->boya(QRect(0, 0, 640, 360), QColor(30, 200, 60));
  EXPECT_TRUE(frames.waitFor(QColor(30, 200, 60), {0.25, 0.5}));
  EXPECT_TRUE(frames.waitFor(QColor(30, 200, 60), {0.75, 0.5}));
}

TEST_F(Video, TheAnswerChoosesTheCodec) {
  // The receiver answers with the first codec of its list that the offer
  // has; a peer that only knows VP8 is one whose list is {"VP8"}.
  struct Case {
    QStringList receiverCodecs;
    QString expected;
  };
  const std::vector<Case> cases = {
      {{"H264", "VP8"}, "H264"},
      {{"VP8"}, "VP8"},
      {{"VP8", "H264"}, "VP8"},
      {{"H264"}, "H264"},
  };
  const QColor color(200, 180, 30);
  display->boya(QRect(0, 0, 1280, 720), color);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receiverCodecs.join(',').toStdString());
    Configuration receiving;
    receiving.videoCodecs = c.receiverCodecs;
    LoopbackPeers peers({}, receiving);
    peers.sender().addScreenSource(source(0, 0, 320, 240));
    Frames frames;
    frames.watch(peers.receiver());
    ASSERT_TRUE(peers.negotiate());

    // One video line offering both codecs, with the SSRC that makes
    // retransmissions usable.
    const QString offer = peers.sender().localDescription()->sdp;
    EXPECT_EQ(offer.count("m=video"), 1);
    EXPECT_EQ(sdp::firstVideoCodec(peers.receiver().localDescription()->sdp)->name, c.expected);
    EXPECT_TRUE(offer.contains("VP8/90000") && offer.contains("H264/90000"));
    EXPECT_TRUE(offer.contains("a=ssrc-group:FID"));
    EXPECT_TRUE(offer.contains("a=sendonly"));

    ASSERT_TRUE(frames.waitFor(color));
    EXPECT_EQ(peers.sender().videoCodec(), c.expected);
    EXPECT_EQ(peers.receiver().videoCodec(), c.expected);
    const Stats s = statsOf(peers.receiver());
    const QVariantMap in = s.first("inbound-rtp", "video");
    EXPECT_EQ(s.byId(in.value("codecId").toString()).value("mimeType").toString(), "video/" + c.expected);
  }
}

TEST_F(Video, CandidatesCarryTheOffersMidAndOnlyLoopback) {
  display->boya(QRect(0, 0, 1280, 720), Qt::white);
  LoopbackPeers peers;
  peers.sender().createDataChannel("kontrol");
  peers.sender().addScreenSource(source(0, 0, 320, 240));
  ASSERT_TRUE(peers.negotiate());
  ASSERT_TRUE(peers.waitConnected());
  const QStringList mids = sdp::mids(peers.sender().localDescription()->sdp);
  ASSERT_EQ(mids.size(), 2);
  ASSERT_FALSE(peers.senderCandidates.empty());
  for (const auto& c : peers.senderCandidates) {
    EXPECT_EQ(c.index, 0) << c.candidate.toStdString();  // max-bundle
    EXPECT_EQ(c.mid, mids[0]) << c.candidate.toStdString();
    EXPECT_TRUE(c.candidate.contains(" 127.0.0.1 ")) << c.candidate.toStdString();
    EXPECT_TRUE(c.candidate.contains(" UDP ", Qt::CaseInsensitive)) << c.candidate.toStdString();
  }
}

TEST_F(Video, ReplacingTheSourceSwitchesTheRectangleWithoutRenegotiation) {
  display->boya(QRect(0, 0, 640, 360), QColor(230, 30, 30));
  display->boya(QRect(640, 360, 640, 360), QColor(30, 30, 230));
  LoopbackPeers peers;
  peers.sender().addScreenSource(source(0, 0, 640, 360));
  Frames frames;
  frames.watch(peers.receiver());
  ASSERT_TRUE(peers.negotiate());
  ASSERT_TRUE(frames.waitFor(QColor(230, 30, 30)));
  const QString offer = peers.sender().localDescription()->sdp;
  const QString answer = peers.sender().remoteDescription()->sdp;

  // Another rectangle of another size, then back again.
  ASSERT_TRUE(peers.sender().replaceScreenSource(source(640, 360, 480, 270)));
  ASSERT_TRUE(frames.waitFor(QColor(30, 30, 230)));
  EXPECT_TRUE(waitUntil([&] { return frames.last.size() == QSize(480, 270); }, 5000)) << frames.last.width();
  ASSERT_TRUE(peers.sender().replaceScreenSource(source(0, 0, 640, 360)));
  ASSERT_TRUE(frames.waitFor(QColor(230, 30, 30)));
  EXPECT_TRUE(waitUntil([&] { return frames.last.size() == QSize(640, 360); }, 5000));

  EXPECT_EQ(peers.sender().localDescription()->sdp, offer);
  EXPECT_EQ(peers.sender().remoteDescription()->sdp, answer);
  EXPECT_EQ(peers.sender().connectionState(), PeerConnection::State::Connected);
  // Only the sending side has a screen source.
  EXPECT_FALSE(peers.receiver().replaceScreenSource(source(0, 0, 64, 64)));
}

TEST_F(Video, StatisticsReportBothDirections) {
  display->boya(QRect(0, 0, 1280, 720), QColor(90, 90, 90));
  LoopbackPeers peers;
  peers.sender().addScreenSource(source(0, 0, 640, 360));
  Frames frames;
  frames.watch(peers.receiver());
  ASSERT_TRUE(peers.negotiate());
  ASSERT_TRUE(frames.waitFor(QColor(90, 90, 90)));
  ASSERT_TRUE(waitUntil([&] { return frames.count >= 20; }, 10000));

  // The receiver learns the round-trip time from the sender's RTCP.
  Stats in, out;
  ASSERT_TRUE(waitUntil(
      [&] {
        in = statsOf(peers.receiver());
        const QVariantMap pair = in.byId(in.first("transport").value("selectedCandidatePairId").toString());
        return pair.contains("currentRoundTripTime");
      },
      8000));
  out = statsOf(peers.sender());

  const QVariantMap sent = out.first("outbound-rtp", "video");
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_GT(sent.value("framesEncoded").toULongLong(), 0u);
  EXPECT_GT(sent.value("keyFramesEncoded").toULongLong(), 0u);
  EXPECT_GT(sent.value("packetsSent").toULongLong(), 0u);
  EXPECT_GT(sent.value("bytesSent").toULongLong(), 0u);
  EXPECT_EQ(sent.value("frameWidth").toInt(), 640);
  EXPECT_EQ(sent.value("frameHeight").toInt(), 360);
  EXPECT_TRUE(sent.contains("pliCount") && sent.contains("firCount") && sent.contains("nackCount"));
  EXPECT_EQ(out.byId(sent.value("codecId").toString()).value("mimeType").toString(), "video/H264");
  EXPECT_TRUE(out.first("inbound-rtp").isEmpty());  // the sender receives no media

  const QVariantMap got = in.first("inbound-rtp", "video");
  ASSERT_FALSE(got.isEmpty());
  const quint64 decoded = got.value("framesDecoded").toULongLong();
  EXPECT_GT(decoded, 0u);
  EXPECT_GE(got.value("framesReceived").toULongLong(), decoded);
  EXPECT_GT(got.value("keyFramesDecoded").toULongLong(), 0u);
  EXPECT_GT(got.value("packetsReceived").toULongLong(), 0u);
  EXPECT_GT(got.value("bytesReceived").toULongLong(), 0u);
  EXPECT_GT(got.value("framesPerSecond").toDouble(), 0.0);
  EXPECT_EQ(got.value("frameWidth").toInt(), 640);
  EXPECT_EQ(got.value("frameHeight").toInt(), 360);
  for (const char* key : {"jitter", "packetsLost", "nackCount", "pliCount", "firCount", "framesDropped"})
    EXPECT_TRUE(got.contains(key)) << key;
  EXPECT_EQ(in.byId(got.value("codecId").toString()).value("mimeType").toString(), "video/H264");
  EXPECT_TRUE(in.first("outbound-rtp").isEmpty());

  // Selected pair -> its candidates, both host candidates on loopback.
  for (Stats* s : {&in, &out}) {
    const QVariantMap pair = s->byId(s->first("transport").value("selectedCandidatePairId").toString());
    ASSERT_FALSE(pair.isEmpty());
    EXPECT_TRUE(pair.value("nominated").toBool());
    EXPECT_GE(pair.value("currentRoundTripTime").toDouble(), 0.0);
    EXPECT_LT(pair.value("currentRoundTripTime").toDouble(), 1.0);
    const QVariantMap local = s->byId(pair.value("localCandidateId").toString());
    const QVariantMap remote = s->byId(pair.value("remoteCandidateId").toString());
    EXPECT_EQ(local.value("type").toString(), "local-candidate");
    EXPECT_EQ(remote.value("type").toString(), "remote-candidate");
    EXPECT_EQ(local.value("candidateType").toString(), "host");
    EXPECT_EQ(remote.value("candidateType").toString(), "host");
    EXPECT_EQ(local.value("address").toString(), "127.0.0.1");
  }
  // Local and remote ends of the two sides match up.
  const QVariantMap inPair = in.byId(in.first("transport").value("selectedCandidatePairId").toString());
  const QVariantMap outPair = out.byId(out.first("transport").value("selectedCandidatePairId").toString());
  EXPECT_EQ(in.byId(inPair.value("localCandidateId").toString()).value("port"),
            out.byId(outPair.value("remoteCandidateId").toString()).value("port"));
}

TEST_F(Video, ASlowConsumerGetsTheNewestFrameNotABacklog) {
  display->boya(QRect(0, 0, 1280, 720), QColor(250, 250, 250));
  LoopbackPeers peers;
  peers.sender().addScreenSource(source(0, 0, 640, 360));
  Frames frames;
  frames.watch(peers.receiver());
  ASSERT_TRUE(peers.negotiate());
  ASSERT_TRUE(frames.waitFor(QColor(250, 250, 250)));

  // Each frame takes the consumer 150 ms (five capture intervals).
  int slow = 0;
  auto c = QObject::connect(&peers.receiver(), &PeerConnection::videoFrame, [&](const QImage&) {
    ++slow;
    QThread::msleep(150);
  });
  waitUntil([] { return false; }, 1500);
  EXPECT_GE(slow, 3);
  // Frames keep coming 30 times a second meanwhile. Were they queued, the
  // change would show only after the backlog; it shows within a couple of
  // deliveries.
  display->boya(QRect(0, 0, 1280, 720), QColor(10, 10, 10));
  const int before = slow;
  ASSERT_TRUE(frames.waitFor(QColor(10, 10, 10), {0.5, 0.5}, 5000));
  EXPECT_LE(slow - before, 3);
  QObject::disconnect(c);
}

TEST_F(Video, AKeyFrameRequestFromTheReceiverReachesTheEncoder) {
  display->boya(QRect(0, 0, 1280, 720), QColor(60, 120, 180));
  LoopbackPeers peers;
  peers.sender().addScreenSource(source(0, 0, 640, 360));
  Frames frames;
  frames.watch(peers.receiver());
  ASSERT_TRUE(peers.negotiate());
  ASSERT_TRUE(frames.waitFor(QColor(60, 120, 180)));
  auto count = [](Stats s, const char* type, const char* key) {
    return s.first(type, "video").value(key).toULongLong();
  };
  // No key frame comes unasked: beyond the two of the start (the first frame,
  // and the sender's own request once it is connected) every key frame answers
  // a FIR or PLI. On a loaded machine the receiver's jitter buffer drops late
  // packets and its depayloader asks again, several times over a few seconds
  // (seen: 7 FIR and 3 PLI in 5 s, each answered by one key frame), so the
  // key frames are counted against the requests instead of expecting none.
  const auto requests = [&](const Stats& s) {
    return count(s, "outbound-rtp", "firCount") + count(s, "outbound-rtp", "pliCount");
  };
  waitUntil([] { return false; }, 1500);
  const Stats out0 = statsOf(peers.sender());
  const Stats in0 = statsOf(peers.receiver());
  EXPECT_LE(count(out0, "outbound-rtp", "keyFramesEncoded"), 2 + requests(out0));
  waitUntil([] { return false; }, 1000);
  const Stats out1 = statsOf(peers.sender());
  EXPECT_LE(count(out1, "outbound-rtp", "keyFramesEncoded"), 2 + requests(out1));

  peers.receiver().requestKeyFrame();
  // FIR/PLI over RTCP, a key frame from the encoder, decoded on the other side.
  EXPECT_TRUE(waitUntil(
      [&] {
        const Stats out = statsOf(peers.sender());
        const Stats in = statsOf(peers.receiver());
        return count(out, "outbound-rtp", "keyFramesEncoded") > count(out0, "outbound-rtp", "keyFramesEncoded") &&
               count(out, "outbound-rtp", "firCount") + count(out, "outbound-rtp", "pliCount") >
                   count(out0, "outbound-rtp", "firCount") + count(out0, "outbound-rtp", "pliCount") &&
               count(in, "inbound-rtp", "keyFramesDecoded") > count(in0, "inbound-rtp", "keyFramesDecoded");
      },
      5000));
}
