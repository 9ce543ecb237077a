/*
 * Keeps one controller per HostServisi that puts the window into the 560 × 40 strip while a
 * session is active and system mode is off. While that holds, a one-second tick re-opens or keeps
 * the strip. When the host stops being busy, it returns to the previous view. The strip's
 * rectangle is reported to the host only when it changes.
 */
#include "arayuz/SeritDenetcisi.h"

#include "platform/PencereBoyutu.h"
#include "cekirdek/Ayarlar.h"
#include "host/HostServisi.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

SeritDenetcisi::SeritDenetcisi(HostServisi& host, QObject* ust) : QObject(ust), _host(host) {
  // Queued: the screens rebuild for a change first, so the strip never holds the full view's minimum size.
  connect(&_host, &HostServisi::degisti, this, &SeritDenetcisi::_uygula, Qt::QueuedConnection);
}

SeritDenetcisi* SeritDenetcisi::baslat(HostServisi& host) {
  static QPointer<SeritDenetcisi> tek;
  // The same host gets the existing controller back; a different host deletes the old one first.
  // QPointer reads as null once the controller is destroyed.
  if (tek && &tek->_host == &host) return tek;
  delete tek.data();
  PencereBoyutu::sistemKipi = host.ayarlar.sistem;
  // Parented to the host, so the controller is destroyed with it.
  tek = new SeritDenetcisi(host, &host);
  // A request brings the window forward the way the strip expects to undo it.
  host.pencereyiOneGetir = [] { PencereBoyutu::oneGetir(); };
  tek->_uygula();
  return tek;
}

bool SeritDenetcisi::zamanlayiciCalisiyor() const { return _zamanlayici && _zamanlayici->isActive(); }

void SeritDenetcisi::_uygula() {
  const bool isteniyor = !_host.ayarlar.sistem && _host.aktifOturum.has_value();
  const bool mesgul = _host.istek.has_value() || isteniyor;
  // The previous view is restored only on the change from busy to idle, and only when strip mode
  // is already off.
  if (_oncekiMesgul && !mesgul && !PencereBoyutu::seritKipi) PencereBoyutu::oncekiGorunumeDon();
  _oncekiMesgul = mesgul;
  if (isteniyor) {
    if (!PencereBoyutu::seritKipi) PencereBoyutu::seritAc(560, 40);
    // The timer is created once, on first need, and later only started or stopped.
    if (!_zamanlayici) {
      _zamanlayici = new QTimer(this);
      _zamanlayici->setInterval(1000);
      connect(_zamanlayici, &QTimer::timeout, this, &SeritDenetcisi::_tik);
    }
    if (!_zamanlayici->isActive()) _zamanlayici->start();
  } else {
    if (_zamanlayici) _zamanlayici->stop();
    if (PencereBoyutu::seritKipi) PencereBoyutu::seritKapat();
  }
  _bildir();
}

void SeritDenetcisi::_tik() {
  const bool isteniyor = !_host.ayarlar.sistem && _host.aktifOturum.has_value();
  // Each tick re-opens the strip if something closed it, or keeps the existing one in place.
  if (!isteniyor) return;
  if (PencereBoyutu::seritKipi)
    PencereBoyutu::seritiKoru();
  else
    PencereBoyutu::seritAc(560, 40);
  _bildir();
}

void SeritDenetcisi::_bildir() {
  const std::optional<SeritDikdortgeni> r = PencereBoyutu::seritDikdortgeni();
  // An unchanged rectangle, including an unchanged absence, is not reported again.
  if (r == _sonBildirilen) return;
  _sonBildirilen = r;
  _host.seritKonumuBildir(r);
}
