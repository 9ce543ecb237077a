#pragma once
#include "platform/EkranListesi.h"

#include <vector>

// The monitors the screen capture can share, in the platform's order, with
// their rectangles on the virtual desktop in device pixels.
namespace EkranKaynaklari {
std::vector<EkranListesi::Kaynak> oku();
}
