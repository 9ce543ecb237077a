/*
 * Splits buffered server text into records at the separator and parses each record as JSON,
 * rejecting input that breaks the size or depth limit.
 */
#include "signalr/RecordReader.h"

namespace signalr {

bool RecordReader::append(const QByteArray& text) {
  _buffer += text;
  return _buffer.size() <= _maxSize;
}

std::optional<QByteArray> RecordReader::next() {
  const qsizetype end = _buffer.indexOf(separator);
  if (end < 0) return std::nullopt;
  QByteArray record = _buffer.left(end);
  // Removing end + 1 bytes also drops the separator, so any bytes after it stay buffered for the
  // next call.
  _buffer.remove(0, end + 1);
  return record;
}

nlohmann::ordered_json RecordReader::parse(const QByteArray& text) {
  using json = nlohmann::ordered_json;
  bool tooDeep = false;
  const json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t, json&) {
    if (depth < maxDepth) return true;  // depth counts from 0
    tooDeep = true;
    return false;  // the deep part is not even kept
  };
  json j = json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
  // Refusing only the deep element would still leave a partial tree, so the flag turns the whole
  // text into a discarded value.
  if (tooDeep) return json(json::value_t::discarded);
  return j;
}

}  // namespace signalr
