// What a hub server (or anybody between it and us) sends the app's hub client:
// text frames cut anywhere, records ending in 0x1E, one JSON message each,
// handled the way HubConnection takes them apart.
#include "FuzzDestek.h"
#include "signalr/RecordReader.h"

using nlohmann::ordered_json;
using signalr::RecordReader;

namespace {

// The fields HubConnection reads of a message, copied as it copies them.
void mesajIsle(const ordered_json& m) {
  FuzzDestek::sart(m.is_object() && m.contains("type") && m["type"].is_number_integer(), "not a message");
  switch (m["type"].get<int>()) {
    case 1: {  // invocation: handlers get a copy of the arguments
      const auto hedef = m.find("target");
      if (hedef == m.end() || !hedef->is_string()) return;
      const ordered_json args = m.value("arguments", ordered_json::array());
      const ordered_json kopya = args.is_array() ? args : ordered_json::array();
      (void)kopya.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
      return;
    }
    case 3: {  // completion: the result is kept for the caller
      const auto id = m.find("invocationId");
      if (id == m.end() || !id->is_string()) return;
      if (auto e = m.find("error"); e != m.end() && e->is_string()) return;
      const ordered_json sonuc = m.value("result", ordered_json());
      (void)sonuc.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
      return;
    }
    case 7: {
      (void)(m.value("allowReconnect", ordered_json(false)) == true);
      return;
    }
    default:
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 1) return 0;
  // The first byte sets the frame length, so records arrive split across
  // frames, and picks a small size limit (reached often) or the client's own.
  const size_t parca = 1 + (veri[0] & 0x3f);
  RecordReader okuyucu((veri[0] & 0x80) ? 16 * 1024 * 1024 : 4096);
  bool elSikisma = false;
  QByteArray butun;  // every record taken, each with its separator
  for (size_t i = 1; i < boyut; i += parca) {
    const size_t n = std::min(parca, boyut - i);
    if (!okuyucu.append(FuzzDestek::bayt(veri + i, n))) return 0;  // the connection is dropped
    while (const std::optional<QByteArray> kayit = okuyucu.next()) {
      FuzzDestek::sart(!kayit->contains(RecordReader::separator), "a record holds a separator");
      butun += *kayit + RecordReader::separator;
      const ordered_json m = RecordReader::parse(*kayit);
      FuzzDestek::sart(m.is_discarded() || FuzzDestek::derinlik(m) <= RecordReader::maxDepth,
                       "a message deeper than the limit");
      if (!elSikisma) {
        if (!m.is_object()) return 0;
        if (auto e = m.find("error"); e != m.end() && e->is_string()) return 0;
        elSikisma = true;
        continue;
      }
      if (!m.is_object() || !m.contains("type") || !m["type"].is_number_integer()) return 0;  // dropped
      mesajIsle(m);
    }
  }
  // Nothing is lost or made up: the records are the input up to its last separator.
  const QByteArray girdi = FuzzDestek::bayt(veri + 1, boyut - 1);
  FuzzDestek::sart(butun == girdi.left(girdi.lastIndexOf(RecordReader::separator) + 1), "records differ from the input");
  return 0;
}
