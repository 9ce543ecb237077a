// Payloads of hub events as the host and the viewer decode them: the request
// map of "BaglantiIstegi", ICE servers of "BaglantiKabulEdildi", the password
// question and answer of "DogrulamaMesaji" and remote candidates of "Sinyal".
#include "FuzzDestek.h"
#include "protokol/HubSozlesmesi.h"

#include <algorithm>

using nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const QString metin = FuzzDestek::utf8(veri, boyut);

  // Hub arguments arrive parsed (depth-limited) by the hub client.
  if (const std::optional<ordered_json> j = JsonOku::ayristir(metin)) {
    if (const auto m = HubSozlesmesi::BaglantiIstegiMesaji::coz(*j))
      FuzzDestek::sart(!m->oturumKimligi.isEmpty(), "a request without a session id was accepted");
    const ordered_json sunucular = HubSozlesmesi::iceSunuculari(*j);
    FuzzDestek::sart(sunucular.is_array(), "ICE servers are not a list");
    for (const ordered_json& s : sunucular)
      for (auto it = s.begin(); it != s.end(); ++it)
        FuzzDestek::sart(it.key() == "urls" || it.key() == "username" || it.key() == "credential",
                         "an ICE server field other than urls/username/credential was kept");
    if (j->is_array()) {
      for (const ordered_json& x : *j) (void)HubSozlesmesi::BaglantiIstegiMesaji::coz(x);
    }
  }

  // Texts carried inside the arguments.
  if (const auto nonce = HubSozlesmesi::soruCoz(metin)) {
    const auto geri = HubSozlesmesi::soruCoz(HubSozlesmesi::soruMetni(*nonce));
    FuzzDestek::sart(geri == nonce, "a question does not survive a round trip");
  }
  if (const auto kanit = HubSozlesmesi::yanitCoz(metin)) {
    const auto geri = HubSozlesmesi::yanitCoz(HubSozlesmesi::yanitMetni(*kanit));
    FuzzDestek::sart(geri == kanit, "an answer does not survive a round trip");
  }
  if (const auto aday = HubSozlesmesi::adayCoz(metin)) {
    const std::optional<QString> geriMetin = HubSozlesmesi::adayMetni(
        aday->candidate, aday->sdpMid.isEmpty() ? std::nullopt : std::optional<QString>(aday->sdpMid),
        aday->sdpMLineIndex < 0 ? std::nullopt : std::optional<int>(aday->sdpMLineIndex));
    FuzzDestek::sart(geriMetin.has_value() == !aday->candidate.isEmpty(), "a candidate text was lost");
    if (geriMetin) {
      const auto geri = HubSozlesmesi::adayCoz(*geriMetin);
      FuzzDestek::sart(geri && geri->candidate == aday->candidate && geri->sdpMid == aday->sdpMid &&
                           geri->sdpMLineIndex == std::max(-1, aday->sdpMLineIndex),
                       "a candidate does not survive a round trip");
    }
  }
  return 0;
}
