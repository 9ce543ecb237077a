#pragma once
// Peer connection configuration from the ICE server list of "BaglantiKabulEdildi".
#include "webrtc/Configuration.h"

#include <nlohmann/json.hpp>

namespace HubSozlesmesi {
// "urls" as given, "username"/"credential" only when present and not null.
webrtc::Configuration iceYapilandirmasi(const nlohmann::ordered_json& liste);
}  // namespace HubSozlesmesi
