#include "webrtc/DataChannel.h"

#include "webrtc/DataChannelLink.h"

#include <QLoggingCategory>

namespace webrtc {

Q_LOGGING_CATEGORY(lcDataChannel, "zelvano.webrtc.datachannel")

namespace {

using LinkRef = std::shared_ptr<DataChannelLink>;

GstWebRTCDataChannel* gstChannel(void* p) { return static_cast<GstWebRTCDataChannel*>(p); }

// Runs `f` with the channel's DataChannel on the main thread, in the order the
// events were emitted.
template <class F>
void deliver(gpointer data, F f) {
  LinkRef link = gst::shared<DataChannelLink>(data);
  gst::post([link, f = std::move(f)] {
    if (DataChannel* owner = link->owner) f(owner);
  });
}

}  // namespace

void DataChannelLink::onOpen(GstWebRTCDataChannel*, gpointer data) {
  deliver(data, [](DataChannel* c) { c->emitOpened(); });
}

void DataChannelLink::onClose(GstWebRTCDataChannel*, gpointer data) {
  deliver(data, [](DataChannel* c) { c->emitClosed(); });
}

void DataChannelLink::onError(GstWebRTCDataChannel*, GError* error, gpointer data) {
  const QString text = gst::errorText(error);
  deliver(data, [text](DataChannel* c) { qCWarning(lcDataChannel) << c->label() << text; });
}

void DataChannelLink::onText(GstWebRTCDataChannel*, const gchar* text, gpointer data) {
  QString message = QString::fromUtf8(text ? text : "");
  deliver(data, [message](DataChannel* c) { emit c->textMessage(message); });
}

void DataChannelLink::onBinary(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
  gsize size = 0;
  const auto* p = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
  QByteArray message(p, qsizetype(size));
  deliver(data, [message](DataChannel* c) { emit c->binaryMessage(message); });
}

void DataChannelLink::onBufferedAmountLow(GstWebRTCDataChannel*, gpointer data) {
  deliver(data, [](DataChannel* c) { emit c->bufferedAmountLow(); });
}

LinkRef DataChannelLink::attach(GstWebRTCDataChannel* channel) {
  auto link = std::make_shared<DataChannelLink>();
  link->handlers.push_back(gst::connect(channel, "on-open", G_CALLBACK(onOpen), link));
  link->handlers.push_back(gst::connect(channel, "on-close", G_CALLBACK(onClose), link));
  link->handlers.push_back(gst::connect(channel, "on-error", G_CALLBACK(onError), link));
  link->handlers.push_back(gst::connect(channel, "on-message-string", G_CALLBACK(onText), link));
  link->handlers.push_back(gst::connect(channel, "on-message-data", G_CALLBACK(onBinary), link));
  link->handlers.push_back(gst::connect(channel, "on-buffered-amount-low", G_CALLBACK(onBufferedAmountLow), link));
  return link;
}

void DataChannelLink::detach(GstWebRTCDataChannel* channel) {
  for (gulong id : handlers) g_signal_handler_disconnect(channel, id);
  handlers.clear();
}

DataChannel::DataChannel(void* channel, std::shared_ptr<DataChannelLink> link, QObject* parent)
    : QObject(parent), _channel(channel), _link(std::move(link)) {
  _link->owner = this;
  gchar* label = nullptr;
  g_object_get(gstChannel(_channel), "label", &label, nullptr);
  _label = QString::fromUtf8(label ? label : "");
  g_free(label);
  // A channel the remote side opened is usually open already when it is
  // announced; its listeners are connected after this returns.
  if (state() == State::Open) {
    QPointer<DataChannel> self(this);
    gst::post([self] {
      if (self) self->emitOpened();
    });
  }
}

DataChannel::~DataChannel() {
  _link->detach(gstChannel(_channel));
  _link->owner = nullptr;
  g_object_unref(_channel);
}

QString DataChannel::label() const { return _label; }

DataChannel::State DataChannel::state() const {
  if (_connectionClosed) return State::Closed;
  GstWebRTCDataChannelState s = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
  g_object_get(gstChannel(_channel), "ready-state", &s, nullptr);
  switch (int(s)) {
    case 0:  // not yet set: a channel that waits for SCTP
    case GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING:
      return State::Connecting;
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN:
      return State::Open;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING:
      return State::Closing;
    default:
      return State::Closed;
  }
}

quint64 DataChannel::bufferedAmount() const {
  guint64 amount = 0;
  g_object_get(gstChannel(_channel), "buffered-amount", &amount, nullptr);
  return amount;
}

void DataChannel::setBufferedAmountLowThreshold(quint64 bytes) {
  g_object_set(gstChannel(_channel), "buffered-amount-low-threshold", guint64(bytes), nullptr);
}

bool DataChannel::send(const QString& text) {
  if (state() != State::Open) return false;
  GError* error = nullptr;
  const bool ok = gst_webrtc_data_channel_send_string_full(gstChannel(_channel), text.toUtf8().constData(), &error);
  if (!ok) qCWarning(lcDataChannel) << _label << gst::errorText(error);
  if (error) g_error_free(error);
  return ok;
}

bool DataChannel::send(const QByteArray& data) {
  if (state() != State::Open) return false;
  GBytes* bytes = g_bytes_new(data.constData(), gsize(data.size()));
  GError* error = nullptr;
  const bool ok = gst_webrtc_data_channel_send_data_full(gstChannel(_channel), bytes, &error);
  if (!ok) qCWarning(lcDataChannel) << _label << gst::errorText(error);
  if (error) g_error_free(error);
  g_bytes_unref(bytes);
  return ok;
}

void DataChannel::close() {
  if (state() == State::Open || state() == State::Connecting) gst_webrtc_data_channel_close(gstChannel(_channel));
}

void DataChannel::connectionClosed() {
  if (_connectionClosed) return;
  _connectionClosed = true;
  _link->detach(gstChannel(_channel));
}

void DataChannel::emitOpened() {
  if (_openedSent || _closedSent) return;
  _openedSent = true;
  emit opened();
}

void DataChannel::emitClosed() {
  if (_closedSent) return;
  _closedSent = true;
  emit closed();
}

}  // namespace webrtc
