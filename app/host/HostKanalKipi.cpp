// The host service on either side of a session channel: the system side
// relays hub calls and receives files into the channel; the interface side
// mirrors the system process's status and forwards the user's decisions.
// The switches live here because in interface mode they are mirrors too.
#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/OturumKanali.h"
#include "dil/Dil.h"
#include "host/ArayuzKanalIstemci.h"
#include "host/MasaustuResmi.h"
#include "protokol/JsonOku.h"
#include "signalr/HubConnection.h"

#include <filesystem>
#include <set>

using nlohmann::ordered_json;

// ---------------------------------------------------------------- system side

void HostServisi::kanalKipiniAc(OturumKanali& kanal) {
  kanalKipi = true;
  _yetenekler = yetenekler().dosyaIle();
  try {
    _indirilenKlasoru = kanal.indirilenKlasoruHazirla();
  } catch (const std::exception& e) {
    // Without the folder a transfer fails when it starts, and the viewer is told.
    _tani(QStringLiteral("indirilen klasörü hazırlanamadı: ") + QString::fromUtf8(e.what()));
    _indirilenKlasoru = kanal.indirilenKlasoru();
  }
  _duvarKagidi = [d = kanal.dizin()]() -> std::optional<QByteArray> {
    const std::optional<QByteArray> png = OturumKanali(d).duvarKagidiOku();
    return png ? MasaustuResmi::kucult(*png) : std::nullopt;
  };
}

QCoro::Task<ordered_json> HostServisi::sistemHubCagir(QString metod, ordered_json args) {
  // The channel folder is writable by every desktop user: only what the
  // account screens need goes through, never the session's own calls.
  namespace Y = HubSozlesmesi::Yontem;
  static const std::set<QString> izinli = {
      QString::fromLatin1(Y::HesapDurumu),      QString::fromLatin1(Y::PlanBilgisi),
      QString::fromLatin1(Y::HesabaBagla),      QString::fromLatin1(Y::HesapKoduSorgula),
      QString::fromLatin1(Y::HesapErisimiKaldir), QString::fromLatin1(Y::KisitsizErisimVer)};
  if (!izinli.contains(metod)) throw KullaniciHatasi(t("Bu işlem hizmet üzerinden yapılamaz."));
  if (!hub || durum != HostDurum::cevrimici) throw KullaniciHatasi(t("Sunucuya bağlı değil."));
  const ordered_json r = co_await hub->invoke(metod, args);
  // The store that admits viewers is this process's own: what the server
  // confirmed for the interface process is applied here as well.
  if (metod == QLatin1String(Y::HesabaBagla) && JsonOku::dogruMu(r, "basarili")) {
    if (const std::optional<qint64> id = JsonOku::tamsayi(r, "musteriId"))
      co_await _yetkiVer(*id, JsonOku::metin(r, "mesaj").value_or(QString()));
  } else if (metod == QLatin1String(Y::HesapErisimiKaldir) && args.is_array() && args.size() == 1) {
    if (const std::optional<qint64> id = JsonOku::tamsayi(args[0])) {
      co_await _yetkiliYukle();
      co_await yetkililer->kaldir(*id);
      hesaplar.removeIf([&](const YetkiliHesap& h) { return h.id == *id; });
      notifyListeners();
    }
  }
  co_return r;
}

// ---------------------------------------------------------------- interface side

QCoro::Task<void> HostServisi::_arayuzBaslat() {
  _durumAyarla(HostDurum::baslatiliyor);
  surum = QStringLiteral(ZELVANO_SURUM);
  if (!co_await _kvkkKontrol()) co_return;
  try {
    const CihazKimligi k = co_await CihazKimligi::hazirla(ayarlar.veriKlasoru, ayarlar.sunucuKoku(), surum);
    kimlik.emplace(k);
    cihazNo = k.cihazNo;
  } catch (...) {
    // The number then comes from the system process's status.
  }
  std::optional<OturumKanali> kanal = OturumKanali::varsayilan(*_saat);
  if (!kanal || !kanal->varMi()) {
    _durumAyarla(HostDurum::hata, t("Oturum kanalı bulunamadı."));
    co_return;
  }
  if (_arayuz) co_return;  // started already (a second baslat after the consent screen)
  _arayuz = new ArayuzKanalIstemci(
      std::move(*kanal),
      [this](const QString& yol) {
        mesaj = t("Dosya alındı: {0}", {yol});
        notifyListeners();
      },
      *_saat, {}, this);
  connect(_arayuz, &ArayuzKanalIstemci::durumDegisti, this, &HostServisi::_arayuzDurumuUygula);
  _arayuzDurumuUygula();
  _arayuz->baslat();
  if (const std::optional<QByteArray> png = co_await MasaustuResmi::oku(); png && _arayuz) {
    try {
      _arayuz->kanal().duvarKagidiYaz(*png);
    } catch (...) {
      // The viewer then shows no wallpaper.
    }
  }
}

void HostServisi::_arayuzDurumuUygula() {
  const std::optional<OturumDurumu> d = _arayuz ? _arayuz->durum() : std::nullopt;
  const std::optional<BaglantiIstegi> onceki = istek;
  if (!d) {
    durum = HostDurum::baglantiYok;
    hata = t("Onaysız erişim hizmeti çalışmıyor; Ayarlar → Onar.");
    istek.reset();
    aktifOturum.reset();
    _yansima.kisitsizIsteyen.reset();
    notifyListeners();
    return;
  }
  if (!d->cihazNo.isEmpty() || !cihazNo || cihazNo->isEmpty()) cihazNo = d->cihazNo;
  parola = d->parola;
  durum = d->cevrimici ? HostDurum::cevrimici : HostDurum::baglantiYok;
  hata = d->hata;
  _yansima.kontrolIzni = d->kontrolAcik;
  _yansima.dosyaIzni = d->dosyaIzni;
  if (d->istek) {
    HubSozlesmesi::BaglantiIstegiMesaji m;
    m.oturumKimligi = d->istek->oturum;
    m.istemciAdi = d->istek->istemciAdi;
    m.istemciCihazNo = d->istek->istemciCihazNo;
    m.personelMi = d->istek->personelMi;
    m.hesapMi = d->istek->hesapMi;
    m.dosyaIzinli = true;
    BaglantiIstegi i(m, QString());
    i.dogrulandi = d->istek->dogrulandi;
    istek = i;
  } else {
    istek.reset();
  }
  if (d->oturum) {
    AktifOturum o;
    o.oturum = d->oturum->oturum;
    o.istemciAdi = d->oturum->istemciAdi;
    o.personelMi = d->oturum->personelMi;
    o.dosyaIzinli = d->oturum->dosyaIzinli;
    o.katilimsiz = d->oturum->katilimsiz;
    o.hesapMi = d->oturum->hesapMi;
    o.bagli = d->oturum->bagli;
    o.kisitsizVerildi = d->oturum->kisitsizVerildi;
    o.baglandiZamani = d->oturum->baglandiZamani;
    aktifOturum = o;
  } else {
    aktifOturum.reset();
  }
  const bool yeniKisitsiz = !_yansima.kisitsizIsteyen && d->oturum && d->oturum->kisitsizIsteyen;
  _yansima.kisitsizIsteyen = d->oturum ? d->oturum->kisitsizIsteyen : std::nullopt;
  const bool yeniSoru = istek && istek->dogrulandi &&
                        (!onceki || onceki->oturumKimligi != istek->oturumKimligi || !onceki->dogrulandi);
  notifyListeners();
  if (yeniSoru && ayarlar.otomatikKabul) {
    HataKancalari::arkaplanda(kabulEt());
    return;
  }
  if ((yeniKisitsiz || yeniSoru) && pencereyiOneGetir) pencereyiOneGetir();
}

bool HostServisi::_kanalaYolla(const std::function<void(ArayuzKanalIstemci&)>& yaz) {
  if (!_arayuz) return false;
  try {
    yaz(*_arayuz);
    return true;
  } catch (const std::exception& e) {
    // The channel folder is gone or the disk is full: the user sees that the
    // decision did not reach the service instead of waiting for nothing.
    mesaj = t("Hizmete iletilemedi: {0}", {QString::fromLocal8Bit(e.what())});
    notifyListeners();
    return false;
  }
}

// ---------------------------------------------------------------- the switches

bool HostServisi::kontrolIzni() const {
  if (_arayuz) return _yansima.kontrolIzni;
  return _oturum ? _oturum->kontrolIzni : _kontrolIzniSecimi.value_or(_yetenekler ? _yetenekler->kontrol : true);
}

bool HostServisi::dosyaIzni() const {
  if (_arayuz) return _yansima.dosyaIzni;
  return _oturum && _oturum->dosyaIzni;
}

std::optional<QString> HostServisi::kisitsizIsteyen() const {
  if (_arayuz) return _yansima.kisitsizIsteyen;
  return _oturum ? _oturum->kisitsizIsteyen : std::nullopt;
}

void HostServisi::kontrolIzniDegistir(bool acik) {
  if (_arayuz) {
    _yansima.kontrolIzni = acik;
    notifyListeners();
    _kanalaYolla([acik](ArayuzKanalIstemci& k) { k.kontrol(acik); });
  } else if (_oturum) {
    _oturum->kontrolIzniDegistir(acik);
  } else {
    _kontrolIzniSecimi = acik;
    notifyListeners();
  }
}

void HostServisi::dosyaIzniDegistir(bool acik) {
  if (_arayuz) {
    _yansima.dosyaIzni = acik;
    notifyListeners();
    _kanalaYolla([acik](ArayuzKanalIstemci& k) { k.dosyaIzni(acik); });
  } else if (_oturum) {
    _oturum->dosyaIzniDegistir(acik);
  }
}

