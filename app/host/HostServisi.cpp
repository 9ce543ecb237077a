#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/Saat.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "host/ParolaKaniti.h"
#include "platform/Platform.h"
#include "signalr/HubConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

using nlohmann::ordered_json;
using signalr::HubConnection;

// Note: no braced initialiser lists inside coroutine bodies below; GCC 12
// miscompiles them ("array used as initializer"). Small helpers build them.
namespace {

ordered_json dizi(const QString& a) {
  ordered_json j = ordered_json::array();
  j.push_back(a.toStdString());
  return j;
}
ordered_json dizi(const QString& a, const QString& b) {
  ordered_json j = dizi(a);
  j.push_back(b.toStdString());
  return j;
}
ordered_json diziSayiBool(qint64 a, bool b) {
  ordered_json j = ordered_json::array();
  j.push_back(a);
  j.push_back(b);
  return j;
}

QString metinOf(const ordered_json& m, const char* anahtar) {
  if (!m.is_object()) return {};
  const auto it = m.find(anahtar);
  return it != m.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool basariliMi(const ordered_json& m) {
  if (!m.is_object()) return false;
  const auto it = m.find("basarili");
  return it != m.end() && JsonDosya::dogruMu(*it);
}

QString yetkiliMesaji(const QString& ad) { return t("{0} onaysız erişimle bağlandı.", {ad}); }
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
    : QObject(ust), ayarlar(a), hubAyarlari(HubSozlesmesi::hostAyarlari()), _saat(&Saat::sistem()) {
  surum = QStringLiteral(ZELVANO_SURUM);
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
  ordered_json g = ordered_json::array();
  for (const auto& girdi : girdiler) g.push_back(girdi);
  j["girdiler"] = g;
  j["aktifEkran"] = ordered_json();
  j["dosyaIzni"] = dosyaIzni;
  j["yukseltilmis"] = yukseltilmis;
  j["reklam"] = ordered_json();
  j["surum"] = surum.toStdString();
  j["guncelleme"] = ordered_json();
  j["guncellemeHatasi"] = guncellemeHatasi ? ordered_json(guncellemeHatasi->toStdString()) : ordered_json();
  j["yukseltmeIsteyen"] = yukseltmeIsteyen ? ordered_json(yukseltmeIsteyen->toStdString()) : ordered_json();
  j["ekranSayisi"] = 0;
  j["goruntuleyici"] = ordered_json();
  j["goruntuleyiciMesaj"] = ordered_json();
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

  if (hub) {
    std::unique_ptr<HubConnection> eski = std::move(hub);
    try {
      co_await eski->stop();
    } catch (...) {
    }
    eski.release()->deleteLater();
  }

  parolaYenile();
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
    _istekGeldi(a.empty() ? ordered_json() : a[0]);
  });
  b->on(O::DogrulamaMesaji, [this, b](const ordered_json& a) {
    if (hub.get() != b || a.size() < 2 || !a[0].is_string() || !a[1].is_string()) return;
    HataKancalari::arkaplanda(_dogrulamaMesajiIsle(QString::fromStdString(a[0].get<std::string>()),
                                                   QString::fromStdString(a[1].get<std::string>())));
  });
  const auto bitti = [this, b](const ordered_json& a) {
    if (hub.get() != b || a.empty() || !a[0].is_string()) return;
    if (_ayniOturum(QString::fromStdString(a[0].get<std::string>()))) HataKancalari::arkaplanda(_oturumuTemizle());
  };
  b->on(O::OturumBitti, bitti);
  b->on(O::BaglantiReddedildi, bitti);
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
    const ordered_json soru = co_await b->invoke(Y::KimlikSorusuAl, dizi(*cihazNo));
    if (hub.get() != b) co_return;
    const QString soruMetni = soru.is_string() ? QString::fromStdString(soru.get<std::string>()) : QString();
    const QString imza = co_await kimlik->soruyuImzala(soruMetni);
    const ordered_json yanit = co_await b->invoke(Y::CihazKimlikDogrula, dizi(imza));
    if (hub.get() != b) co_return;
    if (!basariliMi(yanit)) {
      const QString m = metinOf(yanit, "mesaj");
      _durumAyarla(HostDurum::hata, m.isEmpty() ? t("Cihaz kimliği doğrulanamadı.") : m);
      co_return;
    }
  } catch (const std::exception& e) {
    if (hub.get() == b) _durumAyarla(HostDurum::hata, _hataMetni(e));
    co_return;
  }
  _durumAyarla(HostDurum::cevrimici);
  HataKancalari::arkaplanda(_hatalariGonder());
  HataKancalari::arkaplanda(_rizalariGonder());
  devredilenParola.reset();
}

void HostServisi::_kimlikIptal() {
  HataKancalari::arkaplanda([](HostServisi* h) -> QCoro::Task<void> {
    co_await h->_oturumuTemizle();
    h->_durumAyarla(HostDurum::hata, t("Bu cihaz engellendi."));
    if (h->hub) {
      std::unique_ptr<HubConnection> eski = std::move(h->hub);
      co_await eski->stop();
      eski.release()->deleteLater();
    }
  }(this));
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

void HostServisi::_istekGeldi(const ordered_json& harita) { HataKancalari::arkaplanda(_istekIsle(harita)); }

QCoro::Task<void> HostServisi::_reddetGonder(QString oturumKimligi, QString kod) {
  if (!hub) co_return;
  co_await hub->invoke(HubSozlesmesi::Yontem::Reddet, dizi(oturumKimligi, kod));
}

QCoro::Task<void> HostServisi::_yetkiliMi(BaglantiIstegi&, bool& sonuc) {
  // Authorized accounts arrive with unattended access; until then nobody is.
  sonuc = false;
  co_return;
}

QCoro::Task<void> HostServisi::_istekIsle(ordered_json harita) {
  namespace K = HubSozlesmesi::Kod;
  const auto m = HubSozlesmesi::BaglantiIstegiMesaji::coz(harita);
  if (!m) co_return;  // without a session id nobody could be answered
  if (zorunluGuncellemeVar() && !guncellemeKurulamaz) {
    co_await _reddetGonder(m->oturumKimligi, K::GuncellemeGerekli);
    co_return;
  }
  if (aktifOturum || istek) {
    co_await _reddetGonder(m->oturumKimligi, K::Mesgul);
    co_return;
  }
  BaglantiIstegi yeni;
  yeni.ayniHesap = m->ayniHesap;
  yeni.hesapId = m->hesapId;
  yeni.dosyaIzinli = m->dosyaIzinli;
  yeni.oturumKimligi = m->oturumKimligi;
  yeni.istemciAdi = m->istemciAdi;
  yeni.istemciCihazNo = m->istemciCihazNo;
  yeni.personelMi = m->personelMi;
  yeni.hesapMi = m->hesapMi;
  yeni.soru = ParolaKaniti::yeniSoru();
  istek = yeni;

  if (yeni.ayniHesap && yeni.hesapId) {
    bool yetkili = false;
    co_await _yetkiliMi(*istek, yetkili);
    if (yetkili && istek && istek->oturumKimligi == yeni.oturumKimligi) {
      istek->yetkili = true;
      istek->dogrulandi = true;
      notifyListeners();
      co_await kabulEt();
      co_return;
    }
  }
  if (!ayarlar.sistem || kanalKipi) {
    notifyListeners();
    if (hub) co_await hub->invoke(HubSozlesmesi::Yontem::DogrulamaMesaji, dizi(yeni.oturumKimligi, HubSozlesmesi::soruMetni(yeni.soru)));
    co_return;
  }
  istek.reset();
  co_await _reddetGonder(yeni.oturumKimligi, K::KullaniciYok);
}

QCoro::Task<void> HostServisi::_dogrulamaMesajiIsle(QString oturumKimligi, QString metin) {
  if (!istek || istek->oturumKimligi != oturumKimligi) co_return;
  const auto j = ordered_json::parse(metin.toStdString(), nullptr, false);
  if (!j.is_object() || metinOf(j, "t") != QLatin1String("yanit")) co_return;
  const QString kanit = metinOf(j, "h");
  const bool gecerli = ParolaKaniti::dogrula(parola, oturumKimligi, istek->soru, kanit);
  if (!gecerli) {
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
  AktifOturum o;
  o.oturum = i.oturumKimligi;
  o.istemciAdi = i.istemciAdi;
  o.personelMi = i.personelMi;
  o.hesapMi = i.hesapMi;
  o.dosyaIzinli = i.dosyaIzinli;
  o.katilimsiz = i.yetkili;
  aktifOturum = o;
  dosyaIzni = i.dosyaIzinli;
  if (i.yetkili) mesaj = yetkiliMesaji(i.istemciAdi);
  istek.reset();
  notifyListeners();
  bool basarili = false;
  if (hub) {
    const ordered_json yanit = co_await hub->invoke(HubSozlesmesi::Yontem::Kabul, dizi(i.oturumKimligi));
    basarili = basariliMi(yanit);
  }
  if (!basarili) co_await _oturumuTemizle();
}

QCoro::Task<void> HostServisi::reddet() {
  const std::optional<BaglantiIstegi> i = istek;
  istek.reset();
  notifyListeners();
  if (i) co_await _reddetGonder(i->oturumKimligi, HubSozlesmesi::Kod::Reddedildi);
}

QCoro::Task<void> HostServisi::oturumuBitir() {
  if (aktifOturum && hub) {
    try {
      co_await hub->invoke(HubSozlesmesi::Yontem::Bitir, dizi(aktifOturum->oturum, HubSozlesmesi::Kod::HostKapatti));
    } catch (...) {
      // The session ends here whatever the hub says.
    }
  }
  co_await _oturumuTemizle();
}

QCoro::Task<void> HostServisi::_oturumuTemizle() {
  _tani(QStringLiteral("oturum bitti"));
  istek.reset();
  aktifOturum.reset();
  yukseltmeIsteyen.reset();
  dosyaIzni = false;
  parolaYenile();
  co_return;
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
      co_await b->invoke(HubSozlesmesi::Yontem::RizaKaydet, diziSayiBool(id, kabul));
    } catch (...) {
      co_return;  // the rest goes after the next confirmation
    }
    if (!kvkkDeposu) co_return;
    kvkkDeposu->gonderildi(id);
  }
}

// ---------------------------------------------------------------- reports

QString HostServisi::_kirp(const QString& s, int uzunluk) { return s.size() > uzunluk ? s.left(uzunluk) : s; }

void HostServisi::hataBildir(const QString& kategori, const QString& hataMetni, std::optional<QString> ayrinti,
                             std::optional<QString> oturumKimligi) {
  const QString mesaj = _kirp(hataMetni.trimmed(), 500);
  if (mesaj.isEmpty() || ayarlar.sistem) return;
  const QString anahtar = kategori + QLatin1Char('|') + mesaj;
  const qint64 simdi = _saat->simdiUs();
  if (auto it = sonBildirimler.find(anahtar); it != sonBildirimler.end() && simdi - it->second < 60'000'000) return;
  if (sonBildirimler.size() > 200) sonBildirimler.clear();
  sonBildirimler[anahtar] = simdi;
  while (hataKuyrugu.size() >= 20) hataKuyrugu.pop_front();
  ordered_json r;
  r["kaynak"] = 1;
  r["kategori"] = kategori.toStdString();
  r["mesaj"] = mesaj.toStdString();
  r["ayrinti"] = ayrinti ? ordered_json(_kirp(*ayrinti, 4000).toStdString()) : ordered_json();
  r["surum"] = surum.isEmpty() ? ordered_json() : ordered_json(surum.toStdString());
  r["platform"] = Platform::numara();
  const std::optional<QString> oturum = oturumKimligi ? oturumKimligi
                                        : aktifOturum ? std::optional<QString>(aktifOturum->oturum)
                                                      : std::nullopt;
  r["oturumKimligi"] = oturum ? ordered_json(oturum->toStdString()) : ordered_json();
  hataKuyrugu.push_back(std::move(r));
  HataKancalari::arkaplanda(_hatalariGonder());
}

QCoro::Task<void> HostServisi::_hatalariGonder() {
  if (hatalarGonderiliyor) co_return;
  hatalarGonderiliyor = true;
  while (!hataKuyrugu.empty() && hub && durum == HostDurum::cevrimici) {
    ordered_json args = ordered_json::array();
    args.push_back(hataKuyrugu.front());
    try {
      co_await hub->invoke(HubSozlesmesi::Yontem::HataBildir, args);
    } catch (...) {
      break;  // stays first in the queue
    }
    if (!hataKuyrugu.empty()) hataKuyrugu.pop_front();
  }
  hatalarGonderiliyor = false;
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
  ordered_json args = ordered_json::array();
  args.push_back(harita);
  try {
    const ordered_json yanit = co_await hub->invoke(HubSozlesmesi::Yontem::KotuyeKullanimBildir, args);
    if (basariliMi(yanit)) co_return std::make_pair(true, t("Bildiriminiz alındı. Teşekkür ederiz."));
    const QString m = metinOf(yanit, "mesaj");
    co_return std::make_pair(false, m.isEmpty() ? t("Bildirim gönderilemedi.") : m);
  } catch (const std::exception& e) {
    co_return std::make_pair(false, bildirimHatasi(_hataMetni(e)));
  }
}

void HostServisi::bildirimBasladi() { bildirimSuruyor = true; }
void HostServisi::bildirimBitti() { bildirimSuruyor = false; }
