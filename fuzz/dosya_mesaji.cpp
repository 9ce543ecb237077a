// "dosya" data channel text messages: the host's receiver (JsonOku, then the
// decoder; an id is echoed in refusals) and the viewer's sender (text decoder).
#include "FuzzDestek.h"
#include "protokol/DosyaMesaji.h"
#include "protokol/JsonOku.h"

using nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const QString metin = FuzzDestek::utf8(veri, boyut);

  // Host side: parsed once, refused files answered with the sender's id.
  if (const std::optional<ordered_json> j = JsonOku::ayristir(metin); j && j->is_object()) {
    (void)DosyaKanali::kodla(DosyaKanali::Hata{DosyaKanali::hamKimlik(*j), QStringLiteral("izin yok")});
    (void)DosyaKanali::coz(*j);
  }

  // Viewer side: the text as it arrives.
  const std::optional<DosyaKanali::Mesaj> m = DosyaKanali::coz(metin);
  if (!m) return 0;
  const ordered_json yeni = DosyaKanali::json(*m);
  if (!FuzzDestek::sonluMu(yeni)) return 0;
  const QString kod = DosyaKanali::kodla(*m);
  const std::optional<DosyaKanali::Mesaj> tekrar = DosyaKanali::coz(kod);
  FuzzDestek::sart(tekrar.has_value(), "an encoded message is not decoded again");
  FuzzDestek::sart(tekrar->index() == m->index(), "the kind changed on the way back");
  FuzzDestek::sart(DosyaKanali::kodla(*tekrar) == kod, "encoding is not stable");
  return 0;
}
