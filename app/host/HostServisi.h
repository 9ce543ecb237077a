#pragma once
// The central object of the application: keeps this device present on the
// signalling hub, holds the password, the pending request and the active
// incoming session, reports failures and tells every screen about changes.
#include "ZelvanoApi.h"
#include "cekirdek/CihazKimligi.h"
#include "cekirdek/KvkkDeposu.h"
#include "host/AktifOturum.h"
#include "host/GelenOturum.h"
#include "host/HataKuyrugu.h"
#include "host/OturumGecmisi.h"
#include "host/YetkiliHesaplar.h"
#include "platform/SeritDikdortgeni.h"
#include "platform/Yetenekler.h"
#include "protokol/HubSozlesmesi.h"

#include <QByteArray>
#include <chrono>
#include <vector>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Ayarlar;
class ArayuzKanalIstemci;
class OturumKanali;
class Saat;
namespace signalr {
class HubConnection;
}

enum class HostDurum { baslatiliyor, cevrimici, baglantiYok, hata };
QString hostDurumAdi(HostDurum d);

// The pending incoming request: what the hub said of it, and how far it got here.
struct BaglantiIstegi : HubSozlesmesi::BaglantiIstegiMesaji {
  BaglantiIstegi() = default;
  BaglantiIstegi(HubSozlesmesi::BaglantiIstegiMesaji mesaj, QString soru_)
      : BaglantiIstegiMesaji(std::move(mesaj)), soru(std::move(soru_)) {}
  bool yetkili = false;
  QString soru;  // the password question this host asked
  bool dogrulandi = false;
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
  // The system side of a session channel: notices and received files go there.
  bool kanalKipi = false;
  std::optional<CihazKimligi> kimlik;
  std::unique_ptr<signalr::HubConnection> hub;
  QList<KvkkMetni> kvkkBekleyenler;
  std::optional<KvkkDeposu> kvkkDeposu;
  QString surum;
  std::optional<QString> devredilenParola;
  bool yukseltilmis = false;
  bool gorunur = true;
  std::optional<QString> mesaj;
  std::optional<QString> guncellemeHatasi;
  bool guncellemeKurulamaz = false;
  bool bildirimSuruyor = false;
  // Error reports waiting for the hub.
  HataKuyrugu hatalar;
  // Accepted sessions and refused password proofs, kept for this host's user.
  OturumGecmisi gecmis;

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
  // Ends the session that runs at the time of the call; without one it does nothing.
  QCoro::Task<void> oturumuBitir();
  // Cleans up what belongs to session `oturum` (the active session or the
  // pending request with that id; an empty id: whatever there is). A clean-up
  // that comes after its session is gone finds nothing and changes nothing.
  QCoro::Task<void> _oturumuTemizle(QString oturum);
  // A request that has not proven the password is refused ("ZamanAsimi") after
  // this long; meanwhile up to `kanitsizSiniri` more are asked too, so one
  // that never answers cannot hold the host. Tests shorten the time.
  std::chrono::milliseconds kanitsizSure{30000};
  static constexpr std::size_t kanitsizSiniri = 4;
  // An offered update that must be applied before any session (set by the updater).
  std::function<bool()> zorunluGuncellemeVar = [] { return false; };

  // --- consent
  QCoro::Task<bool> _kvkkKontrol();
  QCoro::Task<void> kvkkYanitla(std::map<qint64, bool> yanitlar);
  QCoro::Task<void> _rizalariGonder();

  // --- authorised accounts (admitted without password or question)
  // The local store, loaded on first need; accounts the server links to this
  // device; this device's plan. The last two are the server's view, fetched
  // after every identity confirmation.
  std::optional<YetkiliHesaplar> yetkililer;
  QList<YetkiliHesap> hesaplar;
  std::optional<PlanOzet> plan;
  // Where the store lives; tests may put another in before the first use.
  std::shared_ptr<GuvenliDepo> yetkiliDeposu;
  QCoro::Task<void> _yetkiliYukle();
  QCoro::Task<void> yetkiliYenidenOku();
  QList<YetkiliHesap> yetkiliHesaplar() const;
  QList<YetkiliHesap> onayBekleyenHesaplar() const;
  QCoro::Task<QString> _yetkiVer(qint64 id, QString eposta);
  QCoro::Task<std::pair<bool, QString>> hesabaBagla(QString kod);
  struct KodSorgusu {
    bool basarili = false;
    QString mesaj;
    std::optional<qint64> musteriId;
  };
  QCoro::Task<KodSorgusu> hesapKoduSorgula(QString kod);
  QCoro::Task<QString> hesabiOnayla(YetkiliHesap hesap);
  // None on success, else what went wrong.
  QCoro::Task<std::optional<QString>> hesapYetkisiniKaldir(qint64 id);
  QCoro::Task<void> _hesapDurumuAl();
  QCoro::Task<void> _planBilgisiAl();
  // The in-session grant: the viewer, signed in to an account, asks for it.
  bool kisitsizIstenebilir();
  bool kisitsizIsleniyor = false;
  QCoro::Task<void> kisitsizIzinVer();
  void kisitsizReddet();

  // --- the session channel
  // System side: channel mode, with file reception into the channel's "indirilen" folder.
  void kanalKipiniAc(OturumKanali& kanal);
  // System side: a hub call asked for by the interface process. Only the
  // account calls are relayed; anything else, and any call while offline, fails.
  QCoro::Task<nlohmann::ordered_json> sistemHubCagir(QString metod, nlohmann::ordered_json args);
  // Interface side: the client through which this process steers the system
  // process; null outside interface mode.
  ArayuzKanalIstemci* arayuzIstemci() const { return _arayuz; }

  // --- the session's switches (in interface mode they mirror the system process)
  bool kontrolIzni() const;
  bool dosyaIzni() const;
  void kontrolIzniDegistir(bool acik);
  void dosyaIzniDegistir(bool acik);
  // Who asks for unattended access in the running session; none without a request.
  std::optional<QString> kisitsizIsteyen() const;

  // --- error reports and diagnostics
  void hataBildir(const QString& kategori, const QString& hataMetni, std::optional<QString> ayrinti = std::nullopt,
                  std::optional<QString> oturumKimligi = std::nullopt);
  QCoro::Task<void> _hatalariGonder();
  void _tani(const QString& mesaj);
  QCoro::Task<std::pair<bool, QString>> kotuyeKullanimBildir(QString oturumKimligi, int kategori, QString aciklama);
  void bildirimBasladi();
  void bildirimBitti();

  // --- administrator rights
  // Restarts this program with administrator rights (the viewer asked, or the
  // user chose it): hands the password over, starts the elevated copy and, once
  // it runs, ends the session ("HostYukseltiliyor"), the hub connection and
  // this process. When it does not start, the viewer and the user are told.
  QCoro::Task<void> yukselt();
  // Ends this process with an exit code (10: a restarted copy takes over); tests replace it.
  std::function<void(int)> surecBitir;

  // --- the incoming session
  // The accepted session's object; null without a session.
  GelenOturum* oturum() const { return _oturum.data(); }
  // Takes `o` as the accepted session and makes its object (the request's
  // acceptance does this; screen tests call it directly).
  GelenOturum& oturumAc(const AktifOturum& o);
  // What this host can do: the platform's record, less in system mode.
  const Yetenekler& yetenekler();

  // Screen rectangle of the session strip in device pixels, when one is shown.
  std::function<std::optional<QRect>()> seritDikdortgeni;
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
  QCoro::Task<void> _arayuzBaslat();
  void _arayuzDurumuUygula();
  // Writes a command for the system process; a channel that cannot take it is reported to the user.
  bool _kanalaYolla(const std::function<void(ArayuzKanalIstemci&)>& yaz);
  QCoro::Task<void> _kimlikDogrula(signalr::HubConnection* baglanti);
  void _olaylariBagla(signalr::HubConnection* baglanti);
  QCoro::Task<void> _istekIsle(nlohmann::ordered_json harita);
  QCoro::Task<void> _dogrulamaMesajiIsle(QString oturumKimligi, QString metin);
  QCoro::Task<void> _reddetGonder(QString oturumKimligi, const char* kod);
  void _kanitsizSuresiBaslat(const QString& oturumKimligi);
  QCoro::Task<void> _kanitsizZamanAsimi(QString oturumKimligi);
  // Requests asked for the password besides the pending `istek`, none proven yet.
  std::vector<BaglantiIstegi> _kanitsizlar;
  std::vector<BaglantiIstegi>::iterator _kanitsizBul(const QString& oturumKimligi);
  QCoro::Task<void> _yetkiliMi(BaglantiIstegi& istek, bool& sonuc);
  // A hub call of the account screens: through the system process in interface mode.
  QCoro::Task<nlohmann::ordered_json> _hubCagir(QString metod, nlohmann::ordered_json args);
  bool _hubaUlasilir() const;
  void _kimlikIptal();
  // Stops and lets go of the hub connection, if there is one.
  QCoro::Task<void> _hubuBirak();
  QPointer<GelenOturum> _oturum;
  // The remote-control switch as the user left it: the next session starts with it.
  std::optional<bool> _kontrolIzniSecimi;
  std::optional<Yetenekler> _yetenekler;
  bool _ayniOturum(const QString& kimlik) const;
  // The session whose clean-up is under way (its object is closing); empty otherwise.
  QString _temizlenen;
  // A restart with administrator rights is under way: one prompt at a time.
  bool _yukseltiliyor = false;
  Saat* _saat;
  // Interface mode: the client, and what the last status said of the switches.
  ArayuzKanalIstemci* _arayuz = nullptr;
  struct Yansima {
    bool kontrolIzni = false;
    bool dosyaIzni = false;
    std::optional<QString> kisitsizIsteyen;
  } _yansima;
  // System side: where received files go (the channel's "indirilen" folder),
  // and the wallpaper the interface process left there.
  std::optional<QString> _indirilenKlasoru;
  std::function<std::optional<QByteArray>()> _duvarKagidi;
};
