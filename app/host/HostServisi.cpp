#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/Saat.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "protokol/ParolaKaniti.h"
#include "sinyal/IceYapilandirmasi.h"
#include "platform/Platform.h"
#include "signalr/HubConnection.h"
#include "platform/EkranListesi.h"
#include "platform/GirdiEnjektoru.h"
#include "host/IsciGirdiEnjektoru.h"
#include "host/DosyaAlici.h"
#include "host/PanoIzleyici.h"
#include "host/MasaustuResmi.h"
#include "host/MobilKopru.h"
#include "platform/Masaustu.h"
#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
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
QString paylasimHatasi(const QString& e) { return t("Ekran paylaşımı başlatılamadı: {0}", {e}); }
ordered_json dizi3(const QString& a, const QString& b, const QString& c) {
  ordered_json j = dizi(a, b);
  j.push_back(c.toStdString());
  return j;
}
QString adayMesaji(const QString& aday, const QString& mid, int index) {
  return HubSozlesmesi::adayMetni(aday, mid.isEmpty() ? std::nullopt : std::optional<QString>(mid),
                                  index >= 0 ? std::optional<int>(index) : std::nullopt)
      .value_or(QString());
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
  j["aktifEkran"] = aktifEkran ? ordered_json(aktifEkran->id.toStdString()) : ordered_json();
  j["dosyaIzni"] = dosyaIzni;
  j["yukseltilmis"] = yukseltilmis;
  j["reklam"] = ordered_json();
  j["surum"] = surum.toStdString();
  j["guncelleme"] = ordered_json();
  j["guncellemeHatasi"] = guncellemeHatasi ? ordered_json(guncellemeHatasi->toStdString()) : ordered_json();
  j["yukseltmeIsteyen"] = yukseltmeIsteyen ? ordered_json(yukseltmeIsteyen->toStdString()) : ordered_json();
  j["ekranSayisi"] = int(ekranlar.size());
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
  b->on(O::BaglantiKabulEdildi, [this, b](const ordered_json& a) {
    if (hub.get() != b || a.empty() || !a[0].is_string()) return;
    HataKancalari::arkaplanda(_esBaglantisiKur(QString::fromStdString(a[0].get<std::string>()),
                                               a.size() > 1 ? a[1] : ordered_json()));
  });
  b->on(O::Sinyal, [this, b](const ordered_json& a) {
    if (hub.get() == b) HataKancalari::arkaplanda(_sinyal(a));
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
  if (kimlikDogrulandi) kimlikDogrulandi();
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
  if (!m) {
    _tani(QStringLiteral("okunamayan bağlantı isteği"));
    co_return;  // without a session id nobody could be answered
  }
  _tani(QStringLiteral("bağlantı isteği: ") + m->oturumKimligi);
  if (zorunluGuncellemeVar() && !guncellemeKurulamaz) {
    const QString kod = QString::fromLatin1(K::GuncellemeGerekli);
    co_await _reddetGonder(m->oturumKimligi, kod);
    co_return;
  }
  // Busy: a session, a request, or this copy viewing another device.
  if (aktifOturum || istek || (disaBaglanti && disaBaglanti())) {
    const QString kod = QString::fromLatin1(K::Mesgul);
    co_await _reddetGonder(m->oturumKimligi, kod);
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
    _tani(QStringLiteral("parola sorusu gönderiliyor"));
    if (hub) co_await hub->invoke(HubSozlesmesi::Yontem::DogrulamaMesaji, dizi(yeni.oturumKimligi, HubSozlesmesi::soruMetni(yeni.soru)));
    co_return;
  }
  istek.reset();
  const QString kod = QString::fromLatin1(K::KullaniciYok);
  co_await _reddetGonder(yeni.oturumKimligi, kod);
}

QCoro::Task<void> HostServisi::_dogrulamaMesajiIsle(QString oturumKimligi, QString metin) {
  if (!istek || istek->oturumKimligi != oturumKimligi) co_return;
  const std::optional<QString> yanit = HubSozlesmesi::yanitCoz(metin);
  if (!yanit) co_return;
  const QString kanit = *yanit;
  const bool gecerli = ParolaKaniti::dogrula(parola, oturumKimligi, istek->soru, kanit);
  _tani(gecerli ? QStringLiteral("parola kanıtı geçerli") : QStringLiteral("parola kanıtı geçersiz"));
  if (!gecerli) {
    istek.reset();
    notifyListeners();
    const QString kod = QString::fromLatin1(HubSozlesmesi::Kod::ParolaHatali);
    co_await _reddetGonder(oturumKimligi, kod);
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
  const QString kod = QString::fromLatin1(HubSozlesmesi::Kod::KullaniciYok);
  co_await _reddetGonder(oturumKimligi, kod);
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
  const QString kod = QString::fromLatin1(HubSozlesmesi::Kod::Reddedildi);
  if (i) co_await _reddetGonder(i->oturumKimligi, kod);
}

QCoro::Task<void> HostServisi::oturumuBitir() {
  if (aktifOturum && hub) {
    try {
      const ordered_json a = dizi(aktifOturum->oturum, QString::fromLatin1(HubSozlesmesi::Kod::HostKapatti));
      co_await hub->invoke(HubSozlesmesi::Yontem::Bitir, a);
    } catch (...) {
      // The session ends here whatever the hub says.
    }
  }
  co_await _oturumuTemizle();
}

QCoro::Task<void> HostServisi::_oturumuTemizle() {
  if (_panoIzleyici) _panoIzleyici->durdur();
  if (yakalamaZamanlayici) yakalamaZamanlayici->stop();
  _lazerGizle();
  if (dosyaAlicisi) {
    QPointer<DosyaAlici> alici = dosyaAlicisi;
    dosyaAlicisi = nullptr;
    co_await alici->kapat();
    if (alici) alici->deleteLater();
  }
  if (dosyaKanali) dosyaKanali->close();
  _tani(QStringLiteral("oturum bitti"));
  if (_girdiEnjektoru) _girdiEnjektoru->hepsiniBirak();
  if (kontrolKanali) kontrolKanali->close();
  if (esBaglantisi) {
    webrtc::PeerConnection* pc = esBaglantisi.data();
    pc->close();
    pc->deleteLater();
  }
  esBaglantisi = nullptr;
  kontrolKanali = nullptr;
  dosyaKanali = nullptr;
  aktifEkran.reset();
  if (_girdiEnjektoru) _girdiEnjektoru->hedefEkran.reset();
  _bekleyenAdaylar.clear();
  _uzakTanimVar = false;
  kisitsizIsteyen.reset();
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

// ---------------------------------------------------------------- session media

const Yetenekler& HostServisi::yetenekler() {
  if (!_yetenekler) {
    _yetenekler = Yetenekler::platformKaydi();
    if (ayarlar.sistem) _yetenekler = _yetenekler->sistemModu();
    kontrolIzni = _yetenekler->kontrol;
  }
  return *_yetenekler;
}

GirdiEnjektoru& HostServisi::_enjektor() {
  if (!_girdiEnjektoru) {
    GirdiSecenekleri s;
    s.masaustuIzle = ayarlar.sistem;
    // System mode injects on the input desktop from its own worker thread.
    if (ayarlar.sistem)
      _girdiEnjektoru = std::make_unique<IsciGirdiEnjektoru>(s);
    else
      _girdiEnjektoru = GirdiEnjektoru::platform(s);
    _girdiEnjektoru->engelBildirimi = [this] { _kontrolGonder(Kontrol::GirdiEngellendi{}); };
  }
  return *_girdiEnjektoru;
}

void HostServisi::_kontrolGonder(const Kontrol::Mesaj& m) {
  if (!kontrolKanali || kontrolKanali->state() != webrtc::DataChannel::State::Open) return;
  kontrolKanali->send(Kontrol::kodla(m));
}

Kontrol::Serit HostServisi::seritMesaji(const std::optional<QRect>& serit, const std::optional<Ekran>& e) {
  Kontrol::Serit m;
  if (!serit || !e || e->w <= 0 || e->h <= 0) return m;
  const QRect ekran(e->x, e->y, e->w, e->h);
  const QRect kesisim = serit->intersected(ekran);
  if (kesisim.isEmpty()) return m;
  m.alan = QRectF(double(kesisim.left() - ekran.left()) / e->w, double(kesisim.top() - ekran.top()) / e->h,
                  double(kesisim.width()) / e->w, double(kesisim.height()) / e->h);
  return m;
}

void HostServisi::seritKonumuBildir(std::optional<SeritDikdortgeni> r) { seritKonumuAyarla(r); }

void HostServisi::seritKonumuAyarla(std::optional<SeritDikdortgeni> r) {
  if (r == seritKonumu) return;
  seritKonumu = r;
  _kontrolGonder(seritMesaji(r ? std::optional<QRect>(r->rect()) : std::nullopt, aktifEkran));
}

void HostServisi::_hostDurumGonder() {
  Kontrol::HostDurumu m;
  m.yukseltilmis = yukseltilmis;
  const bool giris = _girisEkraninda();
  m.girisEkrani = giris;
  m.platform = yetenekler().platform;
  m.yetenekler = yetenekler().toJson();
  m.yetenekler["kisitsiz"] = false;  // unattended access requests need account support on this host
  m.kontrol = yetenekler().kontrol;
  sonGirisEkrani = giris;
  _kontrolGonder(m);
}

void HostServisi::_ekranBilgisiGonder() {
  if (!kontrolKanali || kontrolKanali->state() != webrtc::DataChannel::State::Open || !aktifEkran) return;
  _kontrolGonder(Kontrol::EkranBoyutu{aktifEkran->w, aktifEkran->h});
  _hostDurumGonder();
  _kontrolGonder(seritMesaji(seritKonumu ? std::optional<QRect>(seritKonumu->rect())
                                          : (seritDikdortgeni ? seritDikdortgeni() : std::nullopt),
                             aktifEkran));
  Kontrol::Ekranlar el;
  el.aktif = aktifEkran->id;
  for (const Ekran& e : ekranlar) el.liste.push_back(Kontrol::EkranBilgisi{e.id, e.ad, e.w, e.h, e.birincil});
  _kontrolGonder(el);
}

namespace {
webrtc::ScreenSource kaynak(const Ekran& e) {
  webrtc::ScreenSource s;
  s.x = e.x;
  s.y = e.y;
  s.width = e.w;
  s.height = e.h;
  s.maxFps = 30;
  s.drawCursor = true;
  return s;
}
}  // namespace

QCoro::Task<void> HostServisi::_masaustuResmiGonder() {
  // A system-mode process without an interface process has no user desktop to read.
  if (ayarlar.sistem && !kanalKipi) co_return;
  QPointer<webrtc::DataChannel> kanal = kontrolKanali;
  const std::optional<QByteArray> png = co_await MasaustuResmi::oku();
  if (!png || !kanal || kanal != kontrolKanali) co_return;
  _kontrolGonder(Kontrol::MasaustuResmi{*png});
}

std::optional<QString> HostServisi::etkinMasaustuAdi() const { return Masaustu::etkinMasaustuAdi(); }

bool HostServisi::_girisEkraninda() const {
  if (!ayarlar.sistem) return false;
  return Masaustu::girisEkraniMi(etkinMasaustuAdi());
}

std::optional<qint64> HostServisi::kareSayaci(const webrtc::Stats& istatistik) {
  std::optional<qint64> sayac;
  for (const QVariantMap& r : istatistik.ofType(QStringLiteral("outbound-rtp"))) {
    const QString tur = r.contains(QStringLiteral("kind")) ? r.value(QStringLiteral("kind")).toString()
                                                           : r.value(QStringLiteral("mediaType")).toString();
    if (tur != QLatin1String("video")) continue;
    QVariant v = r.value(QStringLiteral("framesEncoded"));
    if (!v.isValid()) v = r.value(QStringLiteral("framesSent"));
    bool sayi = false;
    const double d = v.toDouble(&sayi);
    if (v.isValid() && sayi && std::isfinite(d)) sayac = qint64(d);
  }
  return sayac;
}

void HostServisi::_yakalamayiIzle() {
  if (yakalamaZamanlayici) yakalamaZamanlayici->stop();
  bekci.sifirla();
  const QString masaustu = etkinMasaustuAdi().value_or(QString());
  _tani(QStringLiteral("yakalama izleniyor: ekran ") + (aktifEkran ? aktifEkran->id : QString()) +
        QStringLiteral(" masaustu=") + masaustu);
  if (!yakalamaZamanlayici) {
    yakalamaZamanlayici = new QTimer(this);
    connect(yakalamaZamanlayici, &QTimer::timeout, this, [this] {
      if (!esBaglantisi || yakalamaYenileniyor) return;
      HataKancalari::arkaplanda(_yakalamaTiki());
    });
  }
  yakalamaZamanlayici->start(yakalamaAraligiMs);
}

QCoro::Task<void> HostServisi::_yakalamaTiki() {
  QPointer<webrtc::PeerConnection> pc = esBaglantisi;
  if (!pc) co_return;
  webrtc::Stats istatistik;
  bool okundu = true;
  try {
    istatistik = co_await pc->getStats();
  } catch (...) {
    okundu = false;
  }
  if (!okundu || !pc || pc != esBaglantisi) co_return;
  const std::optional<qint64> sayac = kareSayaci(istatistik);
  const QString masaustu = etkinMasaustuAdi().value_or(QString());
  _tani(QStringLiteral("kare=") + (sayac ? QString::number(*sayac) : QStringLiteral("yok")) +
        QStringLiteral(" masaustu=") + masaustu);
  if (_girisEkraninda() != sonGirisEkrani) _hostDurumGonder();
  if (bekci.olcum(sayac, _saat->simdiUs())) co_await _yakalamayiYenile();
}

QCoro::Task<void> HostServisi::_yakalamayiYenile() {
  if (!esBaglantisi || !aktifEkran || yakalamaYenileniyor) co_return;
  yakalamaYenileniyor = true;
  _tani(QStringLiteral("yakalama yenileniyor: masaustu=") + etkinMasaustuAdi().value_or(QString()));
  // Reopening the capture on the same track: the viewer keeps its stream.
  if (esBaglantisi->replaceScreenSource(kaynak(*aktifEkran))) {
    ++yakalamaYenilemeSayisi;
    _tani(QStringLiteral("yakalama yenilendi"));
  } else {
    _tani(QStringLiteral("yakalama açılamadı: ekran kaynağı yok"));
  }
  yakalamaYenileniyor = false;
}

void HostServisi::_lazerUygula(const Kontrol::Lazer& m) {
  if (!yetenekler().lazer) return;
  const double lx = std::clamp(m.x, 0.0, 1.0), ly = std::clamp(m.y, 0.0, 1.0);
  const bool kendisi = MobilKopru::lazerGoster(lx, ly);
  if (!aktifOturum) return;
  if (kendisi)
    lazerKonumu.reset();
  else
    lazerKonumu = std::make_pair(lx, ly);
  notifyListeners();
}

void HostServisi::_lazerGizle() {
  lazerKonumu.reset();
  MobilKopru::paylasimBitti();
}

void HostServisi::yukseltmeyiReddet() {
  if (!yukseltmeIsteyen) return;
  yukseltmeIsteyen.reset();
  _kontrolGonder(Kontrol::YukseltSonuc{false, t("Karşı taraf yönetici iznini reddetti.")});
  notifyListeners();
}

void HostServisi::kontrolIzniDegistir(bool acik) {
  if (acik && !yetenekler().kontrol) return;
  kontrolIzni = acik;
  notifyListeners();
  if (!acik && _girdiEnjektoru) _girdiEnjektoru->hepsiniBirak();
}

void HostServisi::dosyaIzniDegistir(bool acik) {
  if (acik && aktifOturum && !aktifOturum->dosyaIzinli) return;
  dosyaIzni = acik;
  notifyListeners();
  if (!acik && dosyaAlicisi) {
    HataKancalari::arkaplanda([](QPointer<DosyaAlici> a) -> QCoro::Task<void> {
      if (a) co_await a->kapat();
    }(dosyaAlicisi));
  }
}

PanoIzleyici& HostServisi::panoIzleyici() {
  if (!_panoIzleyici) {
    _panoIzleyici = new PanoIzleyici(
        [this] { return kontrolIzni && kontrolKanali && kontrolKanali->state() == webrtc::DataChannel::State::Open; },
        [this](const Kontrol::Mesaj& m) { _kontrolGonder(m); }, this);
  }
  return *_panoIzleyici;
}


QCoro::Task<void> HostServisi::_esBaglantisiKur(QString oturum, ordered_json iceListesi) {
  std::optional<QString> hataMetni;
  QString ayrinti;
  try {
    ekranlar = EkranListesi::ekranlariListele();
    if (ekranlar.empty()) throw KullaniciHatasi(t("Paylaşılacak ekran bulunamadı."));
    aktifEkran = ekranlar.front();
    _enjektor().hedefEkran = aktifEkran;
    auto* pc = new webrtc::PeerConnection(HubSozlesmesi::iceYapilandirmasi(iceListesi), webrtc::PeerConnection::Role::Sender, this);
    esBaglantisi = pc;
    _uzakTanimVar = false;
    _bekleyenAdaylar.clear();
    pc->addScreenSource(kaynak(*aktifEkran));
    webrtc::DataChannel* kontrol = pc->createDataChannel(QStringLiteral("kontrol"));
    kontrolKanali = kontrol;
    connect(kontrol, &webrtc::DataChannel::opened, this, [this, kontrol] {
      if (kontrolKanali != kontrol) return;
      _ekranBilgisiGonder();
      HataKancalari::arkaplanda(_masaustuResmiGonder());
    });
    connect(kontrol, &webrtc::DataChannel::textMessage, this, [this, kontrol](const QString& metin) {
      if (kontrolKanali != kontrol) return;
      // A message that cannot be understood is dropped; the channel stays open.
      const ordered_json j = ordered_json::parse(metin.toStdString(), nullptr, false);
      if (const Kontrol::Cozum c = Kontrol::coz(j); c.mesaj) _kontrolMesaji(*c.mesaj, j);
    });
    webrtc::DataChannel* dosya = pc->createDataChannel(QStringLiteral("dosya"));
    dosyaKanali = dosya;
    if (dosyaAlicisi) dosyaAlicisi->deleteLater();
    dosyaAlicisi = new DosyaAlici(
        std::nullopt,
        [this, dosya](const ordered_json& m) {
          if (dosyaKanali == dosya && dosya->state() == webrtc::DataChannel::State::Open)
            dosya->send(QString::fromStdString(m.dump()));
        },
        [this](const QString& bildirim) {
          if (kanalKipi) return;
          mesaj = bildirim;
          notifyListeners();
        },
        DosyaAlici::enBuyukBoyut, this);
    connect(dosyaAlicisi.data(), &DosyaAlici::degisti, this, [this] { notifyListeners(); });
    connect(dosya, &webrtc::DataChannel::textMessage, this, [this, dosya](const QString& metin) {
      if (dosyaKanali != dosya || !dosyaAlicisi) return;
      HataKancalari::arkaplanda([](QPointer<DosyaAlici> a, QString m, bool izin) -> QCoro::Task<void> {
        if (a) co_await a->kanalMetni(m, izin);
      }(dosyaAlicisi, metin, dosyaIzni));
    });
    connect(dosya, &webrtc::DataChannel::binaryMessage, this, [this, dosya](const QByteArray& veri) {
      if (dosyaKanali == dosya && dosyaAlicisi) dosyaAlicisi->ikili(veri);
    });
    connect(pc, &webrtc::PeerConnection::localIceCandidate, this,
            [this, pc, oturum](const QString& aday, const QString& mid, int index) {
              if (esBaglantisi != pc || aday.isEmpty() || !hub) return;
              HubConnection* h = hub.get();
              if (h->state() != HubConnection::State::Connected) return;
              const ordered_json a = dizi3(oturum, QStringLiteral("ice"), adayMesaji(aday, mid, index));
              HataKancalari::arkaplanda([](HubConnection* h, ordered_json a) -> QCoro::Task<void> {
                try {
                  co_await h->invoke(HubSozlesmesi::Yontem::Sinyal, a);
                } catch (...) {
                }
              }(h, a));
            });
    connect(pc, &webrtc::PeerConnection::connectionStateChanged, this,
            [this, pc](webrtc::PeerConnection::State s) { _baglantiDurumu(pc, int(s)); });
    connect(pc, &webrtc::PeerConnection::mediaError, this, [this](const QString& m) { _tani(QStringLiteral("medya: ") + m); });
    const webrtc::SessionDescription teklif = co_await pc->createOffer();
    if (esBaglantisi != pc) co_return;
    co_await pc->setLocalDescription(teklif);
    if (esBaglantisi != pc || !hub) co_return;
    co_await hub->invoke(HubSozlesmesi::Yontem::Sinyal, dizi3(oturum, QStringLiteral("offer"), teklif.sdp));
  } catch (const std::exception& e) {
    hataMetni = _hataMetni(e);
    ayrinti = HataKancalari::yiginIzi();
  }
  if (!hataMetni) co_return;
  hata = paylasimHatasi(*hataMetni);
  hataBildir(QStringLiteral("EkranYakalama"), *hataMetni, ayrinti, oturum);
  co_await oturumuBitir();
}

QCoro::Task<void> HostServisi::_sinyal(ordered_json a) {
  if (!esBaglantisi || a.size() < 3 || !a[1].is_string() || !a[2].is_string()) co_return;
  QPointer<webrtc::PeerConnection> pc = esBaglantisi;
  const QString tur = QString::fromStdString(a[1].get<std::string>());
  const QString veri = QString::fromStdString(a[2].get<std::string>());
  if (tur == QLatin1String("answer")) {
    webrtc::SessionDescription yanit;
    yanit.type = QStringLiteral("answer");
    yanit.sdp = veri;
    co_await pc->setRemoteDescription(yanit);
    if (!pc) co_return;
    _uzakTanimVar = true;
    const std::vector<HubSozlesmesi::Aday> kuyruk = std::move(_bekleyenAdaylar);
    _bekleyenAdaylar.clear();
    for (const HubSozlesmesi::Aday& c : kuyruk) pc->addIceCandidate(c.candidate, c.sdpMid, c.sdpMLineIndex);
  } else if (tur == QLatin1String("ice")) {
    const auto aday = HubSozlesmesi::adayCoz(veri);
    if (!aday) co_return;
    if (!_uzakTanimVar)
      _bekleyenAdaylar.push_back(*aday);
    else
      pc->addIceCandidate(aday->candidate, aday->sdpMid, aday->sdpMLineIndex);
  }
}

void HostServisi::_baglantiDurumu(webrtc::PeerConnection* pc, int d) {
  if (esBaglantisi != pc) return;
  const auto s = static_cast<webrtc::PeerConnection::State>(d);
  if (s == webrtc::PeerConnection::State::Connected) {
    if (aktifOturum) {
      aktifOturum->bagli = true;
      if (!aktifOturum->baglandiZamani) aktifOturum->baglandiZamani = _saat->simdi();
    }
    panoIzleyici().baslat();
    _yakalamayiIzle();
    notifyListeners();
  } else if (s == webrtc::PeerConnection::State::Failed) {
    const bool bagliydi = aktifOturum && aktifOturum->bagli;
    const QString metin = QStringLiteral("WebRTC bağlantısı başarısız (") +
                          (bagliydi ? QStringLiteral("oturum sırasında koptu") : QStringLiteral("kurulamadı")) +
                          QStringLiteral(").");
    hataBildir(QStringLiteral("Baglanti"), metin, std::nullopt,
               aktifOturum ? std::optional<QString>(aktifOturum->oturum) : std::nullopt);
    HataKancalari::arkaplanda(oturumuBitir());
  }
}

QCoro::Task<void> HostServisi::_ekranDegistir(QString id) {
  if (!esBaglantisi || (aktifEkran && aktifEkran->id == id)) co_return;
  const auto it = std::find_if(ekranlar.begin(), ekranlar.end(), [&](const Ekran& e) { return e.id == id; });
  if (it == ekranlar.end()) co_return;
  if (!esBaglantisi->replaceScreenSource(kaynak(*it))) co_return;
  aktifEkran = *it;
  if (_girdiEnjektoru) {
    _girdiEnjektoru->hepsiniBirak();
    _girdiEnjektoru->hedefEkran = aktifEkran;
  }
  bekci.sifirla();
  _ekranBilgisiGonder();
  _durumYaz();
}

void HostServisi::_kontrolMesaji(const Kontrol::Mesaj& mesaj, const ordered_json& alinan) {
  if (std::holds_alternative<Kontrol::KisitsizIste>(mesaj)) {
    _kontrolGonder(Kontrol::KisitsizSonuc{
        false, (!aktifOturum || !aktifOturum->hesapMi) ? t("Erişim yetkisi yalnız portal hesabıyla istenebilir.")
                                                       : t("Hesabınız bu cihazda zaten yetkili ya da bu cihazda desteklenmiyor.")});
    return;
  }
  if (std::holds_alternative<Kontrol::YukseltIste>(mesaj)) {
    if (yukseltilmis) return;
    yukseltmeIsteyen = aktifOturum && !aktifOturum->istemciAdi.isEmpty() ? aktifOturum->istemciAdi : t("Karşı taraf");
    notifyListeners();
    return;
  }
  if (const auto* m = std::get_if<Kontrol::EkranSec>(&mesaj)) {
    HataKancalari::arkaplanda(_ekranDegistir(m->id));
    return;
  }
  if (const auto* m = std::get_if<Kontrol::Lazer>(&mesaj)) {
    _lazerUygula(*m);
    return;
  }
  if (std::holds_alternative<Kontrol::LazerBitti>(mesaj)) {
    if (yetenekler().lazer) _lazerGizle();
    return;
  }
  if (!kontrolIzni) return;
  if (const auto* m = std::get_if<Kontrol::Pano>(&mesaj)) {
    panoIzleyici().yaz(m->metin);
    return;
  }
  if (!GirdiEnjektoru::girdiMi(mesaj)) return;
  if (ayarlar.girdiKuru) {
    // Dry run: recorded for the status file instead of being injected.
    GirdiEnjektoru::kuruKayitEkle(girdiler, _enjektor().kuruKayit(mesaj, alinan));
    _durumYaz();
    return;
  }
  _enjektor().uygula(mesaj);
}
