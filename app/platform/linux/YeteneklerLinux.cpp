#include "platform/Yetenekler.h"

Yetenekler Yetenekler::platformKaydi() {
  Yetenekler y;
  y.platform = 5;
  y.platformAdi = QStringLiteral("Linux");
  y.kontrol = true;
  y.lazer = false;
  y.dosya = true;
  y.yukseltme = false;  // no restart with administrator rights on this platform
  y.kisitsizDestegi = true;
  y.guncellemeDestegi = true;
  return y;
}
