#pragma once
// Messages of the "kontrol" data channel between viewer and host, as types.
// One encoder and one decoder: no other code writes or parses this channel's JSON.
#include "ZelvanoApi.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Kontrol {

// --- viewer to host
struct Fare {  // pointer to (x, y), fractions of the shared screen
  double x = 0, y = 0;
};
struct Dugme {  // 0 primary, 1 middle, 2 secondary
  int b = 0;
  bool basili = false;
};
struct Tekerlek {  // 120 per notch, positive towards the user / to the right
  int dx = 0, dy = 0;
};
struct Tus {  // a key by its physical position (W3C code)
  QString k;
  bool basili = false;
};
struct Metin {  // typed text
  QString m;
};
struct Pano {  // clipboard text, both directions
  QString metin;
};
struct EkranSec {
  QString id;
};
struct KisitsizIste {};
struct YukseltIste {};
struct Lazer {  // fractions, unclamped as received
  double x = 0, y = 0;
};
struct LazerBitti {};

// --- host to viewer
struct EkranBoyutu {  // "ekran": size of the shared screen in pixels
  int w = 0, h = 0;
};
struct HostDurumu {
  bool yukseltilmis = false;
  bool girisEkrani = false;
  std::optional<int> platform;
  bool kontrol = true;  // the host's capability of remote control
  nlohmann::ordered_json yetenekler = nlohmann::ordered_json::object();
};
struct Serit {  // where the host's session strip covers the picture; none when it does not
  std::optional<QRectF> alan;
};
struct EkranBilgisi {
  QString id;
  QString ad;
  int w = 0, h = 0;
  bool birincil = false;
};
struct Ekranlar {
  std::optional<QString> aktif;
  std::vector<EkranBilgisi> liste;
};
struct MasaustuResmi {
  QByteArray png;
};
struct GirdiEngellendi {};
struct KisitsizSonuc {
  bool basarili = false;
  QString mesaj;
};
struct YukseltSonuc {
  bool basarili = false;
  QString mesaj;
};

using Mesaj = std::variant<Fare, Dugme, Tekerlek, Tus, Metin, Pano, EkranSec, KisitsizIste, YukseltIste, Lazer,
                           LazerBitti, EkranBoyutu, HostDurumu, Serit, Ekranlar, MasaustuResmi, GirdiEngellendi,
                           KisitsizSonuc, YukseltSonuc>;

// The message as JSON ({"t": kind, ...}).
ZELVANO_API nlohmann::ordered_json json(const Mesaj& m);
// The text sent on the channel.
ZELVANO_API QString kodla(const Mesaj& m);

// Why a message was not understood.
enum class Hata { jsonDegil, turBilinmiyor, alanHatali };
struct Cozum {
  std::optional<Mesaj> mesaj;
  Hata hata = Hata::jsonDegil;
};
// A received object; unknown kinds and malformed fields give no message.
ZELVANO_API Cozum coz(const nlohmann::ordered_json& j);
// A received text.
ZELVANO_API Cozum coz(const QString& metin);

// Kind name ("fare", "tus", …) of a message.
ZELVANO_API const char* tur(const Mesaj& m);

}  // namespace Kontrol
