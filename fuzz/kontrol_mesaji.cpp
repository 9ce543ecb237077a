// "kontrol" data channel: what the other end of a session may send, decoded as
// the host (viewer messages) and the viewer (host messages) decode it.
#include "FuzzDestek.h"
#include "protokol/JsonOku.h"
#include "protokol/KontrolMesaji.h"

using nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const QString metin = FuzzDestek::utf8(veri, boyut);
  const Kontrol::Cozum c = Kontrol::coz(metin);
  if (!c.mesaj) return 0;
  (void)Kontrol::tur(*c.mesaj);
  // What was understood is written again and read back as the same message.
  const ordered_json yeni = Kontrol::json(*c.mesaj);
  if (!FuzzDestek::sonluMu(yeni)) return 0;
  const QString kod = Kontrol::kodla(*c.mesaj);
  const Kontrol::Cozum tekrar = Kontrol::coz(kod);
  FuzzDestek::sart(tekrar.mesaj.has_value(), "an encoded message is not decoded again");
  FuzzDestek::sart(tekrar.mesaj->index() == c.mesaj->index(), "the kind changed on the way back");
  // Writing may round (positions to four decimals); after one pass it is stable.
  const QString kod2 = Kontrol::kodla(*tekrar.mesaj);
  const Kontrol::Cozum ucuncu = Kontrol::coz(kod2);
  FuzzDestek::sart(ucuncu.mesaj && Kontrol::kodla(*ucuncu.mesaj) == kod2, "encoding is not stable");
  return 0;
}
