#pragma once
// What the host knows of the accepted incoming session: who connected, how,
// and since when the media is connected.
#include "protokol/HubSozlesmesi.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct AktifOturum {
  QString oturum;
  QString istemciAdi;
  bool personelMi = false;
  bool hesapMi = false;
  bool kisitsizVerildi = false;
  std::optional<qint64> yetkiHesapId;
  std::optional<QString> yetkiEposta;
  std::optional<QDateTime> baglandiZamani;
  bool dosyaIzinli = true;
  bool katilimsiz = false;
  bool bagli = false;

  // The session of an accepted request; `katilimsiz`: accepted for an
  // authorized account, without asking the user.
  static AktifOturum kabulEdilen(const HubSozlesmesi::BaglantiIstegiMesaji& istek, bool katilimsiz) {
    AktifOturum o;
    o.oturum = istek.oturumKimligi;
    o.istemciAdi = istek.istemciAdi;
    o.personelMi = istek.personelMi;
    o.hesapMi = istek.hesapMi;
    o.dosyaIzinli = istek.dosyaIzinli;
    o.katilimsiz = katilimsiz;
    return o;
  }
};
