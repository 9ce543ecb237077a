// Connection life: the other side noticing a close, a TURN server that
// cannot be reached, operations that a close cuts short, and the rules that
// turn silence into disconnected / failed.
#include "LoopbackPeers.h"
#include "XvfbEkrani.h"

#include "webrtc/ConnectionLiveness.h"
#include "webrtc/DataChannel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace webrtc;
using namespace std::chrono_literals;
using State = PeerConnection::State;

// Each step feeds ConnectionLiveness a stack state and optionally traffic or a goodbye at a given
// time, and checks the state it reports. With limits of 5000 and 30000 ms: silence from 0 gives
// Disconnected at exactly 5000 but not at 4999; traffic at 6000 restores Connected until 10999,
// Disconnected at 11000, and Failed at 36000 = 6000 + 30000, after which traffic no longer helps.
// A goodbye at 1000 gives Disconnected at once and Failed at 31000, even with traffic.
TEST(ConnectionLiveness, SilenceAndGoodbyesTurnIntoDisconnectedAndFailed) {
  struct Step {
    qint64 atMs;
    enum { Stack, Traffic, Left } what;
    State stack;  // what webrtcbin says at that time
    State expected;
  };
  struct Case {
    const char* name;
    bool media;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"stack states pass through",
       true,
       {{0, Step::Stack, State::New, State::New},
        {10, Step::Stack, State::Connecting, State::Connecting},
        {20, Step::Stack, State::Connected, State::Connected}}},
      {"silence: disconnected, traffic again: connected, long silence: failed for good",
       true,
       {{0, Step::Stack, State::Connected, State::Connected},
        {4999, Step::Stack, State::Connected, State::Connected},
        {5000, Step::Stack, State::Connected, State::Disconnected},
        {6000, Step::Traffic, State::Connected, State::Connected},
        {10999, Step::Stack, State::Connected, State::Connected},
        {11000, Step::Stack, State::Connected, State::Disconnected},
        {36000, Step::Stack, State::Connected, State::Failed},
        {37000, Step::Traffic, State::Connected, State::Failed}}},
      {"without media silence is normal",
       false,
       {{0, Step::Stack, State::Connected, State::Connected}, {60000, Step::Stack, State::Connected, State::Connected}}},
      {"goodbye: disconnected at once, failed later even with traffic",
       false,
       {{0, Step::Stack, State::Connected, State::Connected},
        {1000, Step::Left, State::Connected, State::Disconnected},
        {2000, Step::Traffic, State::Connected, State::Disconnected},
        {31000, Step::Traffic, State::Connected, State::Failed}}},
      {"the stack's failure sticks; closed ends it",
       true,
       {{0, Step::Stack, State::Connected, State::Connected},
        {100, Step::Stack, State::Failed, State::Failed},
        {200, Step::Traffic, State::Connected, State::Failed},
        {300, Step::Stack, State::Closed, State::Closed}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 5000 ms of silence means disconnected, and 30000 ms means failed.
    ConnectionLiveness live(5000ms, 30000ms);
    // Only a connection that expects traffic treats silence as a problem; the case without media
    // stays Connected after 60000 ms.
    if (c.media) live.expectTraffic();
    const qint64 base = 1'000'000'000;
    for (const auto& s : c.steps) {
      // Step times are in milliseconds and multiplied by 1000, so the clock passed to the class
      // counts microseconds.
      const qint64 now = base + s.atMs * 1000;
      if (s.what == Step::Traffic) live.traffic(now);
      if (s.what == Step::Left) live.remoteLeft(now);
      EXPECT_EQ(live.state(s.stack, now), s.expected) << "at " << s.atMs << " ms";
    }
  }
}

namespace {

ScreenSource wholeScreen(const XvfbEkrani& x) {
  ScreenSource s;
  s.width = 320;
  s.height = 240;
  s.display = x.ad();
  return s;
}

}  // namespace

TEST(Connection, CloseOnEitherSideMovesTheOtherOnInBoundedTime) {
  XvfbEkrani x;
  ASSERT_TRUE(x.hazir());
  // Fills the whole virtual screen, which the 320×240 screen source below captures.
  x.boya(QRect(0, 0, 1280, 720), Qt::gray);
  for (const bool closeSender : {true, false}) {
    SCOPED_TRACE(closeSender ? "sender closes" : "receiver closes");
    Configuration fast;
    // Shorter limits than the defaults, so the other side reaches Disconnected within 5 s and
    // Failed within 8 s.
    fast.disconnectedAfter = 1500ms;
    fast.failedAfter = 4000ms;
    LoopbackPeers peers(fast, fast);
    peers.sender().createDataChannel("kontrol");
    peers.sender().addScreenSource(wholeScreen(x));
    ASSERT_TRUE(peers.negotiate());
    ASSERT_TRUE(peers.waitConnected());
    PeerConnection& closing = closeSender ? peers.sender() : peers.receiver();
    PeerConnection& other = closeSender ? peers.receiver() : peers.sender();
    std::vector<State> seen;
    QObject::connect(&other, &PeerConnection::connectionStateChanged, [&](State s) { seen.push_back(s); });
    int closingSignals = 0;
    QObject::connect(&closing, &PeerConnection::connectionStateChanged, [&] { ++closingSignals; });

    QElapsedTimer t;
    t.start();
    closing.close();
    // The closing side reports Closed at once but, as checked below, emits no state change for it.
    EXPECT_EQ(closing.connectionState(), State::Closed);
    ASSERT_TRUE(waitUntil([&] { return other.connectionState() != State::Connected; }, 5000));
    EXPECT_TRUE(other.connectionState() == State::Disconnected || other.connectionState() == State::Failed);
    qDebug() << (closeSender ? "sender" : "receiver") << "closed; the other side noticed after" << t.elapsed() << "ms";
    // Then, without the peer, for good.
    EXPECT_TRUE(waitUntil([&] { return other.connectionState() == State::Failed; }, 8000));
    ASSERT_FALSE(seen.empty());
    // The last state the other side reports must be Failed, with no later return to Connected.
    EXPECT_EQ(seen.back(), State::Failed);
    EXPECT_EQ(closingSignals, 0);
  }
}

TEST(Connection, UnreachableTurnServerLeavesLoopbackHostCandidatesWorking) {
  // A loopback port with nothing listening: the TURN allocation goes nowhere.
  QUdpSocket probe;
  ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
  const quint16 deadPort = probe.localPort();
  probe.close();
  QTcpServer tcpProbe;
  ASSERT_TRUE(tcpProbe.listen(QHostAddress::LocalHost, 0));
  const quint16 deadTcpPort = tcpProbe.serverPort();
  tcpProbe.close();

  Configuration config;
  config.iceServers.push_back(IceServer{{QStringLiteral("turn:127.0.0.1:%1?transport=udp").arg(deadPort),
                                         QStringLiteral("turn:127.0.0.1:%1?transport=tcp").arg(deadTcpPort)},
                                        QStringLiteral("1700000000:zelvano"),
                                        QStringLiteral("c2VjcmV0")});
  // The STUN server is the same dead UDP port, so no server-reflexive candidate can come back
  // either.
  config.iceServers.push_back(IceServer{{QStringLiteral("stun:127.0.0.1:%1").arg(deadPort)}, {}, {}});
  LoopbackPeers peers(config, config);
  DataChannel* control = peers.sender().createDataChannel("kontrol");
  bool opened = false;
  QObject::connect(control, &DataChannel::opened, [&] { opened = true; });
  ASSERT_TRUE(peers.negotiate());
  // A longer limit, since ICE still has to try the unreachable servers.
  EXPECT_TRUE(peers.waitConnected(20000));
  EXPECT_TRUE(waitUntil([&] { return opened; }, 10000));
  // Every candidate the sender gathered must be a loopback host candidate, none relayed or
  // reflexive.
  for (const auto& c : peers.senderCandidates)
    EXPECT_TRUE(c.candidate.contains("typ host") && c.candidate.contains(" 127.0.0.1 ")) << c.candidate.toStdString();
}

TEST(Connection, CloseFailsPendingOperationsAndLaterOnes) {
  LoopbackPeers peers;
  peers.sender().createDataChannel("kontrol");
  QString error;
  bool finished = false;
  auto offer = [&]() -> QCoro::Task<void> {
    try {
      co_await peers.sender().createOffer();
    } catch (const Error& e) {
      error = QString::fromUtf8(e.what());
    }
    finished = true;
  };
  auto task = offer();
  // Closing right after the offer starts, before the coroutine has been resumed.
  peers.sender().close();
  ASSERT_TRUE(waitUntil([&] { return finished; }, 5000));
  // Even when webrtcbin has answered already: the close wins.
  EXPECT_EQ(error, "connection closed");

  QString later;
  auto again = [&]() -> QCoro::Task<void> { co_await peers.sender().createOffer(); };
  // runFor fails and fills in the error message, because createOffer on a closed connection fails
  // again.
  EXPECT_FALSE(runFor(again(), 2000, &later));
  EXPECT_EQ(later, "connection closed");
  // Creating a data channel after close throws instead of returning a channel.
  EXPECT_THROW(peers.sender().createDataChannel("late"), Error);
  peers.sender().addIceCandidate("candidate:1 1 UDP 1 127.0.0.1 9 typ host", "video0", 0);  // ignored
  // The candidate added after close does not change the state.
  EXPECT_EQ(peers.sender().connectionState(), State::Closed);
}

TEST(Connection, DestroyingTheConnectionFailsTheOperationInFlight) {
  for (const bool offering : {true, false}) {
    // Once as sender with createOffer and once as receiver with getStats, so both kinds of pending
    // operation are covered.
    auto pc = std::make_unique<PeerConnection>(Configuration{}, offering ? PeerConnection::Role::Sender
                                                                          : PeerConnection::Role::Receiver);
    if (offering) pc->createDataChannel("kontrol");
    QString error;
    bool finished = false;
    auto operation = [&](PeerConnection* p) -> QCoro::Task<void> {
      try {
        if (offering)
          co_await p->createOffer();
        else
          co_await p->getStats();
      } catch (const Error& e) {
        error = QString::fromUtf8(e.what());
      }
      finished = true;
    };
    auto task = operation(pc.get());
    // Destroying the connection while the operation waits must resume it with the close error, not
    // leave it hanging.
    pc.reset();
    ASSERT_TRUE(waitUntil([&] { return finished; }, 5000));
    EXPECT_EQ(error, "connection closed");
  }
}

TEST(Connection, DestroyingConnectedPeersReturnsPromptly) {
  XvfbEkrani x;
  ASSERT_TRUE(x.hazir());
  auto peers = std::make_unique<LoopbackPeers>();
  peers->sender().createDataChannel("kontrol");
  peers->sender().addScreenSource(wholeScreen(x));
  ASSERT_TRUE(peers->negotiate());
  ASSERT_TRUE(peers->waitConnected());
  QElapsedTimer t;
  t.start();
  // Destroys both connected peers, including their screen capture and data channel.
  peers.reset();
  EXPECT_LT(t.elapsed(), 10000);  // no hang on the way down
  // The goodbye delay ends here, on the event loop.
  waitUntil([] { return false; }, 500);
}
