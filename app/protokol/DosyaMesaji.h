#pragma once
// Text messages of the "dosya" data channel, as types. The file's bytes travel
// as binary messages between "dosyaBasla"/"dosyaHazir" and "dosyaBitti".
// One encoder and one decoder for the sender and the receiver.
#include "ZelvanoApi.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

namespace DosyaKanali {

// --- sender to receiver
struct Basla {  // announces a file; boyut -1 when missing or not a number
  QString id;
  QString ad;
  qint64 boyut = -1;
};
struct Bitti {  // all bytes sent; sha256 in hex
  std::optional<QString> id;
  std::optional<QString> sha256;
};
struct Iptal {
  std::optional<QString> id;
};

// --- receiver to sender
struct Hazir {  // send the bytes now
  QString id;
};
struct Alindi {  // stored under this name
  QString id;
  QString ad;
};
struct Hata {  // refused or failed; id echoes what the sender gave (any JSON value)
  nlohmann::ordered_json id;
  QString mesaj;
};

using Mesaj = std::variant<Basla, Bitti, Iptal, Hazir, Alindi, Hata>;

ZELVANO_API nlohmann::ordered_json json(const Mesaj& m);
ZELVANO_API QString kodla(const Mesaj& m);
// None for anything that is not one of the messages above (a "dosyaBasla"
// without a text id included: nobody could be answered).
ZELVANO_API std::optional<Mesaj> coz(const nlohmann::ordered_json& j);
ZELVANO_API std::optional<Mesaj> coz(const QString& metin);
// The id of any message as the sender gave it ("id" of the raw object, null when absent).
ZELVANO_API nlohmann::ordered_json hamKimlik(const nlohmann::ordered_json& j);

}  // namespace DosyaKanali
