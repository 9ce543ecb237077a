// The host's incoming session: opening its object with what it needs from the
// host, ending it, and the clean-up after it whichever side ended it.
#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/Saat.h"
#include "host/ArayuzKanalIstemci.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

#include <QPointer>
#include <functional>

using HubSozlesmesi::argumanlar;

QCoro::Task<void> HostServisi::oturumuBitir() {
  // The session of this moment, by its id: by the time the hub answers, the
  // other side may have ended it and a new request may be waiting.
  if (!aktifOturum) co_return;
  const QString oturum = aktifOturum->oturum;
  if (_arayuz) {
    _kanalaYolla([&oturum](ArayuzKanalIstemci& k) { k.bitir(oturum); });
    co_return;
  }
  if (hub) {
    try {
      co_await hub->invoke(HubSozlesmesi::Yontem::Bitir, argumanlar(oturum, HubSozlesmesi::Kod::HostKapatti));
    } catch (...) {
      // The session ends here whatever the hub says.
    }
  }
  co_await _oturumuTemizle(oturum);
}

GelenOturum& HostServisi::oturumAc(const AktifOturum& o) {
  aktifOturum = o;
  if (_oturum) _oturum->deleteLater();
  GelenOturum::Cevre c;
  c.hub = [this] { return hub.get(); };
  c.tani = std::bind_front(&HostServisi::_tani, this);
  c.hataBildir = std::bind_front(&HostServisi::hataBildir, this);
  c.bildirim = [this](const QString& m) {
    mesaj = m;
    notifyListeners();
  };
  c.seritAlani = [this] {
    return seritKonumu ? std::optional<QRect>(seritKonumu->rect()) : seritDikdortgeni ? seritDikdortgeni() : std::nullopt;
  };
  c.yukseltilmis = yukseltilmis;
  c.kanalKipi = kanalKipi;
  c.indirilenKlasoru = _indirilenKlasoru;
  c.duvarKagidi = _duvarKagidi;
  c.kisitsizIstenebilir = [this] { return kisitsizIstenebilir(); };
  c.kisitsizIstendi = [this] {
    if (pencereyiOneGetir) pencereyiOneGetir();
  };
  _oturum = new GelenOturum(ayarlar, yetenekler(), aktifOturum, _kontrolIzniSecimi.value_or(yetenekler().kontrol),
                            std::move(c), *_saat, this);
  connect(_oturum.data(), &GelenOturum::degisti, this, &HostServisi::notifyListeners);
  connect(_oturum.data(), &GelenOturum::girdiKaydedildi, this, &HostServisi::_durumYaz);
  connect(_oturum.data(), &GelenOturum::bitti, this, [this, o = _oturum.data()](const QString& metin) {
    // Only the running session's object ends it; one that is closing (its
    // pending work failing as the connection goes) has nothing to report.
    if (_oturum != o || !aktifOturum || _temizlenen == aktifOturum->oturum) return;
    if (!metin.isEmpty()) hata = metin;
    HataKancalari::arkaplanda(oturumuBitir());
  });
  return *_oturum;
}

QCoro::Task<void> HostServisi::_oturumuTemizle(QString oturum) {
  const auto bu = [&oturum](const QString& k) { return oturum.isEmpty() || k.compare(oturum, Qt::CaseInsensitive) == 0; };
  // A request asked beside the pending one went away: nothing else changes.
  std::erase_if(_kanitsizlar, [&](const BaglantiIstegi& b) { return bu(b.oturumKimligi); });
  const bool oturumu = aktifOturum && bu(aktifOturum->oturum);
  if (!oturumu && !(istek && bu(istek->oturumKimligi))) co_return;  // gone already, or another one's
  if (oturumu) {
    // One clean-up per session; while it closes the session's object the
    // session stays, so a request meanwhile is told the host is busy.
    if (_temizlenen == aktifOturum->oturum) co_return;
    const QString temizlenen = aktifOturum->oturum;
    _temizlenen = temizlenen;
    if (const QPointer<GelenOturum> o = _oturum) {
      co_await o->kapat();
      if (o) {
        _kontrolIzniSecimi = o->kontrolIzni;
        o->deleteLater();
      }
      if (_oturum == o) _oturum = nullptr;
    }
    if (_temizlenen == temizlenen) _temizlenen.clear();
  }
  _tani(QStringLiteral("oturum bitti"));
  if (istek && bu(istek->oturumKimligi)) istek.reset();
  if (aktifOturum && bu(aktifOturum->oturum)) aktifOturum.reset();
  parolaYenile();
}

const Yetenekler& HostServisi::yetenekler() {
  if (!_yetenekler) {
    _yetenekler = Yetenekler::platformKaydi();
    if (ayarlar.sistem) _yetenekler = _yetenekler->sistemModu();
  }
  return *_yetenekler;
}

void HostServisi::seritKonumuBildir(std::optional<SeritDikdortgeni> r) {
  if (_arayuz)
    _arayuz->kanal().seritYaz(r);
  else
    seritKonumuAyarla(r);
}

void HostServisi::seritKonumuAyarla(std::optional<SeritDikdortgeni> r) {
  if (r == seritKonumu) return;
  seritKonumu = r;
  if (_oturum) _oturum->seritGonder(r ? std::optional<QRect>(r->rect()) : std::nullopt);
}
