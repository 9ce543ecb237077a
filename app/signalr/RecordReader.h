#pragma once
// Record framing of the JSON hub protocol: every message is one JSON text
// followed by the record separator 0x1E. A WebSocket frame may carry several
// records, or only a part of one.
#include <QByteArray>
#include <nlohmann/json.hpp>

#include <optional>

namespace signalr {

class RecordReader {
 public:
  static constexpr char separator = '\x1e';
  // No message of the hub nests anywhere near this; a tree a million levels
  // deep would exhaust the stack when it is copied or printed.
  static constexpr int maxDepth = 64;

  explicit RecordReader(qint64 maxSize) : _maxSize(maxSize) {}

  // Adds received text; false when what is buffered exceeds the size limit.
  bool append(const QByteArray& text);
  // The next whole record (without its separator); none until one has arrived.
  std::optional<QByteArray> next();
  void clear() { _buffer.clear(); }

  // A JSON text from the server; a discarded value when it is not JSON or
  // nests deeper than maxDepth.
  static nlohmann::ordered_json parse(const QByteArray& text);

 private:
  qint64 _maxSize;
  QByteArray _buffer;
};

}  // namespace signalr
