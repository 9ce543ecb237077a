// The one depth-limited JSON reader and the field readers every decoder uses.
#include "FuzzDestek.h"
#include "protokol/JsonOku.h"

#include <string_view>

namespace {

template <class J>
void alanlariOku(const J& j) {
  if (!j.is_object()) {
    (void)JsonOku::dogruMu(j);
    (void)JsonOku::tamsayi(j);
    (void)JsonOku::sayi(j);
    (void)JsonOku::metin(j);
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const char* k = it.key().c_str();
    (void)JsonOku::alan(j, k);
    (void)JsonOku::dogruMu(j, k);
    (void)JsonOku::tamsayi(j, k);
    (void)JsonOku::sayi(j, k);
    (void)JsonOku::metin(j, k);
  }
}

template <class J>
void dene(std::string_view metin, int sinir) {
  const std::optional<J> j = JsonOku::ayristir<J>(metin, sinir);
  if (!j) return;
  FuzzDestek::sart(FuzzDestek::derinlik(*j) <= sinir, "a tree deeper than the limit was returned");
  alanlariOku(*j);
  // Whatever was accepted can be copied and written out.
  const J kopya = *j;
  (void)kopya.dump(-1, ' ', false, J::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 1) return 0;
  // The first byte picks a small limit now and then, so the edge is reached.
  const int sinir = (veri[0] & 0x80) ? 1 + (veri[0] & 0x0f) : 64;
  const std::string_view metin(reinterpret_cast<const char*>(veri + 1), boyut - 1);
  dene<nlohmann::ordered_json>(metin, sinir);
  dene<nlohmann::json>(metin, sinir);
  (void)JsonOku::ayristir(FuzzDestek::utf8(veri + 1, boyut - 1));
  return 0;
}
