#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/Saat.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "platform/Platform.h"
#include "platform/Yukseltme.h"
#include "protokol/JsonOku.h"
#include "protokol/ParolaKaniti.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <exception>

using HubSozlesmesi::argumanlar;
using nlohmann::ordered_json;
using signalr::HubConnection;

// Note: no braced initialiser lists inside coroutine bodies below; GCC 12
// miscompiles them ("array used as initializer"). argumanlar() builds them.
namespace {

bool basariliMi(const ordered_json& yanit) { return JsonOku::dogruMu(yanit, "basarili"); }
QString mesajOf(const ordered_json& yanit) { return JsonOku::metin(yanit, "mesaj").value_or(QString()); }

QString yetkiliMesaji(const QString& ad) { return t("{0} onaysız erişimle bağlandı.", {ad}); }
QString yanlisParolaMesaji(const QString& kim) { return t("{0} bu cihaza yanlış parolayla bağlanmayı denedi.", {kim}); }

// The viewer as the host's user knows it: its name, and its number when it has one.
QString kimMetni(const BaglantiIstegi& i) {
  if (!i.istemciCihazNo) return i.istemciAdi;
  const QString no = *i.istemciCihazNo;
  const QString grup = no.size() == 9 ? no.left(3) + QLatin1Char(' ') + no.mid(3, 3) + QLatin1Char(' ') + no.mid(6) : no;
  return i.istemciAdi.isEmpty() ? grup : i.istemciAdi + QStringLiteral(" (") + grup + QLatin1Char(')');
}

OturumGecmisi::Kayit gecmisKaydi(const BaglantiIstegi& i, OturumGecmisi::Tur tur, const QDateTime& zaman) {
  OturumGecmisi::Kayit k;
  k.zaman = zaman;
  k.tur = tur;
  k.istemciAdi = i.istemciAdi;
  k.istemciCihazNo = i.istemciCihazNo;
  k.oturum = i.oturumKimligi;
  return k;
}
QString bildirimHatasi(const QString& e) { return t("Bildirim gönderilemedi: {0}", {e}); }

}  // namespace

QString hostDurumAdi(HostDurum d) {
  switch (d) {
    case HostDurum::baslatiliyor: return QStringLiteral("baslatiliyor");
    case HostDurum::cevrimici: return QStringLiteral("cevrimici");
    case HostDurum::baglantiYok: return QStringLiteral("baglantiYok");
    case HostDurum::hata: return QStringLiteral("hata");
  }
  return {};
}

HostServisi::HostServisi(Ayarlar& a, QObject* ust)
    : QObject(ust),
      ayarlar(a),
      gecmis(a.veriKlasoru.isEmpty() ? QString() : QDir(a.veriKlasoru).filePath(QStringLiteral("oturum-gecmisi.json"))),
      hubAyarlari(HubSozlesmesi::hostAyarlari()),
      _saat(&Saat::sistem()) {
  surum = QStringLiteral(ZELVANO_SURUM);
  // Unknown counts as not elevated.
  yukseltilmis = Yukseltme::platform()->yukseltilmisKesin().value_or(false);
}

HostServisi::~HostServisi() = default;

QString HostServisi::_hataMetni(const std::exception& e) { return hataMetni(e); }

// Every change reaches the status file too, so outside tools see what the screens see.
void HostServisi::notifyListeners() {
  _durumYaz();
  emit degisti();
}

void HostServisi::_durumAyarla(HostDurum yeni, std::optional<QString> metin) {
  durum = yeni;
  hata = std::move(metin);
  notifyListeners();
}

void HostServisi::_durumYaz() {
  if (!ayarlar.durumDosyasi) return;
  ordered_json j;
  j["cihazNo"] = cihazNo ? ordered_json(cihazNo->toStdString()) : ordered_json();
  j["parola"] = parola.toStdString();
  j["durum"] = hostDurumAdi(durum).toStdString();
  j["hata"] = hata ? ordered_json(hata->toStdString()) : ordered_json();
  j["oturum"] = aktifOturum ? ordered_json(aktifOturum->oturum.toStdString()) : ordered_json();
  j["bagli"] = aktifOturum ? aktifOturum->bagli : false;
  const GelenOturum* o = _oturum.data();
  j["girdiler"] = o ? ordered_json(std::vector(o->girdiler.begin(), o->girdiler.end())) : ordered_json::array();
  j["aktifEkran"] = o && o->aktifEkran ? ordered_json(o->aktifEkran->id.toStdString()) : ordered_json();
  j["dosyaIzni"] = o && o->dosyaIzni;
  j["yukseltilmis"] = yukseltilmis;
  j["reklam"] = ordered_json();
  j["surum"] = surum.toStdString();
  j["guncelleme"] = ordered_json();
  j["guncellemeHatasi"] = guncellemeHatasi ? ordered_json(guncellemeHatasi->toStdString()) : ordered_json();
  j["yukseltmeIsteyen"] = o && o->yukseltmeIsteyen ? ordered_json(o->yukseltmeIsteyen->toStdString()) : ordered_json();
  j["ekranSayisi"] = o ? int(o->ekranlar.size()) : 0;
  // The outgoing viewer's state; the application root fills it in.
  j["goruntuleyici"] = ordered_json();
  j["goruntuleyiciMesaj"] = ordered_json();
  if (durumEki) durumEki(j);
  try {
    JsonDosya::yaz(*ayarlar.durumDosyasi, j);
  } catch (const std::exception& e) {
    // An unwritable status file must not stop the host; outside tools simply see no update.
    _tani(QStringLiteral("durum dosyası yazılamadı: ") + QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------- start-up

QCoro::Task<void> HostServisi::baslat() {
  if (ayarlar.arayuz) {
    // The interface side of the session channel is not part of this build.
    _durumAyarla(HostDurum::hata, t("Arayüz kipi bu sürümde desteklenmiyor."));
    co_return;
  }
  _durumAyarla(HostDurum::baslatiliyor);
  co_await _hubuBirak();

  parolaYenile();
  // A copy that restarted this one with administrator rights handed its
  // password over, so the viewer reconnects with the same one.
  if (!devredilenParola) devredilenParola = co_await Yukseltme::devredilenParola(ayarlar.veriKlasoru);
  if (devredilenParola) {
    parola = *devredilenParola;
    notifyListeners();
  }
  surum = QStringLiteral(ZELVANO_SURUM);

  if (!co_await _kvkkKontrol()) co_return;

  try {
    CihazKimligi k = co_await CihazKimligi::hazirla(ayarlar.veriKlasoru, ayarlar.sunucuKoku(), surum);
    kimlik.emplace(k);
    cihazNo = k.cihazNo;

    signalr::HubConnectionOptions secenekler;
    secenekler.url = QUrl(HubSozlesmesi::hubAdresi(ayarlar.sunucuKoku(), Dil::kod()));
    secenekler.negotiateTimeout = hubAyarlari.muzakereSuresi;
    secenekler.reconnectDelays = hubAyarlari.yenidenBaglanmaGecikmeleri;
    secenekler.nextRetryDelay = [a = hubAyarlari](int deneme) {
      return HubSozlesmesi::yenidenBaglanmaGecikmesi(a, deneme, QRandomGenerator::global()->generateDouble());
    };
    secenekler.serverTimeout = hubAyarlari.sunucuZamanAsimi;
    secenekler.keepAliveInterval = hubAyarlari.canliTutma;
    auto yeni = std::make_unique<HubConnection>(secenekler);
    HubConnection* baglanti = yeni.get();
    _olaylariBagla(baglanti);
    hub = std::move(yeni);
    co_await baglanti->start();
    if (hub.get() != baglanti) co_return;  // a later baslat replaced it
    co_await _kimlikDogrula(baglanti);
  } catch (const std::exception& e) {
    _durumAyarla(HostDurum::hata, _hataMetni(e));
  }
}

void HostServisi::_olaylariBagla(HubConnection* b) {
  namespace O = HubSozlesmesi::Olay;
  b->on(O::BaglantiIstegi, [this, b](const ordered_json& a) {
    if (hub.get() != b) return;
    HataKancalari::arkaplanda(_istekIsle(a.empty() ? ordered_json() : a[0]));
  });
  b->on(O::DogrulamaMesaji, [this, b](const ordered_json& a) {
    if (hub.get() != b || a.size() < 2 || !a[0].is_string() || !a[1].is_string()) return;
    HataKancalari::arkaplanda(_dogrulamaMesajiIsle(QString::fromStdString(a[0].get<std::string>()),
                                                   QString::fromStdString(a[1].get<std::string>())));
  });
  const auto bitti = [this, b](const ordered_json& a) {
    if (hub.get() != b || a.empty() || !a[0].is_string()) return;
    const QString oturum = QString::fromStdString(a[0].get<std::string>());
    if (_ayniOturum(oturum)) HataKancalari::arkaplanda(_oturumuTemizle(oturum));
  };
  b->on(O::OturumBitti, bitti);
  b->on(O::BaglantiReddedildi, bitti);
  b->on(O::BaglantiKabulEdildi, [this, b](const ordered_json& a) {
    if (hub.get() != b || a.empty() || !a[0].is_string()) return;
    if (_oturum)
      HataKancalari::arkaplanda(_oturum->baslat(QString::fromStdString(a[0].get<std::string>()),
                                                a.size() > 1 ? a[1] : ordered_json()));
  });
  b->on(O::Sinyal, [this, b](const ordered_json& a) {
    if (hub.get() == b && _oturum) HataKancalari::arkaplanda(_oturum->sinyalAl(a));
  });
  b->on(O::KimlikIptal, [this, b](const ordered_json&) {
    if (hub.get() == b) _kimlikIptal();
  });
  b->on(O::KimlikBaskaBaglantida, [this, b](const ordered_json&) {
    if (hub.get() == b) _durumAyarla(HostDurum::hata, t("Bu cihaz başka bir pencerede açıldı."));
  });
  b->onReconnecting([this, b](const QString&) {
    if (hub.get() == b) _durumAyarla(HostDurum::baglantiYok, t("Sunucuya yeniden bağlanılıyor…"));
  });
  b->onReconnected([this, b] {
    if (hub.get() == b) HataKancalari::arkaplanda(_kimlikDogrula(b));
  });
  b->onClosed([this, b](const QString&) {
    if (hub.get() == b) _durumAyarla(HostDurum::baglantiYok, t("Sunucu bağlantısı kapandı."));
  });
}

QCoro::Task<void> HostServisi::_kimlikDogrula(HubConnection* b) {
  namespace Y = HubSozlesmesi::Yontem;
  try {
    const ordered_json soru = co_await b->invoke(Y::KimlikSorusuAl, argumanlar(*cihazNo));
    if (hub.get() != b) co_return;
    const QString soruMetni = soru.is_string() ? QString::fromStdString(soru.get<std::string>()) : QString();
    const QString imza = co_await kimlik->soruyuImzala(soruMetni);
    const ordered_json yanit = co_await b->invoke(Y::CihazKimlikDogrula, argumanlar(imza));
    if (hub.get() != b) co_return;
    if (!basariliMi(yanit)) {
      const QString m = mesajOf(yanit);
      _durumAyarla(HostDurum::hata, m.isEmpty() ? t("Cihaz kimliği doğrulanamadı.") : m);
      co_return;
    }
  } catch (const std::exception& e) {
    if (hub.get() == b) _durumAyarla(HostDurum::hata, _hataMetni(e));
    co_return;
  }
  _durumAyarla(HostDurum::cevrimici);
  if (kimlikDogrulandi) kimlikDogrulandi();
  HataKancalari::arkaplanda(_hatalariGonder());
  HataKancalari::arkaplanda(_rizalariGonder());
  devredilenParola.reset();
}

void HostServisi::_kimlikIptal() {
  HataKancalari::arkaplanda([](HostServisi* h) -> QCoro::Task<void> {
    const QString hepsi;
    co_await h->_oturumuTemizle(hepsi);
    h->_durumAyarla(HostDurum::hata, t("Bu cihaz engellendi."));
    co_await h->_hubuBirak();
  }(this));
}

QCoro::Task<void> HostServisi::_hubuBirak() {
  if (!hub) co_return;
  std::unique_ptr<HubConnection> eski = std::move(hub);
  try {
    co_await eski->stop();
  } catch (...) {
    // Stopping only tears the socket down; the connection is let go either way.
  }
  eski.release()->deleteLater();
}

// ---------------------------------------------------------------- requests

void HostServisi::parolaYenile() {
  parola = ayarlar.parola ? *ayarlar.parola : ParolaKaniti::yeniParola();
  notifyListeners();
}

bool HostServisi::_ayniOturum(const QString& k) const {
  return (aktifOturum && aktifOturum->oturum.compare(k, Qt::CaseInsensitive) == 0) ||
         (istek && istek->oturumKimligi.compare(k, Qt::CaseInsensitive) == 0);
}

QCoro::Task<void> HostServisi::_reddetGonder(QString oturumKimligi, const char* kod) {
  if (!hub) co_return;
  co_await hub->invoke(HubSozlesmesi::Yontem::Reddet, argumanlar(oturumKimligi, kod));
}

QCoro::Task<void> HostServisi::_yetkiliMi(BaglantiIstegi&, bool& sonuc) {
  // Authorized accounts arrive with unattended access; until then nobody is.
  sonuc = false;
  co_return;
}

QCoro::Task<void> HostServisi::_istekIsle(ordered_json harita) {
  namespace K = HubSozlesmesi::Kod;
  const auto m = HubSozlesmesi::BaglantiIstegiMesaji::coz(harita);
  if (!m) {
    _tani(QStringLiteral("okunamayan bağlantı isteği"));
    co_return;  // without a session id nobody could be answered
  }
  _tani(QStringLiteral("bağlantı isteği: ") + m->oturumKimligi);
  // An update that must come first, or busy: a session, a request, or this copy viewing another device.
  const char* red = zorunluGuncellemeVar() && !guncellemeKurulamaz                 ? K::GuncellemeGerekli
                    : aktifOturum || istek || (disaBaglanti && disaBaglanti()) ? K::Mesgul
                                                                               : nullptr;
  if (red) {
    co_await _reddetGonder(m->oturumKimligi, red);
    co_return;
  }
  const BaglantiIstegi yeni(*m, ParolaKaniti::yeniSoru());
  istek = yeni;

  if (yeni.ayniHesap && yeni.hesapId) {
    bool yetkili = false;
    co_await _yetkiliMi(*istek, yetkili);
    // Withdrawn while the accounts were looked at: nobody is left to ask.
    if (!istek || istek->oturumKimligi != yeni.oturumKimligi) co_return;
    if (yetkili) {
      istek->yetkili = true;
      istek->dogrulandi = true;
      notifyListeners();
      co_await kabulEt();
      co_return;
    }
  }
  if (!ayarlar.sistem || kanalKipi) {
    notifyListeners();
    _tani(QStringLiteral("parola sorusu gönderiliyor"));
    if (hub) co_await hub->invoke(HubSozlesmesi::Yontem::DogrulamaMesaji, argumanlar(yeni.oturumKimligi, HubSozlesmesi::soruMetni(yeni.soru)));
    co_return;
  }
  istek.reset();
  co_await _reddetGonder(yeni.oturumKimligi, K::KullaniciYok);
}

QCoro::Task<void> HostServisi::_dogrulamaMesajiIsle(QString oturumKimligi, QString metin) {
  if (!istek || istek->oturumKimligi != oturumKimligi) co_return;
  const std::optional<QString> yanit = HubSozlesmesi::yanitCoz(metin);
  if (!yanit) co_return;
  const bool gecerli = ParolaKaniti::dogrula(parola, oturumKimligi, istek->soru, *yanit);
  _tani(gecerli ? QStringLiteral("parola kanıtı geçerli") : QStringLiteral("parola kanıtı geçersiz"));
  if (!gecerli) {
    // The user hears that someone is guessing: a notice and a line in the
    // history, with who it was but never what was typed.
    gecmis.ekle(gecmisKaydi(*istek, OturumGecmisi::Tur::yanlisParola, _saat->simdi()));
    mesaj = yanlisParolaMesaji(kimMetni(*istek));
    istek.reset();
    notifyListeners();
    co_await _reddetGonder(oturumKimligi, HubSozlesmesi::Kod::ParolaHatali);
    co_return;
  }
  if (!ayarlar.sistem || kanalKipi || istek->yetkili) {
    istek->dogrulandi = true;
    notifyListeners();
    if (ayarlar.otomatikKabul || istek->yetkili) {
      co_await kabulEt();
    } else if (pencereyiOneGetir) {
      pencereyiOneGetir();
    }
    co_return;
  }
  istek.reset();
  co_await _reddetGonder(oturumKimligi, HubSozlesmesi::Kod::KullaniciYok);
}

QCoro::Task<void> HostServisi::kabulEt() {
  if (!istek || !istek->dogrulandi) co_return;
  const BaglantiIstegi i = *istek;
  gecmis.ekle(gecmisKaydi(i, OturumGecmisi::Tur::baglandi, _saat->simdi()));
  oturumAc(AktifOturum::kabulEdilen(i, i.yetkili));
  if (i.yetkili) mesaj = yetkiliMesaji(i.istemciAdi);
  istek.reset();
  notifyListeners();
  bool basarili = false;
  std::exception_ptr hataVar;  // awaits are not allowed inside catch
  if (hub) {
    try {
      const ordered_json yanit = co_await hub->invoke(HubSozlesmesi::Yontem::Kabul, argumanlar(i.oturumKimligi));
      basarili = basariliMi(yanit);
    } catch (...) {
      hataVar = std::current_exception();
    }
  }
  // Only this session: the viewer may have given up meanwhile and asked again.
  if (!basarili) co_await _oturumuTemizle(i.oturumKimligi);
  if (hataVar) std::rethrow_exception(hataVar);
}

QCoro::Task<void> HostServisi::reddet() {
  const std::optional<BaglantiIstegi> i = istek;
  istek.reset();
  notifyListeners();
  if (i) co_await _reddetGonder(i->oturumKimligi, HubSozlesmesi::Kod::Reddedildi);
}

QCoro::Task<void> HostServisi::oturumuBitir() {
  // The session of this moment, by its id: by the time the hub answers, the
  // other side may have ended it and a new request may be waiting.
  if (!aktifOturum) co_return;
  const QString oturum = aktifOturum->oturum;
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

// ---------------------------------------------------------------- consent

QCoro::Task<bool> HostServisi::_kvkkKontrol() {
  if (!kvkkDeposu) kvkkDeposu = KvkkDeposu::yukle(ayarlar.veriKlasoru);
  QList<KvkkMetni> metinler;
  try {
    metinler = co_await KvkkDeposu::guncelMetinler(ayarlar.sunucuKoku());
  } catch (...) {
    co_return true;  // no notices reachable: start-up goes on, they are asked for next time
  }
  const QList<KvkkMetni> bekleyen = kvkkDeposu->yanitlanmamislar(metinler);
  if (bekleyen.isEmpty() || ayarlar.sistem) co_return true;
  if (ayarlar.kvkkOtomatik) {
    std::map<qint64, bool> hepsi;
    for (const auto& m : bekleyen) hepsi[m.id] = true;
    kvkkDeposu->yanitla(hepsi);
    co_return true;
  }
  kvkkBekleyenler = bekleyen;
  notifyListeners();
  co_return false;
}

QCoro::Task<void> HostServisi::kvkkYanitla(std::map<qint64, bool> yanitlar) {
  if (!kvkkDeposu) kvkkDeposu = KvkkDeposu::yukle(ayarlar.veriKlasoru);
  kvkkDeposu->yanitla(yanitlar);
  kvkkBekleyenler.clear();
  co_await baslat();
}

QCoro::Task<void> HostServisi::_rizalariGonder() {
  if (!kvkkDeposu || !hub) co_return;
  HubConnection* b = hub.get();
  for (const auto& [id, kabul] : kvkkDeposu->gonderilmemisler()) {
    try {
      co_await b->invoke(HubSozlesmesi::Yontem::RizaKaydet, argumanlar(id, kabul));
    } catch (...) {
      co_return;  // the rest goes after the next confirmation
    }
    if (!kvkkDeposu) co_return;
    kvkkDeposu->gonderildi(id);
  }
}

// ---------------------------------------------------------------- reports

void HostServisi::hataBildir(const QString& kategori, const QString& hataMetni, std::optional<QString> ayrinti,
                             std::optional<QString> oturumKimligi) {
  const QString mesaj = hataMetni.trimmed().left(500);
  if (mesaj.isEmpty() || ayarlar.sistem) return;
  if (!oturumKimligi && aktifOturum) oturumKimligi = aktifOturum->oturum;
  ordered_json r;
  r["kaynak"] = 1;
  r["kategori"] = kategori.toStdString();
  r["mesaj"] = mesaj.toStdString();
  r["ayrinti"] = ayrinti ? ordered_json(ayrinti->left(4000).toStdString()) : ordered_json();
  r["surum"] = surum.isEmpty() ? ordered_json() : ordered_json(surum.toStdString());
  r["platform"] = Platform::numara();
  r["oturumKimligi"] = oturumKimligi ? ordered_json(oturumKimligi->toStdString()) : ordered_json();
  if (hatalar.ekle(kategori, mesaj, std::move(r), _saat->simdiUs())) HataKancalari::arkaplanda(_hatalariGonder());
}

QCoro::Task<void> HostServisi::_hatalariGonder() {
  co_await hatalar.gonder([this] { return durum == HostDurum::cevrimici ? hub.get() : nullptr; });
}

void HostServisi::_tani(const QString& m) {
  if (!ayarlar.taniGunlugu) return;
  QFile f(*ayarlar.taniGunlugu);
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  const QString satir = _saat->simdi().toString(Qt::ISODateWithMs) + QStringLiteral(" [") +
                        QString::number(QCoreApplication::applicationPid()) +
                        (ayarlar.sistem ? QStringLiteral(" SYSTEM") : QString()) + QStringLiteral("] ") + m + QLatin1Char('\n');
  f.write(satir.toUtf8());
}

QCoro::Task<std::pair<bool, QString>> HostServisi::kotuyeKullanimBildir(QString oturumKimligi, int kategori,
                                                                       QString aciklama) {
  if (!hub || durum != HostDurum::cevrimici)
    co_return std::make_pair(false, t("Sunucuya bağlı değil; bildirim gönderilemedi."));
  ordered_json harita;
  harita["oturumKimligi"] = oturumKimligi.toStdString();
  harita["kategori"] = kategori;
  harita["aciklama"] = aciklama.toStdString();
  try {
    const ordered_json yanit = co_await hub->invoke(HubSozlesmesi::Yontem::KotuyeKullanimBildir, argumanlar(harita));
    if (basariliMi(yanit)) co_return std::make_pair(true, t("Bildiriminiz alındı. Teşekkür ederiz."));
    const QString m = mesajOf(yanit);
    co_return std::make_pair(false, m.isEmpty() ? t("Bildirim gönderilemedi.") : m);
  } catch (const std::exception& e) {
    co_return std::make_pair(false, bildirimHatasi(_hataMetni(e)));
  }
}

void HostServisi::bildirimBasladi() { bildirimSuruyor = true; }
void HostServisi::bildirimBitti() { bildirimSuruyor = false; }

// ---------------------------------------------------------------- session

const Yetenekler& HostServisi::yetenekler() {
  if (!_yetenekler) {
    _yetenekler = Yetenekler::platformKaydi();
    if (ayarlar.sistem) _yetenekler = _yetenekler->sistemModu();
  }
  return *_yetenekler;
}

void HostServisi::seritKonumuBildir(std::optional<SeritDikdortgeni> r) { seritKonumuAyarla(r); }

void HostServisi::seritKonumuAyarla(std::optional<SeritDikdortgeni> r) {
  if (r == seritKonumu) return;
  seritKonumu = r;
  if (_oturum) _oturum->seritGonder(r ? std::optional<QRect>(r->rect()) : std::nullopt);
}

// ---------------------------------------------------------------- administrator rights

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
