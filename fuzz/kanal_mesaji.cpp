// Files of the session channel (commands, hub calls, replies, status) as the
// other process may have written them: decoded, written again and read back.
#include "FuzzDestek.h"
#include "protokol/KanalMesaji.h"

using nlohmann::ordered_json;

namespace {

template <class T, class Coz>
void gidipGelir(const std::optional<T>& deger, Coz coz, const char* neden) {
  if (!deger) return;
  const QByteArray kod = KanalMesaji::kodla(*deger);
  const std::optional<ordered_json> j = KanalMesaji::ayristir(kod);
  FuzzDestek::sart(j.has_value(), "an encoded file is not JSON");
  if (!FuzzDestek::sonluMu(*j)) return;
  const std::optional<T> geri = coz(*j);
  FuzzDestek::sart(geri.has_value() && *geri == *deger, neden);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::optional<ordered_json> j = KanalMesaji::ayristir(FuzzDestek::bayt(veri, boyut));
  if (!j) return 0;
  FuzzDestek::sart(FuzzDestek::derinlik(*j) <= KanalMesaji::enFazlaDerinlik, "a tree deeper than the limit");
  if (!FuzzDestek::sonluMu(*j)) {
    // Still decoded (it must not fail), only not compared after a round trip.
    (void)KanalMesaji::komutCoz(*j);
    (void)KanalMesaji::cagriCoz(*j);
    (void)KanalMesaji::yanitCoz(*j);
    (void)KanalMesaji::durumCoz(*j);
    return 0;
  }
  gidipGelir(KanalMesaji::komutCoz(*j), KanalMesaji::komutCoz, "a command changed on the way back");
  gidipGelir(KanalMesaji::cagriCoz(*j), KanalMesaji::cagriCoz, "a call changed on the way back");
  gidipGelir(KanalMesaji::yanitCoz(*j), KanalMesaji::yanitCoz, "a reply changed on the way back");
  gidipGelir(KanalMesaji::durumCoz(*j), KanalMesaji::durumCoz, "the status changed on the way back");
  if (j->is_string()) {
    const QString z = QString::fromStdString(j->get<std::string>());
    (void)KanalMesaji::turBul(z);
    if (const auto zaman = KanalMesaji::zamanOku(z)) (void)KanalMesaji::zamanYaz(*zaman);
  }
  return 0;
}
