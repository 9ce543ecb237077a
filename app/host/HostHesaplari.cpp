// Accounts authorised on this device: the local store, the server's view of
// the accounts linked to the device, linking by code, removal, and the grant
// a signed-in viewer asks for during a session.
#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/DpapiDepo.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/KullaniciHatasi.h"
#include "dil/Dil.h"
#include "host/ArayuzKanalIstemci.h"
#include "protokol/JsonOku.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

#include <exception>
#include <set>

using HubSozlesmesi::argumanlar;
using nlohmann::ordered_json;
namespace Y = HubSozlesmesi::Yontem;

namespace {

// A missing or non-string "mesaj" gives an empty string, which callers replace with their own
// fallback text.
QString mesajOf(const ordered_json& j) { return JsonOku::metin(j, "mesaj").value_or(QString()); }

}  // namespace

// Loads the authorised-account store at most once per cache. The `DpapiDepo` behind it is created
// under the data folder on first use.
QCoro::Task<void> HostServisi::_yetkiliYukle() {
  if (yetkililer) co_return;
  if (!yetkiliDeposu) yetkiliDeposu = std::make_shared<DpapiDepo>(ayarlar.veriKlasoru);
  YetkiliHesaplar y = co_await YetkiliHesaplar::yukle(yetkiliDeposu);
  // Loaded meanwhile by another caller: that copy may have changed already.
  if (!yetkililer) yetkililer.emplace(std::move(y));
}

// Clearing the cache first is what forces a fresh read; without the reset `_yetkiliYukle` would
// return at once.
QCoro::Task<void> HostServisi::yetkiliYenidenOku() {
  yetkililer.reset();
  co_await _yetkiliYukle();
  notifyListeners();
}

// Empty until the store has been loaded.
QList<YetkiliHesap> HostServisi::yetkiliHesaplar() const { return yetkililer ? yetkililer->liste() : QList<YetkiliHesap>(); }

// Server-linked accounts in `hesaplar` that the local store does not yet hold. Before the store is
// loaded, every linked account counts as pending.
QList<YetkiliHesap> HostServisi::onayBekleyenHesaplar() const {
  QList<YetkiliHesap> sonuc;
  for (const YetkiliHesap& h : hesaplar)
    if (!yetkililer || !yetkililer->iceriyor(h.id)) sonuc.append(h);
  return sonuc;
}

// The result goes out through `sonuc`, which is false on every early exit.
QCoro::Task<void> HostServisi::_yetkiliMi(BaglantiIstegi& i, bool& sonuc) {
  // Both halves come from the server, not from the viewer: it read the
  // account from the viewer's token and checked that the account is linked to
  // this device. The local store says whether this device's user agreed.
  sonuc = false;
  // A request whose account the server did not match, or that carries no account id, is never
  // admitted from the store.
  if (!i.ayniHesap || !i.hesapId) co_return;
  try {
    co_await _yetkiliYukle();
  } catch (...) {
    co_return;
  }
  sonuc = yetkililer && yetkililer->iceriyor(i.hesapId);
}

// Hub calls need the online state plus either a direct hub or, in interface mode, the channel to
// the system process.
bool HostServisi::_hubaUlasilir() const { return durum == HostDurum::cevrimici && (hub || _arayuz); }

QCoro::Task<ordered_json> HostServisi::_hubCagir(QString metod, ordered_json args) {
  // In interface mode the call always goes through the channel, even if a hub object exists; the
  // system side accepts only a fixed set of methods.
  if (_arayuz) co_return co_await _arayuz->hubCagir(std::move(metod), std::move(args));
  if (!hub) throw KullaniciHatasi(t("Sunucuya bağlı değil."));
  co_return co_await hub->invoke(metod, std::move(args));
}

// Adds the account to the local store, then either tells the system process to reread its store or
// refreshes the server's account list and plan directly. Always returns an empty string, which
// callers put in the `{1}` slot of their messages.
QCoro::Task<QString> HostServisi::_yetkiVer(qint64 id, QString eposta) {
  co_await _yetkiliYukle();
  // Set by the load above; if loading throws, the exception goes to the caller.
  co_await yetkililer->ekle(id, std::move(eposta));
  if (_arayuz) {
    // The system process keeps its own store: it authorised the account when
    // it relayed the call, and reads its store again now.
    _kanalaYolla([](ArayuzKanalIstemci& k) { k.ayarDegisti(); });
  } else {
    co_await _hesapDurumuAl();
    co_await _planBilgisiAl();
  }
  notifyListeners();
  co_return QString();
}

// Returns (success, message). The code is trimmed before sending; on success the server's "mesaj"
// carries the account's e-mail, which is stored with the grant.
QCoro::Task<std::pair<bool, QString>> HostServisi::hesabaBagla(QString kod) {
  if (!_hubaUlasilir()) co_return std::make_pair(false, t("Sunucuya bağlı değil."));
  QString hata;
  try {
    const ordered_json r = co_await _hubCagir(QString::fromLatin1(Y::HesabaBagla), argumanlar(kod.trimmed()));
    const std::optional<qint64> id = JsonOku::tamsayi(r, "musteriId");
    // Success needs both the flag and an id; a server message, if any, becomes the reason shown.
    if (!JsonOku::dogruMu(r, "basarili") || !id) {
      const QString m = mesajOf(r);
      co_return std::make_pair(false, m.isEmpty() ? t("Bağlanamadı.") : m);
    }
    const QString eposta = mesajOf(r);
    const QString ek = co_await _yetkiVer(*id, eposta);
    co_return std::make_pair(true, t("{0} bu bilgisayara artık parola ve onay sormadan bağlanabilir.{1}", {eposta, ek}));
  } catch (const std::exception& e) {
    // Any error, from the hub call or from storing the grant, becomes the reason text.
    hata = _hataMetni(e);
  }
  co_return std::make_pair(false, t("Bağlanamadı: {0}", {hata}));
}

// Checks a code with the server without changing anything locally. The reply's id is returned even
// when "basarili" is false.
QCoro::Task<HostServisi::KodSorgusu> HostServisi::hesapKoduSorgula(QString kod) {
  KodSorgusu s;
  if (!_hubaUlasilir()) {
    s.mesaj = t("Sunucuya bağlı değil.");
    co_return s;
  }
  try {
    const ordered_json r = co_await _hubCagir(QString::fromLatin1(Y::HesapKoduSorgula), argumanlar(kod.trimmed()));
    s.basarili = JsonOku::dogruMu(r, "basarili");
    s.mesaj = mesajOf(r);
    if (s.mesaj.isEmpty()) s.mesaj = t("Kod doğrulanamadı.");
    s.musteriId = JsonOku::tamsayi(r, "musteriId");
  } catch (const std::exception& e) {
    // The whole result is replaced, so an id read before the failure is not returned.
    s = KodSorgusu{false, t("Doğrulanamadı: {0}", {_hataMetni(e)}), std::nullopt};
  }
  co_return s;
}

// Grants without a server call of its own; the server is not asked here whether the account is
// linked.
QCoro::Task<QString> HostServisi::hesabiOnayla(YetkiliHesap hesap) {
  const QString ek = co_await _yetkiVer(hesap.id, hesap.eposta);
  co_return t("{0} onaylandı.{1}", {hesap.eposta, ek});
}

// Returns an error text, or nullopt on success. When the hub is reachable the server must accept
// the removal first; if that call throws, the local store is left untouched.
QCoro::Task<std::optional<QString>> HostServisi::hesapYetkisiniKaldir(qint64 id) {
  if (_hubaUlasilir()) {
    bool ulasildi = true;
    try {
      co_await _hubCagir(QString::fromLatin1(Y::HesapErisimiKaldir), argumanlar(id));
    } catch (...) {
      ulasildi = false;
    }
    if (!ulasildi) co_return t("Sunucuya ulaşılamadı; yetki kaldırılamadı.");
  }
  // Offline the server is not told; the local removal is what keeps the account out.
  co_await _yetkiliYukle();
  co_await yetkililer->kaldir(id);
  // Also dropped from the server's list, so the account does not show up as pending again.
  hesaplar.removeIf([id](const YetkiliHesap& h) { return h.id == id; });
  if (_arayuz)
    _kanalaYolla([](ArayuzKanalIstemci& k) { k.ayarDegisti(); });
  else
    HataKancalari::arkaplanda(_planBilgisiAl());
  notifyListeners();
  co_return std::nullopt;
}

// Replaces `hesaplar` with the server's list and prunes local grants the server no longer knows.
// Entries without a numeric id are skipped. Runs only on a direct hub connection while online.
QCoro::Task<void> HostServisi::_hesapDurumuAl() {
  if (!hub || durum != HostDurum::cevrimici) co_return;
  try {
    const ordered_json r = co_await hub->invoke(Y::HesapDurumu, argumanlar());
    if (!JsonOku::dogruMu(r, "basarili")) co_return;
    const ordered_json* liste = JsonOku::alan(r, "hesaplar");
    // A reply without an array leaves both the list and the store as they were.
    if (!liste || !liste->is_array()) co_return;
    QList<YetkiliHesap> yeni;
    std::set<qint64> idler;
    for (const ordered_json& e : *liste) {
      const std::optional<qint64> id = JsonOku::tamsayi(e, "musteriId");
      if (!id) continue;
      yeni.append({*id, JsonOku::metin(e, "eposta").value_or(QString())});
      idler.insert(*id);
    }
    hesaplar = yeni;
    co_await _yetkiliYukle();
    // Uses the ids just read: a store holding 5 and 7, with the server listing only 7, keeps only
    // 7.
    co_await yetkililer->sunucuylaBudama(idler);
    notifyListeners();
  } catch (...) {
    // Best effort: the previous view stays.
  }
}

QCoro::Task<void> HostServisi::_planBilgisiAl() {
  if (!hub || durum != HostDurum::cevrimici) co_return;
  try {
    const ordered_json r = co_await hub->invoke(Y::PlanBilgisi, argumanlar());
    // Only an object reply replaces `plan`.
    if (!r.is_object()) co_return;
    plan = PlanOzet::json(r);
    notifyListeners();
  } catch (...) {
    // Best effort: the previous plan stays.
  }
}

// ---------------------------------------------------------------- the in-session grant

bool HostServisi::kisitsizIstenebilir() {
  // The grant can be offered only to a session signed in with an account, which has not received
  // it yet and is not unattended.
  if (!aktifOturum || !aktifOturum->hesapMi || aktifOturum->kisitsizVerildi || aktifOturum->katilimsiz) return false;
  // It also needs platform support, and in the system process channel mode.
  return yetenekler().kisitsizDestegi && (!ayarlar.sistem || kanalKipi);
}

// In interface mode the request is forwarded and the result arrives later with the mirrored
// status. Directly, `kisitsizIsleniyor` stops a second press from starting a parallel call while
// one is pending.
QCoro::Task<void> HostServisi::kisitsizIzinVer() {
  if (_arayuz) {
    if (aktifOturum) _kanalaYolla([id = aktifOturum->oturum](ArayuzKanalIstemci& k) { k.kisitsizVer(id); });
    co_return;
  }
  if (!aktifOturum || !hub || kisitsizIsleniyor) co_return;
  // Captured so that results after the awaits are applied only if this same session is still the
  // active one.
  const QString oturum = aktifOturum->oturum;
  kisitsizIsleniyor = true;
  notifyListeners();
  std::optional<QString> hata;
  QString ek;
  try {
    const ordered_json r = co_await hub->invoke(Y::KisitsizErisimVer, argumanlar(oturum));
    const std::optional<qint64> id = JsonOku::tamsayi(r, "musteriId");
    if (JsonOku::dogruMu(r, "basarili") && id) {
      const QString eposta = mesajOf(r);
      ek = co_await _yetkiVer(*id, eposta);
      if (aktifOturum && aktifOturum->oturum == oturum) {
        aktifOturum->kisitsizVerildi = true;
        aktifOturum->yetkiHesapId = id;
        aktifOturum->yetkiEposta = eposta;
      }
    } else {
      const QString m = mesajOf(r);
      hata = m.isEmpty() ? t("Erişim yetkisi verilemedi.") : m;
    }
  } catch (...) {
    hata = t("Sunucuya ulaşılamadı; erişim yetkisi verilemedi.");
  }
  // Failures are reported against the session id.
  if (hata) hataBildir(QStringLiteral("Katilimsiz"), *hata, std::nullopt, oturum);
  kisitsizIsleniyor = false;
  // The viewer is told the outcome only if a session object exists and the same session is still
  // active.
  if (_oturum && aktifOturum && aktifOturum->oturum == oturum)
    _oturum->kisitsizSonucGonder(!hata, hata ? *hata
                                             : t("Hesabınıza bu cihazda erişim yetkisi verildi: bundan sonra parola ve onay "
                                                 "sormadan bağlanabilirsiniz.{0}",
                                                 {ek}));
  // The host's own notice is set whether or not the viewer could be told.
  mesaj = hata ? *hata : t("Erişim yetkisi verildi.{0}", {ek});
  notifyListeners();
}

void HostServisi::kisitsizReddet() {
  if (_arayuz) {
    // The mirrored request is cleared at once, before the refusal reaches the system process, so
    // the prompt goes away immediately.
    _yansima.kisitsizIsteyen.reset();
    notifyListeners();
    if (aktifOturum) _kanalaYolla([id = aktifOturum->oturum](ArayuzKanalIstemci& k) { k.kisitsizRed(id); });
    return;
  }
  // Directly, the viewer learns of the refusal through the session object.
  if (_oturum) _oturum->kisitsizSonucGonder(false, t("Karşı taraf erişim yetkisi vermeyi reddetti."));
  notifyListeners();
}
