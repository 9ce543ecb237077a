/*
 * Runs one viewer session against a host device. Through a SignalR hub it authenticates this
 * device by signing a server challenge (skipped when an account token is used), asks to connect to
 * a device number, and answers password challenges. On the host's acceptance it builds a receiving
 * peer connection and routes the "kontrol" channel's messages and the "dosya" channel to
 * DosyaGonderimi. Every state change passes through _durumAyarla, and teardown runs through
 * _temizle and _baglantiyiKapat. Coroutines copy the shared _canli flag before awaiting and return
 * once the service is destroyed. Callbacks compare hub or peer pointers so that events from a
 * replaced connection are ignored.
 */
#include "goruntuleyici/GoruntuleyiciServisi.h"

#include "sinyal/HubSecenekleri.h"

#include "cekirdek/HataKancalari.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/Saat.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "platform/Platform.h"
#include "protokol/JsonOku.h"
#include "protokol/ParolaKaniti.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"
#include "sinyal/SinyalOturumu.h"
#include "signalr/OneShot.h"
#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

#include <QClipboard>
#include <QCoroTimer>
#include <QDateTime>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

using HubSozlesmesi::argumanlar;
using Json = nlohmann::ordered_json;
using signalr::HubConnection;
namespace Y = HubSozlesmesi::Yontem;
namespace O = HubSozlesmesi::Olay;

// No braced initialiser lists inside coroutine bodies here: GCC 12
// miscompiles them. The helpers below build arguments and texts instead.
namespace {

// A missing key or a value that is not text gives an empty string, so callers test isEmpty()
// rather than presence.
QString metinOf(const Json& m, const char* k) { return JsonOku::metin(m, k).value_or(QString()); }
bool basarili(const Json& m) { return JsonOku::dogruMu(m, "basarili"); }
QString hubBaglanamadi(const QString& e) { return t("Sinyal sunucusuna bağlanılamadı: {0}", {e}); }
QString goruntuKurulamadi(const QString& e) { return t("Görüntü bağlantısı kurulamadı: {0}", {e}); }
qint64 simdiMs() { return QDateTime::currentMSecsSinceEpoch(); }
// Names a reply's JSON type for the trace line after device authentication. Anything not matched
// above, arrays included, is logged as "List".
QString jsonTuru(const Json& j) {
  if (j.is_object()) return QStringLiteral("map");
  if (j.is_string()) return QStringLiteral("String");
  if (j.is_null()) return QStringLiteral("Null");
  if (j.is_boolean()) return QStringLiteral("bool");
  if (j.is_number()) return QStringLiteral("num");
  return QStringLiteral("List");
}
}  // namespace

// Builds the payload for HataBildir. The message is cut to 500 characters. The detail always ends
// with a line naming the in-app viewer and the platform, and it is cut to 4000 characters after
// that line is added, so a very long detail can lose the line's tail. An empty version or an
// unknown session is sent as JSON null rather than as an empty string.
GoruntuleyiciServisi::Json GoruntuleyiciServisi::hataRaporu(const QString& kategori, const QString& mesaj,
                                                          const std::optional<QString>& ayrinti, const QString& surum,
                                                          const std::optional<QString>& oturum) {
  Json r;
  r["kaynak"] = 2;
  r["kategori"] = kategori.toStdString();
  r["mesaj"] = mesaj.left(500).toStdString();
  const QString satir = QStringLiteral("Uygulama içi görüntüleyici (") + Platform::adi() + QLatin1Char(')');
  // Without a detail the platform line is the whole detail. With a detail, the line follows it
  // after a newline.
  const QString a = ayrinti ? *ayrinti + QLatin1Char('\n') + satir : satir;
  r["ayrinti"] = a.left(4000).toStdString();
  r["surum"] = surum.isEmpty() ? Json() : Json(surum.toStdString());
  r["platform"] = Platform::numara();
  r["oturumKimligi"] = oturum ? Json(oturum->toStdString()) : Json();
  return r;
}

// Gives the enum member's name as text. A value outside the enum falls through the switch and
// yields an empty string.
QString goruntuleyiciDurumAdi(GoruntuleyiciDurum d) {
  switch (d) {
    case GoruntuleyiciDurum::bos: return QStringLiteral("bos");
    case GoruntuleyiciDurum::baglaniyor: return QStringLiteral("baglaniyor");
    case GoruntuleyiciDurum::onayBekleniyor: return QStringLiteral("onayBekleniyor");
    case GoruntuleyiciDurum::parolaGerekli: return QStringLiteral("parolaGerekli");
    case GoruntuleyiciDurum::kuruluyor: return QStringLiteral("kuruluyor");
    case GoruntuleyiciDurum::bagli: return QStringLiteral("bagli");
    case GoruntuleyiciDurum::bitti: return QStringLiteral("bitti");
    case GoruntuleyiciDurum::hata: return QStringLiteral("hata");
  }
  return {};
}

// One reconnect attempt's outcome, which _yenidenBaglan waits on. Only the first tamamla call
// counts: once the OneShot has fired, later results are dropped. For example, a success from
// _durumAyarla followed by a failure from _temizle leaves sonuc true.
struct GoruntuleyiciServisi::Deneme {
  signalr::OneShot bitti;
  bool sonuc = false;
  void tamamla(bool s) {
    if (bitti.fired()) return;
    sonuc = s;
    bitti.fire();
  }
};

GoruntuleyiciServisi::GoruntuleyiciServisi(CihazKimligi kimlik, QString sunucu, QString surum,
                                           std::function<void(const QString&)> gunlukYaz,
                                           std::function<QCoro::Task<std::optional<QString>>()> belirtecAl, QObject* ust)
    : QObject(ust),
      hubAyarlari(HubSozlesmesi::goruntuleyiciAyarlari()),
      _kimlik(std::move(kimlik)),
      _sunucu(std::move(sunucu)),
      _surum(std::move(surum)),
      _gunlukYaz(std::move(gunlukYaz)),
      _belirtecAl(std::move(belirtecAl)),
      _dosyaGonderimi(new DosyaGonderimi(this)) {
  // The file sender's outcome lines go to the same trace as the service's own.
  _dosyaGonderimi->gunluk = [this](const QString& s) { _gunluk(s); };
  // A refusal for reception being off tells as much as the host's state would.
  connect(_dosyaGonderimi, &DosyaGonderimi::sonuclandi, this, [this] {
    // Acts only on the transition. If reception is already off here, or the sender still thinks
    // the host takes files, nothing changes and no extra degisti is emitted.
    if (!dosyaAlimiAcik || _dosyaGonderimi->alimAcik()) return;
    dosyaAlimiAcik = false;
    emit degisti();
  });
  // Lockout arithmetic in _kilitOku and kilitKalanSaniye reads this clock.
  _saat = &Saat::sistem();
  static const QRegularExpression sondakiEgik(QStringLiteral("/+$"));
  // Trailing slashes are stripped, so an address ending in "//" loses both slashes before it goes
  // into the hub options.
  _sunucu.remove(sondakiEgik);
  connect(&_ornekZamanlayici, &QTimer::timeout, this, [this] { HataKancalari::arkaplanda(_ornekAl()); });
  // Telemetry goes out only when a window summary exists, the session id is known and the hub is
  // connected. A failed send is swallowed so that the timer keeps running.
  connect(&_telemetriZamanlayici, &QTimer::timeout, this, [this] {
    const auto ozet = _istatistik.pencereOzeti();
    if (ozet && oturumKimligi && _hubBagli()) {
      auto* h = _hub.get();
      // The lambda captures nothing and takes the hub and arguments as coroutine parameters.
      // Parameters live in the coroutine frame, so they outlive this timeout handler while the
      // invoke is suspended.
      HataKancalari::arkaplanda([](HubConnection* h, Json a) -> QCoro::Task<void> {
        try {
          co_await h->invoke(Y::TelemetriGonder, a);
        } catch (...) {
        }
      }(h, argumanlar(*oturumKimligi, *ozet)));
    }
  });
  // The black-screen check runs once after each connection, not on every interval.
  _siyahZamanlayici.setSingleShot(true);
  connect(&_siyahZamanlayici, &QTimer::timeout, this, [this] { HataKancalari::arkaplanda(_siyahEkranDenetle()); });
}

// Setting _canli to false makes every suspended coroutine that copied it return at its next check.
// Completing a pending attempt wakes _yenidenBaglan so that it sees the flag.
GoruntuleyiciServisi::~GoruntuleyiciServisi() {
  *_canli = false;
  if (_deneme) _deneme->tamamla(false);
  if (_sinyalOturumu) _sinyalOturumu->kapat();
}

void GoruntuleyiciServisi::_gunluk(const QString& s) const {
  if (_gunlukYaz) _gunlukYaz(s);
}

webrtc::PeerConnection* GoruntuleyiciServisi::esBaglantisi() const {
  return _sinyalOturumu ? _sinyalOturumu->esBaglantisi() : nullptr;
}

// A hub that is reconnecting or stopped counts as not connected, so reports and telemetry are
// skipped rather than queued.
bool GoruntuleyiciServisi::_hubBagli() const { return _hub && _hub->state() == HubConnection::State::Connected; }

QString GoruntuleyiciServisi::_hataMetni(const std::exception& e) { return hataMetni(e); }

// These six codes mark a session that ended for an ordinary reason; bitir and _oturumBitti store
// the answer in olaganBitis.
bool GoruntuleyiciServisi::olaganBitisKodu(const QString& kod) {
  static const QStringList olagan = {QStringLiteral("KullaniciKapatti"),   QStringLiteral("HostKapatti"),
                                     QStringLiteral("YoneticiSonlandirdi"), QStringLiteral("KotuyeKullanimBildirildi"),
                                     QStringLiteral("HostYukseltiliyor"),   QStringLiteral("GuncellemeGerekli")};
  return olagan.contains(kod);
}

// Maps a server's end or refusal code to user text. Some codes share a text, and an unknown code
// is shown inside a generic sentence, so nothing is lost.
QString GoruntuleyiciServisi::_sebepMetni(const QString& kod) {
  if (kod == QLatin1String("ParolaHatali")) return t("Parola hatalı.");
  if (kod == QLatin1String("Reddedildi")) return t("Karşı taraf bağlantıyı reddetti.");
  if (kod == QLatin1String("ZamanAsimi")) return t("Karşı taraf zamanında yanıt vermedi.");
  if (kod == QLatin1String("BaglantiKoptu") || kod == QLatin1String("HostBaglantisiKoptu"))
    return t("Karşı tarafın bağlantısı koptu.");
  if (kod == QLatin1String("IstemciBaglantisiKoptu")) return t("Sinyal sunucusuyla bağlantı koptu.");
  if (kod == QLatin1String("KullaniciKapatti")) return t("Oturum kapatıldı.");
  if (kod == QLatin1String("YoneticiSonlandirdi")) return t("Oturum yönetici tarafından sonlandırıldı.");
  if (kod == QLatin1String("CihazEngellendi")) return t("Bu cihaz engellendi.");
  if (kod == QLatin1String("SunucuYenidenBasladi")) return t("Sunucu yeniden başlatıldı.");
  if (kod == QLatin1String("HostKapatti") || kod == QLatin1String("KotuyeKullanimBildirildi"))
    return t("Karşı taraf bağlantıyı kesti.");
  if (kod == QLatin1String("Mesgul")) return t("Karşı taraf şu an başka bir oturumda.");
  if (kod == QLatin1String("KullaniciYok"))
    return t("Cihazda şu an oturum açmış kimse yok (giriş ekranı); yalnız hesap sahibi onaysız erişimle bağlanabilir.");
  if (kod == QLatin1String("GuncellemeGerekli"))
    return t("Karşı taraftaki uygulamanın zorunlu güncellemesi var; güncellendikten sonra yeniden bağlanın.");
  if (kod == QLatin1String("HostYukseltiliyor"))
    return t("Karşı taraf uygulamayı yönetici olarak yeniden başlatıyor. Birkaç saniye sonra aynı parolayla yeniden bağlanın.");
  if (kod == QLatin1String("BaglantiKurulamadi")) return t("Görüntü bağlantısı kurulamadı (ağ / TURN).");
  return t("Oturum sona erdi ({0}).", {kod});
}

// State and message are set before anything else reacts. Reaching bagli or parolaGerekli counts as
// a successful reconnect attempt: a password prompt means the host answered. Ending in bitti or
// hata also ends file sending, so queued files fail with a session-closed text. degisti is emitted
// last, after all of this is visible.
void GoruntuleyiciServisi::_durumAyarla(GoruntuleyiciDurum d, std::optional<QString> metin) {
  durum = d;
  mesaj = std::move(metin);
  if ((d == GoruntuleyiciDurum::bagli || d == GoruntuleyiciDurum::parolaGerekli) && _deneme) _deneme->tamamla(true);
  if (d == GoruntuleyiciDurum::bitti || d == GoruntuleyiciDurum::hata) _dosyaGonderimi->sonlandir(t("Oturum kapandı."));
  emit degisti();
}

// ---------------------------------------------------------------- connection

QCoro::Task<void> GoruntuleyiciServisi::baglan(QString numara, QString parola) {
  // Whitespace is removed from the device number, so "123 456 789" is requested as "123456789".
  static const QRegularExpression bosluk(QStringLiteral("\\s+"));
  cihazNo = numara.remove(bosluk);
  _parola = ParolaKaniti::parolaBicimi(parola);
  olaganBitis = true;
  _durumAyarla(GoruntuleyiciDurum::baglaniyor, t("Bağlanılıyor…"));
  // With a token source, hesapli holds only when it actually returned a token. That choice decides
  // between account access and device-challenge authentication in _baglantiKur and
  // _sinyalGeriDondu.
  if (_belirtecAl) {
    auto canli = _canli;
    const std::optional<QString> belirtec = co_await _belirtecAl();
    if (!*canli) co_return;
    hesapli = belirtec.has_value();
  }
  co_await _baglantiKur();
}

void GoruntuleyiciServisi::_olaylariBagla(HubConnection* h) {
  h->on(O::DogrulamaMesaji, [this](const Json& a) { HataKancalari::arkaplanda(_dogrulamaMesaji(a)); });
  h->on(O::BaglantiKabulEdildi, [this](const Json& a) { HataKancalari::arkaplanda(_kabulEdildi(a)); });
  // Signals that arrive before the host accepted, or after teardown, have no session to go to and
  // are dropped.
  h->on(O::Sinyal, [this](const Json& a) {
    if (_sinyalOturumu) HataKancalari::arkaplanda(_sinyalOturumu->sinyalAl(a));
  });
  h->on(O::BaglantiReddedildi, [this](const Json& a) {
    // The refusal code is the second argument. A missing or non-text code falls through to
    // _sebepMetni's generic text.
    if (!_buOturum(a)) return;
    const QString kod = a.size() > 1 && a[1].is_string() ? QString::fromStdString(a[1].get<std::string>()) : QString();
    // A typo on the card is no dead end: the card asks again.
    if (kod == QLatin1String(HubSozlesmesi::Kod::ParolaHatali) && _elleParola && !bitirildi && !_kapandi &&
        durum != GoruntuleyiciDurum::bitti && durum != GoruntuleyiciDurum::hata) {
      _parolaYenidenSor();
      return;
    }
    // Any other refusal, or a wrong password that was not typed on the card, tears the session
    // down as an error.
    HataKancalari::arkaplanda(_temizle(GoruntuleyiciDurum::hata, _sebepMetni(kod)));
  });
  h->on(O::OturumBitti, [this](const Json& a) { HataKancalari::arkaplanda(_oturumBitti(a)); });
  h->on(O::HesapCihazaBaglandi, [this](const Json& a) {
    if (!_buOturum(a)) return;
    // The account name is the third argument. When it is absent or not text, an empty string
    // replaces any earlier value.
    hesapBaglandi = a.size() > 2 && a[2].is_string() ? QString::fromStdString(a[2].get<std::string>()) : QString();
    emit degisti();
  });
  // A revoked identity carries no session check: any such event ends the viewer.
  h->on(O::KimlikIptal, [this](const Json&) {
    HataKancalari::arkaplanda(_temizle(GoruntuleyiciDurum::hata, t("Bu cihaz engellendi.")));
  });
  // A hub replaced by a newer attempt can still call back, so every lifecycle handler first checks
  // that it belongs to the current _hub.
  h->onReconnecting([this, h](const QString& hata) {
    if (_hub.get() != h) return;
    // Keeps the drop's reason, or "?" when none is given, together with its time. _sinyalGeriDondu
    // reports the gap from these values.
    _sinyalKopusu = std::make_pair(hata.isEmpty() ? QStringLiteral("?") : hata, simdiMs());
    if (durum == GoruntuleyiciDurum::bagli || durum == GoruntuleyiciDurum::kuruluyor) {
      sinyalYenileniyor = true;
      emit degisti();
    }
  });
  h->onReconnected([this, h] {
    if (_hub.get() == h) HataKancalari::arkaplanda(_sinyalGeriDondu());
  });
  // A hub that closes for good during a live or pending session is an error. A close that comes
  // during teardown or after a final state is ignored.
  h->onClosed([this, h](const QString&) {
    if (_hub.get() != h) return;
    if (!_kapandi && durum != GoruntuleyiciDurum::bitti && durum != GoruntuleyiciDurum::hata)
      HataKancalari::arkaplanda(_hataylaKapat(t("Sinyal sunucusuyla bağlantı koptu.")));
  });
}

QCoro::Task<void> GoruntuleyiciServisi::_baglantiKur() {
  auto canli = _canli;
  // While the picture runs peer to peer the hub is only needed for what comes
  // next: a connected session waits for it as long as it takes.
  signalr::HubConnectionOptions o = HubSecenekleri::kur(_sunucu, Dil::kod(), hubAyarlari, [this, canli] {
    return *canli && durum == GoruntuleyiciDurum::bagli;
  });
  // For account sessions the hub asks for a token each time it needs one. When none is available
  // it gets an empty string.
  if (hesapli && _belirtecAl) {
    auto al = _belirtecAl;
    o.accessTokenProvider = [al]() -> QCoro::Task<QString> {
      const std::optional<QString> b = co_await al();
      co_return b.value_or(QString());
    };
  }
  // The new hub's handlers are bound before it replaces the old one. The old connection is
  // released and scheduled for deletion on the event loop instead of being destroyed here.
  auto yeni = std::make_unique<HubConnection>(o);
  HubConnection* h = yeni.get();
  _olaylariBagla(h);
  if (_hub) {
    std::unique_ptr<HubConnection> eski = std::move(_hub);
    eski.release()->deleteLater();
  }
  _hub = std::move(yeni);
  std::optional<QString> hataMetniVar;  // awaits are not allowed inside catch
  try {
    _gunluk(QStringLiteral("hub başlatılıyor"));
    co_await h->start();
    // After each await the attempt stops quietly if the service died or a newer _baglantiKur
    // replaced the hub, so stale attempts never touch the state.
    if (!*canli || _hub.get() != h) co_return;
    _gunluk(QStringLiteral("hub bağlandı; kimlik doğrulanıyor"));
    if (!hesapli) {
      const std::optional<QString> hata = co_await _kimlikDogrula();
      if (!*canli || _hub.get() != h) co_return;
      _gunluk(QStringLiteral("kimlik: ") + hata.value_or(QStringLiteral("tamam")));
      if (hata) {
        co_await _hataylaKapat(*hata);
        co_return;
      }
    }
    const Json yanit = co_await h->invoke(Y::BaglantiIste, argumanlar(cihazNo));
    if (!*canli || _hub.get() != h) co_return;
    if (!basarili(yanit)) {
      // A refused request can carry a lockout time, which is recorded before the message is shown.
      _kilitOku(yanit);
      QString m = metinOf(yanit, "mesaj");
      if (m.isEmpty()) m = t("Bağlantı isteği reddedildi.");
      co_await _hataylaKapat(m);
      co_return;
    }
    // A reply with no session id stores an empty string. _buOturum would then reject events that
    // carry the real id.
    oturumKimligi = metinOf(yanit, "oturumKimligi");
    _gunluk(QStringLiteral("istek gönderildi: ") + *oturumKimligi);
    // The host's password question or acceptance may already have moved the state on during the
    // await. Only a session still in baglaniyor is moved to waiting for approval.
    if (durum == GoruntuleyiciDurum::baglaniyor)
      _durumAyarla(GoruntuleyiciDurum::onayBekleniyor, t("Karşı tarafın onayı bekleniyor…"));
  } catch (const std::exception& e) {
    hataMetniVar = _hataMetni(e);
  }
  // Hub-replacement is not checked here: any exception while the service lives ends the session
  // with a connection error.
  if (hataMetniVar && *canli) {
    _gunluk(QStringLiteral("bağlanma hatası: ") + *hataMetniVar);
    co_await _hataylaKapat(hubBaglanamadi(*hataMetniVar));
  }
}

// Returns nullopt when the device signature is accepted, otherwise the server's message or a
// default text. Exceptions from the invokes propagate, and both callers catch them. Only the
// identity answer is bounded by sureler.kimlikMs.
QCoro::Task<std::optional<QString>> GoruntuleyiciServisi::_kimlikDogrula() {
  HubConnection* h = _hub.get();
  const Json soru = co_await h->invoke(Y::KimlikSorusuAl, argumanlar(_kimlik.cihazNo));
  _gunluk(QStringLiteral("soru alındı"));
  // A challenge that is not text becomes an empty string and is still signed and sent.
  const QString soruMetni = soru.is_string() ? QString::fromStdString(soru.get<std::string>()) : QString();
  const QString imza = co_await _kimlik.soruyuImzala(soruMetni);
  _gunluk(QStringLiteral("imzalandı; durum ") +
          QString::number(static_cast<int>(h->state())));
  const Json yanit = co_await h->invoke(Y::IstemciKimlikDogrula, argumanlar(imza), std::chrono::milliseconds(sureler.kimlikMs));
  _gunluk(QStringLiteral("kimlik yanıtı: ") + QString::fromStdString(yanit.dump()) + QStringLiteral(" (") + jsonTuru(yanit) +
          QStringLiteral(")"));
  if (basarili(yanit)) co_return std::nullopt;
  const QString m = metinOf(yanit, "mesaj");
  co_return m.isEmpty() ? t("Cihaz kimliği doğrulanamadı.") : m;
}

// Before a session id is known, every event is taken as this session's. After that, the first
// argument must be text equal to the id ignoring case, for example "AB12" matches "ab12". A
// missing or non-text first argument is rejected.
bool GoruntuleyiciServisi::_buOturum(const Json& a) const {
  if (!oturumKimligi) return true;
  const QString id = !a.empty() && a[0].is_string() ? QString::fromStdString(a[0].get<std::string>()) : QString();
  if (a.empty() || !a[0].is_string()) return false;
  return id.compare(*oturumKimligi, Qt::CaseInsensitive) == 0;
}

QCoro::Task<void> GoruntuleyiciServisi::_dogrulamaMesaji(Json a) {
  if (a.size() < 2 || !a[0].is_string() || !a[1].is_string()) co_return;
  const QString oturum = QString::fromStdString(a[0].get<std::string>());
  // The first password question can arrive before the request's reply; its session id is adopted
  // so that later events match.
  if (!oturumKimligi) oturumKimligi = oturum;
  const std::optional<QString> soru = HubSozlesmesi::soruCoz(QString::fromStdString(a[1].get<std::string>()));
  if (!soru) co_return;
  // Once a password has been asked, _yenidenBaglanmali refuses automatic reconnects, since a new
  // session would need the password again.
  parolaSoruldu = true;
  const QString n = *soru;
  // A password given to baglan or typed earlier answers at once. Without one, the question is held
  // and the card is shown.
  if (!_parola.isEmpty()) {
    co_await _soruyuYanitla(oturum, n);
    co_return;
  }
  _bekleyenSoru = std::make_pair(n, oturum);
  _durumAyarla(GoruntuleyiciDurum::parolaGerekli, std::nullopt);
}

// Builds the proof from the stored password, session and question. The state checks come after
// that await because the session may have ended meanwhile.
QCoro::Task<void> GoruntuleyiciServisi::_soruyuYanitla(QString oturum, QString soru) {
  auto canli = _canli;
  const QString kanit = co_await ParolaKaniti::parolaYaniti(_parola, oturum, soru);
  if (!*canli || _kapandi || durum == GoruntuleyiciDurum::bitti || durum == GoruntuleyiciDurum::hata) co_return;
  // Waiting from the moment the answer leaves: the host's verdict (a refusal,
  // its acceptance) may arrive before the hub confirms the answer.
  if (durum == GoruntuleyiciDurum::baglaniyor || durum == GoruntuleyiciDurum::parolaGerekli)
    _durumAyarla(GoruntuleyiciDurum::onayBekleniyor, t("Karşı tarafın onayı bekleniyor…"));
  HubConnection* h = _hub.get();
  if (!h) co_return;
  std::optional<QString> hataMetniVar;
  try {
    const Json a = argumanlar(oturum, HubSozlesmesi::yanitMetni(kanit));
    co_await h->invoke(Y::DogrulamaMesaji, a);
  } catch (const std::exception& e) {
    hataMetniVar = _hataMetni(e);
  }
  // A viewer closed meanwhile has nothing to report.
  if (!hataMetniVar || !*canli || _kapandi || _hub.get() != h) co_return;
  co_await _hataylaKapat(hubBaglanamadi(*hataMetniVar));
}

// Two paths: answer a held question, or, after a refusal for a wrong password, send a fresh
// connection request with the new password. Blank input does nothing on either path.
QCoro::Task<void> GoruntuleyiciServisi::parolaGonder(QString metin) {
  if (metin.trimmed().isEmpty()) co_return;
  if (_bekleyenSoru) {
    const auto soru = *_bekleyenSoru;
    _bekleyenSoru.reset();
    // _elleParola marks the password as typed on the card. Only then does a ParolaHatali refusal
    // re-ask instead of ending the session.
    _parola = ParolaKaniti::parolaBicimi(metin);
    _elleParola = true;
    parolaHatasi.reset();
    co_await _soruyuYanitla(soru.second, soru.first);
    co_return;
  }
  // Asked again after a refused password: a new request (the host forgot the
  // old one, and the server with it), unless the server holds guessing back.
  if (durum != GoruntuleyiciDurum::parolaGerekli || oturumKimligi || !_hub || _kapandi || kilitKalanSaniye() > 0)
    co_return;
  _parola = ParolaKaniti::parolaBicimi(metin);
  _elleParola = true;
  parolaHatasi.reset();
  kilitBitisi.reset();
  co_await _yenidenIste();
}

// Forgets the session id, so the next request's events pass _buOturum and parolaGonder takes its
// new-request path. The wrong password is cleared, so the next question is not answered
// automatically with it.
void GoruntuleyiciServisi::_parolaYenidenSor() {
  oturumKimligi.reset();
  _bekleyenSoru.reset();
  _parola.clear();
  parolaHatasi = t("Parola hatalı.");
  _gunluk(QStringLiteral("parola hatalı; yeniden soruluyor"));
  _durumAyarla(GoruntuleyiciDurum::parolaGerekli, std::nullopt);
}

// The new request goes over the existing hub. h is read before the await and is not null-checked,
// so the caller's !_hub check is what guards it.
QCoro::Task<void> GoruntuleyiciServisi::_yenidenIste() {
  auto canli = _canli;
  HubConnection* h = _hub.get();
  _durumAyarla(GoruntuleyiciDurum::baglaniyor, t("Bağlanılıyor…"));
  std::optional<QString> hataMetniVar;  // awaits are not allowed inside catch
  try {
    const Json yanit = co_await h->invoke(Y::BaglantiIste, argumanlar(cihazNo));
    if (!*canli || _hub.get() != h || _kapandi) co_return;
    if (!basarili(yanit)) {
      _kilitOku(yanit);
      // Locked out for guessing: the password is cleared so nothing answers automatically, and the
      // card returns while kilitKalanSaniye counts down.
      if (kilitBitisi) {
        // Locked out for guessing: the card stays and counts down.
        _parola.clear();
        _durumAyarla(GoruntuleyiciDurum::parolaGerekli, std::nullopt);
        co_return;
      }
      QString m = metinOf(yanit, "mesaj");
      if (m.isEmpty()) m = t("Bağlantı isteği reddedildi.");
      co_await _hataylaKapat(m);
      co_return;
    }
    // The question may have come (and been answered) before this reply.
    if (!oturumKimligi) oturumKimligi = metinOf(yanit, "oturumKimligi");
    _gunluk(QStringLiteral("istek gönderildi: ") + *oturumKimligi);
    if (durum == GoruntuleyiciDurum::baglaniyor)
      _durumAyarla(GoruntuleyiciDurum::onayBekleniyor, t("Karşı tarafın onayı bekleniyor…"));
  } catch (const std::exception& e) {
    hataMetniVar = _hataMetni(e);
  }
  if (hataMetniVar && *canli && !_kapandi) co_await _hataylaKapat(hubBaglanamadi(*hataMetniVar));
}

// Stores the lockout end in microseconds. For example, 30 seconds gives now plus 30,000,000 µs. A
// missing, zero or negative value leaves any earlier lockout in place.
void GoruntuleyiciServisi::_kilitOku(const Json& yanit) {
  const std::optional<qint64> saniye = JsonOku::tamsayi(yanit, "kilitSaniye");
  if (saniye && *saniye > 0) kilitBitisi = _saat->simdiUs() + *saniye * 1'000'000;
}

int GoruntuleyiciServisi::kilitKalanSaniye() const {
  if (!kilitBitisi) return 0;
  const qint64 kalan = *kilitBitisi - _saat->simdiUs();
  // Rounds up to whole seconds. 1,200,000 µs left gives (1,200,000 + 999,999) / 1,000,000 = 2.
  // Once the end has passed it gives 0 for good.
  return kalan <= 0 ? 0 : int((kalan + 999'999) / 1'000'000);
}

// The host accepted. The session id is adopted if still unknown, and the second argument is handed
// to SinyalOturumu. A failure to build the peer connection ends the session with the thrown text.
QCoro::Task<void> GoruntuleyiciServisi::_kabulEdildi(Json a) {
  if (!oturumKimligi && !a.empty() && a[0].is_string()) oturumKimligi = QString::fromStdString(a[0].get<std::string>());
  // An acceptance that comes after the session already ended is ignored, so no peer connection is
  // built for a closed viewer.
  if (durum == GoruntuleyiciDurum::bitti || durum == GoruntuleyiciDurum::hata) co_return;
  _durumAyarla(GoruntuleyiciDurum::kuruluyor, t("Görüntü bağlantısı kuruluyor…"));
  std::optional<QString> hata;
  try {
    _esBaglantisiKur(a.size() > 1 ? a[1] : Json());
  } catch (const std::exception& e) {
    hata = goruntuKurulamadi(_hataMetni(e));
  }
  if (hata) co_await _hataylaKapat(*hata);
}

QCoro::Task<void> GoruntuleyiciServisi::_oturumBitti(Json a) {
  if (!_buOturum(a) || durum == GoruntuleyiciDurum::bitti || durum == GoruntuleyiciDurum::hata) co_return;
  const QString kod = a.size() > 1 && a[1].is_string() ? QString::fromStdString(a[1].get<std::string>()) : QString();
  // Account sessions whose peer dropped reconnect instead of ending. No old session is ended on
  // the server here, since the server already ended it.
  if (_yenidenBaglanmali(kod)) {
    const std::optional<QString> kodYok;
    co_await _yenidenBaglan(kodYok);
    co_return;
  }
  // A session ended by the other side or the user ends plainly; one the server
  // dropped by restarting failed, connected or not.
  const GoruntuleyiciDurum son = durum == GoruntuleyiciDurum::bagli && kod != QLatin1String("SunucuYenidenBasladi")
                                     ? GoruntuleyiciDurum::bitti
                                     : GoruntuleyiciDurum::hata;
  const QString metin = _sebepMetni(kod);
  // olaganBitis records whether the code is an ordinary end, which is set apart from failures.
  olaganBitis = olaganBitisKodu(kod);
  co_await _temizle(son, metin);
}

// Error reports need a connected hub; otherwise they are dropped. An empty detail is sent as null,
// and a failed report is swallowed.
QCoro::Task<void> GoruntuleyiciServisi::_hataBildir(QString kategori, QString mesaj, QString ayrinti) {
  if (!_hubBagli()) co_return;
  const std::optional<QString> ek = ayrinti.isEmpty() ? std::nullopt : std::optional<QString>(ayrinti);
  const Json a = argumanlar(hataRaporu(kategori, mesaj, ek, _surum, oturumKimligi));
  try {
    co_await _hub->invoke(Y::HataBildir, a);
  } catch (...) {
  }
}

// The report goes first because _temizle stops the hub, after which _hataBildir could not send
// anything.
QCoro::Task<void> GoruntuleyiciServisi::_hataylaKapat(QString metin) {
  auto canli = _canli;
  const QString kategori = QStringLiteral("Goruntuleyici");
  const QString ayrinti;
  co_await _hataBildir(kategori, metin, ayrinti);
  if (!*canli) co_return;
  co_await _temizle(GoruntuleyiciDurum::hata, metin);
}

// _kapandi makes the first teardown win, so a later, competing end cannot overwrite the outcome.
// During a reconnect attempt a failure only completes the attempt as false and leaves the state to
// _yenidenBaglan's loop, unless the user ended the session, in which case the final state is set.
QCoro::Task<void> GoruntuleyiciServisi::_temizle(GoruntuleyiciDurum d, QString metin) {
  if (_kapandi) co_return;
  auto canli = _canli;
  const bool denemeVardi = _deneme != nullptr;
  co_await _baglantiyiKapat();
  if (!*canli) co_return;
  if (_deneme) _deneme->tamamla(false);
  if (!denemeVardi || bitirildi) {
    yenidenBaglanmaSonu.reset();
    _durumAyarla(d, std::move(metin));
  }
}

QCoro::Task<void> GoruntuleyiciServisi::bitir(QString kod) {
  // Set first, so that a running reconnect loop stops at its next check instead of starting
  // another attempt.
  bitirildi = true;
  auto canli = _canli;
  if (oturumKimligi && _hubBagli() && durum != GoruntuleyiciDurum::bitti && durum != GoruntuleyiciDurum::hata) {
    HubConnection* h = _hub.get();
    const auto ozet = _istatistik.oturumOzeti();
    try {
      // The session summary is sent only from a connected session, before Bitir. Each call fails
      // on its own without stopping the next step.
      if (ozet && durum == GoruntuleyiciDurum::bagli) co_await h->invoke(Y::TelemetriGonder, argumanlar(*oturumKimligi, *ozet));
    } catch (...) {
    }
    try {
      if (*canli && _hub.get() == h) co_await h->invoke(Y::Bitir, argumanlar(*oturumKimligi, kod));
    } catch (...) {
    }
  }
  if (!*canli) co_return;
  const QString metin = _sebepMetni(kod);
  // A session already in a final state keeps the olaganBitis it had.
  if (durum != GoruntuleyiciDurum::bitti && durum != GoruntuleyiciDurum::hata) olaganBitis = olaganBitisKodu(kod);
  co_await _temizle(GoruntuleyiciDurum::bitti, metin);
}

void GoruntuleyiciServisi::dispose() {
  // Ends a live session in the background; a finished one is left as is.
  if (durum != GoruntuleyiciDurum::bitti && durum != GoruntuleyiciDurum::hata) HataKancalari::arkaplanda(bitir());
}

// ---------------------------------------------------------------- media

void GoruntuleyiciServisi::_esBaglantisiKur(const Json& liste) {
  // The signalling session is a receiver and looks up _hub each time, so it keeps working after
  // _baglantiKur swaps the hub during reconnects.
  auto* sinyal = new SinyalOturumu(liste, webrtc::PeerConnection::Role::Receiver, oturumKimligi.value_or(QString()),
                                   [this] { return _hub.get(); }, this);
  _sinyalOturumu = sinyal;
  webrtc::PeerConnection* pc = sinyal->esBaglantisi();
  connect(pc, &webrtc::PeerConnection::videoFrame, this, [this, pc](const QImage& kare) {
    if (esBaglantisi() != pc) return;
    // Frames from a replaced peer are dropped. The first frame also emits degisti so the view can
    // leave its waiting state; later frames emit only kareGeldi.
    const bool ilk = !akisVar;
    akisVar = true;
    sonKare = kare;
    emit kareGeldi();
    if (ilk) emit degisti();
  });
  connect(pc, &webrtc::PeerConnection::dataChannel, this, [this, pc](webrtc::DataChannel* k) {
    if (esBaglantisi() != pc) return;
    // "dosya" goes to the file sender, and every channel other than "kontrol" (the file channel
    // included) is also offered to digerKanal when it is set.
    if (k->label() != QLatin1String("kontrol")) {
      if (k->label() == QLatin1String("dosya")) {
        _dosyaGonderimi->kanalBagla(k);
        // The send action follows the channel.
        connect(k, &webrtc::DataChannel::opened, this, &GoruntuleyiciServisi::degisti);
        connect(k, &webrtc::DataChannel::closed, this, &GoruntuleyiciServisi::degisti);
      }
      if (digerKanal) digerKanal(k);
      return;
    }
    // Only the latest control channel counts; the handlers below check _kontrolKanali so that an
    // old channel's events are ignored.
    _kontrolKanali = k;
    const auto durumDegisti = [this, k] {
      if (_kontrolKanali != k) return;
      kanalAcik = k->state() == webrtc::DataChannel::State::Open;
      emit degisti();
    };
    connect(k, &webrtc::DataChannel::opened, this, durumDegisti);
    connect(k, &webrtc::DataChannel::closed, this, durumDegisti);
    connect(k, &webrtc::DataChannel::textMessage, this, [this, k](const QString& metin) {
      if (_kontrolKanali != k) return;
      // A message that cannot be understood is dropped.
      if (const Kontrol::Cozum c = Kontrol::coz(metin); c.mesaj) _kontrolMesaji(*c.mesaj);
    });
    // A channel that is already open has its state read at once instead of waiting for a signal.
    if (k->state() == webrtc::DataChannel::State::Open) durumDegisti();
  });
  connect(sinyal, &SinyalOturumu::baglantiDurumu, this,
          [this, pc](webrtc::PeerConnection::State s) { _baglantiDurumu(pc, static_cast<int>(s)); });
}

void GoruntuleyiciServisi::_baglantiDurumu(webrtc::PeerConnection* pc, int d) {
  const auto s = static_cast<webrtc::PeerConnection::State>(d);
  if (s == webrtc::PeerConnection::State::Connected) {
    // A Connected report for a replaced peer, or a repeat report, does nothing, so the timers
    // start once per connection.
    if (esBaglantisi() != pc || durum == GoruntuleyiciDurum::bagli) return;
    bagliOldu = true;
    _durumAyarla(GoruntuleyiciDurum::bagli, std::nullopt);
    _zamanlayicilariBaslat();
  } else if (s == webrtc::PeerConnection::State::Failed) {
    if (esBaglantisi() != pc) return;
    // Account sessions retry here too, and they end the failed session on the server with
    // BaglantiKurulamadi first.
    if (_yenidenBaglanmali(QStringLiteral("BaglantiKurulamadi"))) {
      HataKancalari::arkaplanda(_yenidenBaglan(QStringLiteral("BaglantiKurulamadi")));
      return;
    }
    const QString mesaj = durum == GoruntuleyiciDurum::bagli ? t("Görüntü bağlantısı oturum sırasında koptu.")
                                                              : t("Görüntü bağlantısı kurulamadı (ağ / TURN).");
    QString ayrinti;
    if (sonOlcum) {
      // With a last sample of type 2, 41.6 ms round trip and 0.5 loss, the detail reads "Son
      // ölçüm: TURN, 42 ms, %0.5 kayıp"; llround turns 41.6 into 42.
      ayrinti = QStringLiteral("Son ölçüm: ") + (sonOlcum->baglantiTuru == 2 ? QStringLiteral("TURN") : QStringLiteral("P2P")) +
                QStringLiteral(", ") + QString::number(std::llround(sonOlcum->gidisDonus)) + QStringLiteral(" ms, %") +
                QString::number(sonOlcum->paketKaybi, 'f', 1) + QStringLiteral(" kayıp");
    }
    HataKancalari::arkaplanda(_hataBildir(QStringLiteral("Baglanti"), mesaj, ayrinti));
    HataKancalari::arkaplanda(bitir(QStringLiteral("BaglantiKurulamadi")));
  }
}

void GoruntuleyiciServisi::_kontrolMesaji(const Kontrol::Mesaj& mesaj) {
  if (const auto* m = std::get_if<Kontrol::HostDurumu>(&mesaj)) {
    girisEkrani = m->girisEkrani;
    if (m->platform) uzakPlatform = *m->platform;
    // kontrolIzniDegisti is set only when a later host status changes the permission, not from the
    // first status.
    if (_hostDurumuGeldi && kontrolIzinli != m->kontrol) kontrolIzniDegisti = m->kontrol;
    _hostDurumuGeldi = true;
    kontrolIzinli = m->kontrol;
    // Files are taken unless the host says otherwise.
    const Json* dosya = JsonOku::alan(m->yetenekler, "dosya");
    // Only an explicit false under "dosya" turns reception off. A missing or non-boolean value
    // leaves it on.
    dosyaAlimiAcik = !(dosya && dosya->is_boolean() && !dosya->get<bool>());
    _dosyaGonderimi->alimDurumu(dosyaAlimiAcik);
    emit degisti();
  } else if (const auto* m = std::get_if<Kontrol::MasaustuResmi>(&mesaj)) {
    if (onizlemeKaydet) onizlemeKaydet(cihazNo, m->png);
  } else if (std::holds_alternative<Kontrol::GirdiEngellendi>(mesaj)) {
    girdiEngellendi = true;
    emit degisti();
  } else if (const auto* m = std::get_if<Kontrol::Serit>(&mesaj)) {
    serit = m->alan;
    emit degisti();
  } else if (const auto* m = std::get_if<Kontrol::Pano>(&mesaj)) {
    // The clipboard is written only in a GUI application; panoAlindi is set either way.
    if (auto* g = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) g->clipboard()->setText(m->metin);
    panoAlindi = true;
    emit degisti();
  } else if (const auto* m = std::get_if<Kontrol::Ekranlar>(&mesaj)) {
    std::vector<UzakEkran> liste;
    for (const Kontrol::EkranBilgisi& e : m->liste) liste.push_back(UzakEkran{e.id, e.ad, e.birincil});
    // The host's screen list replaces the whole previous list, and the active screen is taken as
    // given.
    ekranlar = liste;
    aktifEkran = m->aktif;
    emit degisti();
  }
}

void GoruntuleyiciServisi::_zamanlayicilariBaslat() {
  // Sampling and telemetry repeat; the black-screen check was made single-shot in the constructor.
  _ornekZamanlayici.start(sureler.ornekAraligiMs);
  _telemetriZamanlayici.start(sureler.telemetriAraligiMs);
  _siyahZamanlayici.start(sureler.siyahEkranMs);
}

QCoro::Task<void> GoruntuleyiciServisi::_ornekAl() {
  webrtc::PeerConnection* pc = esBaglantisi();
  if (!pc) co_return;
  auto canli = _canli;
  std::optional<AnlikIstatistik> ornek;
  try {
    // A failed sample is skipped silently; the next tick tries again.
    ornek = co_await _istatistik.ornekle(pc);
  } catch (...) {
    co_return;
  }
  if (!*canli || !ornek) co_return;
  sonOlcum = ornek;
  emit degisti();
  // A connection type is reported only when it is known (not 0) and differs from the last one.
  // _bildirilenTur is updated even while the hub is down, so that type is not reported later.
  if (ornek->baglantiTuru != 0 && ornek->baglantiTuru != _bildirilenTur && oturumKimligi) {
    _bildirilenTur = ornek->baglantiTuru;
    if (_hubBagli()) {
      try {
        co_await _hub->invoke(Y::BaglantiTuruBildir, argumanlar(*oturumKimligi, _bildirilenTur));
      } catch (...) {
      }
    }
  }
}

QCoro::Task<void> GoruntuleyiciServisi::_siyahEkranDenetle() {
  // Runs only for a connected session that has not yet shown a frame with width; a picture already
  // arriving ends the check.
  if (!esBaglantisi() || durum != GoruntuleyiciDurum::bagli || sonKare.width() >= 1) co_return;
  auto canli = _canli;
  QPointer<webrtc::PeerConnection> pc = esBaglantisi();
  std::optional<QString> sayac;
  try {
    sayac = co_await _istatistik.goruntuSayaclari(pc.data());
  } catch (...) {
  }
  if (!*canli) co_return;
  QStringList satirlar;
  satirlar << QStringLiteral("Görüntü öğesi: videoWidth ") + QString::number(sonKare.width()) + QStringLiteral(", akış ") +
                  (akisVar ? QStringLiteral("var") : QStringLiteral("YOK"));
  satirlar << (sayac ? QStringLiteral("RTP: ") + *sayac : QStringLiteral("RTP: gelen video yok"));
  QTimer bekleme;
  bekleme.setSingleShot(true);
  bekleme.start(sureler.siyahOnarimMs);
  co_await bekleme;
  // pc is a QPointer, so a peer connection deleted or replaced during the wait stops the report.
  if (!*canli || !pc || esBaglantisi() != pc) co_return;
  std::optional<QString> sonra;
  try {
    sonra = co_await _istatistik.goruntuSayaclari(pc.data());
  } catch (...) {
  }
  if (!*canli) co_return;
  // The second reading tells whether a frame arrived during the wait, and it is sent together with
  // the first as one report.
  satirlar << QString::fromUtf8("Onarım sonrası: ") +
                  (sonKare.width() < 1 ? QString::fromUtf8("hâlâ boş") : QString::fromUtf8("GÖRÜNTÜ GELDİ")) +
                  (sonra ? QStringLiteral(" (") + *sonra + QStringLiteral(")") : QString());
  HataKancalari::arkaplanda(_hataBildir(QStringLiteral("SiyahEkran"), QString::fromUtf8("Bağlandı ama görüntü gelmedi (siyah ekran)."),
                                        satirlar.join(QLatin1Char('\n'))));
}

// ---------------------------------------------------------------- recovery

bool GoruntuleyiciServisi::_yenidenBaglanmali(const QString& kod) const {
  // Automatic reconnects need an account session with no password asked, a session that was
  // connected, no user end and no retry already running. Only peer-drop and media-failure codes
  // qualify.
  return hesapli && !parolaSoruldu && durum == GoruntuleyiciDurum::bagli && !bitirildi && !yenidenBaglanmaSonu &&
         (kod == QLatin1String("HostBaglantisiKoptu") || kod == QLatin1String("BaglantiKoptu") ||
          kod == QLatin1String("BaglantiKurulamadi"));
}

// The deadline is set once for the whole retry. Each round tears down, resets per-session state,
// waits, starts _baglantiKur in the background and waits up to denemeMs for _durumAyarla to report
// bagli or parolaGerekli through the shared Deneme.
QCoro::Task<void> GoruntuleyiciServisi::_yenidenBaglan(std::optional<QString> eskiyiBitir) {
  auto canli = _canli;
  yenidenBaglanmaSonu = simdiMs() + sureler.yenidenBaglanmaMs;
  _gunluk(QStringLiteral("karşı taraf koptu; yeniden bağlanılıyor"));
  if (eskiyiBitir && oturumKimligi && _hubBagli()) {
    try {
      co_await _hub->invoke(Y::Bitir, argumanlar(*oturumKimligi, *eskiyiBitir));
    } catch (...) {
    }
    if (!*canli) co_return;
  }
  while (!bitirildi) {
    co_await _baglantiyiKapat();
    if (!*canli) co_return;
    // Teardown set _kapandi; clearing it lets the new attempt's own teardown and error paths run.
    _kapandi = false;
    oturumKimligi.reset();
    girisEkrani = false;
    serit.reset();
    ekranlar.clear();
    aktifEkran.reset();
    sonOlcum.reset();
    _durumAyarla(GoruntuleyiciDurum::baglaniyor, t("Karşı tarafta oturum değişiyor; yeniden bağlanılıyor…"));
    QTimer bekleme;
    bekleme.setSingleShot(true);
    bekleme.start(sureler.yenidenDenemeBeklemeMs);
    co_await bekleme;
    if (!*canli || bitirildi) co_return;
    auto deneme = std::make_shared<Deneme>();
    _deneme = deneme;
    HataKancalari::arkaplanda(_baglantiKur());
    const bool zamaninda = co_await deneme->bitti.wait(std::chrono::milliseconds(sureler.denemeMs));
    if (!*canli) co_return;
    // Only this round's attempt is cleared; a newer one stored meanwhile is kept.
    if (_deneme == deneme) _deneme.reset();
    if (bitirildi) co_return;
    if (zamaninda && deneme->sonuc) {
      yenidenBaglanmaSonu.reset();
      _gunluk(QStringLiteral("yeniden bağlandı"));
      emit degisti();
      co_return;
    }
    // The deadline is checked only after a failed round. For example, with a 30 s deadline and
    // rounds of 12 s, the loop stops after the third round ends at 36 s.
    if (simdiMs() >= *yenidenBaglanmaSonu) break;
  }
  if (bitirildi) co_return;
  yenidenBaglanmaSonu.reset();
  co_await _baglantiyiKapat();
  if (!*canli) co_return;
  _durumAyarla(GoruntuleyiciDurum::hata, t("Karşı tarafa yeniden bağlanılamadı."));
}

// After the hub returns, a live or pending session proves its device again (non-account sessions)
// and asks to rejoin its session. A success reports how long signalling was gone.
QCoro::Task<void> GoruntuleyiciServisi::_sinyalGeriDondu() {
  auto canli = _canli;
  const auto kopus = _sinyalKopusu;
  _sinyalKopusu.reset();
  if (_kapandi || durum == GoruntuleyiciDurum::bitti || durum == GoruntuleyiciDurum::hata) co_return;
  bool surdu = false;
  if (oturumKimligi && (durum == GoruntuleyiciDurum::bagli || durum == GoruntuleyiciDurum::kuruluyor)) {
    try {
      bool kimlikTamam = true;
      if (!hesapli) kimlikTamam = !(co_await _kimlikDogrula()).has_value();
      if (*canli && kimlikTamam && _hub) {
        const Json y = co_await _hub->invoke(Y::OturumaDon, argumanlar(*oturumKimligi));
        surdu = basarili(y);
      }
    } catch (...) {
      surdu = false;
    }
  }
  if (!*canli) co_return;
  sinyalYenileniyor = false;
  if (surdu) {
    emit degisti();
    if (kopus) {
      // A drop recorded at time t and a return 3,400 ms later gives "3.4 sn" in the report.
      const double sn = double(simdiMs() - kopus->second) / 1000.0;
      HataKancalari::arkaplanda(_hataBildir(QStringLiteral("SinyalKoptu"),
                                            QStringLiteral("Sinyal bağlantısı koptu ve yeniden kuruldu; oturum sürdü."),
                                            QStringLiteral("Kopukluk: ") + QString::number(sn, 'f', 1) +
                                                QStringLiteral(" sn\nHata: ") + kopus->first));
    }
    co_return;
  }
  // The server may have forgotten the session (it restarted): the picture and the
  // channels are peer to peer, so a session whose media still runs goes on.
  if (_medyaCanli()) {
    _gunluk(QStringLiteral("sinyal döndü, oturum sunucuda yok; görüntü sürüyor"));
    emit degisti();
    co_return;
  }
  const QString metin = t("Sinyal sunucusuyla bağlantı koptu.");
  co_await _hataylaKapat(metin);
}

// The media counts as alive only when the session is connected, the control channel is open and
// the peer connection reports Connected.
bool GoruntuleyiciServisi::_medyaCanli() const {
  const webrtc::PeerConnection* pc = esBaglantisi();
  return durum == GoruntuleyiciDurum::bagli && kanalAcik && pc &&
         pc->connectionState() == webrtc::PeerConnection::State::Connected;
}

// Runs once per session thanks to _kapandi. Timers stop and the held question is dropped. The
// signalling session is detached before it is closed, so handlers that compare esBaglantisi()
// ignore its late events. The control channel is closed and the file sender loses its channel.
// Finally the hub is stopped and released, but only if it is still the same one.
QCoro::Task<void> GoruntuleyiciServisi::_baglantiyiKapat() {
  if (_kapandi) co_return;
  _kapandi = true;
  _ornekZamanlayici.stop();
  _telemetriZamanlayici.stop();
  _siyahZamanlayici.stop();
  _bekleyenSoru.reset();
  QPointer<SinyalOturumu> sinyal = _sinyalOturumu;
  _sinyalOturumu = nullptr;
  if (_kontrolKanali) {
    try {
      _kontrolKanali->close();
    } catch (...) {
    }
  }
  _kontrolKanali = nullptr;
  _dosyaGonderimi->kanalBagla(nullptr);
  if (sinyal) {
    sinyal->kapat();
    sinyal->deleteLater();
  }
  kanalAcik = false;
  sinyalYenileniyor = false;
  if (_hub) {
    HubConnection* h = _hub.get();
    auto canli = _canli;
    try {
      co_await h->stop();
    } catch (...) {
    }
    if (!*canli) co_return;
    if (_hub.get() == h) {
      std::unique_ptr<HubConnection> eski = std::move(_hub);
      eski.release()->deleteLater();
    }
  }
}

// ---------------------------------------------------------------- input

bool GoruntuleyiciServisi::_girdiAcik() const {
  // Input needs a connected session, an open control channel, the host's permission and the user's
  // own switch, all four together.
  return durum == GoruntuleyiciDurum::bagli && kanalAcik && kontrolIzinli && kontrolAcik;
}

void GoruntuleyiciServisi::gonder(const Kontrol::Mesaj& m) { gonderMetin(Kontrol::kodla(m)); }

void GoruntuleyiciServisi::gonderMetin(const QString& metin) {
  // Messages sent while the control channel is missing or not open are dropped, not queued.
  if (!_kontrolKanali || _kontrolKanali->state() != webrtc::DataChannel::State::Open) return;
  _kontrolKanali->send(metin);
}

void GoruntuleyiciServisi::girdi(const Kontrol::Mesaj& m) {
  if (_girdiAcik()) gonder(m);
}

QCoro::Task<void> GoruntuleyiciServisi::panoGonder() {
  if (!_girdiAcik()) co_return;
  auto* g = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!g) co_return;
  const QString metin = g->clipboard()->text();
  // An empty clipboard is not sent, nor is one longer than 65,536 UTF-16 code units.
  if (metin.isEmpty() || metin.size() > 65536) co_return;
  gonder(Kontrol::Pano{metin});
}

// Screen choice is gated only by the open control channel, not by the input conditions.
void GoruntuleyiciServisi::ekranSec(const QString& id) { gonder(Kontrol::EkranSec{id}); }

bool GoruntuleyiciServisi::dosyaGonderilebilir() const {
  // Sending needs a connected session, a host that takes files and a file channel held by the
  // sender.
  return durum == GoruntuleyiciDurum::bagli && dosyaAlimiAcik && _dosyaGonderimi->kanalVar();
}

void GoruntuleyiciServisi::kontrolAyarla(bool acik) {
  // The user's local switch; _girdiAcik also requires it, so turning it off stops input and
  // clipboard sends.
  kontrolAcik = acik;
  emit degisti();
}
