// Replies of the server's HTTP API: the envelope, the caller rule, and the
// texts a failed connection is explained with.
#include "FuzzDestek.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/SunucuYaniti.h"

using nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 2) return 0;
  // Two bytes of status code (100..599), the rest is the body.
  const int durum = 100 + ((veri[0] << 8) | veri[1]) % 500;
  const QByteArray govde = FuzzDestek::bayt(veri + 2, boyut - 2);
  try {
    const ordered_json zarf = apiGovdesi(durum, govde);
    FuzzDestek::sart(zarf.is_object(), "an envelope that is not an object");
    try {
      const ordered_json veriKismi = apiVerisi(zarf, QStringLiteral("varsayılan"));
      (void)veriKismi.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    } catch (const KullaniciHatasi& h) {
      // The server's own text is shown as it stands, even an empty one.
      FuzzDestek::sart(!h.mesaj().isEmpty() || zarf.value("message", ordered_json()) == "", "a failure without a text");
    }
  } catch (const KullaniciHatasi& h) {
    FuzzDestek::sart(!h.mesaj().isEmpty(), "a failure without a text");
  }

  const QString metin = QString::fromUtf8(govde);
  const std::optional<QString> ad = sunucuAdi(metin);
  const BaglantiHatasi b = baglantiHatasiCoz(metin, ad);
  FuzzDestek::sart(b.kod.has_value() || b.metin == metin, "an unclassified failure changed its text");
  return 0;
}
