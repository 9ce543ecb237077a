/*
 * Pure start-up rules: reading the flags, sizing and centring the main window, and parsing the
 * wait of a second copy.
 */
#include "RunnerKurallari.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace RunnerKurallari {

// Every argument is checked against each flag, so order and repeats do not matter; "--profil="
// alone gives an empty profile and still counts as the first.
Bayraklar bayraklar(const std::vector<std::string>& argumanlar) {
  Bayraklar b;
  bool profilBulundu = false;
  const std::string profilOneki = kProfilOneki;
  for (const std::string& a : argumanlar) {
    if (a == kHizmetBayragi) b.hizmet = true;
    if (a == kSistemBayragi) b.sistem = true;
    if (!profilBulundu && a.compare(0, profilOneki.size(), profilOneki) == 0) {
      b.profil = a.substr(profilOneki.size());
      profilBulundu = true;
    }
  }
  // Example: "--profil=is --sistem" gives sonek "is-sistem".
  b.sonek = b.profil;
  if (b.sistem) b.sonek += kSistemSoneki;
  return b;
}

Dikdortgen geometri(const Dikdortgen& alan, double olcek) {
  // Zero, negative or NaN scales fall back to 1.
  if (!(olcek > 0)) olcek = 1.0;
  Dikdortgen g;
  // Example: a 2560 x 1400 area at scale 2 gives 1120 x 700, x = ((2560 - 2240) * 0.5) / 2 = 80, y
  // = 0.
  g.genislik = static_cast<int>(std::min<double>(kPencereGenisligi, alan.genislik / olcek));
  g.yukseklik = static_cast<int>(std::min<double>(kPencereYuksekligi, alan.yukseklik / olcek));
  const double x = ((alan.genislik - g.genislik * olcek) * 0.5 + alan.x) / olcek;
  const double y = ((alan.yukseklik - g.yukseklik * olcek) * 0.5 + alan.y) / olcek;
  g.x = static_cast<int>(std::max(0.0, x));
  g.y = static_cast<int>(std::max(0.0, y));
  return g;
}

unsigned long beklemeSuresi(const char* ortamDegeri) {
  if (!ortamDegeri || !*ortamDegeri) return kVarsayilanBeklemeMs;
  unsigned long deger = 0;
  const char* son = ortamDegeri + std::strlen(ortamDegeri);
  const auto [p, hata] = std::from_chars(ortamDegeri, son, deger);
  // Leading signs or spaces, trailing text such as "250ms", overflow and zero all give the
  // default.
  if (hata != std::errc() || p != son || deger == 0) return kVarsayilanBeklemeMs;
  return deger;
}

}  // namespace RunnerKurallari
