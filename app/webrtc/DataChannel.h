#pragma once
// An RTCDataChannel over webrtcbin: ordered and reliable, messages delivered
// on the Qt main thread in the order they arrived.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace webrtc {

struct DataChannelLink;

class DataChannel : public QObject {
  Q_OBJECT
 public:
  enum class State { Connecting, Open, Closing, Closed };
  Q_ENUM(State)

  ~DataChannel() override;

  QString label() const;
  State state() const;
  quint64 bufferedAmount() const;
  // bufferedAmountLow() is emitted when the buffered amount falls to this or below.
  void setBufferedAmountLowThreshold(quint64 bytes);

  // False when the channel is not open or the stack refused the message.
  bool send(const QString& text);
  bool send(const QByteArray& data);
  void close();

 signals:
  void opened();
  void closed();
  void textMessage(const QString& text);
  void binaryMessage(const QByteArray& data);
  // What waited to be sent has drained to the low threshold: a sender may go on.
  void bufferedAmountLow();

 private:
  friend class PeerConnection;
  friend struct DataChannelLink;
  // `channel` is a GstWebRTCDataChannel* whose reference this object takes over.
  DataChannel(void* channel, std::shared_ptr<DataChannelLink> link, QObject* parent);
  void emitOpened();
  void emitClosed();
  // The peer connection is gone: the channel is closed for good.
  void connectionClosed();

  void* _channel = nullptr;
  std::shared_ptr<DataChannelLink> _link;
  QString _label;
  bool _openedSent = false;
  bool _closedSent = false;
  bool _connectionClosed = false;
};

}  // namespace webrtc
