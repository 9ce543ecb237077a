/*
 * Runs the host side of one incoming session. baslat lists the screens, makes a sender signaling
 * session, adds the first screen as the capture source, sets up the control and file channels and
 * sends the offer. Reaching Connected starts clipboard sync and a capture watchdog. Control
 * messages lead to screen switching, laser, elevation requests, clipboard and input injection; the
 * last two only while kontrolIzni holds. kapat runs its teardown once and later callers wait for
 * it; channel and signaling pointers are compared in each handler, so events from replaced objects
 * are ignored.
 */
#include "host/GelenOturum.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/Saat.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "host/DosyaAlici.h"
#include "host/IsciGirdiEnjektoru.h"
#include "host/MasaustuResmi.h"
#include "host/MobilKopru.h"
#include "host/PanoIzleyici.h"
#include "platform/EkranListesi.h"
#include "platform/GirdiEnjektoru.h"
#include "platform/Masaustu.h"
#include "protokol/JsonOku.h"
#include "sinyal/SinyalOturumu.h"
#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

using nlohmann::ordered_json;
using webrtc::DataChannel;
using webrtc::PeerConnection;

namespace {

QString paylasimHatasi(const QString& e) { return t("Ekran paylaşımı başlatılamadı: {0}", {e}); }

// Captures the screen's device-pixel rectangle at up to 30 frames a second with the cursor drawn
// in.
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

QString masaustuAdi() { return Masaustu::etkinMasaustuAdi().value_or(QString()); }

}  // namespace

GelenOturum::GelenOturum(const Ayarlar& ayarlar, const Yetenekler& yetenekler, std::optional<AktifOturum>& bilgi,
                         bool kontrolIzni_, Cevre cevre, Saat& saat, QObject* ust)
    : QObject(ust),
      kontrolIzni(kontrolIzni_),
      dosyaIzni(bilgi && bilgi->dosyaIzinli),
      _ayarlar(ayarlar),
      _yetenekler(yetenekler),
      _bilgi(bilgi),
      _cevre(std::move(cevre)),
      _saat(saat) {}

GelenOturum::~GelenOturum() = default;

webrtc::PeerConnection* GelenOturum::esBaglantisi() const { return _sinyal ? _sinyal->esBaglantisi() : nullptr; }

// ---------------------------------------------------------------- start and end

QCoro::Task<void> GelenOturum::baslat(QString oturum, ordered_json iceListesi) {
  // The session can be deleted during the await; errors are then not reported.
  const QPointer<GelenOturum> ben(this);
  std::optional<QString> sorun;
  QString ayrinti;
  try {
    ekranlar = EkranListesi::ekranlariListele();
    if (ekranlar.empty()) throw KullaniciHatasi(t("Paylaşılacak ekran bulunamadı."));
    aktifEkran = ekranlar.front();
    // The injector gets its target screen before any input can arrive.
    _enjektor().hedefEkran = aktifEkran;
    if (_sinyal) {
      // A previous signaling session is closed and deleted later, not at once, since its signals
      // may still be on the stack.
      _sinyal->kapat();
      _sinyal->deleteLater();
    }
    auto* sinyal = new SinyalOturumu(iceListesi, PeerConnection::Role::Sender, oturum, _cevre.hub, this);
    _sinyal = sinyal;
    PeerConnection* pc = sinyal->esBaglantisi();
    pc->addScreenSource(kaynak(*aktifEkran));
    _kanallariKur(pc);
    connect(sinyal, &SinyalOturumu::baglantiDurumu, this, [this, sinyal](PeerConnection::State durum) {
      // Only the current session's state counts; a replaced one's late changes are ignored.
      if (_sinyal == sinyal) _baglantiDurumu(int(durum));
    });
    connect(pc, &PeerConnection::mediaError, this, [this](const QString& m) { _cevre.tani(QStringLiteral("medya: ") + m); });
    co_await sinyal->teklifGonder();
  } catch (const std::exception& e) {
    sorun = hataMetni(e);
    ayrinti = HataKancalari::yiginIzi();
  }
  if (!sorun || !ben) co_return;
  _cevre.hataBildir(QStringLiteral("EkranYakalama"), *sorun, ayrinti, oturum);
  emit bitti(paylasimHatasi(*sorun));
}

void GelenOturum::_kanallariKur(PeerConnection* pc) {
  DataChannel* kontrol = pc->createDataChannel(QStringLiteral("kontrol"));
  _kontrolKanali = kontrol;
  connect(kontrol, &DataChannel::opened, this, [this, kontrol] {
    // Each handler checks that its channel is still current, so a replaced channel's events do
    // nothing.
    if (_kontrolKanali != kontrol) return;
    _ekranBilgisiGonder();
    HataKancalari::arkaplanda(_masaustuResmiGonder());
  });
  connect(kontrol, &DataChannel::textMessage, this, [this, kontrol](const QString& metin) {
    if (_kontrolKanali != kontrol) return;
    // A message that cannot be understood is dropped; the channel stays open.
    const std::optional<ordered_json> j = JsonOku::ayristir(metin);
    if (!j) return;
    if (const Kontrol::Cozum c = Kontrol::coz(*j); c.mesaj) _kontrolMesaji(*c.mesaj, *j);
  });

  DataChannel* dosya = pc->createDataChannel(QStringLiteral("dosya"));
  _dosyaKanali = dosya;
  // The old receiver is deleted later, after its queued work can still reach it.
  if (dosyaAlicisi) dosyaAlicisi->deleteLater();
  dosyaAlicisi = new DosyaAlici(
      _cevre.indirilenKlasoru,
      [this, dosya](const ordered_json& m) {
        // Replies are dropped when the channel was replaced or is not open.
        if (_dosyaKanali == dosya && dosya->state() == DataChannel::State::Open) dosya->send(QString::fromStdString(m.dump()));
      },
      [this](const QString& bildirim) {
        // Notices reach the user only outside kanalKipi.
        if (!_cevre.kanalKipi) _cevre.bildirim(bildirim);
      },
      DosyaAlici::enBuyukBoyut, this);
  connect(dosyaAlicisi.data(), &DosyaAlici::degisti, this, &GelenOturum::degisti);
  connect(dosya, &DataChannel::textMessage, this, [this, dosya](const QString& metin) {
    if (_dosyaKanali != dosya || !dosyaAlicisi) return;
    // The coroutine gets a QPointer and the permission as it was on arrival, since the receiver
    // may be deleted before the handling runs.
    HataKancalari::arkaplanda([](QPointer<DosyaAlici> a, QString m, bool izin) -> QCoro::Task<void> {
      if (a) co_await a->kanalMetni(m, izin);
    }(dosyaAlicisi, metin, dosyaIzni));
  });
  connect(dosya, &DataChannel::binaryMessage, this, [this, dosya](const QByteArray& veri) {
    if (_dosyaKanali == dosya && dosyaAlicisi) dosyaAlicisi->ikili(veri);
  });
}

QCoro::Task<void> GelenOturum::sinyalAl(ordered_json argumanlar) {
  if (_sinyal) co_await _sinyal->sinyalAl(std::move(argumanlar));
}

void GelenOturum::_baglantiDurumu(int d) {
  const auto s = static_cast<PeerConnection::State>(d);
  if (s == PeerConnection::State::Connected) {
    if (_bilgi) {
      _bilgi->bagli = true;
      // The first connection time is kept when a session reconnects.
      if (!_bilgi->baglandiZamani) _bilgi->baglandiZamani = _saat.simdi();
    }
    _pano().baslat();
    _yakalamayiIzle();
    emit degisti();
  } else if (s == PeerConnection::State::Failed) {
    // Tells a link lost mid-session apart from one never made, for the report.
    const bool bagliydi = _bilgi && _bilgi->bagli;
    const QString metin = QStringLiteral("WebRTC bağlantısı başarısız (") +
                          (bagliydi ? QStringLiteral("oturum sırasında koptu") : QStringLiteral("kurulamadı")) +
                          QStringLiteral(").");
    _cevre.hataBildir(QStringLiteral("Baglanti"), metin, std::nullopt,
                      _bilgi ? std::optional<QString>(_bilgi->oturum) : std::nullopt);
    emit bitti(QString());
  }
}

QCoro::Task<void> GelenOturum::kapat() {
  // A second call waits until the first one's teardown has fired _kapandi.
  if (_kapaniyor) {
    co_await _kapandi.wait();
    co_return;
  }
  _kapaniyor = true;
  const QPointer<GelenOturum> ben(this);
  if (_panoIzleyici) _panoIzleyici->durdur();
  if (_yakalamaZamanlayici) _yakalamaZamanlayici->stop();
  _lazerGizle();
  if (const QPointer<DosyaAlici> alici = dosyaAlicisi) {
    // Gone from the screens at once; its partial data goes before the channels close.
    dosyaAlicisi = nullptr;
    co_await alici->kapat();
    if (alici) alici->deleteLater();
    // The session itself may be gone after the await.
    if (!ben) co_return;
  }
  if (_dosyaKanali) _dosyaKanali->close();
  // Releases keys and buttons still held before the control channel closes.
  if (_girdiEnjektoru) _girdiEnjektoru->hepsiniBirak();
  if (_kontrolKanali) _kontrolKanali->close();
  if (_sinyal) {
    _sinyal->kapat();
    _sinyal->deleteLater();
  }
  _sinyal = nullptr;
  _kontrolKanali = nullptr;
  _dosyaKanali = nullptr;
  aktifEkran.reset();
  _kapandi.fire();
}

// ---------------------------------------------------------------- control channel

void GelenOturum::_kontrolMesaji(const Kontrol::Mesaj& mesaj, const ordered_json& alinan) {
  if (std::holds_alternative<Kontrol::KisitsizIste>(mesaj)) {
    // If it can be asked for here, the requester is recorded and the host's interface takes over;
    // otherwise it is refused with a reason that depends on the kind of account.
    if (_cevre.kisitsizIstenebilir && _cevre.kisitsizIstenebilir()) {
      kisitsizIsteyen = _bilgi && !_bilgi->istemciAdi.isEmpty() ? _bilgi->istemciAdi : t("Karşı taraf");
      emit degisti();
      if (_cevre.kisitsizIstendi) _cevre.kisitsizIstendi();
      return;
    }
    _kontrolGonder(Kontrol::KisitsizSonuc{
        false, (!_bilgi || !_bilgi->hesapMi) ? t("Erişim yetkisi yalnız portal hesabıyla istenebilir.")
                                             : t("Hesabınız bu cihazda zaten yetkili ya da bu cihazda desteklenmiyor.")});
    return;
  }
  if (std::holds_alternative<Kontrol::YukseltIste>(mesaj)) {
    // Already elevated: ignored without a reply.
    if (_cevre.yukseltilmis) return;
    yukseltmeIsteyen = _bilgi && !_bilgi->istemciAdi.isEmpty() ? _bilgi->istemciAdi : t("Karşı taraf");
    emit degisti();
    return;
  }
  if (const auto* m = std::get_if<Kontrol::EkranSec>(&mesaj)) {
    _ekranDegistir(m->id);
    return;
  }
  if (const auto* m = std::get_if<Kontrol::Lazer>(&mesaj)) {
    _lazerUygula(*m);
    return;
  }
  if (std::holds_alternative<Kontrol::LazerBitti>(mesaj)) {
    if (_yetenekler.lazer) _lazerGizle();
    return;
  }
  // Screen choice and laser work without control permission; clipboard and input below need it.
  if (!kontrolIzni) return;
  if (const auto* m = std::get_if<Kontrol::Pano>(&mesaj)) {
    _pano().yaz(m->metin);
    return;
  }
  if (!GirdiEnjektoru::girdiMi(mesaj)) return;
  if (_ayarlar.girdiKuru) {
    // Dry run: recorded for the status file instead of being injected.
    GirdiEnjektoru::kuruKayitEkle(girdiler, _enjektor().kuruKayit(mesaj, alinan));
    emit girdiKaydedildi();
    return;
  }
  _enjektor().uygula(mesaj);
}

void GelenOturum::kisitsizSonucGonder(bool basarili, const QString& mesaj) {
  kisitsizIsteyen.reset();
  _kontrolGonder(Kontrol::KisitsizSonuc{basarili, mesaj});
  _hostDurumGonder();
  emit degisti();
}

bool GelenOturum::_kontrolAcik() const { return _kontrolKanali && _kontrolKanali->state() == DataChannel::State::Open; }

void GelenOturum::_kontrolGonder(const Kontrol::Mesaj& m) {
  // Dropped silently while the control channel is not open.
  if (_kontrolAcik()) _kontrolKanali->send(Kontrol::kodla(m));
}

void GelenOturum::_hostDurumGonder() {
  Kontrol::HostDurumu m;
  m.yukseltilmis = _cevre.yukseltilmis;
  const bool giris = _girisEkraninda();
  m.girisEkrani = giris;
  m.platform = _yetenekler.platform;
  m.yetenekler = _yetenekler.toJson();
  m.yetenekler["kisitsiz"] = _cevre.kisitsizIstenebilir && _cevre.kisitsizIstenebilir();
  // What the viewer may do right now: the host's user can take control or file
  // reception away mid-session, and the viewer must show that instead of
  // sending input that is silently dropped.
  m.kontrol = _yetenekler.kontrol && kontrolIzni;
  m.yetenekler["kontrol"] = m.kontrol;
  m.yetenekler["metin"] = m.kontrol;
  m.yetenekler["dosya"] = _yetenekler.dosya && dosyaIzni;
  // Remembered so the capture tick can notice when the login screen comes or goes.
  _sonGirisEkrani = giris;
  _kontrolGonder(m);
}

void GelenOturum::_ekranBilgisiGonder() {
  if (!_kontrolAcik() || !aktifEkran) return;
  _kontrolGonder(Kontrol::EkranBoyutu{aktifEkran->w, aktifEkran->h});
  _hostDurumGonder();
  seritGonder(_cevre.seritAlani ? _cevre.seritAlani() : std::nullopt);
  Kontrol::Ekranlar el;
  el.aktif = aktifEkran->id;
  for (const Ekran& e : ekranlar) el.liste.push_back(Kontrol::EkranBilgisi{e.id, e.ad, e.w, e.h, e.birincil});
  _kontrolGonder(el);
}

QCoro::Task<void> GelenOturum::_masaustuResmiGonder() {
  // A system-mode process without an interface process has no user desktop to read.
  if (_ayarlar.sistem && !_cevre.kanalKipi) co_return;
  const QPointer<GelenOturum> ben(this);
  const QPointer<DataChannel> kanal = _kontrolKanali;
  std::optional<QByteArray> png;
  if (_cevre.duvarKagidi)
    png = _cevre.duvarKagidi();
  else
    png = co_await MasaustuResmi::oku();
  // The picture is dropped if the channel was replaced while it was read.
  if (!png || !ben || !kanal || kanal != _kontrolKanali) co_return;
  _kontrolGonder(Kontrol::MasaustuResmi{*png});
}

void GelenOturum::_ekranDegistir(const QString& id) {
  PeerConnection* pc = esBaglantisi();
  // An unknown id or the screen already shown changes nothing.
  if (!pc || (aktifEkran && aktifEkran->id == id)) return;
  const auto it = std::find_if(ekranlar.begin(), ekranlar.end(), [&](const Ekran& e) { return e.id == id; });
  if (it == ekranlar.end()) return;
  // The state only moves to the new screen if the capture source was swapped.
  if (!pc->replaceScreenSource(kaynak(*it))) return;
  aktifEkran = *it;
  if (_girdiEnjektoru) {
    // Input held on the old screen is released before the target changes.
    _girdiEnjektoru->hepsiniBirak();
    _girdiEnjektoru->hedefEkran = aktifEkran;
  }
  // The watchdog starts over, so the new source is not judged by the old frame counts.
  bekci.sifirla();
  _ekranBilgisiGonder();
  emit degisti();
}

// ---------------------------------------------------------------- switches, laser, strip

void GelenOturum::kontrolIzniDegistir(bool acik) {
  // Control cannot be turned on where the platform has none; degisti is emitted every time, the
  // status only on a change.
  if (acik && !_yetenekler.kontrol) return;
  const bool degisen = kontrolIzni != acik;
  kontrolIzni = acik;
  emit degisti();
  if (!acik && _girdiEnjektoru) _girdiEnjektoru->hepsiniBirak();
  if (degisen) _hostDurumGonder();
}

void GelenOturum::dosyaIzniDegistir(bool acik) {
  // Files cannot be allowed when the session forbids them; turning them off cancels a running
  // transfer.
  if (acik && _bilgi && !_bilgi->dosyaIzinli) return;
  const bool degisen = dosyaIzni != acik;
  dosyaIzni = acik;
  emit degisti();
  if (degisen) _hostDurumGonder();
  if (!acik && dosyaAlicisi) {
    HataKancalari::arkaplanda([](QPointer<DosyaAlici> a) -> QCoro::Task<void> {
      if (a) co_await a->kapat();
    }(dosyaAlicisi));
  }
}

void GelenOturum::yukseltmeyiReddet() {
  if (!yukseltmeIsteyen) return;
  yukseltmeIsteyen.reset();
  _kontrolGonder(Kontrol::YukseltSonuc{false, t("Karşı taraf yönetici iznini reddetti.")});
  emit degisti();
}

void GelenOturum::yukseltmeBasarisiz(const QString& mesaj) {
  yukseltmeIsteyen.reset();
  _kontrolGonder(Kontrol::YukseltSonuc{false, mesaj});
  emit degisti();
}

void GelenOturum::_lazerUygula(const Kontrol::Lazer& m) {
  if (!_yetenekler.lazer) return;
  // Positions are fractions of the screen, clamped to 0..1: x 1.3 becomes 1.0.
  const double lx = std::clamp(m.x, 0.0, 1.0), ly = std::clamp(m.y, 0.0, 1.0);
  // Where the platform draws the dot itself, the screens draw none.
  const bool kendisi = MobilKopru::lazerGoster(lx, ly);
  // Without session info the position shown on the screens stays as it was.
  if (!_bilgi) return;
  if (kendisi)
    lazerKonumu.reset();
  else
    lazerKonumu = std::make_pair(lx, ly);
  emit degisti();
}

void GelenOturum::_lazerGizle() {
  lazerKonumu.reset();
  MobilKopru::paylasimBitti();
}

void GelenOturum::seritGonder(const std::optional<QRect>& serit) { _kontrolGonder(seritMesaji(serit, aktifEkran)); }

Kontrol::Serit GelenOturum::seritMesaji(const std::optional<QRect>& serit, const std::optional<Ekran>& e) {
  Kontrol::Serit m;
  if (!serit || !e || e->w <= 0 || e->h <= 0) return m;
  const QRect ekran(e->x, e->y, e->w, e->h);
  const QRect kesisim = serit->intersected(ekran);
  if (kesisim.isEmpty()) return m;
  // Fractions of the active screen: a 1920x1080 screen at 0,0 with strip 0,1040,1920,40 gives 0,
  // 0.963, 1, 0.037.
  m.alan = QRectF(double(kesisim.left() - ekran.left()) / e->w, double(kesisim.top() - ekran.top()) / e->h,
                  double(kesisim.width()) / e->w, double(kesisim.height()) / e->h);
  return m;
}

// ---------------------------------------------------------------- capture watch

std::optional<qint64> GelenOturum::kareSayaci(const webrtc::Stats& istatistik) {
  std::optional<qint64> sayac;
  for (const QVariantMap& r : istatistik.ofType(QStringLiteral("outbound-rtp"))) {
    // Uses "kind" if the report has it, else "mediaType".
    const QString tur = r.contains(QStringLiteral("kind")) ? r.value(QStringLiteral("kind")).toString()
                                                           : r.value(QStringLiteral("mediaType")).toString();
    if (tur != QLatin1String("video")) continue;
    QVariant v = r.value(QStringLiteral("framesEncoded"));
    // framesEncoded is preferred; framesSent is the fallback.
    if (!v.isValid()) v = r.value(QStringLiteral("framesSent"));
    bool sayi = false;
    const double d = v.toDouble(&sayi);
    // Only a finite number counts; with several video reports the last one wins.
    if (v.isValid() && sayi && std::isfinite(d)) sayac = qint64(d);
  }
  return sayac;
}

bool GelenOturum::_girisEkraninda() const {
  // Only system mode can be on the login screen.
  if (!_ayarlar.sistem) return false;
  return Masaustu::girisEkraniMi(Masaustu::etkinMasaustuAdi());
}

void GelenOturum::_yakalamayiIzle() {
  if (_yakalamaZamanlayici) _yakalamaZamanlayici->stop();
  bekci.sifirla();
  _cevre.tani(QStringLiteral("yakalama izleniyor: ekran ") + (aktifEkran ? aktifEkran->id : QString()) +
              QStringLiteral(" masaustu=") + masaustuAdi());
  if (!_yakalamaZamanlayici) {
    _yakalamaZamanlayici = new QTimer(this);
    connect(_yakalamaZamanlayici, &QTimer::timeout, this, [this] {
      // No tick while there is no connection or a refresh is running.
      if (!esBaglantisi() || yakalamaYenileniyor) return;
      HataKancalari::arkaplanda(_yakalamaTiki());
    });
  }
  _yakalamaZamanlayici->start(yakalamaAraligiMs);
}

QCoro::Task<void> GelenOturum::_yakalamaTiki() {
  const QPointer<GelenOturum> ben(this);
  const QPointer<PeerConnection> pc = esBaglantisi();
  if (!pc) co_return;
  webrtc::Stats istatistik;
  bool okundu = true;
  try {
    istatistik = co_await pc->getStats();
  } catch (...) {
    okundu = false;
  }
  // Unreadable stats or a replaced connection end the tick without a verdict.
  if (!okundu || !ben || !pc || pc != esBaglantisi()) co_return;
  const std::optional<qint64> sayac = kareSayaci(istatistik);
  _cevre.tani(QStringLiteral("kare=") + (sayac ? QString::number(*sayac) : QStringLiteral("yok")) +
              QStringLiteral(" masaustu=") + masaustuAdi());
  if (_girisEkraninda() != _sonGirisEkrani) _hostDurumGonder();
  // bekci judges from the frame count and the time whether capture has stalled; then the source is
  // reopened.
  if (bekci.olcum(sayac, _saat.simdiUs())) co_await _yakalamayiYenile();
}

QCoro::Task<void> GelenOturum::_yakalamayiYenile() {
  PeerConnection* pc = esBaglantisi();
  // The flag keeps refreshes from overlapping.
  if (!pc || !aktifEkran || yakalamaYenileniyor) co_return;
  yakalamaYenileniyor = true;
  _cevre.tani(QStringLiteral("yakalama yenileniyor: masaustu=") + masaustuAdi());
  // Reopening the capture on the same track: the viewer keeps its stream.
  if (pc->replaceScreenSource(kaynak(*aktifEkran))) {
    ++yakalamaYenilemeSayisi;
    _cevre.tani(QStringLiteral("yakalama yenilendi"));
  } else {
    _cevre.tani(QStringLiteral("yakalama açılamadı: ekran kaynağı yok"));
  }
  yakalamaYenileniyor = false;
}

// ---------------------------------------------------------------- lazily made helpers

GirdiEnjektoru& GelenOturum::_enjektor() {
  if (!_girdiEnjektoru) {
    GirdiSecenekleri s;
    s.masaustuIzle = _ayarlar.sistem;
    // System mode injects on the input desktop from its own worker thread.
    if (_ayarlar.sistem)
      _girdiEnjektoru = std::make_unique<IsciGirdiEnjektoru>(s);
    else
      _girdiEnjektoru = GirdiEnjektoru::platform(s);
    // Blocked input is reported to the viewer over the control channel.
    _girdiEnjektoru->engelBildirimi = [this] { _kontrolGonder(Kontrol::GirdiEngellendi{}); };
  }
  return *_girdiEnjektoru;
}

PanoIzleyici& GelenOturum::_pano() {
  if (!_panoIzleyici) {
    // Clipboard changes go out only while control is allowed and the channel is open.
    _panoIzleyici = new PanoIzleyici([this] { return kontrolIzni && _kontrolAcik(); },
                                     [this](const Kontrol::Mesaj& m) { _kontrolGonder(m); }, this);
  }
  return *_panoIzleyici;
}
