/*
 * Declares platform 1, Windows, with every capability set here turned on except lazer.
 */
#include "platform/Yetenekler.h"

Yetenekler Yetenekler::platformKaydi() {
  Yetenekler y;
  y.platform = 1;
  y.platformAdi = QStringLiteral("Windows");
  y.kontrol = true;
  y.lazer = false;
  y.dosya = true;
  y.yukseltme = true;
  y.kisitsizDestegi = true;
  y.guncellemeDestegi = true;
  return y;
}
