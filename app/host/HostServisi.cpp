/*
 * Runs the host side of remote sessions over a hub connection: it starts the connection, proves
 * the device identity, and passes incoming connection requests through a password challenge before
 * a session is opened. One request at a time is the pending `istek`; further unproven ones wait in
 * `_kanitsizlar`, each with its own timeout, and a proven one can take the pending slot. Event
 * handlers and awaited steps compare `hub.get()` with their own connection, so a replaced
 * connection's late events are ignored. Every state change goes through `notifyListeners`, which
 * also rewrites the status file.
 */
#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/Saat.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "host/ArayuzKanalIstemci.h"
#include "host/HostDurumDosyasi.h"
#include "platform/Yukseltme.h"
#include "protokol/JsonOku.h"
#include "protokol/ParolaKaniti.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"
#include "sinyal/HubSecenekleri.h"

#include <QDir>
#include <QTimer>
#include <algorithm>
#include <utility>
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

// History entries carry the requester's name, device number and session id.
OturumGecmisi::Kayit gecmisKaydi(const BaglantiIstegi& i, OturumGecmisi::Tur tur, const QDateTime& zaman) {
  return OturumGecmisi::kayit(tur, zaman, i.istemciAdi, i.istemciCihazNo, i.oturumKimligi);
}

}  // namespace

// These names are what the status file shows; the final empty return only covers values outside
// the enum.
QString hostDurumAdi(HostDurum d) {
  switch (d) {
    case HostDurum::baslatiliyor: return QStringLiteral("baslatiliyor");
    case HostDurum::cevrimici: return QStringLiteral("cevrimici");
    case HostDurum::baglantiYok: return QStringLiteral("baglantiYok");
    case HostDurum::hata: return QStringLiteral("hata");
  }
  return {};
}

// The history file lives in the data folder; with no data folder its path is empty.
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
  // The status file is written first, then the signal is emitted.
  _durumYaz();
  emit degisti();
}

// Each state change also replaces the error text, so passing no text clears it.
void HostServisi::_durumAyarla(HostDurum yeni, std::optional<QString> metin) {
  durum = yeni;
  hata = std::move(metin);
  notifyListeners();
}

void HostServisi::_durumYaz() {
  // Does nothing unless a status file path is set.
  if (!ayarlar.durumDosyasi) return;
  try {
    JsonDosya::yaz(*ayarlar.durumDosyasi, HostDurumDosyasi::kur(*this));
  } catch (const std::exception& e) {
    // An unwritable status file must not stop the host; outside tools simply see no update.
    _tani(QStringLiteral("durum dosyası yazılamadı: ") + QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------- start-up

QCoro::Task<void> HostServisi::baslat() {
  // The interface process starts its channel client instead of a hub connection.
  if (ayarlar.arayuz) {
    co_await _arayuzBaslat();
    co_return;
  }
  _durumAyarla(HostDurum::baslatiliyor);
  // Any earlier connection is stopped first, so a repeated baslat does not leave two hubs.
  co_await _hubuBirak();

  // A fresh password first; a handed-over one then overrides it.
  parolaYenile();
  // A copy that restarted this one with administrator rights handed its
  // password over, so the viewer reconnects with the same one.
  if (!devredilenParola) devredilenParola = co_await Yukseltme::devredilenParola(ayarlar.veriKlasoru);
  if (devredilenParola) {
    parola = *devredilenParola;
    notifyListeners();
  }
  surum = QStringLiteral(ZELVANO_SURUM);

  // Stops here when `_kvkkKontrol` returns false; no identity or hub is created.
  if (!co_await _kvkkKontrol()) co_return;

  try {
    CihazKimligi k = co_await CihazKimligi::hazirla(ayarlar.veriKlasoru, ayarlar.sunucuKoku(), surum);
    kimlik.emplace(k);
    cihazNo = k.cihazNo;

    // The hub is stored before `start`, so its handlers, which compare against `hub.get()`, accept
    // events that arrive during start.
    auto yeni = std::make_unique<HubConnection>(HubSecenekleri::kur(ayarlar.sunucuKoku(), Dil::kod(), hubAyarlari));
    HubConnection* baglanti = yeni.get();
    _olaylariBagla(baglanti);
    hub = std::move(yeni);
    co_await baglanti->start();
    if (hub.get() != baglanti) co_return;  // a later baslat replaced it
    co_await _kimlikDogrula(baglanti);
  } catch (const std::exception& e) {
    // A failure in identity setup, connecting or verification leaves the error state with its
    // text.
    _durumAyarla(HostDurum::hata, _hataMetni(e));
  }
}

void HostServisi::_olaylariBagla(HubConnection* b) {
  namespace O = HubSozlesmesi::Olay;
  // Each handler drops events from a connection that is no longer `hub`.
  b->on(O::BaglantiIstegi, [this, b](const ordered_json& a) {
    if (hub.get() != b) return;
    // An empty argument list passes null on to `_istekIsle`.
    HataKancalari::arkaplanda(_istekIsle(a.empty() ? ordered_json() : a[0]));
  });
  b->on(O::DogrulamaMesaji, [this, b](const ordered_json& a) {
    if (hub.get() != b || a.size() < 2 || !a[0].is_string() || !a[1].is_string()) return;
    HataKancalari::arkaplanda(_dogrulamaMesajiIsle(QString::fromStdString(a[0].get<std::string>()),
                                                   QString::fromStdString(a[1].get<std::string>())));
  });
  // Session end and refusal share one handler. Clean-up runs only for a session id this host
  // knows, compared without case.
  const auto bitti = [this, b](const ordered_json& a) {
    if (hub.get() != b || a.empty() || !a[0].is_string()) return;
    const QString oturum = QString::fromStdString(a[0].get<std::string>());
    if (_ayniOturum(oturum)) HataKancalari::arkaplanda(_oturumuTemizle(oturum));
  };
  b->on(O::OturumBitti, bitti);
  b->on(O::BaglantiReddedildi, bitti);
  b->on(O::BaglantiKabulEdildi, [this, b](const ordered_json& a) {
    if (hub.get() != b || a.empty() || !a[0].is_string()) return;
    // Starts the session object only if `kabulEt` opened one.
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
  // A reconnect shows baglantiYok; once reconnected, the identity is proven again before going
  // online.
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

// Challenge and response: the server's question is signed by `kimlik` and sent back. The
// connection is checked after each await. Only a confirmed answer sets the online state and starts
// the background reports.
QCoro::Task<void> HostServisi::_kimlikDogrula(HubConnection* b) {
  namespace Y = HubSozlesmesi::Yontem;
  try {
    // `cihazNo` and `kimlik` are set by baslat before the hub is created.
    const ordered_json soru = co_await b->invoke(Y::KimlikSorusuAl, argumanlar(*cihazNo));
    if (hub.get() != b) co_return;
    // A question that is not a string is signed as an empty string.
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
  // The server's view of the accounts: a local authorisation it no longer knows goes.
  HataKancalari::arkaplanda(_hesapDurumuAl());
  HataKancalari::arkaplanda(_planBilgisiAl());
  // The handed-over password is needed only up to this first verified connection.
  devredilenParola.reset();
}

// An empty id matches everything in `_oturumuTemizle`, so every session and request ends before
// the error is set and the hub is stopped.
void HostServisi::_kimlikIptal() {
  HataKancalari::arkaplanda([](HostServisi* h) -> QCoro::Task<void> {
    const QString hepsi;
    co_await h->_oturumuTemizle(hepsi);
    h->_durumAyarla(HostDurum::hata, t("Bu cihaz engellendi."));
    co_await h->_hubuBirak();
  }(this));
}

// The connection is moved out of `hub` before stopping, so its handlers already see it as
// replaced. It is deleted through `deleteLater` after the stop, whether or not the stop succeeded.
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
  // In interface mode the system process makes the new password, and this copy shows it from the
  // mirrored status.
  if (_arayuz) {
    _kanalaYolla([](ArayuzKanalIstemci& k) { k.parolaYenile(); });
    return;
  }
  // A configured password always wins; otherwise `ParolaKaniti::yeniParola` makes a new one.
  parola = ayarlar.parola ? *ayarlar.parola : ParolaKaniti::yeniParola();
  notifyListeners();
}

// Matches the active session, the pending request or any waiting unproven one, without case.
bool HostServisi::_ayniOturum(const QString& k) const {
  const auto ayni = [&k](const QString& o) { return o.compare(k, Qt::CaseInsensitive) == 0; };
  return (aktifOturum && ayni(aktifOturum->oturum)) || (istek && ayni(istek->oturumKimligi)) ||
         std::any_of(_kanitsizlar.begin(), _kanitsizlar.end(), [&](const BaglantiIstegi& b) { return ayni(b.oturumKimligi); });
}

// Without a hub nobody can be told; hub errors go to the caller.
QCoro::Task<void> HostServisi::_reddetGonder(QString oturumKimligi, const char* kod) {
  if (!hub) co_return;
  co_await hub->invoke(HubSozlesmesi::Yontem::Reddet, argumanlar(oturumKimligi, kod));
}

QCoro::Task<void> HostServisi::_istekIsle(ordered_json harita) {
  namespace K = HubSozlesmesi::Kod;
  const auto m = HubSozlesmesi::BaglantiIstegiMesaji::coz(harita);
  if (!m) {
    _tani(QStringLiteral("okunamayan bağlantı isteği"));
    co_return;  // without a session id nobody could be answered
  }
  _tani(QStringLiteral("bağlantı isteği: ") + m->oturumKimligi);
  // An update that must come first, or busy: a session, a proven request, or
  // this copy viewing another device. A request that has not proven the
  // password does not make the host busy: the new one is asked too.
  const bool kanitliIstek = istek && istek->dogrulandi;
  // A required update wins over busy. Busy means an active session, a proven pending request, an
  // outgoing connection, or a full waiting list; with a limit of 3 and three waiting beside a
  // pending request, a fourth is refused.
  const char* red = zorunluGuncellemeVar() && !guncellemeKurulamaz ? K::GuncellemeGerekli
                    : aktifOturum || kanitliIstek || (disaBaglanti && disaBaglanti()) ||
                            (istek && _kanitsizlar.size() >= kanitsizSiniri)
                        ? K::Mesgul
                        : nullptr;
  if (red) {
    co_await _reddetGonder(m->oturumKimligi, red);
    co_return;
  }
  // Each request gets its own fresh question for the password proof.
  const BaglantiIstegi yeni(*m, ParolaKaniti::yeniSoru());
  // With a request already pending, the new one waits beside it with its own timeout and is sent
  // its question right away.
  if (istek && (!ayarlar.sistem || kanalKipi)) {
    _kanitsizlar.push_back(yeni);
    _kanitsizSuresiBaslat(yeni.oturumKimligi);
    if (hub) co_await hub->invoke(HubSozlesmesi::Yontem::DogrulamaMesaji, argumanlar(yeni.oturumKimligi, HubSozlesmesi::soruMetni(yeni.soru)));
    co_return;
  }
  istek = yeni;
  // The timer starts before the account check, so a slow store lookup still counts against the
  // limit.
  _kanitsizSuresiBaslat(yeni.oturumKimligi);

  // An account request that the local store approves skips the password and is accepted at once.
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
  // Otherwise the user sees the request and the viewer gets the question. The system process
  // outside channel mode has nobody to ask, so it refuses with KullaniciYok.
  if (!ayarlar.sistem || kanalKipi) {
    notifyListeners();
    _tani(QStringLiteral("parola sorusu gönderiliyor"));
    if (hub) co_await hub->invoke(HubSozlesmesi::Yontem::DogrulamaMesaji, argumanlar(yeni.oturumKimligi, HubSozlesmesi::soruMetni(yeni.soru)));
    co_return;
  }
  istek.reset();
  co_await _reddetGonder(yeni.oturumKimligi, K::KullaniciYok);
}

// Session ids are compared without case.
std::vector<BaglantiIstegi>::iterator HostServisi::_kanitsizBul(const QString& k) {
  return std::find_if(_kanitsizlar.begin(), _kanitsizlar.end(),
                      [&k](const BaglantiIstegi& i) { return i.oturumKimligi.compare(k, Qt::CaseInsensitive) == 0; });
}

void HostServisi::_kanitsizSuresiBaslat(const QString& oturumKimligi) {
  // The timer keeps only the id, so a request that was answered or removed is simply not found
  // when it fires.
  QTimer::singleShot(kanitsizSure, this, [this, oturumKimligi] { HataKancalari::arkaplanda(_kanitsizZamanAsimi(oturumKimligi)); });
}

QCoro::Task<void> HostServisi::_kanitsizZamanAsimi(QString oturumKimligi) {
  // Only an unproven pending request is dropped; one that proved stays.
  if (istek && istek->oturumKimligi == oturumKimligi && !istek->dogrulandi) {
    istek.reset();
    notifyListeners();
  } else if (const auto it = _kanitsizBul(oturumKimligi); it != _kanitsizlar.end()) {
    _kanitsizlar.erase(it);
  } else {
    co_return;  // proven, answered or gone meanwhile
  }
  _tani(QStringLiteral("parola kanıtı gelmedi: ") + oturumKimligi);
  co_await _reddetGonder(oturumKimligi, HubSozlesmesi::Kod::ZamanAsimi);
}

// Handles the viewer's answer to the password question. Unknown ids and unreadable answers are
// ignored without a reply.
QCoro::Task<void> HostServisi::_dogrulamaMesajiIsle(QString oturumKimligi, QString metin) {
  const bool bekleyen = istek && istek->oturumKimligi == oturumKimligi;
  const auto yan = _kanitsizBul(oturumKimligi);
  if (!bekleyen && yan == _kanitsizlar.end()) co_return;
  const std::optional<QString> yanit = HubSozlesmesi::yanitCoz(metin);
  if (!yanit) co_return;
  if (!bekleyen) {
    // One asked beside the pending request: if it proves, it becomes the
    // request the user sees, and the unproven one waits beside it instead.
    const BaglantiIstegi aday = *yan;
    _kanitsizlar.erase(yan);
    if (!ParolaKaniti::dogrula(parola, oturumKimligi, aday.soru, *yanit)) {
      gecmis.ekle(gecmisKaydi(aday, OturumGecmisi::Tur::yanlisParola, _saat->simdi()));
      mesaj = yanlisParolaMesaji(OturumGecmisi::kimMetni(aday.istemciAdi, aday.istemciCihazNo));
      notifyListeners();
      co_await _reddetGonder(oturumKimligi, HubSozlesmesi::Kod::ParolaHatali);
      co_return;
    }
    // Even with the right password the host is busy if a session or a proven request appeared
    // meanwhile.
    if (aktifOturum || (istek && istek->dogrulandi)) {
      co_await _reddetGonder(oturumKimligi, HubSozlesmesi::Kod::Mesgul);
      co_return;
    }
    // The unproven pending request moves back to the waiting list. Its timer still finds it there
    // by id.
    if (istek) _kanitsizlar.push_back(*istek);
    istek = aday;
  }
  const bool gecerli = ParolaKaniti::dogrula(parola, oturumKimligi, istek->soru, *yanit);
  _tani(gecerli ? QStringLiteral("parola kanıtı geçerli") : QStringLiteral("parola kanıtı geçersiz"));
  if (!gecerli) {
    // The user hears that someone is guessing: a notice and a line in the
    // history, with who it was but never what was typed.
    gecmis.ekle(gecmisKaydi(*istek, OturumGecmisi::Tur::yanlisParola, _saat->simdi()));
    mesaj = yanlisParolaMesaji(OturumGecmisi::kimMetni(istek->istemciAdi, istek->istemciCihazNo));
    istek.reset();
    notifyListeners();
    co_await _reddetGonder(oturumKimligi, HubSozlesmesi::Kod::ParolaHatali);
    co_return;
  }
  // The system process outside channel mode admits only approved accounts; anyone else who proved
  // the password is refused as KullaniciYok.
  if (!ayarlar.sistem || kanalKipi || istek->yetkili) {
    istek->dogrulandi = true;
    notifyListeners();
    // Approved accounts and auto-accept skip the user's decision; otherwise the window is raised
    // for the prompt.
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

// Accepts only a proven request. Directly, it records history, opens the session object, clears
// the request and refuses every waiting one as busy, then tells the hub. If the hub says no or
// fails, the session just opened is cleaned up.
QCoro::Task<void> HostServisi::kabulEt() {
  if (!istek || !istek->dogrulandi) co_return;
  if (_arayuz) {
    // The session shows up with the next status of the system process.
    _kanalaYolla([id = istek->oturumKimligi](ArayuzKanalIstemci& k) { k.kabul(id); });
    co_return;
  }
  // Copied because `istek` is reset before the awaits.
  const BaglantiIstegi i = *istek;
  gecmis.ekle(gecmisKaydi(i, OturumGecmisi::Tur::baglandi, _saat->simdi()));
  oturumAc(AktifOturum::kabulEdilen(i, i.yetkili));
  if (i.yetkili) mesaj = yetkiliMesaji(i.istemciAdi);
  istek.reset();
  notifyListeners();
  // Those still asked beside it would only find the host busy.
  for (const BaglantiIstegi& b : std::exchange(_kanitsizlar, std::vector<BaglantiIstegi>()))
    HataKancalari::arkaplanda(_reddetGonder(b.oturumKimligi, HubSozlesmesi::Kod::Mesgul));
  // With no hub this stays false, so the session just opened is cleaned up again.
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
  // Rethrown after clean-up, so the caller still sees the hub failure.
  if (hataVar) std::rethrow_exception(hataVar);
}

QCoro::Task<void> HostServisi::reddet() {
  // In interface mode nothing is reset here; the system process's next status clears the request.
  if (_arayuz) {
    if (istek) _kanalaYolla([id = istek->oturumKimligi](ArayuzKanalIstemci& k) { k.ret(id); });
    co_return;
  }
  const std::optional<BaglantiIstegi> i = istek;
  istek.reset();
  // Whoever was refused knows the password: it is not good for another try.
  if (i) parolaYenile();
  notifyListeners();
  // The hub is told last, after local state is already cleared.
  if (i) co_await _reddetGonder(i->oturumKimligi, HubSozlesmesi::Kod::Reddedildi);
}
