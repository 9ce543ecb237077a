#pragma once
// The viewer side of one outgoing connection: reaches a remote device through
// the hub, proves this device's identity, answers the password question,
// receives the screen over WebRTC and exchanges control messages.
#include "cekirdek/CihazKimligi.h"
#include "goruntuleyici/DosyaGonderimi.h"
#include "goruntuleyici/WebRtcIstatistik.h"
#include "protokol/HubSozlesmesi.h"
#include "protokol/KontrolMesaji.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

class Saat;
class SinyalOturumu;
namespace signalr {
class HubConnection;
}

enum class GoruntuleyiciDurum { bos, baglaniyor, onayBekleniyor, parolaGerekli, kuruluyor, bagli, bitti, hata };
QString goruntuleyiciDurumAdi(GoruntuleyiciDurum d);

struct UzakEkran {
  QString id;
  QString ad;
  bool birincil = false;
};

class GoruntuleyiciServisi : public QObject {
  Q_OBJECT
 public:
  using Json = nlohmann::ordered_json;

  // Durations of the recovery and watch logic; tests shorten them.
  struct Sureler {
    int kimlikMs = 20000;
    int yenidenDenemeBeklemeMs = 3000;
    int denemeMs = 20000;
    int yenidenBaglanmaMs = 60000;
    int ornekAraligiMs = 2000;
    int telemetriAraligiMs = 30000;
    int siyahEkranMs = 6000;
    int siyahOnarimMs = 3000;
  };

  GoruntuleyiciServisi(CihazKimligi kimlik, QString sunucu, QString surum,
                       std::function<void(const QString&)> gunlukYaz = {},
                       std::function<QCoro::Task<std::optional<QString>>()> belirtecAl = {}, QObject* ust = nullptr);
  ~GoruntuleyiciServisi() override;

  // Stores a remote wallpaper picture as the preview of a device (recents).
  std::function<void(const QString& cihazNo, const QByteArray& png)> onizlemeKaydet;
  // Channels of the host other than the control channel. The file channel
  // ("dosya") is also taken by this viewer's file sender; a caller that speaks
  // its protocol itself (tests playing another viewer) may listen as well.
  std::function<void(webrtc::DataChannel*)> digerKanal;
  HubSozlesmesi::BaglantiAyarlari hubAyarlari;
  Sureler sureler;

  // --- state read by the screens
  GoruntuleyiciDurum durum = GoruntuleyiciDurum::bos;
  std::optional<QString> mesaj;
  QString cihazNo;
  int uzakPlatform = 0;
  bool bagliOldu = false;
  bool hesapli = false;
  bool kanalAcik = false;
  bool kontrolIzinli = true;
  bool kontrolAcik = true;
  bool dosyaAlimiAcik = true;  // the host takes files now ("hostDurum" `yetenekler.dosya`)
  bool tamEkran = false;
  bool girisEkrani = false;
  std::optional<QRectF> serit;
  bool girdiEngellendi = false;
  bool panoAlindi = false;
  // One-shot: the host's user took control away (false) or gave it back (true).
  std::optional<bool> kontrolIzniDegisti;
  // One-shot: the server linked this viewer's account (the e-mail) to the
  // host of the running session — never without the viewer seeing it.
  std::optional<QString> hesapBaglandi;
  std::vector<UzakEkran> ekranlar;
  std::optional<QString> aktifEkran;
  std::optional<AnlikIstatistik> sonOlcum;
  bool sinyalYenileniyor = false;
  std::optional<qint64> yenidenBaglanmaSonu;  // ms since the epoch
  bool bitirildi = false;
  // How the last session ended: false when it was lost (a drop, a failed
  // picture) rather than closed by someone.
  bool olaganBitis = true;
  static bool olaganBitisKodu(const QString& kod);
  bool parolaSoruldu = false;
  // The password card's error line: a typed password was refused, the card
  // asks again (the next try is a new request on the same hub connection).
  std::optional<QString> parolaHatasi;
  // The server refuses new requests until then (its lockout of guessing), in
  // microseconds of `saat()`; none without a lockout.
  std::optional<qint64> kilitBitisi;
  std::optional<QString> oturumKimligi;
  QImage sonKare;  // the last decoded frame
  bool akisVar = false;

  QCoro::Task<void> baglan(QString numara, QString parola);
  // Answers the pending question; after a refused password, asks the host
  // again with this one. Nothing while a lockout runs or the text is blank.
  QCoro::Task<void> parolaGonder(QString metin);
  // Whole seconds left of the lockout (0 without one).
  int kilitKalanSaniye() const;
  // Time source of the lockout; tests set their own.
  void saatAyarla(Saat* s) { _saat = s; }
  Saat& saat() const { return *_saat; }
  QCoro::Task<void> bitir(QString kod = QStringLiteral("KullaniciKapatti"));
  void dispose();

  // The body of an error report of this viewer ("HataBildir").
  static Json hataRaporu(const QString& kategori, const QString& mesaj, const std::optional<QString>& ayrinti,
                         const QString& surum, const std::optional<QString>& oturum);
  void gonder(const Kontrol::Mesaj& mesaj);
  // A text as it is, for tests that play a hostile or older viewer.
  void gonderMetin(const QString& metin);
  void girdi(const Kontrol::Mesaj& mesaj);
  QCoro::Task<void> panoGonder();
  void ekranSec(const QString& id);
  void kontrolAyarla(bool acik);
  // The queue of files going to the host.
  DosyaGonderimi& dosyaGonderimi() const { return *_dosyaGonderimi; }
  // Files can go now: connected, the host takes them and its file channel is open.
  bool dosyaGonderilebilir() const;

  static QString _sebepMetni(const QString& kod);
  static QString _hataMetni(const std::exception& e);
  bool _girdiAcik() const;
  // Whether an ICE configuration entry list of the acceptance event is usable; for tests.
  webrtc::PeerConnection* esBaglantisi() const;
  signalr::HubConnection* hub() const { return _hub.get(); }

 signals:
  void degisti();
  void kareGeldi();

 private:
  struct Deneme;
  QCoro::Task<void> _baglantiKur();
  QCoro::Task<std::optional<QString>> _kimlikDogrula();
  void _olaylariBagla(signalr::HubConnection* h);
  QCoro::Task<void> _soruyuYanitla(QString oturum, QString soru);
  // A refused typed password: the card again, the hub connection kept.
  void _parolaYenidenSor();
  // A new request on the current hub connection for the password just typed.
  QCoro::Task<void> _yenidenIste();
  // The lockout a failed "BaglantiIste" reply carries, if any.
  void _kilitOku(const Json& yanit);
  QCoro::Task<void> _dogrulamaMesaji(Json args);
  QCoro::Task<void> _kabulEdildi(Json args);
  QCoro::Task<void> _oturumBitti(Json args);
  bool _buOturum(const Json& args) const;
  QCoro::Task<void> _hataylaKapat(QString metin);
  // An empty detail means none. (Coroutine parameters are exact types: GCC 12 mishandles
  // converted temporaries in awaited calls.)
  QCoro::Task<void> _hataBildir(QString kategori, QString mesaj, QString ayrinti);
  QCoro::Task<void> _temizle(GoruntuleyiciDurum d, QString metin);
  void _durumAyarla(GoruntuleyiciDurum d, std::optional<QString> metin);
  void _esBaglantisiKur(const Json& iceListesi);
  void _kontrolMesaji(const Kontrol::Mesaj& m);
  // Connected, with the peer connection and the control channel alive.
  bool _medyaCanli() const;
  void _baglantiDurumu(webrtc::PeerConnection* pc, int durum);
  void _zamanlayicilariBaslat();
  QCoro::Task<void> _ornekAl();
  QCoro::Task<void> _siyahEkranDenetle();
  bool _yenidenBaglanmali(const QString& kod) const;
  QCoro::Task<void> _yenidenBaglan(std::optional<QString> eskiyiBitir);
  QCoro::Task<void> _sinyalGeriDondu();
  QCoro::Task<void> _baglantiyiKapat();
  void _gunluk(const QString& s) const;
  bool _hubBagli() const;

  CihazKimligi _kimlik;
  QString _sunucu;
  QString _surum;
  std::function<void(const QString&)> _gunlukYaz;
  std::function<QCoro::Task<std::optional<QString>>()> _belirtecAl;
  std::unique_ptr<signalr::HubConnection> _hub;
  QPointer<SinyalOturumu> _sinyalOturumu;
  QPointer<webrtc::DataChannel> _kontrolKanali;
  DosyaGonderimi* _dosyaGonderimi;
  QString _parola;
  bool _elleParola = false;  // the password was typed on the card (a refusal asks again)
  Saat* _saat;
  std::optional<std::pair<QString, QString>> _bekleyenSoru;  // (nonce, session id)
  WebRtcIstatistik _istatistik;
  int _bildirilenTur = 0;
  QTimer _ornekZamanlayici;
  QTimer _telemetriZamanlayici;
  QTimer _siyahZamanlayici;
  bool _kapandi = false;
  bool _hostDurumuGeldi = false;  // a change of `kontrolIzinli` after the first state is news
  std::optional<std::pair<QString, qint64>> _sinyalKopusu;
  std::shared_ptr<Deneme> _deneme;
  std::shared_ptr<bool> _canli = std::make_shared<bool>(true);
};
