#pragma once
#include "platform/Ekran.h"

#include <vector>

// The monitors of this computer, primary first, named "Ekran n" (+ " (ana)").
namespace EkranListesi {

struct Kaynak {
  QString id;
  int x = 0, y = 0, w = 0, h = 0;
};

std::vector<Ekran> ekranlariListele();
// Naming and ordering of the capture sources (shared by every platform).
std::vector<Ekran> duzenle(const std::vector<Kaynak>& kaynaklar);

}  // namespace EkranListesi
