/*
 * Fills the Linux capability record; elevation is offered only when both pkexec and env are found.
 */
#include "platform/Yetenekler.h"
#include "platform/Yukseltme.h"

Yetenekler Yetenekler::platformKaydi() {
  Yetenekler y;
  y.platform = 5;
  y.platformAdi = QStringLiteral("Linux");
  y.kontrol = true;
  y.lazer = false;
  y.dosya = true;
  // A restart as root needs pkexec.
  y.yukseltme = Yukseltme::platform()->yukseltebilir();
  y.kisitsizDestegi = true;
  y.guncellemeDestegi = true;
  return y;
}
