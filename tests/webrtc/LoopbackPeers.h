#pragma once
// Two peer connections in one process, signalled directly: the sender offers,
// the receiver answers, candidates are handed over as they come.
#include "webrtc/PeerConnection.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Runs the event loop until `condition` holds, at most `ms`.
bool waitUntil(const std::function<bool()>& condition, int ms);

// Runs `task` on the event loop for at most `ms`. False on time-out or when
// it throws (the text goes to `error`).
bool runFor(QCoro::Task<void> task, int ms, QString* error = nullptr);

struct Candidate {
  QString candidate;
  QString mid;
  int index;
};

class LoopbackPeers {
 public:
  LoopbackPeers(webrtc::Configuration senderConfig = {}, webrtc::Configuration receiverConfig = {});
  ~LoopbackPeers();

  webrtc::PeerConnection& sender() { return *_sender; }
  webrtc::PeerConnection& receiver() { return *_receiver; }
  std::unique_ptr<webrtc::PeerConnection>& senderPtr() { return _sender; }
  std::unique_ptr<webrtc::PeerConnection>& receiverPtr() { return _receiver; }

  // Offer/answer; `editAnswer` may rewrite the answer the sender gets.
  bool negotiate(int ms = 15000, std::function<QString(const QString&)> editAnswer = {});
  // Both sides connected within `ms`.
  bool waitConnected(int ms = 15000);

  std::vector<Candidate> senderCandidates;  // as emitted, for checks

 private:
  QCoro::Task<void> exchange(std::function<QString(const QString&)> editAnswer);
  void deliver(webrtc::PeerConnection& to, std::vector<Candidate>& queue, const Candidate& c);
  void flush(webrtc::PeerConnection& to, std::vector<Candidate>& queue);

  std::unique_ptr<webrtc::PeerConnection> _sender;
  std::unique_ptr<webrtc::PeerConnection> _receiver;
  std::vector<Candidate> _toSender;
  std::vector<Candidate> _toReceiver;
};
