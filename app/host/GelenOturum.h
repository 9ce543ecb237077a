#pragma once
// One accepted incoming session on the host: the peer connection with its
// "kontrol" and "dosya" channels, what arrives on them (input, clipboard,
// files, screen choice, laser), the capture watch and the switches the local
// user sets for it. Created when the host accepts, gone when the session ends.
#include "ZelvanoApi.h"
#include "host/AktifOturum.h"
#include "host/YakalamaBekcisi.h"
#include "platform/Ekran.h"
#include "platform/Yetenekler.h"
#include "protokol/KontrolMesaji.h"
#include "signalr/OneShot.h"
#include "webrtc/Stats.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class Ayarlar;
class DosyaAlici;
class GirdiEnjektoru;
class PanoIzleyici;
class QTimer;
class Saat;
class SinyalOturumu;
namespace signalr {
class HubConnection;
}
namespace webrtc {
class DataChannel;
class PeerConnection;
}  // namespace webrtc

class ZELVANO_API GelenOturum : public QObject {
  Q_OBJECT
 public:
  // What the session asks of the host around it.
  struct Cevre {
    // The hub as it is now (the host may replace it while the session runs).
    std::function<signalr::HubConnection*()> hub;
    // One line of the diagnostic log.
    std::function<void(const QString&)> tani;
    // An error report about this session.
    std::function<void(const QString& kategori, const QString& metin, std::optional<QString> ayrinti,
                       std::optional<QString> oturum)>
        hataBildir;
    // A notice for the host's user (file reception).
    std::function<void(const QString&)> bildirim;
    // Screen rectangle of the session strip in device pixels, when one is shown.
    std::function<std::optional<QRect>()> seritAlani;
    // Whether this process runs with administrator rights, and whether it is
    // the system side of a session channel (notices then go there). Either
    // changes only with a restart.
    bool yukseltilmis = false;
    bool kanalKipi = false;
    // Where received files go; none: the user's downloads folder.
    std::optional<QString> indirilenKlasoru;
    // The user's wallpaper as the interface process left it; unset: read it here.
    std::function<std::optional<QByteArray>()> duvarKagidi;
    // Whether the viewer may ask for unattended access now, and the host's
    // part when it asks (the window comes forward); unset: it never may.
    std::function<bool()> kisitsizIstenebilir;
    std::function<void()> kisitsizIstendi;
  };

  // `bilgi`: the host's record of this session, which the session marks
  // connected. `kontrolIzni`: the remote-control switch as the session starts.
  GelenOturum(const Ayarlar& ayarlar, const Yetenekler& yetenekler, std::optional<AktifOturum>& bilgi, bool kontrolIzni,
              Cevre cevre, Saat& saat, QObject* ust = nullptr);
  ~GelenOturum() override;

  // --- what the screens show and switch
  bool kontrolIzni;  // remote pointer, keys and clipboard are let through
  bool dosyaIzni;    // files from the viewer are accepted
  // Who asks for administrator rights, and for unattended access; none without a request.
  std::optional<QString> yukseltmeIsteyen;
  std::optional<QString> kisitsizIsteyen;
  // Answers the viewer's request for unattended access, tells it what it may do now.
  void kisitsizSonucGonder(bool basarili, const QString& mesaj);
  // The viewer's laser dot, fractions of the shared screen, when the screens draw it.
  std::optional<std::pair<double, double>> lazerKonumu;
  std::vector<Ekran> ekranlar;
  std::optional<Ekran> aktifEkran;  // the one being shared
  QPointer<DosyaAlici> dosyaAlicisi;
  // Remote input recorded instead of injected (--girdi-kuru), the latest last.
  QList<nlohmann::ordered_json> girdiler;
  void kontrolIzniDegistir(bool acik);
  void dosyaIzniDegistir(bool acik);
  // The user refuses the viewer's request for administrator rights.
  void yukseltmeyiReddet();
  // The restart with administrator rights did not happen: the viewer is told why.
  void yukseltmeBasarisiz(const QString& mesaj);

  // --- media
  // Lists the screens, creates the peer connection with both channels and sends
  // the offer for session `oturum` ("BaglantiKabulEdildi"). A failure is
  // reported and ends the session (bitti).
  QCoro::Task<void> baslat(QString oturum, nlohmann::ordered_json iceListesi);
  // Arguments of the hub's "Sinyal" event.
  QCoro::Task<void> sinyalAl(nlohmann::ordered_json argumanlar);
  // Stops everything of the session and closes its connection; completes when
  // the file receiver has removed its partial data. A second call waits for the first.
  QCoro::Task<void> kapat();
  webrtc::PeerConnection* esBaglantisi() const;
  // The session strip moved (or went away): the viewer is told.
  void seritGonder(const std::optional<QRect>& serit);
  static Kontrol::Serit seritMesaji(const std::optional<QRect>& serit, const std::optional<Ekran>& ekran);

  // --- capture watch: reopens a capture whose frame counter stands still
  YakalamaBekcisi bekci;
  int yakalamaAraligiMs = 2000;  // tests shorten it
  bool yakalamaYenileniyor = false;
  int yakalamaYenilemeSayisi = 0;
  QCoro::Task<void> _yakalamayiYenile();
  // Frame counter of the video being sent, from the statistics; none without one.
  static std::optional<qint64> kareSayaci(const webrtc::Stats& istatistik);

 signals:
  // Something the screens or the status file show has changed.
  void degisti();
  // A remote input was recorded (only the status file shows it).
  void girdiKaydedildi();
  // The session cannot go on; `hataMetni` (may be empty) is for the host's status.
  void bitti(const QString& hataMetni);

 private:
  void _kanallariKur(webrtc::PeerConnection* pc);
  void _baglantiDurumu(int durum);
  void _kontrolMesaji(const Kontrol::Mesaj& mesaj, const nlohmann::ordered_json& alinan);
  void _kontrolGonder(const Kontrol::Mesaj& mesaj);
  bool _kontrolAcik() const;
  void _ekranBilgisiGonder();
  void _hostDurumGonder();
  QCoro::Task<void> _masaustuResmiGonder();
  void _ekranDegistir(const QString& id);
  void _lazerUygula(const Kontrol::Lazer& mesaj);
  void _lazerGizle();
  void _yakalamayiIzle();
  QCoro::Task<void> _yakalamaTiki();
  bool _girisEkraninda() const;
  GirdiEnjektoru& _enjektor();
  PanoIzleyici& _pano();

  const Ayarlar& _ayarlar;
  const Yetenekler& _yetenekler;
  std::optional<AktifOturum>& _bilgi;
  Cevre _cevre;
  Saat& _saat;
  QPointer<SinyalOturumu> _sinyal;
  QPointer<webrtc::DataChannel> _kontrolKanali;
  QPointer<webrtc::DataChannel> _dosyaKanali;
  std::unique_ptr<GirdiEnjektoru> _girdiEnjektoru;
  PanoIzleyici* _panoIzleyici = nullptr;
  QTimer* _yakalamaZamanlayici = nullptr;
  bool _sonGirisEkrani = false;
  bool _kapaniyor = false;
  signalr::OneShot _kapandi;
};
