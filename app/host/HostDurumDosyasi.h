#pragma once
// The host's state as outside tools read it (--durum-dosyasi): what the
// screens show, in one JSON object.
#include <nlohmann/json.hpp>

class HostServisi;

namespace HostDurumDosyasi {
// The object written into the status file; the application root adds the
// viewer's fields through `HostServisi::durumEki`.
nlohmann::ordered_json kur(HostServisi& host);
}  // namespace HostDurumDosyasi
