#pragma once
// The service's HTTP API: device registration and consent notices.

#include "HttpYonlendirici.h"

class Depo;
class HizSiniri;
class Saat;

namespace ApiUclari {

// Field limits of the registration request.
inline constexpr int adSiniri = 255;
inline constexpr int isletimSistemiSiniri = 100;
inline constexpr int surumSiniri = 64;

// `yeniCihazSiniri`: new devices per address (a known key is never limited).
void kaydet(HttpYonlendirici& y, Depo& depo, Saat& saat, HizSiniri& yeniCihazSiniri);

HttpYanit cihazKayit(const HttpIstek& istek, Depo& depo, Saat& saat, HizSiniri& yeniCihazSiniri);
HttpYanit kvkkGuncel(const HttpIstek& istek, Depo& depo);

}  // namespace ApiUclari
