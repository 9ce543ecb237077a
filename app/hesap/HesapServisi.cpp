/*
 * Manages the portal account session: sign-in by password or through the system browser, storing
 * the session in depo, refreshing the access token before it expires, and reloading the device,
 * address-book, session and plan lists. Authorized calls go through _gonder, which first awaits
 * belirtec. belirtec returns the current token or joins the single shared refresh held in
 * _yenileme, and a 401 answer signs out. Every coroutine captures the shared _canli flag and
 * checks it after each await, so work resumed after destruction stops without touching members.
 * _oturumNesli is bumped on each sign-in and sign-out, so a refresh answer from an older session
 * is dropped.
 */
#include "hesap/HesapServisi.h"

#include "protokol/JsonOku.h"

#include "cekirdek/HataKancalari.h"
#include "cekirdek/Http.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/KullaniciHatasi.h"
#include "cekirdek/Saat.h"
#include "cekirdek/SunucuYaniti.h"
#include "cekirdek/TarayiciAcici.h"
#include "dil/Dil.h"
#include "hesap/Bekleme.h"
#include "hesap/GirisDinleyici.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <sodium.h>

using Json = nlohmann::ordered_json;

namespace {

const QString oturumAnahtari = QStringLiteral("portal-oturumu");
const QString epostaAnahtari = QStringLiteral("son-eposta");
constexpr qint64 yenilemePayiMs = 300'000;  // refresh this long before expiry
constexpr qint64 yenilemesizSureMs = 3'600'000;  // grace of a session without refresh token

// Portal requests have no time limit of their own; this only bounds a dead connection.
constexpr std::chrono::milliseconds istekSiniri = std::chrono::hours(24);

// Strips every trailing slash, so the paths appended later start with exactly one.
QString sonEgiksiz(QString s) {
  while (s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s;
}

// Initializes libsodium once, on first use, before drawing n random bytes.
QByteArray rastgele(int n) {
  static const bool hazir = sodium_init() >= 0;
  Q_UNUSED(hazir);
  QByteArray b(n, '\0');
  randombytes_buf(b.data(), size_t(n));
  return b;
}

// Unpadded base64url, the form used for the verifier, challenge and state values of the browser
// sign-in.
QString base64Url(const QByteArray& b) {
  return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray sha256(const QByteArray& b) {
  QByteArray ozet(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(ozet.data()),
                     reinterpret_cast<const unsigned char*>(b.constData()), quint64(b.size()));
  return ozet;
}

// An answer counts as successful only when it has a "success" key that JsonDosya::dogruMu accepts.
bool basarili(const Json& zarf) {
  const auto i = zarf.find("success");
  return i != zarf.end() && JsonDosya::dogruMu(*i);
}

// A missing "data" key gives JSON null.
Json veri(const Json& zarf) {
  const auto i = zarf.find("data");
  return i == zarf.end() ? Json() : *i;
}

std::optional<QString> mesaj(const Json& zarf) { return JsonOku::metin(zarf, "message"); }

// null reads as an empty list and anything but an array throws. Each element is read with T::json,
// and a throw there aborts the whole list.
template <typename T>
QList<T> listeOku(const Json& j) {
  QList<T> l;
  if (j.is_null()) return l;
  if (!j.is_array()) throw std::runtime_error("FormatException: liste bekleniyordu");
  for (const Json& e : j) l.append(T::json(e));
  return l;
}

}  // namespace

// Trailing slashes are removed from the server address once here. The browser opener, clock and
// timer source start as the system ones.
HesapServisi::HesapServisi(QString s, DpapiDepo d, QObject* ust)
    : QObject(ust),
      sunucu(sonEgiksiz(std::move(s))),
      depo(std::move(d)),
      tarayiciAc([](const QString& adres) { return TarayiciAcici::ac(adres); }),
      _saat(&Saat::sistem()),
      _zamanlayiciKaynagi(&Zamanlayici::sistem()) {}

// Clearing the shared flag first tells every suspended coroutine, each holding its own copy of
// _canli, to stop after its next await. Then the refresh timer and any browser listener are shut
// down.
HesapServisi::~HesapServisi() {
  *_canli = false;
  _zamanlayici.reset();
  if (_dinleyici) _dinleyici->kapat();
}

void HesapServisi::notifyListeners() { emit degisti(); }

// User-facing errors pass through unchanged. HTTP socket or lookup failures become the generic
// unreachable message, and any other text loses its "...Exception: " prefix before
// baglantiHatasiCoz maps it.
QString HesapServisi::_hataMetni(const std::exception& e) const {
  if (const auto* k = dynamic_cast<const KullaniciHatasi*>(&e)) return k->mesaj();
  const QString ham = QString::fromUtf8(e.what());
  if (dynamic_cast<const HttpHatasi*>(&e) &&
      (ham.startsWith(QLatin1String("SocketException")) || ham.startsWith(QLatin1String("Failed host lookup"))))
    return t("Sunucuya ulaşılamadı.");
  static const QRegularExpression onek(QStringLiteral("^\\w*Exception: "));
  QString metin = ham;
  metin.remove(onek);
  return baglantiHatasiCoz(metin, sunucuAdi(sunucu)).metin;
}

// ---------------------------------------------------------------- requests

QCoro::Task<HesapServisi::Yanit> HesapServisi::_istek(QByteArray yontem, QString yol, QByteArray govde,
                                                      std::optional<QString> belirtec) {
  // Every portal path lives under /api/portal/ on the configured server.
  const QUrl url(sunucu + QStringLiteral("/api/portal/") + yol);
  Http::Basliklar basliklar;
  basliklar.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  basliklar.append(qMakePair(QByteArray("Accept-Language"), Dil::kod().toUtf8()));
  // The bearer credential is added only when a token is given; _yetkisizGonder passes none.
  if (belirtec) basliklar.append(qMakePair(QByteArray("Authorization"), "Bearer " + belirtec->toUtf8()));
  const HttpYanit y = co_await Http::istek(Http::ag(), yontem, url, basliklar, govde, istekSiniri);
  Yanit sonuc;
  sonuc.durum = y.durum;
  sonuc.govde = y.govde;
  co_return sonuc;
}

QCoro::Task<HesapServisi::Yanit> HesapServisi::_yetkisizGonder(QString yol, Json govde) {
  const QByteArray veri = QByteArray::fromStdString(govde.dump());
  const std::optional<QString> yok;
  Yanit y = co_await _istek(QByteArray("POST"), yol, veri, yok);
  // Unauthenticated calls keep the raw status and body next to the parsed envelope, so callers can
  // inspect both.
  y.zarf = apiGovdesi(y.durum, y.govde);
  co_return y;
}

// Throws KullaniciHatasi when there is no usable token and signs out on a 401. Otherwise it
// returns the envelope's data through apiVerisi, with a generic failure text as the default.
QCoro::Task<Json> HesapServisi::_gonder(QByteArray yontem, QString yol, std::optional<Json> govde) {
  auto canli = _canli;
  const std::optional<QString> belirtec = co_await this->belirtec();
  // Checked again after each await, because the service may have been destroyed while suspended.
  if (!*canli) throw std::runtime_error("the account service was closed");
  if (!belirtec) throw KullaniciHatasi(t("Oturumunuz sona erdi; yeniden giriş yapın."));
  const QByteArray veri = govde ? QByteArray::fromStdString(govde->dump()) : QByteArray();
  const Yanit y = co_await _istek(yontem, yol, veri, belirtec);
  if (!*canli) throw std::runtime_error("the account service was closed");
  // A 401 means the server rejected the token, so the local session is ended before the error is
  // raised.
  if (y.durum == 401) {
    co_await cikisYap();
    throw KullaniciHatasi(t("Oturumunuz sona erdi; yeniden giriş yapın."));
  }
  const Json zarf = apiGovdesi(y.durum, y.govde);
  const QString varsayilan = t("İşlem yapılamadı.");
  Json sonuc = apiVerisi(zarf, varsayilan);
  co_return sonuc;
}

QCoro::Task<Json> HesapServisi::_getir(QString yol) {
  const std::optional<Json> govde;
  co_return co_await _gonder(QByteArray("GET"), yol, govde);
}

// ---------------------------------------------------------------- session

QCoro::Task<std::optional<QString>> HesapServisi::belirtec() {
  // With more than yenilemePayiMs (five minutes) left, the token is returned directly. With 10
  // minutes left the token comes back at once; with 3 minutes left a refresh is started or joined.
  if (!oturum) co_return std::nullopt;
  const qint64 kalanMs = _saat->simdi().msecsTo(oturum->expiration);
  if (kalanMs > yenilemePayiMs) {
    // A copy: GCC 12 moves from the operand of co_return.
    const std::optional<QString> gecerli = oturum->token;
    co_return gecerli;
  }
  // Without a refresh token, a session more than an hour past expiry is given up. Within that hour
  // the old token itself is offered to the "yenile" endpoint.
  if (!oturum->yenilemeBelirteci && kalanMs < -yenilemesizSureMs) {
    co_await cikisYap();
    co_return std::nullopt;
  }
  // Every caller waits for the one refresh in progress.
  std::shared_ptr<Bekleme> b = _yenileme;
  // The first caller creates the shared Bekleme and starts the refresh in the background; later
  // callers find it in _yenileme and just wait.
  if (!b) {
    b = std::make_shared<Bekleme>();
    _yenileme = b;
    HataKancalari::arkaplanda(_yenilemeyiYurut(b));
  }
  auto canli = _canli;
  const std::optional<QString> sonuc = co_await Bekleme::bekle(b);
  // A failed refresh completes with nullopt. On success the new token is read from the session
  // that _oturumAc installed.
  if (!*canli || !sonuc || !oturum) co_return std::nullopt;
  const std::optional<QString> yenisi = oturum->token;
  co_return yenisi;
}

// Exceptions are turned into failure so every waiter is released; the value "1" only signals
// success.
QCoro::Task<void> HesapServisi::_yenilemeyiYurut(std::shared_ptr<Bekleme> b) {
  auto canli = _canli;
  bool tamam = false;
  try {
    tamam = co_await _yenile();
  } catch (const std::exception&) {
    tamam = false;
  }
  if (!*canli) co_return;
  // Cleared only if it is still this refresh, so a newer refresh started in the meantime is not
  // dropped.
  if (_yenileme == b) _yenileme.reset();
  b->tamamla(tamam ? std::optional<QString>(QStringLiteral("1")) : std::optional<QString>());
}

// Uses the app refresh endpoint with the refresh token, or the plain one with the current token.
// Returns true only when a new session was installed.
QCoro::Task<bool> HesapServisi::_yenile() {
  if (!oturum) co_return false;
  Json govde = Json::object();
  QString yol;
  if (oturum->yenilemeBelirteci) {
    yol = QStringLiteral("uygulama-yenile");
    govde["belirtec"] = oturum->yenilemeBelirteci->toStdString();
  } else {
    yol = QStringLiteral("yenile");
    govde["belirtec"] = oturum->token.toStdString();
  }
  auto canli = _canli;
  const quint64 nesil = _oturumNesli;
  Yanit y;
  std::optional<HesapOturumu> yeni;
  try {
    y = co_await _yetkisizGonder(yol, govde);
    if (basarili(y.zarf)) yeni = HesapOturumu::json(veri(y.zarf));
  } catch (const std::exception&) {
    co_return false;  // no connection, unreadable answer: the session stays
  }
  if (!*canli) co_return false;
  // Signed out (or in again) meanwhile: this answer must not bring the old session back, nor end the new one.
  if (_oturumNesli != nesil) co_return false;
  if (yeni) {
    QCoro::Task<void> ac = _oturumAc(*yeni);
    co_await std::move(ac);
    co_return true;
  }
  // Any other rejection, neither 429 nor a 5xx status, ends the session. Those temporary failures
  // keep the session for another try.
  if (y.durum != 429 && y.durum < 500) co_await cikisYap();
  co_return false;
}

// Bumps the generation and installs the session. It stores the session only when beniHatirla is
// set, and otherwise deletes any stored copy, before rescheduling the refresh timer.
QCoro::Task<void> HesapServisi::_oturumAc(HesapOturumu o) {
  ++_oturumNesli;
  oturum = o;
  try {
    if (beniHatirla) {
      const QByteArray icerik = QByteArray::fromStdString(o.json().dump());
      co_await depo.yaz(oturumAnahtari, icerik);
    } else {
      co_await depo.sil(oturumAnahtari);
    }
  } catch (const std::exception&) {
    // The session works for this run even when the disk refuses it.
  }
  _zamanla();
  notifyListeners();
}

// Schedules a refresh five minutes before expiry, or at once if that moment has passed: with 60
// minutes left the timer fires after 55. Replacing _zamanlayici drops any earlier timer, and the
// callback calls belirtec, which performs the refresh.
void HesapServisi::_zamanla() {
  _zamanlayici.reset();
  if (!oturum) return;
  qint64 ms = _saat->simdi().msecsTo(oturum->expiration) - yenilemePayiMs;
  if (ms < 0) ms = 0;
  auto canli = _canli;
  _zamanlayici = _zamanlayiciKaynagi->sonra(ms, [this, canli] {
    if (!*canli) return;
    HataKancalari::arkaplanda([](HesapServisi* h) -> QCoro::Task<void> { co_await h->belirtec(); }(this));
  });
}

// Runs _baslat once. Every caller, including later ones, awaits the same Bekleme, so startup is
// shared and never repeated.
QCoro::Task<void> HesapServisi::baslat() {
  if (!_baslangic) {
    auto b = std::make_shared<Bekleme>();
    _baslangic = b;
    HataKancalari::arkaplanda([](HesapServisi* h, std::shared_ptr<Bekleme> b) -> QCoro::Task<void> {
      auto canli = h->_canli;
      co_await h->_baslat();
      // Waiters are released only while the service still exists.
      if (*canli) b->tamamla(QString());
    }(this, b));
  }
  std::shared_ptr<Bekleme> b = _baslangic;
  co_await Bekleme::bekle(b);
}

// Loads the remembered e-mail, then the stored session. A read failure or an unreadable session
// deletes the stored copy and marks the service ready without a session. A readable session is
// installed, checked through belirtec (which may refresh it), and only then are the lists loaded.
QCoro::Task<void> HesapServisi::_baslat() {
  auto canli = _canli;
  try {
    const std::optional<QByteArray> e = co_await depo.oku(epostaAnahtari);
    if (e) sonEposta = QString::fromUtf8(*e);
  } catch (const std::exception&) {
  }
  if (!*canli) co_return;
  std::optional<QByteArray> ham;
  bool okunamadi = false;
  try {
    ham = co_await depo.oku(oturumAnahtari);
  } catch (const std::exception&) {
    okunamadi = true;
  }
  if (!*canli) co_return;
  // Nothing stored and no read error: the service is ready with no session.
  if (!ham && !okunamadi) {
    hazir = true;
    notifyListeners();
    co_return;
  }
  std::optional<HesapOturumu> o;
  if (ham) {
    try {
      const Json j = Json::parse(ham->begin(), ham->end());
      o = HesapOturumu::json(j);
    } catch (const std::exception&) {
    }
  }
  if (!o) {
    try {
      co_await depo.sil(oturumAnahtari);
    } catch (const std::exception&) {
    }
    hazir = true;
    notifyListeners();
    co_return;
  }
  // The session is installed directly rather than through _oturumAc, so it is not written back to
  // the store.
  ++_oturumNesli;
  oturum = o;
  hazir = true;
  notifyListeners();
  const std::optional<QString> b = co_await belirtec();
  if (!*canli) co_return;
  if (b) {
    _zamanla();
    notifyListeners();
    co_await tazele();
  }
}

// The e-mail is trimmed but the password is sent as typed. Returns an error text, or nullopt on
// success.
QCoro::Task<std::optional<QString>> HesapServisi::girisYap(QString eposta, QString sifre, bool beniHatirla) {
  Json govde = Json::object();
  govde["email"] = eposta.trimmed().toStdString();
  govde["sifre"] = sifre.toStdString();
  govde["uygulama"] = true;
  QCoro::Task<std::optional<QString>> giris = _oturumIste(QStringLiteral("giris"), govde, beniHatirla);
  co_return co_await std::move(giris);
}

// Returns nullopt on success; otherwise it returns the portal's message, a generic text, or the
// translated exception.
QCoro::Task<std::optional<QString>> HesapServisi::_oturumIste(QString yol, Json govde, bool hatirla) {
  std::optional<QString> sonuc;
  std::optional<HesapOturumu> o;
  auto canli = _canli;
  try {
    const Yanit y = co_await _yetkisizGonder(yol, govde);
    if (basarili(y.zarf)) {
      o = HesapOturumu::json(veri(y.zarf));
    } else {
      sonuc = mesaj(y.zarf);
      if (!sonuc) sonuc = t("Giriş yapılamadı.");
    }
  } catch (const std::exception& e) {
    sonuc = _hataMetni(e);
  }
  // A session is installed only while the service is still alive.
  if (o && *canli) {
    QCoro::Task<void> tamam = _girisTamam(*o, hatirla);
    co_await std::move(tamam);
  }
  co_return sonuc;
}

// Records the remember choice and stores or forgets the last e-mail to match. It then installs the
// session and starts a list reload without waiting for it.
QCoro::Task<void> HesapServisi::_girisTamam(HesapOturumu o, bool hatirla) {
  beniHatirla = hatirla;
  try {
    if (hatirla) {
      sonEposta = o.email;
      const QByteArray e = o.email.toUtf8();
      co_await depo.yaz(epostaAnahtari, e);
    } else {
      sonEposta.reset();
      co_await depo.sil(epostaAnahtari);
    }
  } catch (const std::exception&) {
  }
  QCoro::Task<void> ac = _oturumAc(o);
  co_await std::move(ac);
  HataKancalari::arkaplanda(tazele());
}

// Local state is cleared and the generation bumped before the store is awaited, so a refresh in
// flight sees the change and cannot bring the session back.
QCoro::Task<void> HesapServisi::cikisYap() {
  if (oturum && oturum->yenilemeBelirteci) {
    Json govde = Json::object();
    govde["belirtec"] = oturum->yenilemeBelirteci->toStdString();
    // Not awaited: the local sign-out does not depend on the portal's answer.
    HataKancalari::arkaplanda([](HesapServisi* h, Json g) -> QCoro::Task<void> {
      try {
        co_await h->_yetkisizGonder(QStringLiteral("uygulama-cikis"), g);
      } catch (const std::exception&) {
      }
    }(this, govde));
  }
  _zamanlayici.reset();
  ++_oturumNesli;
  oturum.reset();
  // The plan and lists are cleared so nothing of the old account remains visible.
  planAd.reset();
  cihazlar.clear();
  adresDefteri.clear();
  oturumlarim.clear();
  auto canli = _canli;
  try {
    co_await depo.sil(oturumAnahtari);
  } catch (const std::exception&) {
  }
  if (!*canli) co_return;
  notifyListeners();
}

// ---------------------------------------------------------------- lists

namespace {

// The four answers of one reload, filled as they arrive.
struct Toplama {
  // Raw data of each list, written by its fetcher through a pointer; the shared_ptr keeps these
  // slots alive until all four fetches end.
  Json cihazlar, adresler, oturumlar, plan;
  // Only the first error among the three lists whose failure counts is kept.
  std::optional<QString> ilkHata;
  // Counts down as each fetch ends; the fetch that reaches zero releases bitti.
  int kalan = 4;
  std::shared_ptr<Bekleme> bitti = std::make_shared<Bekleme>();
};

}  // namespace

// Starts the four GETs in parallel and waits for all of them. On a fetch error hata is set and the
// previous lists are kept; otherwise the lists are parsed and replaced, and a parse error also
// sets hata.
QCoro::Task<void> HesapServisi::tazele() {
  if (!oturum) co_return;
  yukleniyor = true;
  hata.reset();
  notifyListeners();
  auto canli = _canli;

  auto top = std::make_shared<Toplama>();
  const auto getir = [](HesapServisi* h, std::shared_ptr<Toplama> top, QString yol, Json* hedef,
                        bool hataBos) -> QCoro::Task<void> {
    auto canli = h->_canli;
    std::optional<QString> hataMetni;
    try {
      *hedef = co_await h->_getir(yol);
    } catch (const std::exception& e) {
      if (*canli) hataMetni = h->_hataMetni(e);
    }
    if (hataMetni) {
      // The sessions list (hataBos) treats a failure as an empty result instead of an error.
      if (hataBos)
        *hedef = Json();
      else if (!top->ilkHata)
        top->ilkHata = hataMetni;
    }
    // Every fetch decrements the counter whether it succeeded or not, so the wait always ends.
    if (--top->kalan == 0) top->bitti->tamamla(QString());
  };
  HataKancalari::arkaplanda(getir(this, top, QStringLiteral("cihazlar"), &top->cihazlar, false));
  HataKancalari::arkaplanda(getir(this, top, QStringLiteral("adres-defteri"), &top->adresler, false));
  HataKancalari::arkaplanda(getir(this, top, QStringLiteral("oturumlarim"), &top->oturumlar, true));
  HataKancalari::arkaplanda(getir(this, top, QStringLiteral("planim"), &top->plan, false));
  co_await Bekleme::bekle(top->bitti);
  if (!*canli) co_return;

  if (top->ilkHata) {
    hata = top->ilkHata;
  } else {
    try {
      cihazlar = listeOku<HesapCihazi>(top->cihazlar);
      adresDefteri = listeOku<AdresKaydi>(top->adresler);
      oturumlarim = listeOku<SonOturum>(top->oturumlar);
      std::optional<QString> ad;
      // The plan name is read from data.plan.ad; any other shape leaves planAd empty.
      if (top->plan.is_object()) {
        const auto plan = top->plan.find("plan");
        if (plan != top->plan.end() && plan->is_object()) {
          const auto a = plan->find("ad");
          if (a != plan->end() && a->is_string()) ad = QString::fromStdString(a->get<std::string>());
        }
      }
      planAd = ad;
    } catch (const std::exception& e) {
      hata = _hataMetni(e);
    }
  }
  yukleniyor = false;
  notifyListeners();
}

// Returns the pairing code when the answer has a string "kod". On failure hata carries the message
// and kod is empty.
QCoro::Task<HesapServisi::EslemeKodu> HesapServisi::eslemeKoduAl() {
  EslemeKodu sonuc;
  const std::optional<Json> bos;
  try {
    const Json d = co_await _gonder(QByteArray("POST"), QStringLiteral("cihaz-esleme-kodu"), bos);
    if (d.is_object()) {
      const auto k = d.find("kod");
      if (k != d.end() && k->is_string()) sonuc.kod = QString::fromStdString(k->get<std::string>());
    }
  } catch (const std::exception& e) {
    sonuc.hata = _hataMetni(e);
    sonuc.kod.reset();
  }
  co_return sonuc;
}

// ---------------------------------------------------------------- address book

std::optional<AdresKaydi> HesapServisi::adresKaydi(const QString& numara) const {
  // Linear search; the first entry with this device number wins.
  for (const AdresKaydi& a : adresDefteri)
    if (a.cihazNo == numara) return a;
  return std::nullopt;
}

// Absent optional texts are sent as JSON null. After a successful save the lists are reloaded
// before nullopt is returned, while an error returns its text without a reload.
QCoro::Task<std::optional<QString>> HesapServisi::adresKaydet(QString cihazNo, bool favori, qint64 id,
                                                              std::optional<QString> takmaAd,
                                                              std::optional<QString> grup,
                                                              std::optional<QString> not_) {
  const auto metin = [](const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(); };
  Json govde = Json::object();
  govde["id"] = id;
  govde["cihazNo"] = cihazNo.toStdString();
  govde["takmaAd"] = metin(takmaAd);
  govde["grup"] = metin(grup);
  govde["not"] = metin(not_);
  govde["favori"] = favori;
  std::optional<Json> g = govde;
  std::optional<QString> sonuc;
  auto canli = _canli;
  try {
    co_await _gonder(QByteArray("POST"), QStringLiteral("adres-defteri"), g);
  } catch (const std::exception& e) {
    sonuc = _hataMetni(e);
  }
  if (sonuc || !*canli) co_return sonuc;
  co_await tazele();
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> HesapServisi::adresSil(qint64 id) {
  const std::optional<Json> bos;
  const QString yol = QStringLiteral("adres-defteri/") + QString::number(id);
  std::optional<QString> sonuc;
  auto canli = _canli;
  try {
    co_await _gonder(QByteArray("DELETE"), yol, bos);
  } catch (const std::exception& e) {
    sonuc = _hataMetni(e);
  }
  if (sonuc || !*canli) co_return sonuc;
  co_await tazele();
  co_return std::nullopt;
}

// A device that is not in the book gets a new entry with id 0 and no texts. An existing entry has
// its id and texts sent again, so only the favourite flag changes.
QCoro::Task<std::optional<QString>> HesapServisi::favoriAyarla(QString numara, bool favori) {
  const std::optional<AdresKaydi> kayit = adresKaydi(numara);
  if (!kayit) {
    const qint64 yeniId = 0;
    const std::optional<QString> yok;
    co_return co_await adresKaydet(numara, favori, yeniId, yok, yok, yok);
  }
  const qint64 id = kayit->id;
  const std::optional<QString> takmaAd = kayit->takmaAd, grup = kayit->grup, not_ = kayit->not_;
  co_return co_await adresKaydet(numara, favori, id, takmaAd, grup, not_);
}

// ---------------------------------------------------------------- browser sign-in

bool HesapServisi::tarayiciBekliyor() const { return _bekleyenKod != nullptr; }

// Empty unless a listener exists and is bound.
std::optional<quint16> HesapServisi::dinleyiciPortu() const {
  if (!_dinleyici || !_dinleyici->dinliyor()) return std::nullopt;
  return _dinleyici->port();
}

QCoro::Task<bool> HesapServisi::tarayiciyiYenidenAc() {
  // Fails when no browser address has been built yet or no opener is set.
  if (!_tarayiciAdresi || !tarayiciAc) co_return false;
  co_return tarayiciAc(*_tarayiciAdresi);
}

// Completing with nullopt wakes the browser sign-in, which then ends without a session.
void HesapServisi::tarayiciGirisiniIptal() {
  if (_bekleyenKod && !_bekleyenKod->bitti) _bekleyenKod->tamamla(std::nullopt);
}

// The callback is cleared and deletion is deferred to the event loop, since the listener's own
// queued callback may still be on the stack.
void HesapServisi::_dinleyiciyiKapat() {
  if (!_dinleyici) return;
  _dinleyici->kapat();
  _dinleyici->kabulEdildi = nullptr;
  _dinleyici.release()->deleteLater();
}

// Only one browser sign-in runs at a time; a second call returns nullopt at once. After the
// attempt, the listener, the _bekleyenKod marker and the stored browser address are cleared.
QCoro::Task<std::optional<QString>> HesapServisi::tarayicilaGiris(bool hatirla) {
  if (_bekleyenKod) co_return std::nullopt;
  auto kod = std::make_shared<Bekleme>();
  _bekleyenKod = kod;
  notifyListeners();
  auto canli = _canli;
  const std::optional<QString> sonuc = co_await _tarayicilaGiris(hatirla, kod);
  // If the service is gone, its members are not touched.
  if (!*canli) co_return sonuc;
  _dinleyiciyiKapat();
  _bekleyenKod.reset();
  _tarayiciAdresi.reset();
  notifyListeners();
  co_return sonuc;
}

QCoro::Task<std::optional<QString>> HesapServisi::_tarayicilaGiris(bool hatirla, std::shared_ptr<Bekleme> kod) {
  auto canli = _canli;
  std::optional<QString> sonuc;
  std::optional<Json> kodGeldi;
  try {
    // A 48-byte random verifier, its SHA-256 challenge and a 24-byte state, all in unpadded
    // base64url. Only the challenge and the state go into the browser address; the verifier is
    // sent later with the code.
    const QString dogrulayici = base64Url(rastgele(48));
    const QString meydan = base64Url(sha256(dogrulayici.toLatin1()));
    const QString durum = base64Url(rastgele(24));

    _dinleyici = std::make_unique<GirisDinleyici>(durum, _donusSayfasi().toUtf8());
    // The accepted code completes the same Bekleme that cancel and timeout use. Whichever comes
    // first wins, because Bekleme ignores later completions.
    _dinleyici->kabulEdildi = [kod](std::optional<QString> k) { kod->tamamla(std::move(k)); };
    // A bind failure is raised as a socket HttpHatasi, so _hataMetni shows the unreachable
    // message.
    if (!_dinleyici->dinle()) throw HttpHatasi("SocketException: the loopback listener could not be bound");

    QUrl adres(sunucu + QStringLiteral("/uygulama-giris"));
    QUrlQuery sorgu;
    // The portal is given the loopback port so that the browser returns to this listener.
    sorgu.addQueryItem(QStringLiteral("port"), QString::number(_dinleyici->port()));
    sorgu.addQueryItem(QStringLiteral("durum"), durum);
    sorgu.addQueryItem(QStringLiteral("meydan"), meydan);
    sorgu.addQueryItem(QStringLiteral("yontem"), QStringLiteral("google"));
    adres.setQuery(sorgu);
    // Kept so the browser can be reopened with the same address.
    _tarayiciAdresi = adres.toString(QUrl::FullyEncoded);

    const bool acildi = co_await tarayiciyiYenidenAc();
    if (!*canli) co_return std::nullopt;
    if (!acildi) {
      sonuc = t("Tarayıcı açılamadı.");
    } else {
      // Waits at most tarayiciBeklemeMs, after which the timer completes with nullopt; destroying
      // the timer after the wait cancels it.
      std::unique_ptr<Zamanlayici::Kayit> sinir =
          _zamanlayiciKaynagi->sonra(tarayiciBeklemeMs, [kod] { kod->tamamla(std::nullopt); });
      const std::optional<QString> gelen = co_await Bekleme::bekle(kod);
      sinir.reset();
      if (!*canli) co_return std::nullopt;
      // Without a code (cancel or timeout) the call ends with nullopt and no session.
      if (gelen) {
        Json govde = Json::object();
        govde["kod"] = gelen->toStdString();
        govde["dogrulayici"] = dogrulayici.toStdString();
        kodGeldi = govde;
      }
    }
  } catch (const std::exception& e) {
    sonuc = _hataMetni(e);
  }
  // The code exchange runs outside the try block, so _oturumIste reports its errors itself.
  if (kodGeldi) {
    QCoro::Task<std::optional<QString>> giris = _oturumIste(QStringLiteral("uygulama-oturumu"), *kodGeldi, hatirla);
    sonuc = co_await std::move(giris);
  }
  co_return sonuc;
}

// Builds the page shown in the browser after a successful return, with a translated, HTML-escaped
// title and text.
QString HesapServisi::_donusSayfasi() {
  const QString baslik = t("Giriş tamam").toHtmlEscaped();
  const QString metin =
      t("{0} uygulamasında oturum açıldı. Bu sekmeyi kapatıp uygulamaya dönebilirsiniz.", {QStringLiteral("Zelvano")})
          .toHtmlEscaped();
  return QStringLiteral(
             "<!doctype html><html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title><style>"
             "html,body{margin:0;height:100%;}"
             "body{display:flex;align-items:center;justify-content:center;background:#f1f3f5;"
             "font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,\"Helvetica Neue\",Arial,sans-serif;color:#1f2933;}"
             ".kart{background:#fff;border-radius:16px;box-shadow:0 8px 30px rgba(0,0,0,.08);max-width:420px;"
             "width:calc(100% - 48px);padding:32px 24px;text-align:center;box-sizing:border-box;}"
             "h1{margin:0 0 12px;font-size:22px;}p{margin:0;font-size:15px;line-height:1.5;color:#52606d;}"
             "</style></head><body><div class=\"kart\"><h1>%1</h1><p>%2</p></div></body></html>")
      .arg(baslik, metin);
}
