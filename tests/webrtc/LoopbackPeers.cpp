#include "LoopbackPeers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using webrtc::PeerConnection;

bool waitUntil(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (condition()) return true;
    if (t.elapsed() >= ms) return false;
    QThread::msleep(5);
  }
}

namespace {
struct Outcome {
  bool done = false;
  QString error;
};

QCoro::Task<void> drive(QCoro::Task<void> task, std::shared_ptr<Outcome> out) {
  try {
    co_await task;
  } catch (const std::exception& e) {
    out->error = QString::fromUtf8(e.what());
  }
  out->done = true;
}
}  // namespace

bool runFor(QCoro::Task<void> task, int ms, QString* error) {
  auto out = std::make_shared<Outcome>();
  auto driver = drive(std::move(task), out);
  const bool finished = waitUntil([&] { return out->done; }, ms);
  if (error) *error = finished ? out->error : QStringLiteral("timed out");
  return finished && out->error.isEmpty();
}

LoopbackPeers::LoopbackPeers(webrtc::Configuration senderConfig, webrtc::Configuration receiverConfig)
    : _sender(std::make_unique<PeerConnection>(std::move(senderConfig), PeerConnection::Role::Sender)),
      _receiver(std::make_unique<PeerConnection>(std::move(receiverConfig), PeerConnection::Role::Receiver)) {
  QObject::connect(_sender.get(), &PeerConnection::localIceCandidate, _sender.get(),
                   [this](const QString& c, const QString& mid, int index) {
                     senderCandidates.push_back(Candidate{c, mid, index});
                     deliver(*_receiver, _toReceiver, Candidate{c, mid, index});
                   });
  QObject::connect(_receiver.get(), &PeerConnection::localIceCandidate, _receiver.get(),
                   [this](const QString& c, const QString& mid, int index) {
                     deliver(*_sender, _toSender, Candidate{c, mid, index});
                   });
}

LoopbackPeers::~LoopbackPeers() = default;

void LoopbackPeers::deliver(PeerConnection& to, std::vector<Candidate>& queue, const Candidate& c) {
  // Like the application: held until the remote description is set.
  if (!to.remoteDescription()) {
    queue.push_back(c);
    return;
  }
  to.addIceCandidate(c.candidate, c.mid, c.index);
}

void LoopbackPeers::flush(PeerConnection& to, std::vector<Candidate>& queue) {
  for (const auto& c : queue) to.addIceCandidate(c.candidate, c.mid, c.index);
  queue.clear();
}

QCoro::Task<void> LoopbackPeers::exchange(std::function<QString(const QString&)> editAnswer) {
  const webrtc::SessionDescription offer = co_await _sender->createOffer();
  co_await _sender->setLocalDescription(offer);
  co_await _receiver->setRemoteDescription(offer);
  flush(*_receiver, _toReceiver);
  webrtc::SessionDescription answer = co_await _receiver->createAnswer();
  co_await _receiver->setLocalDescription(answer);
  if (editAnswer) answer.sdp = editAnswer(answer.sdp);
  co_await _sender->setRemoteDescription(answer);
  flush(*_sender, _toSender);
}

bool LoopbackPeers::negotiate(int ms, std::function<QString(const QString&)> editAnswer) {
  QString error;
  const bool ok = runFor(exchange(std::move(editAnswer)), ms, &error);
  if (!ok) qWarning("negotiation failed: %s", qPrintable(error));
  return ok;
}

bool LoopbackPeers::waitConnected(int ms) {
  return waitUntil(
      [this] {
        return _sender->connectionState() == PeerConnection::State::Connected &&
               _receiver->connectionState() == PeerConnection::State::Connected;
      },
      ms);
}
