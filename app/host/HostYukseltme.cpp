// The host service's restart with administrator rights: the password is
// handed over, the elevated copy started, and this one steps aside.
#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "dil/Dil.h"
#include "platform/Yukseltme.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

#include <QCoreApplication>

using HubSozlesmesi::argumanlar;

QCoro::Task<void> HostServisi::yukselt() {
  if (_oturum) _oturum->yukseltmeIsteyen.reset();
  notifyListeners();
  if (_yukseltiliyor) co_return;
  _yukseltiliyor = true;
  bool basladi = false;
  try {
    // Written before the start: the new copy may read it as soon as it runs.
    co_await Yukseltme::parolayiDevret(ayarlar.veriKlasoru, parola);
    basladi = co_await Yukseltme::platform()->yoneticiOlarakBaslat(ayarlar.argumanlar);
  } catch (...) {
    _yukseltiliyor = false;
    throw;
  }
  _yukseltiliyor = false;
  if (!basladi) {
    Yukseltme::devriSil(ayarlar.veriKlasoru);
    const QString metin = t("Yönetici izni verilmedi.");
    if (_oturum) _oturum->yukseltmeBasarisiz(metin);
    mesaj = metin;
    notifyListeners();
    co_return;
  }
  _tani(QStringLiteral("yönetici olarak yeniden başlatılıyor"));
  if (aktifOturum) {
    const QString oturum = aktifOturum->oturum;
    if (hub) {
      try {
        co_await hub->invoke(HubSozlesmesi::Yontem::Bitir, argumanlar(oturum, HubSozlesmesi::Kod::HostYukseltiliyor));
      } catch (...) {
        // The new copy takes over whatever the hub says.
      }
    }
    co_await _oturumuTemizle(oturum);
  }
  co_await _hubuBirak();
  if (surecBitir)
    surecBitir(Yukseltme::devirCikisKodu);
  else
    QCoreApplication::exit(Yukseltme::devirCikisKodu);
}
