// What a client sends the reference server's hub: text frames cut anywhere,
// the handshake, then one JSON message per record.
#include "FuzzDestek.h"
#include "HubKodlayici.h"

#include <string>

using nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 1) return 0;
  // Frame length and record limit (small, or the server's 1 MiB) from the first byte.
  const size_t parca = 1 + (veri[0] & 0x3f);
  const qint64 sinir = (veri[0] & 0x80) ? 1024 * 1024 : 2048;
  HubKodlayici::Okuyucu okuyucu(sinir);
  std::string butun;  // every record taken, each with its separator
  bool elSikisma = false;
  size_t i = 1;
  for (; i < boyut; i += parca) {
    const size_t n = std::min(parca, boyut - i);
    std::vector<std::string> kayitlar;
    const bool tamam = okuyucu.ekle(FuzzDestek::bayt(veri + i, n), kayitlar);
    for (const std::string& k : kayitlar) {
      FuzzDestek::sart(qint64(k.size()) <= sinir, "a record above the limit was passed on");
      butun += k;
      butun += HubKodlayici::ayirici;
      if (!elSikisma) {
        if (HubKodlayici::elSikismaCoz(k)) continue;
        elSikisma = true;
        continue;
      }
      HubKodlayici::Mesaj m;
      if (HubKodlayici::coz(k, m)) continue;
      // A message that was taken: the parsed tree is within the depth checked
      // before parsing, and the arguments can be sent on.
      FuzzDestek::sart(FuzzDestek::derinlik(m.argumanlar) <= 32, "arguments deeper than the checked limit");
      FuzzDestek::sart(m.argumanlar.is_array(), "arguments that are not a list");
      (void)HubKodlayici::cagri(m.hedef, m.argumanlar);
      if (m.cagriKimligi) (void)HubKodlayici::sonuc(*m.cagriKimligi, m.argumanlar);
    }
    if (!tamam) return 0;  // the connection is closed
  }
  // Nothing is lost or made up: the records are the input up to its last separator.
  const std::string girdi(reinterpret_cast<const char*>(veri + 1), boyut - 1);
  const size_t son = girdi.rfind(HubKodlayici::ayirici);
  FuzzDestek::sart(butun == (son == std::string::npos ? std::string() : girdi.substr(0, son + 1)),
                   "records differ from the input");
  return 0;
}
