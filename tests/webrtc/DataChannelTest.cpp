// Data channels between two loopback peers: opening on both sides, ordered
// text and binary messages both ways, closing.
#include "LoopbackPeers.h"

#include "webrtc/DataChannel.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using webrtc::DataChannel;
using webrtc::PeerConnection;

namespace {

struct Received {
  QStringList texts;
  QList<QByteArray> binaries;
  bool opened = false;
  bool closed = false;

  void watch(DataChannel* c) {
    QObject::connect(c, &DataChannel::opened, [this] { opened = true; });
    QObject::connect(c, &DataChannel::closed, [this] { closed = true; });
    QObject::connect(c, &DataChannel::textMessage, [this](const QString& t) { texts.append(t); });
    QObject::connect(c, &DataChannel::binaryMessage, [this](const QByteArray& b) { binaries.append(b); });
  }
};

// The sender's two channels and their counterparts on the receiver, open.
struct OpenChannels {
  LoopbackPeers peers;
  DataChannel* control = nullptr;
  DataChannel* files = nullptr;
  std::map<QString, DataChannel*> remote;
  Received controlHere, filesHere, controlThere, filesThere;

  bool open() {
    control = peers.sender().createDataChannel("kontrol");
    files = peers.sender().createDataChannel("dosya");
    controlHere.watch(control);
    filesHere.watch(files);
    QObject::connect(&peers.receiver(), &PeerConnection::dataChannel, [this](DataChannel* c) {
      remote[c->label()] = c;
      (c->label() == "kontrol" ? controlThere : filesThere).watch(c);
    });
    if (!peers.negotiate()) return false;
    return waitUntil([this] { return controlHere.opened && filesHere.opened && controlThere.opened && filesThere.opened; },
                     15000);
  }
};

}  // namespace

TEST(DataChannels, OpenOnBothSidesWithTheirLabels) {
  OpenChannels c;
  ASSERT_TRUE(c.open());
  ASSERT_EQ(c.remote.size(), 2u);
  EXPECT_EQ(c.remote.at("kontrol")->label(), "kontrol");
  EXPECT_EQ(c.remote.at("dosya")->label(), "dosya");
  EXPECT_EQ(c.control->state(), DataChannel::State::Open);
  EXPECT_EQ(c.remote.at("kontrol")->state(), DataChannel::State::Open);
  EXPECT_TRUE(c.peers.waitConnected());
}

TEST(DataChannels, ThousandNumberedTextMessagesArriveInOrderBothWays) {
  OpenChannels c;
  ASSERT_TRUE(c.open());
  DataChannel* there = c.remote.at("kontrol");
  QStringList sent;
  for (int i = 0; i < 1000; ++i) {
    const QString m = QStringLiteral("{\"t\":\"mesaj\",\"n\":%1,\"metin\":\"çğüşıö %1\"}").arg(i);
    sent.append(m);
    ASSERT_TRUE(c.control->send(m)) << i;
    ASSERT_TRUE(there->send(m)) << i;
  }
  ASSERT_TRUE(waitUntil([&] { return c.controlThere.texts.size() == 1000 && c.controlHere.texts.size() == 1000; },
                        20000))
      << c.controlThere.texts.size() << " " << c.controlHere.texts.size();
  EXPECT_EQ(c.controlThere.texts, sent);
  EXPECT_EQ(c.controlHere.texts, sent);
  // Nothing leaked into the other channel.
  EXPECT_TRUE(c.filesThere.texts.isEmpty());
  EXPECT_TRUE(c.filesHere.texts.isEmpty());
}

TEST(DataChannels, BinaryMessagesArriveIntactBothWays) {
  OpenChannels c;
  ASSERT_TRUE(c.open());
  DataChannel* there = c.remote.at("dosya");
  // Below the 64 KiB every WebRTC stack accepts, as file chunks are.
  QList<QByteArray> sent;
  for (int size : {1, 1000, 60 * 1024}) {
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(size);
    for (auto& ch : b) ch = char(gen.bounded(256));
    sent.append(b);
    ASSERT_TRUE(c.files->send(b));
    ASSERT_TRUE(there->send(b));
  }
  ASSERT_TRUE(waitUntil([&] { return c.filesThere.binaries.size() == 3 && c.filesHere.binaries.size() == 3; }, 15000));
  EXPECT_EQ(c.filesThere.binaries, sent);
  EXPECT_EQ(c.filesHere.binaries, sent);
  EXPECT_TRUE(c.filesThere.texts.isEmpty());
  waitUntil([&] { return c.files->bufferedAmount() == 0; }, 5000);
  EXPECT_EQ(c.files->bufferedAmount(), 0u);
}

TEST(DataChannels, ClosingAChannelClosesItOnTheOtherSide) {
  OpenChannels c;
  ASSERT_TRUE(c.open());
  c.files->close();
  EXPECT_TRUE(waitUntil([&] { return c.filesThere.closed && c.filesHere.closed; }, 10000));
  EXPECT_FALSE(c.files->send(QStringLiteral("late")));
  // The other channel is untouched.
  EXPECT_TRUE(c.control->send(QStringLiteral("still here")));
  EXPECT_TRUE(waitUntil([&] { return c.controlThere.texts == QStringList{"still here"}; }, 10000));
}

TEST(DataChannels, NothingIsSentBeforeOpenOrAfterTheConnectionCloses) {
  LoopbackPeers peers;
  DataChannel* control = peers.sender().createDataChannel("kontrol");
  EXPECT_EQ(control->state(), DataChannel::State::Connecting);
  EXPECT_FALSE(control->send(QStringLiteral("too early")));
  EXPECT_FALSE(control->send(QByteArray("too early")));
  peers.sender().close();
  EXPECT_EQ(control->state(), DataChannel::State::Closed);
  EXPECT_FALSE(control->send(QStringLiteral("too late")));
}

TEST(DataChannels, BufferedAmountDrainsAndSignalsTheLowThreshold) {
  // The receiving side's channel (the viewer's end) sends 8 MiB at once: the
  // amount waiting rises, drains as the peer takes it, and the low signal comes.
  OpenChannels c;
  ASSERT_TRUE(c.open());
  DataChannel* k = c.remote.at("dosya");
  k->setBufferedAmountLowThreshold(256 * 1024);
  int lows = 0;
  QObject::connect(k, &DataChannel::bufferedAmountLow, [&] { ++lows; });
  const QByteArray chunk(32 * 1024, 'x');
  quint64 highest = 0;
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(k->send(chunk));
    highest = std::max(highest, k->bufferedAmount());
  }
  EXPECT_GT(highest, 256u * 1024u);
  ASSERT_TRUE(waitUntil([&] { return c.filesHere.binaries.size() == 256; }, 30000)) << c.filesHere.binaries.size();
  EXPECT_TRUE(waitUntil([&] { return lows > 0; }, 5000));
  EXPECT_LE(k->bufferedAmount(), 256u * 1024u);
}
