#pragma once
// The central object of the application: keeps this device present on the
// signalling hub, holds the password, the pending request and the active
// incoming session, reports failures and tells every screen about changes.
#include "ZelvanoApi.h"
#include "cekirdek/CihazKimligi.h"
#include "cekirdek/KvkkDeposu.h"
#include "platform/Ekran.h"
#include "protokol/HubSozlesmesi.h"
#include "protokol/KontrolMesaji.h"
#include "platform/SeritDikdortgeni.h"
#include "host/YakalamaBekcisi.h"
#include "platform/Yetenekler.h"
#include "webrtc/Stats.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Ayarlar;
class Saat;
class GirdiEnjektoru;
class DosyaAlici;
class PanoIzleyici;
class QTimer;
namespace signalr {
class HubConnection;
}
#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

enum class HostDurum { baslatiliyor, cevrimici, baglantiYok, hata };
QString hostDurumAdi(HostDurum d);

// The pending incoming request.
struct BaglantiIstegi {
  bool ayniHesap = false;
  std::optional<qint64> hesapId;
  bool dosyaIzinli = true;
  bool yetkili = false;
  QString oturumKimligi;
  QString istemciAdi;
  std::optional<QString> istemciCihazNo;
  bool personelMi = false;
  bool hesapMi = false;
  QString soru;
  bool dogrulandi = false;
};

// The accepted incoming session.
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
};

class ZELVANO_API HostServisi : public QObject {
  Q_OBJECT
 public:
  explicit HostServisi(Ayarlar& ayarlar, QObject* ust = nullptr);
  ~HostServisi() override;

  Ayarlar& ayarlar;
  HostDurum durum = HostDurum::baslatiliyor;
  std::optional<QString> hata;
  std::optional<QString> cihazNo;
  QString parola;
  std::optional<BaglantiIstegi> istek;
  std::optional<AktifOturum> aktifOturum;
  bool kanalKipi = false;
  std::optional<CihazKimligi> kimlik;
  std::unique_ptr<signalr::HubConnection> hub;
  QList<KvkkMetni> kvkkBekleyenler;
  std::optional<KvkkDeposu> kvkkDeposu;
  QString surum;
  std::optional<QString> devredilenParola;
  bool yukseltilmis = false;
  bool gorunur = true;
  std::optional<QString> yukseltmeIsteyen;
  bool dosyaIzni = false;
  std::optional<QString> mesaj;
  std::optional<QString> guncellemeHatasi;
  bool guncellemeKurulamaz = false;
  bool bildirimSuruyor = false;
  QList<nlohmann::ordered_json> girdiler;
  std::deque<nlohmann::ordered_json> hataKuyrugu;
  std::map<QString, qint64> sonBildirimler;  // key -> microseconds of the clock
  bool hatalarGonderiliyor = false;

  // --- start-up and presence
  QCoro::Task<void> baslat();
  void notifyListeners();
  void _durumAyarla(HostDurum yeni, std::optional<QString> metin = std::nullopt);
  void _durumYaz();
  static QString _hataMetni(const std::exception& e);

  // --- requests and the password proof
  void parolaYenile();
  QCoro::Task<void> kabulEt();
  QCoro::Task<void> reddet();
  QCoro::Task<void> oturumuBitir();
  QCoro::Task<void> _oturumuTemizle();
  // An offered update that must be applied before any session (set by the updater).
  std::function<bool()> zorunluGuncellemeVar = [] { return false; };

  // --- consent
  QCoro::Task<bool> _kvkkKontrol();
  QCoro::Task<void> kvkkYanitla(std::map<qint64, bool> yanitlar);
  QCoro::Task<void> _rizalariGonder();

  // --- error reports and diagnostics
  void hataBildir(const QString& kategori, const QString& hataMetni, std::optional<QString> ayrinti = std::nullopt,
                  std::optional<QString> oturumKimligi = std::nullopt);
  QCoro::Task<void> _hatalariGonder();
  static QString _kirp(const QString& s, int uzunluk);
  void _tani(const QString& mesaj);
  QCoro::Task<std::pair<bool, QString>> kotuyeKullanimBildir(QString oturumKimligi, int kategori, QString aciklama);
  void bildirimBasladi();
  void bildirimBitti();

  // --- session media and control channel
  QPointer<webrtc::PeerConnection> esBaglantisi;
  QPointer<webrtc::DataChannel> kontrolKanali;
  QPointer<webrtc::DataChannel> dosyaKanali;
  std::vector<Ekran> ekranlar;
  std::optional<Ekran> aktifEkran;
  bool kontrolIzni = true;
  bool sonGirisEkrani = false;
  std::optional<QString> kisitsizIsteyen;
  QPointer<DosyaAlici> dosyaAlicisi;
  PanoIzleyici& panoIzleyici();
  const Yetenekler& yetenekler();
  GirdiEnjektoru& _enjektor();
  void _kontrolGonder(const Kontrol::Mesaj& mesaj);
  void _ekranBilgisiGonder();
  QCoro::Task<void> _masaustuResmiGonder();
  void kontrolIzniDegistir(bool acik);
  // The user refuses the viewer's request for administrator rights.
  void yukseltmeyiReddet();
  void dosyaIzniDegistir(bool acik);
  void _kontrolMesaji(const Kontrol::Mesaj& mesaj, const nlohmann::ordered_json& alinan);
  QCoro::Task<void> _ekranDegistir(QString id);
  bool _girisEkraninda() const;
  std::optional<QString> etkinMasaustuAdi() const;

  // --- capture watch: reopens a capture whose frame counter stands still
  YakalamaBekcisi bekci;
  QTimer* yakalamaZamanlayici = nullptr;
  bool yakalamaYenileniyor = false;
  int yakalamaAraligiMs = 2000;  // tests shorten it
  int yakalamaYenilemeSayisi = 0;
  void _yakalamayiIzle();
  QCoro::Task<void> _yakalamayiYenile();
  // Frame counter of the video being sent, from the statistics; none without one.
  static std::optional<qint64> kareSayaci(const webrtc::Stats& istatistik);

  // --- laser pointer (only where the platform can show one)
  std::optional<std::pair<double, double>> lazerKonumu;
  void _lazerUygula(const Kontrol::Lazer& mesaj);
  void _lazerGizle();
  // Screen rectangle of the session strip in device pixels, when one is shown.
  std::function<std::optional<QRect>()> seritDikdortgeni;
  static Kontrol::Serit seritMesaji(const std::optional<QRect>& serit, const std::optional<Ekran>& ekran);
  // Where the session strip is now, as last reported by the window code.
  std::optional<SeritDikdortgeni> seritKonumu;
  // The window code reports the strip here (the interface side of a session
  // channel would write it to the channel instead; that side is not built).
  void seritKonumuBildir(std::optional<SeritDikdortgeni> r);
  // Stores a changed strip rectangle and tells the viewer ("serit").
  void seritKonumuAyarla(std::optional<SeritDikdortgeni> r);

  // --- wiring that screens and tests provide
  // Brings the main window to the front (window code sets it).
  std::function<void()> pencereyiOneGetir;
  // Whether this copy is viewing another device (a new request then finds it busy).
  std::function<bool()> disaBaglanti;
  // Called after each confirmation of this device's identity on the hub.
  std::function<void()> kimlikDogrulandi;
  // Fills in the fields of other services in the status file.
  std::function<void(nlohmann::ordered_json&)> durumEki;
  // Hub connection parameters; tests shorten them.
  HubSozlesmesi::BaglantiAyarlari hubAyarlari;
  void saatAyarla(Saat* saat) { _saat = saat; }

 signals:
  // The change notification every screen listens to.
  void degisti();

 private:
  QCoro::Task<void> _kimlikDogrula(signalr::HubConnection* baglanti);
  void _olaylariBagla(signalr::HubConnection* baglanti);
  void _istekGeldi(const nlohmann::ordered_json& harita);
  QCoro::Task<void> _istekIsle(nlohmann::ordered_json harita);
  QCoro::Task<void> _dogrulamaMesajiIsle(QString oturumKimligi, QString metin);
  QCoro::Task<void> _reddetGonder(QString oturumKimligi, QString kod);
  QCoro::Task<void> _yetkiliMi(BaglantiIstegi& istek, bool& sonuc);
  void _kimlikIptal();
  QCoro::Task<void> _esBaglantisiKur(QString oturum, nlohmann::ordered_json iceListesi);
  QCoro::Task<void> _sinyal(nlohmann::ordered_json args);
  void _baglantiDurumu(webrtc::PeerConnection* pc, int durum);
  void _hostDurumGonder();
  QCoro::Task<void> _yakalamaTiki();
  std::vector<HubSozlesmesi::Aday> _bekleyenAdaylar;
  bool _uzakTanimVar = false;
  std::optional<Yetenekler> _yetenekler;
  std::unique_ptr<GirdiEnjektoru> _girdiEnjektoru;
  PanoIzleyici* _panoIzleyici = nullptr;
  bool _ayniOturum(const QString& kimlik) const;
  Saat* _saat;
};
