/*
 * Turns the capture sources into display entries, numbered in source order, then moves the primary
 * monitor to the front.
 */
#include "platform/EkranListesi.h"

#include "dil/Dil.h"

#include "platform/EkranKaynaklari.h"

#include <algorithm>

namespace EkranListesi {

std::vector<Ekran> duzenle(const std::vector<Kaynak>& kaynaklar) {
  std::vector<Ekran> liste;
  int n = 0;
  for (const Kaynak& k : kaynaklar) {
    ++n;
    Ekran e;
    e.id = k.id;
    e.x = k.x;
    e.y = k.y;
    e.w = k.w;
    e.h = k.h;
    // A monitor counts as primary only when its top-left corner is at the origin of the virtual
    // desktop.
    e.birincil = k.x == 0 && k.y == 0;
    e.ad = t("Ekran {0}{1}", {n, e.birincil ? t(" (ana)") : QString()});
    liste.push_back(e);
  }
  // The stable sort keeps source order otherwise, and names keep their numbers, so the first entry
  // may be numbered other than 1.
  std::stable_sort(liste.begin(), liste.end(), [](const Ekran& a, const Ekran& b) { return a.birincil && !b.birincil; });
  return liste;
}

std::vector<Ekran> ekranlariListele() { return duzenle(EkranKaynaklari::oku()); }

}  // namespace EkranListesi
