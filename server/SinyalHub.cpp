/*
 * Relays a signalling protocol between hosts and viewers over WebSockets and keeps the session,
 * lockout and report bookkeeping behind it. muzakere hands out a connection token signed with a
 * per-process key, and soketKabul admits only a socket that shows a valid, unexpired token whose
 * id is not already open, creating a HubBaglantisi. cagri routes each incoming method name through
 * the _yontemler table; every method except the first four needs an identity, won by signing a
 * challenge with the device key or by an account access token. Sessions created by _baglantiIste
 * move through question, acceptance and signalling, and messages to an absent party are queued
 * against per-party and hub-wide byte limits (_giden). When a party drops, a grace timer runs
 * until it returns through _kimlikAl or _oturumaDon. _baglantilar, _varlik (device number to
 * presence connection) and _oturumlar are shared by all handlers and must be kept in step.
 */
#include "SinyalHub.h"

#include "Depo.h"
#include "GelenJson.h"
#include "Gunluk.h"
#include "HesapHizmeti.h"
#include "protokol/HubSozlesmesi.h"
#include "protokol/KimlikImzasi.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <sodium.h>

using json = HubKodlayici::json;
using KimlikTuru = HubBaglantisi::KimlikTuru;
using KT = KabaKuvvetKoruyucu::Tur;
using GelenJson::tamSayi;
namespace Yontem = HubSozlesmesi::Yontem;
namespace Olay = HubSozlesmesi::Olay;
namespace Kod = HubSozlesmesi::Kod;

namespace {

// Character limit for the reason codes passed to Reddet and Bitir.
constexpr int kodSiniri = 64;

// Argument `i` as a text of at most `sinir` characters.
std::optional<QString> metinArg(const json& a, std::size_t i, qsizetype sinir)
{
    // The index is checked first so that a[i] is never read past the end. Any failure (missing,
    // oversized or not readable as text by JsonOku::metin) gives nullopt, which callers treat as
    // an invalid argument.
    if (a.size() <= i)
        return std::nullopt;
    // Four bytes per character at most: a longer text is refused before decoding.
    if (a[i].is_string() && static_cast<qint64>(a[i].get_ref<const std::string&>().size()) > sinir * 4)
        return std::nullopt;
    // The length is counted in QString UTF-16 units, so a character outside the Basic Multilingual
    // Plane uses up two of the limit. With sinir 9, the byte check above already refuses more than
    // 36 bytes before any decoding.
    auto q = JsonOku::metin(a[i]);
    if (!q || q->size() > sinir)
        return std::nullopt;
    return q;
}

// Exactly nine ASCII digits. QChar comparison also rejects digits from other scripts, so
// "12345678a" and a nine-character Arabic-Indic number both fail.
bool dokuzRakam(const QString& s)
{
    if (s.size() != 9)
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Draws bayt bytes from libsodium and returns them as unpadded base64url. 16 bytes give 22
// characters and 32 bytes give 43.
QString rastgele(std::size_t bayt)
{
    std::vector<unsigned char> b(bayt);
    randombytes_buf(b.data(), b.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Uses the default standard base64 alphabet and aborts on any bad character. A non-Latin-1
// character becomes '?' in toLatin1 and so also fails.
std::optional<QByteArray> base64Coz(const QString& metin)
{
    const QByteArray g = metin.toLatin1();
    auto r = QByteArray::fromBase64Encoding(g, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

// The usual answer object: "basarili" is always present, and "mesaj" is added only when the text
// is non-empty.
json yanit(bool basarili, const QString& mesaj = {})
{
    json j;
    j["basarili"] = basarili;
    if (!mesaj.isEmpty())
        j["mesaj"] = mesaj.toStdString();
    return j;
}

// Shorthand for the UTF-8 std::string that the json library stores.
std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

// Each of the four limiters gets the clock, 60 000 ms and the matching per-minute setting.
SinyalHub::SinyalHub(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, HesapHizmeti& hesaplar, QObject* ust)
    : QObject(ust),
      _depo(depo),
      _saat(saat),
      _ayarlar(ayarlar),
      _hesaplar(hesaplar),
      _ice(saat, ayarlar),
      _koruyucu(saat, ayarlar),
      _istekSiniri(saat, 60'000, ayarlar.istekSiniriDakika),
      _kodSiniri(saat, 60'000, ayarlar.kodDenemeSiniriDakika),
      _raporKimlikSiniri(saat, 60'000, ayarlar.raporSiniriDakika),
      _raporAdresSiniri(saat, 60'000, ayarlar.raporAdresSiniriDakika)
{
    // The key is fresh for every hub object, so tokens issued by an earlier run fail _belirtecCoz.
    randombytes_buf(_muzakereAnahtari.data(), _muzakereAnahtari.size());
    // _giden is the hub-wide outgoing byte count. Connections reach it through the pointer in
    // HubBaglantiAyari, and session queues add to it in _karsiTarafa.
    _giden.sinir = ayarlar.azamiToplamGidenTampon;
    _depo.raporSinirlari(ayarlar.azamiRaporSatiri, ayarlar.azamiRaporBayti);
    // The bool is kimlikGerekli. Only the challenge, the two identity proofs and HataBildir may be
    // called by a connection without an identity, which cagri enforces.
    _yontemler = {
        {Yontem::KimlikSorusuAl, {&SinyalHub::_kimlikSorusuAl, false}},
        {Yontem::CihazKimlikDogrula, {&SinyalHub::_cihazKimlikDogrula, false}},
        {Yontem::IstemciKimlikDogrula, {&SinyalHub::_istemciKimlikDogrula, false}},
        {Yontem::HataBildir, {&SinyalHub::_hataBildir, false}},
        {Yontem::BaglantiIste, {&SinyalHub::_baglantiIste, true}},
        {Yontem::DogrulamaMesaji, {&SinyalHub::_dogrulamaMesaji, true}},
        {Yontem::Reddet, {&SinyalHub::_reddet, true}},
        {Yontem::Kabul, {&SinyalHub::_kabul, true}},
        {Yontem::Sinyal, {&SinyalHub::_sinyal, true}},
        {Yontem::Bitir, {&SinyalHub::_bitir, true}},
        {Yontem::OturumaDon, {&SinyalHub::_oturumaDon, true}},
        {Yontem::TelemetriGonder, {&SinyalHub::_telemetriGonder, true}},
        {Yontem::BaglantiTuruBildir, {&SinyalHub::_baglantiTuruBildir, true}},
        {Yontem::KotuyeKullanimBildir, {&SinyalHub::_kotuyeKullanimBildir, true}},
        {Yontem::RizaKaydet, {&SinyalHub::_rizaKaydet, true}},
        {Yontem::PlanBilgisi, {&SinyalHub::_planBilgisi, true}},
        {Yontem::HesapDurumu, {&SinyalHub::_hesapDurumu, true}},
        {Yontem::HesabaBagla, {&SinyalHub::_hesabaBagla, true}},
        {Yontem::HesapKoduSorgula, {&SinyalHub::_hesapKoduSorgula, true}},
        {Yontem::KisitsizErisimVer, {&SinyalHub::_kisitsizErisimVer, true}},
        {Yontem::HesapErisimiKaldir, {&SinyalHub::_hesapErisimiKaldir, true}},
    };
}

SinyalHub::~SinyalHub()
{
    // The map is copied and cleared first, so that if _baglantiKapandi runs during a delete, its
    // remove finds nothing and returns before touching sessions.
    const auto baglantilar = _baglantilar;
    _baglantilar.clear();
    for (HubBaglantisi* b : baglantilar) {
        b->disconnect(this);
        delete b;
    }
    // Closed ones waiting for their deferred delete count their bytes out here, while the count exists.
    for (HubBaglantisi* b : findChildren<HubBaglantisi*>(Qt::FindDirectChildrenOnly))
        delete b;
}

// Picks the text in the language the connection chose when it opened.
QString SinyalHub::_m(HubBaglantisi& b, Metin metin) const { return Metinler::metin(metin, b.dil()); }

// Error result naming the method in place of "{0}".
CagriSonucu SinyalHub::_gecersiz(HubBaglantisi& b, const char* yontem) const
{
    return CagriSonucu::hata(s(_m(b, Metin::GecersizArguman).replace(QStringLiteral("{0}"), QString::fromLatin1(yontem))));
}

// ---- negotiation and connections ----

// "<connection id>.<expiry ms>.<MAC>", the MAC over the first two parts.
QString SinyalHub::_belirtecYap(const QString& baglantiKimligi, qint64 son) const
{
    // The MAC is HMAC-SHA256 over "<id>.<decimal expiry>", cut to its first 16 of 32 bytes, which
    // gives 22 base64url characters. A 22-character id and a 13-digit expiry give a 59-character
    // token.
    const QByteArray govde = baglantiKimligi.toLatin1() + '.' + QByteArray::number(son);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(govde.constData()),
                           static_cast<unsigned long long>(govde.size()), _muzakereAnahtari.data());
    return QString::fromLatin1(govde + '.' +
                               QByteArray(reinterpret_cast<const char*>(mac), 16)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> SinyalHub::_belirtecCoz(const QString& belirtec) const
{
    // Long input is refused before splitting. Expiry is checked before the MAC so that stale
    // tokens cost no hashing.
    if (belirtec.size() > 128)
        return std::nullopt;
    const QStringList parcalar = belirtec.split(QLatin1Char('.'));
    if (parcalar.size() != 3)
        return std::nullopt;
    bool sayi = false;
    const qint64 son = parcalar[1].toLongLong(&sayi);
    // toLongLong fails on a non-number. An expiry equal to now already counts as expired.
    if (!sayi || son <= _saat.simdiMs())
        return std::nullopt;
    // The whole token is rebuilt and compared with the received one. The sizes are compared first
    // because sodium_memcmp compares a fixed length in constant time.
    const QByteArray beklenen = _belirtecYap(parcalar[0], son).toLatin1();
    const QByteArray gelen = belirtec.toLatin1();
    if (beklenen.size() != gelen.size() || sodium_memcmp(beklenen.constData(), gelen.constData(), size_t(gelen.size())) != 0)
        return std::nullopt;
    return parcalar[0];
}

// A null result means the connection cap was reached. Version 0 clients receive the token as
// connectionId, while version 1 and later receive the bare id plus the token. Either way the token
// is what soketKabul later reads from "id".
json SinyalHub::muzakere(int surum)
{
    // Only open connections count toward the cap. The token carries its own
    // expiry under the server's MAC, so a flood of negotiations reserves
    // nothing and cannot lock anyone out.
    if (static_cast<qint64>(_baglantilar.size()) >= _ayarlar.azamiBaglanti)
        return nullptr;
    // 16 random bytes, so the id is 22 characters long.
    const QString baglantiKimligi = rastgele(16);
    const QString belirtec = _belirtecYap(baglantiKimligi, _saat.simdiMs() + _ayarlar.muzakereOmruMs);

    json j;
    if (surum >= 1)
        j["negotiateVersion"] = 1;
    // The first protocol version connects with the connection id itself.
    j["connectionId"] = s(surum >= 1 ? baglantiKimligi : belirtec);
    if (surum >= 1)
        j["connectionToken"] = s(belirtec);
    json tasima;
    tasima["transport"] = "WebSockets";
    tasima["transferFormats"] = json::array({"Text"});
    j["availableTransports"] = json::array({tasima});
    return j;
}

void SinyalHub::soketKabul(std::unique_ptr<QWebSocket> soket, const QHostAddress& adres)
{
    const QUrlQuery sorgu(soket->requestUrl());
    const QString belirtec = sorgu.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    const std::optional<QString> cozulen = _belirtecCoz(belirtec);
    // A token opens one connection at a time.
    if (!cozulen || _baglantilar.contains(*cozulen)) {
        gunluk(QStringLiteral("hub: bilinmeyen bağlantı anahtarı, %1").arg(adres.toString()));
        // Closed once Qt has finished handing the socket over.
        QWebSocket* ws = soket.release();
        // The socket is released from the unique_ptr and closed on a later pass of the event loop.
        // deleteLater then owns it.
        QMetaObject::invokeMethod(
            ws,
            [ws]() {
                ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unknown connection token."));
                ws->deleteLater();
            },
            Qt::QueuedConnection);
        return;
    }
    const QString baglantiKimligi = *cozulen;

    // The header first: a query string ends up in proxy and access logs. A
    // browser's WebSocket cannot send headers, so the query still counts
    // when there is none.
    QString erisim;
    // The prefix match is case-sensitive, and mid(7) skips the 7 bytes of "Bearer ".
    const QByteArray yetki = soket->request().rawHeader("Authorization");
    if (yetki.startsWith("Bearer "))
        erisim = QString::fromUtf8(yetki.mid(7)).trimmed();
    if (erisim.isEmpty())
        erisim = sorgu.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    // The language comes from the "dil" query parameter.
    const Dil dil = Metinler::dilSec(sorgu.queryItemValue(QStringLiteral("dil")));
    // &_giden lets every connection add its unsent bytes to the hub-wide count.
    const HubBaglantiAyari ayar{_ayarlar.azamiMesaj,         _ayarlar.pingAraligiMs,
                                _ayarlar.istemciZamanAsimiMs, _ayarlar.elSikismaSuresiMs,
                                _ayarlar.azamiGidenTampon,    &_giden};
    // The hub is the parent, which is how the destructor's findChildren reaches connections that
    // are closed but not yet deleted.
    auto* b = new HubBaglantisi(std::move(soket), baglantiKimligi, adres, dil, erisim, _saat, ayar, *this, this);
    _baglantilar.insert(baglantiKimligi, b);
    connect(b, &HubBaglantisi::kapandi, this, &SinyalHub::_baglantiKapandi);
    connect(b, &HubBaglantisi::toplamTamponAsildi, this, &SinyalHub::_tamponAsildi);
    gunluk(QStringLiteral("hub: bağlantı %1 açıldı (%2)").arg(baglantiKimligi, b->adresMetni()));
    // A failed token leaves the connection open without an identity. The pseudo-number
    // "hesap:<id>" is not nine digits, so it never collides with a device number, and dokuzRakam
    // treats it as "no device". The display name falls back to the e-mail address when the trimmed
    // name is empty.
    if (!erisim.isEmpty()) {
        // A viewer signed in to an account speaks for the account instead of
        // proving a device identity; it may still prove one afterwards.
        if (const auto e = _hesaplar.erisimDogrula(erisim.toUtf8())) {
            b->hesapId = e->hesap.id;
            b->hesapAdi = e->hesap.ad.trimmed().isEmpty() ? e->hesap.eposta : e->hesap.ad.trimmed();
            b->kimlikTuru = KimlikTuru::istemci;
            b->cihazNo = QStringLiteral("hesap:%1").arg(e->hesap.id);
            gunluk(QStringLiteral("hub: bağlantı %1 hesap %2 ile").arg(baglantiKimligi).arg(e->hesap.id));
        } else {
            gunluk(QStringLiteral("hub: bağlantı %1 geçersiz erişim belirteciyle, hesapsız").arg(baglantiKimligi));
        }
    }
}

void SinyalHub::_baglantiKapandi(HubBaglantisi* b)
{
    // Zero removed means the closure was already handled (for example the destructor cleared the
    // map), so nothing is done twice.
    if (!_baglantilar.remove(b->kimlik()))
        return;
    // Presence is dropped only if it still points at this connection; a newer connection may have
    // taken the number over.
    if (!b->cihazNo.isEmpty() && _varlik.value(b->cihazNo) == b)
        _varlik.remove(b->cihazNo);
    for (Oturum* o : _oturumlar.baglantininOturumlari(b)) {
        if (o->istemci == b && !o->kabulEdildi) {
            // A request whose viewer is gone cannot be answered any more.
            _terkEdildiyse(*o);
            // The viewer pointer is cleared first so that _bitir does not send OturumBitti to the
            // closing connection.
            o->istemci = nullptr;
            _bitir(*o, Kod::IstemciBaglantisiKoptu);
            continue;
        }
        // Every other session, whether accepted or not, or a host's, gets a grace period instead
        // of ending.
        _donusBaslat(*o, o->host == b);
    }
    gunluk(QStringLiteral("hub: bağlantı %1 kapandı%2")
               .arg(b->kimlik(), b->cihazNo.isEmpty() ? QString() : QStringLiteral(" (") + b->cihazNo + u')'));
    // Deferred because this runs inside the connection's own kapandi signal.
    b->deleteLater();
}

void SinyalHub::_donusBaslat(Oturum& o, bool host)
{
    // Clearing the side makes _karsiTarafa queue messages for it until it returns.
    if (host)
        o.host = nullptr;
    else
        o.istemci = nullptr;
    Zamanlayici& z = host ? o.hostDonus : o.istemciDonus;
    const QString kimlik = o.kimlik;
    // The timer captures the session id, not the pointer, and looks the session up again because
    // it may already be gone. The Zamanlayici lives in the session and is cancelled when the
    // session is destroyed.
    z.kur(_saat, _ayarlar.donusSuresiMs, [this, kimlik, host]() {
        if (Oturum* x = _oturumlar.bul(kimlik))
            _bitir(*x, host ? Kod::HostBaglantisiKoptu : Kod::IstemciBaglantisiKoptu);
    });
}

CagriSonucu SinyalHub::cagri(HubBaglantisi& b, const std::string& yontem, const json& arg)
{
    // The reply carries the name only as trimmed by gunlukAlani.
    const auto it = _yontemler.find(yontem);
    if (it == _yontemler.end()) {
        // The name is the client's: not sent back whole.
        return CagriSonucu::hata("Unknown hub method '" + gunlukAlani(QString::fromStdString(yontem)).toStdString()
                                 + "'.");
    }
    if (it->second.kimlikGerekli && b.kimlikTuru == KimlikTuru::yok)
        return CagriSonucu::hata(s(_m(b, Metin::KimlikGerekli)));
    return (this->*(it->second.isleyici))(b, arg);
}

// ---- identity ----

CagriSonucu SinyalHub::_kimlikSorusuAl(HubBaglantisi& b, const json& a)
{
    // Exactly one argument, nine digits. The 43-character challenge is bound to this number and
    // expires at now + soruOmruMs. A new call replaces any earlier challenge on the connection.
    const auto no = metinArg(a, 0, 9);
    if (!no || !dokuzRakam(*no) || a.size() != 1)
        return CagriSonucu::hata(s(_m(b, Metin::GecersizCihazNo)));
    b.soru = rastgele(32);
    b.soruNo = *no;
    b.soruSonu = _saat.simdiMs() + _ayarlar.soruOmruMs;
    return CagriSonucu::ile(s(b.soru));
}

CagriSonucu SinyalHub::_cihazKimlikDogrula(HubBaglantisi& b, const json& a)
{
    return _kimlikDogrula(b, a, KimlikTuru::cihaz);
}

CagriSonucu SinyalHub::_istemciKimlikDogrula(HubBaglantisi& b, const json& a)
{
    return _kimlikDogrula(b, a, KimlikTuru::istemci);
}

CagriSonucu SinyalHub::_kimlikDogrula(HubBaglantisi& b, const json& a, KimlikTuru tur)
{
    // A malformed argument returns before the exchange below, so it leaves the challenge in place.
    const auto imza = metinArg(a, 0, 256);
    if (!imza || a.size() != 1)
        return _gecersiz(b, tur == KimlikTuru::cihaz ? Yontem::CihazKimlikDogrula : Yontem::IstemciKimlikDogrula);
    // The challenge is used up by any attempt.
    const QString soru = std::exchange(b.soru, QString());
    const QString no = std::exchange(b.soruNo, QString());
    if (soru.isEmpty() || _saat.simdiMs() >= b.soruSonu)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::SoruGecersiz)));

    const auto cihaz = _depo.cihaz(no);
    const auto imzaBaytlari = base64Coz(*imza);
    // Every precondition for crypto_sign_verify_detached (Ed25519) is checked first: a known
    // device, decodable signature bytes of exactly crypto_sign_BYTES, and a stored public key of
    // the right size.
    bool gecerli = cihaz && imzaBaytlari && imzaBaytlari->size() == crypto_sign_BYTES
                   && cihaz->acikAnahtar.size() == crypto_sign_PUBLICKEYBYTES;
    if (gecerli) {
        // The signed text is built by KimlikImzasi::imzaliMetin from the number and challenge.
        const std::string mesaj = KimlikImzasi::imzaliMetin(s(no), s(soru));
        gecerli = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(imzaBaytlari->constData()),
                                              reinterpret_cast<const unsigned char*>(mesaj.data()), mesaj.size(),
                                              reinterpret_cast<const unsigned char*>(cihaz->acikAnahtar.constData()))
                  == 0;
    }
    if (!gecerli) {
        gunluk(QStringLiteral("hub: kimlik doğrulanamadı %1 (%2)").arg(no, b.adresMetni()));
        return CagriSonucu::ile(yanit(false, _m(b, Metin::CihazKimligiDogrulanamadi)));
    }
    // The blocked state is revealed only after a valid signature, and the connection also gets
    // KimlikIptal.
    if (cihaz->engelli) {
        gunluk(QStringLiteral("hub: engelli cihaz %1 reddedildi").arg(no));
        b.olay(Olay::KimlikIptal);
        return CagriSonucu::ile(yanit(false, _m(b, Metin::CihazEngellendi)));
    }
    _kimlikAl(b, no, tur);
    return CagriSonucu::ile(yanit(true));
}

void SinyalHub::_kimlikAl(HubBaglantisi& b, const QString& cihazNo, KimlikTuru tur)
{
    // The old presence entry is dropped when this connection held it and now changes to another
    // number or to the viewer role.
    if (b.kimlikTuru == KimlikTuru::cihaz && _varlik.value(b.cihazNo) == &b && (tur != KimlikTuru::cihaz || b.cihazNo != cihazNo))
        _varlik.remove(b.cihazNo);
    b.kimlikTuru = tur;
    b.cihazNo = cihazNo;
    if (tur == KimlikTuru::cihaz)
        b.hesapId.reset();  // a presence connection is the device's, never an account's
    // Viewer identities never enter _varlik, so they take over no host sessions.
    if (tur == KimlikTuru::istemci) {
        gunluk(QStringLiteral("hub: istemci kimliği %1 (%2)").arg(cihazNo, b.kimlik()));
        return;
    }
    HubBaglantisi* eski = _varlik.value(cihazNo);
    // The displaced connection stays open but loses its identity, so its next identity-bound call
    // fails in cagri.
    if (eski && eski != &b) {
        // The newer connection speaks for the number from now on.
        eski->olay(Olay::KimlikBaskaBaglantida);
        eski->kimlikTuru = KimlikTuru::yok;
        gunluk(QStringLiteral("hub: %1 başka bağlantıya geçti (%2 → %3)").arg(cihazNo, eski->kimlik(), b.kimlik()));
    }
    _varlik.insert(cihazNo, &b);
    // The host's sessions follow its presence (reconnect within the grace period).
    for (Oturum* o : _oturumlar.cihazinOturumlari(cihazNo)) {
        // Host sessions are re-attached when their host is gone (in grace) or is the displaced
        // connection. The grace timer is stopped and the messages queued for the host are
        // delivered.
        if (o->hostNo == cihazNo && (o->host.isNull() || o->host == eski)) {
            o->host = &b;
            o->hostDonus.durdur();
            _kuyruguBosalt(*o, true);
            gunluk(QStringLiteral("oturum %1: host yeniden bağlandı").arg(o->kimlik));
        }
    }
    gunluk(QStringLiteral("hub: cihaz %1 çevrimiçi (%2)").arg(cihazNo, b.kimlik()));
}

// ---- sessions ----

Oturum* SinyalHub::_taraf(HubBaglantisi& b, const json& a, std::size_t sira)
{
    // An unknown id and a session this connection is not part of both give nullptr, so callers
    // cannot tell one from the other.
    const auto kimlik = metinArg(a, sira, 128);
    if (!kimlik)
        return nullptr;
    Oturum* o = _oturumlar.bul(*kimlik);
    if (!o || (o->host != &b && o->istemci != &b))
        return nullptr;
    return o;
}

void SinyalHub::_karsiTarafa(Oturum& o, HubBaglantisi& b, const std::string& hedef, const json& argumanlar)
{
    // hosta is true when the sender is not the host, meaning the message is for the host.
    const bool hosta = o.host != &b;
    if (HubBaglantisi* k = hosta ? o.host.data() : o.istemci.data()) {
        k->olay(hedef, argumanlar);
        return;
    }
    // Bounded per party and, with what waits unsent on the connections, in all:
    // a party that never returns would otherwise hold memory for its peer.
    auto& kuyruk = hosta ? o.hostKuyrugu : o.istemciKuyrugu;
    qint64& kuyrukBayti = hosta ? o.hostKuyrukBayti : o.istemciKuyrukBayti;
    // Size estimate is event name plus serialized arguments plus 64. The per-party cap is a
    // quarter of azamiGidenTampon but at least 64 KiB: 1 MiB gives 256 KiB, and 128 KiB gives 64
    // KiB.
    const qint64 bayt = static_cast<qint64>(hedef.size() + argumanlar.dump().size()) + 64;
    const qint64 kuyrukSiniri = std::max<qint64>(_ayarlar.azamiGidenTampon / 4, 64 * 1024);
    // A message over any bound (64 messages, the party's bytes, or the hub-wide total) is dropped
    // without telling the sender.
    if (kuyruk.size() >= 64 || kuyrukBayti + bayt > kuyrukSiniri
        || (_giden.sinir > 0 && _giden.bayt + bayt > _giden.sinir))
        return;
    kuyruk.push_back({hedef, argumanlar, bayt});
    kuyrukBayti += bayt;
    _giden.bayt += bayt;
}

// Removes the party's queued bytes from the hub-wide count, keeping _giden.bayt equal to what is
// still held.
void SinyalHub::_kuyruguSil(Oturum& o, bool host)
{
    qint64& kuyrukBayti = host ? o.hostKuyrukBayti : o.istemciKuyrukBayti;
    _giden.bayt -= kuyrukBayti;
    kuyrukBayti = 0;
    (host ? o.hostKuyrugu : o.istemciKuyrugu).clear();
}

void SinyalHub::_kuyruguBosalt(Oturum& o, bool host)
{
    HubBaglantisi* k = host ? o.host.data() : o.istemci.data();
    auto& kuyruk = host ? o.hostKuyrugu : o.istemciKuyrugu;
    // Counted out first: sending them may take the connection over its bounds.
    const std::vector<Oturum::Bekleyen> gonderilecek = std::move(kuyruk);
    _kuyruguSil(o, host);
    if (k) {
        for (const Oturum::Bekleyen& m : gonderilecek)
            k->olay(m.hedef, m.argumanlar);
    }
}

CagriSonucu SinyalHub::_baglantiIste(HubBaglantisi& b, const json& a)
{
    auto hedefArg = metinArg(a, 0, 64);
    if (!hedefArg || a.size() != 1)
        return _gecersiz(b, Yontem::BaglantiIste);
    QString hedef = *hedefArg;
    // Whitespace is stripped, so "123 456 789" becomes "123456789" before the digit check.
    hedef.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!dokuzRakam(hedef))
        return CagriSonucu::ile(yanit(false, _m(b, Metin::GecersizCihazNo)));
    if (hedef == b.cihazNo)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::KendineBaglanamaz)));

    // The longest of the three lockouts (target, asker's number, address) applies. The seconds are
    // rounded up: 1 ms shows 1 s, 1000 ms shows 1, and 1001 ms shows 2.
    const qint64 kalan = std::max({_koruyucu.kalanMs(KT::hedef, hedef), _koruyucu.kalanMs(KT::kimlik, b.cihazNo),
                                   _koruyucu.kalanMs(KT::adres, b.adresAnahtari())});
    if (kalan > 0) {
        gunluk(QStringLiteral("istek reddedildi (kilit): %1 → %2").arg(b.cihazNo, hedef));
        const qint64 saniye = (kalan + 999) / 1000;
        json j = yanit(false, _m(b, Metin::CokFazlaDeneme).replace(QStringLiteral("{0}"), QString::number(saniye)));
        // The seconds as a number too, so that a client can count them down.
        j["kilitSaniye"] = saniye;
        return CagriSonucu::ile(j);
    }
    // A connection may be the viewer of only one session at a time.
    for (Oturum* o : _oturumlar.baglantininOturumlari(&b)) {
        if (o->istemci == &b)
            return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumVar)));
    }
    // Requests left hanging keep a host busy: only a few may wait unanswered at a time.
    if (_ayarlar.azamiBekleyenIstek > 0) {
        int bekleyen = 0;
        for (const Oturum* o : _oturumlar.cihazinOturumlari(hedef))
            bekleyen += o->hostNo == hedef && !o->kabulEdildi && !o->yanitlandi ? 1 : 0;
        if (bekleyen >= _ayarlar.azamiBekleyenIstek) {
            gunluk(QStringLiteral("istek reddedildi (%1 yanıtsız istek bekliyor): %2 → %3")
                       .arg(bekleyen)
                       .arg(b.cihazNo, hedef));
            return CagriSonucu::ile(yanit(false, _m(b, Metin::HedefMesgul)));
        }
    }
    // For account viewers the limiter key is the "hesap:<id>" pseudo-number.
    if (!_istekSiniri.izinVer(b.cihazNo))
        return CagriSonucu::ile(yanit(false, _m(b, Metin::CokFazlaIstek)));
    HubBaglantisi* host = _varlik.value(hedef);
    if (!host || !host->acik())
        return CagriSonucu::ile(yanit(false, _m(b, Metin::CihazCevrimiciDegil)));

    // The session exists before the record is written so that its id is known; if the store
    // throws, the session is deleted and the exception propagates before the host hears anything.
    Oturum& o = _oturumlar.olustur(hedef, b.cihazNo);
    o.host = host;
    o.istemci = &b;
    o.istemciAdres = b.adresMetni();
    o.istemciAdresAnahtari = b.adresAnahtari();
    o.istemciHesapId = b.hesapId;
    o.baslangicMs = _saat.simdiMs();
    OturumKaydi kayit;
    kayit.kimlik = o.kimlik;
    kayit.hostNo = hedef;
    kayit.istemciNo = b.cihazNo;
    kayit.istemciAdres = o.istemciAdres;
    kayit.baslangic = _saat.takvim();
    kayit.hesapId = b.hesapId;
    try {
        _depo.oturumBasladi(kayit);
    } catch (...) {
        _oturumlar.sil(o.kimlik);  // never a session that nobody was told about
        throw;
    }

    json istek;
    istek["oturumKimligi"] = s(o.kimlik);
    // Only a device viewer sends its number. The name comes from its device record, and an account
    // viewer uses the account name.
    const bool cihazli = dokuzRakam(b.cihazNo);
    if (const auto c = cihazli ? _depo.cihaz(b.cihazNo) : std::nullopt; c && !c->ad.isEmpty())
        istek["istemciAdi"] = s(c->ad);
    else if (b.hesapId)
        istek["istemciAdi"] = s(b.hesapAdi);
    if (cihazli)
        istek["istemciCihazNo"] = s(b.cihazNo);
    istek["personelMi"] = false;
    istek["hesapMi"] = b.hesapId.has_value();
    // True only when the target device is linked to the viewer's account.
    istek["ayniHesap"] = b.hesapId && _depo.hesapCihaziVar(*b.hesapId, hedef);
    if (b.hesapId)
        istek["hesapId"] = *b.hesapId;
    istek["dosyaIzinli"] = _ayarlar.dosyaIzinli;
    host->olay(Olay::BaglantiIstegi, json::array({istek}));

    const QString kimlik = o.kimlik;
    // Unaccepted after istekZamanAsimiMs, the request ends with ZamanAsimi, and a question left
    // unanswered counts against the viewer.
    o.istekSuresi.kur(_saat, _ayarlar.istekZamanAsimiMs, [this, kimlik]() {
        if (Oturum* x = _oturumlar.bul(kimlik); x && !x->kabulEdildi) {
            _terkEdildiyse(*x);
            _bitir(*x, Kod::ZamanAsimi);
        }
    });
    gunluk(QStringLiteral("oturum %1: istek %2 → %3").arg(o.kimlik, b.cihazNo, hedef));

    json j = yanit(true);
    j["oturumKimligi"] = s(o.kimlik);
    return CagriSonucu::ile(j);
}

CagriSonucu SinyalHub::_dogrulamaMesaji(HubBaglantisi& b, const json& a)
{
    // The text argument is validated before the session lookup.
    const auto metin = metinArg(a, 1, 4096);
    if (!metin || a.size() != 2)
        return _gecersiz(b, Yontem::DogrulamaMesaji);
    Oturum* o = _taraf(b, a, 0);
    if (!o)
        return CagriSonucu::hata(s(_m(b, Metin::OturumBulunamadi)));
    if (!o->kabulEdildi) {
        // Only a real answer (one the host will judge) counts as answering the question.
        const json m = json::parse(metin->toStdString(), nullptr, false);
        const json* t = m.is_object() ? JsonOku::alan(m, "t") : nullptr;
        const json* h = m.is_object() ? JsonOku::alan(m, "h") : nullptr;
        if (o->host == &b && t && *t == "soru")
            o->soruSoruldu = true;
        else if (o->istemci == &b && o->soruSoruldu && t && *t == "yanit" && h && h->is_string())
            o->yanitlandi = true;
    }
    // Forwarded whatever its content, before and after acceptance.
    _karsiTarafa(*o, b, Olay::DogrulamaMesaji, json::array({s(o->kimlik), s(*metin)}));
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_reddet(HubBaglantisi& b, const json& a)
{
    const auto kod = metinArg(a, 1, kodSiniri);
    if (!kod || a.size() != 2)
        return _gecersiz(b, Yontem::Reddet);
    Oturum* o = _taraf(b, a, 0);
    // Only the host may reject, and only before acceptance.
    if (!o || o->host != &b || o->kabulEdildi)
        return CagriSonucu::hata(s(_m(b, Metin::OturumBulunamadi)));
    // A wrong password counts one failure against each of the target, the asker's number and the
    // asker's address.
    if (*kod == QLatin1String(Kod::ParolaHatali)) {
        _koruyucu.hataSay(KT::hedef, o->hostNo);
        _koruyucu.hataSay(KT::kimlik, o->istemciNo);
        _koruyucu.hataSay(KT::adres, o->istemciAdresAnahtari);
    }
    if (o->istemci)
        o->istemci->olay(Olay::BaglantiReddedildi, json::array({s(o->kimlik), s(*kod)}));
    gunluk(QStringLiteral("oturum %1: reddedildi (%2)").arg(o->kimlik, *kod));
    // _kaldir removes the session without sending OturumBitti; the viewer was told above.
    _kaldir(*o, *kod);
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_kabul(HubBaglantisi& b, const json& a)
{
    // The string type is checked here because _taraf alone would not tell a bad argument from an
    // unknown session.
    if (a.size() != 1 || !a[0].is_string())
        return _gecersiz(b, Yontem::Kabul);
    Oturum* o = _taraf(b, a, 0);
    if (!o || o->host != &b || o->kabulEdildi)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumBulunamadi)));
    o->kabulEdildi = true;
    o->istekSuresi.durdur();
    // Only the asker's identity lockout is cleared; the address and target counts stay.
    _koruyucu.temizle(KT::kimlik, o->istemciNo);
    _kayitla([&] { _depo.oturumKabulEdildi(o->kimlik, _saat.takvim()); });
    // Each side gets the ICE list for its own number; a viewer's number may be an account
    // pseudo-number.
    b.olay(Olay::BaglantiKabulEdildi, json::array({s(o->kimlik), _ice.liste(o->hostNo)}));
    if (o->istemci)
        o->istemci->olay(Olay::BaglantiKabulEdildi, json::array({s(o->kimlik), _ice.liste(o->istemciNo)}));
    gunluk(QStringLiteral("oturum %1: kabul edildi").arg(o->kimlik));
    return CagriSonucu::ile(yanit(true));
}

CagriSonucu SinyalHub::_sinyal(HubBaglantisi& b, const json& a)
{
    const auto tur = metinArg(a, 1, 16);
    const auto veri = metinArg(a, 2, _ayarlar.azamiMetin);
    if (!tur || !veri || a.size() != 3)
        return _gecersiz(b, Yontem::Sinyal);
    Oturum* o = _taraf(b, a, 0);
    if (!o || !o->kabulEdildi)
        return CagriSonucu::hata(s(_m(b, Metin::OturumBulunamadi)));
    const bool host = o->host == &b;
    // "ice" goes both ways, "offer" only from the host and "answer" only from the viewer; anything
    // else is an invalid argument.
    const bool uygun = *tur == QLatin1String("ice") || (host && *tur == QLatin1String("offer"))
                       || (!host && *tur == QLatin1String("answer"));
    if (!uygun)
        return _gecersiz(b, Yontem::Sinyal);
    _karsiTarafa(*o, b, Olay::Sinyal, json::array({s(o->kimlik), s(*tur), s(*veri)}));
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_bitir(HubBaglantisi& b, const json& a)
{
    const auto kod = metinArg(a, 1, kodSiniri);
    if (!kod || a.size() != 2)
        return _gecersiz(b, Yontem::Bitir);
    Oturum* o = _taraf(b, a, 0);
    if (!o)
        return CagriSonucu::hata(s(_m(b, Metin::OturumBulunamadi)));
    // A viewer ending the session during the unanswered question is counted like an abandoned
    // request.
    if (o->istemci == &b)
        _terkEdildiyse(*o);
    // The sender is excluded from OturumBitti.
    _bitir(*o, *kod, &b);
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_oturumaDon(HubBaglantisi& b, const json& a)
{
    const auto kimlik = metinArg(a, 0, 128);
    if (!kimlik || a.size() != 1)
        return _gecersiz(b, Yontem::OturumaDon);
    Oturum* o = _oturumlar.bul(*kimlik);
    if (!o)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumBulunamadi)));
    // An account viewer's number is "hesap:<id>", so another connection signed into the same
    // account can rejoin. The viewer side goes to this connection, and its queued messages are
    // delivered.
    if (b.kimlikTuru == KimlikTuru::istemci && b.cihazNo == o->istemciNo) {
        for (Oturum* d : _oturumlar.baglantininOturumlari(&b)) {
            if (d != o && d->istemci == &b)
                return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumVar)));
        }
        o->istemci = &b;
        o->istemciAdres = b.adresMetni();
        o->istemciAdresAnahtari = b.adresAnahtari();
        o->istemciDonus.durdur();
        _kuyruguBosalt(*o, false);
    } else if (b.kimlikTuru == KimlikTuru::cihaz && b.cihazNo == o->hostNo && _varlik.value(b.cihazNo) == &b) {
        o->host = &b;
        o->hostDonus.durdur();
        _kuyruguBosalt(*o, true);
    } else {
        return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumBulunamadi)));
    }
    gunluk(QStringLiteral("oturum %1: %2 geri döndü").arg(o->kimlik, b.cihazNo));
    return CagriSonucu::ile(yanit(true));
}

void SinyalHub::_bitir(Oturum& o, const QString& kod, HubBaglantisi* haric)
{
    // Both present parties except haric are told, then the session is removed.
    const json arg = json::array({s(o.kimlik), s(kod)});
    if (o.host && o.host != haric)
        o.host->olay(Olay::OturumBitti, arg);
    if (o.istemci && o.istemci != haric)
        o.istemci->olay(Olay::OturumBitti, arg);
    gunluk(QStringLiteral("oturum %1: bitti (%2)").arg(o.kimlik, kod));
    _kaldir(o, kod);
}

void SinyalHub::_kaldir(Oturum& o, const QString& kod)
{
    // Copied because the session is deleted below. Both queues are cleared before deletion so that
    // the hub-wide count drops by their bytes.
    const QString kimlik = o.kimlik;
    _kuyruguSil(o, true);
    _kuyruguSil(o, false);
    _kayitla([&] { _depo.oturumBitti(kimlik, kod, _saat.takvim()); });
    _oturumlar.sil(kimlik);
}

void SinyalHub::_kayitla(const std::function<void()>& yaz)
{
    // The session's record is bookkeeping: a storage failure must not stop routing.
    try {
        // Only std::exception is caught; anything else still propagates.
        yaz();
    } catch (const std::exception& e) {
        gunluk(QStringLiteral("oturum kaydı yazılamadı: %1").arg(QString::fromUtf8(e.what())));
    }
}

// ---- reports ----

bool SinyalHub::_raporSiniri(HubBaglantisi& b)
{
    // Per address and per identity, not per connection: reconnecting starts nothing anew.
    if (!_raporAdresSiniri.izinVer(b.adresAnahtari()))
        return true;
    // Returns true when limited. The address limiter is asked first; when it refuses, the identity
    // limiter is not asked. The identity limit applies only to connections with an identity and a
    // number.
    return b.kimlikTuru != KimlikTuru::yok && !b.cihazNo.isEmpty() && !_raporKimlikSiniri.izinVer(b.cihazNo);
}

void SinyalHub::_terkEdildiyse(const Oturum& o)
{
    // Counts only a request that was not accepted and whose question was asked but never answered.
    if (o.kabulEdildi || !o.soruSoruldu || o.yanitlandi)
        return;
    gunluk(QStringLiteral("oturum %1: parola sorusu yanıtsız bırakıldı (%2)").arg(o.kimlik, o.istemciNo));
    // The asker's keys only: anyone can leave a request hanging, so the target's own
    // count would let strangers lock it.
    _koruyucu.hataSay(KT::kimlik, o.istemciNo);
    _koruyucu.hataSay(KT::adres, o.istemciAdresAnahtari);
}

void SinyalHub::_tamponAsildi()
{
    // Each pass chokes the connection with the largest unsent buffer. The loop ends when the total
    // is within the cap or no connection holds buffered bytes.
    while (_giden.sinir > 0 && _giden.bayt > _giden.sinir) {
        HubBaglantisi* enCok = nullptr;
        for (HubBaglantisi* b : std::as_const(_baglantilar)) {
            if (!enCok || b->gidenTampon() > enCok->gidenTampon())
                enCok = b;
        }
        if (!enCok || enCok->gidenTampon() == 0)
            return;  // the rest waits for parties within their grace period: bounded per party
        enCok->tikandi(QStringLiteral("giden veri toplamı %1 baytı aştı; en çok bekleten istemci").arg(_giden.sinir));
    }
}

CagriSonucu SinyalHub::_telemetriGonder(HubBaglantisi& b, const json& a)
{
    if (a.size() != 2 || !a[1].is_object())
        return _gecersiz(b, Yontem::TelemetriGonder);
    Oturum* o = _taraf(b, a, 0);
    if (!o)
        return CagriSonucu::hata(s(_m(b, Metin::OturumBulunamadi)));
    // Compact dump; invalid UTF-8 is replaced instead of throwing. Over 4096 bytes is refused.
    const std::string veri = a[1].dump(-1, ' ', false, json::error_handler_t::replace);
    if (veri.size() > 4096)
        return _gecersiz(b, Yontem::TelemetriGonder);
    // A limited report gets the same empty result as a stored one.
    if (_raporSiniri(b))
        return CagriSonucu::bosSonuc();
    _depo.telemetriKaydet(o->kimlik, b.cihazNo, veri, _saat.takvim());
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_baglantiTuruBildir(HubBaglantisi& b, const json& a)
{
    // The size check comes first, so a[1] is read only when it exists. Only the values 1 and 2 are
    // accepted.
    const auto tur = a.size() == 2 ? tamSayi(a[1]) : std::nullopt;
    if (!tur)
        return _gecersiz(b, Yontem::BaglantiTuruBildir);
    if (*tur != 1 && *tur != 2)
        return _gecersiz(b, Yontem::BaglantiTuruBildir);
    Oturum* o = _taraf(b, a, 0);
    if (!o)
        return CagriSonucu::hata(s(_m(b, Metin::OturumBulunamadi)));
    _depo.oturumBaglantiTuru(o->kimlik, static_cast<int>(*tur));
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_hataBildir(HubBaglantisi& b, const json& a)
{
    if (a.size() != 1 || !a[0].is_object())
        return _gecersiz(b, Yontem::HataBildir);
    const json& m = a[0];
    // Outer none: invalid; inner none: absent where that is allowed. Long texts are cut.
    auto metinAlan = [&](const char* ad, qsizetype sinir, bool bosOlabilir) -> std::optional<std::optional<QString>> {
        const json* j = JsonOku::alan(m, ad);
        if (!j) {
            if (bosOlabilir)
                return std::optional<QString>();
            return std::nullopt;
        }
        auto q = JsonOku::metin(*j);
        if (!q)
            return std::nullopt;
        if (q->size() > sinir)
            q->truncate(sinir);
        return std::optional<QString>(q);
    };
    const auto kaynak = tamSayi(m, "kaynak");
    const auto platform = tamSayi(m, "platform");
    const auto kategori = metinAlan("kategori", 64, false);
    const auto mesaj = metinAlan("mesaj", 500, false);
    const auto ayrinti = metinAlan("ayrinti", 4000, true);
    const auto surum = metinAlan("surum", 64, true);
    const auto oturum = metinAlan("oturumKimligi", 128, true);
    if (!kaynak || !platform || !kategori || !mesaj || !ayrinti || !surum || !oturum)
        return _gecersiz(b, Yontem::HataBildir);
    // Limiting is applied only after validation, and a limited report is dropped with an empty
    // result.
    if (_raporSiniri(b))
        return CagriSonucu::bosSonuc();
    HataRaporu r;
    r.cihazNo = b.cihazNo;
    r.adres = b.adresMetni();
    r.kaynak = static_cast<int>(*kaynak);
    r.kategori = **kategori;
    r.mesaj = **mesaj;
    r.ayrinti = *ayrinti;
    r.surum = *surum;
    r.platform = static_cast<int>(*platform);
    r.oturumKimligi = *oturum;
    r.zaman = _saat.takvim();
    _depo.hataKaydet(r);
    gunluk(QStringLiteral("hata raporu: %1 %2: %3")
               .arg(b.cihazNo.isEmpty() ? b.adresMetni() : b.cihazNo, gunlukAlani(r.kategori), gunlukAlani(r.mesaj, 120)));
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_kotuyeKullanimBildir(HubBaglantisi& b, const json& a)
{
    if (a.size() != 1 || !a[0].is_object())
        return _gecersiz(b, Yontem::KotuyeKullanimBildir);
    const json& m = a[0];
    const auto oturum = JsonOku::metin(m, "oturumKimligi");
    const auto katDegeri = tamSayi(m, "kategori");
    const json* aciklama = JsonOku::alan(m, "aciklama");  // optional, may be null
    if (!oturum || !katDegeri || (aciklama && !aciklama->is_string()))
        return _gecersiz(b, Yontem::KotuyeKullanimBildir);
    // Only categories 1, 2, 3 and 9 are accepted.
    const qint64 kat = *katDegeri;
    if (kat != 1 && kat != 2 && kat != 3 && kat != 9)
        return _gecersiz(b, Yontem::KotuyeKullanimBildir);
    QString metin = aciklama ? *JsonOku::metin(*aciklama) : QString();
    if (metin.size() > 1000)
        metin.truncate(1000);
    // Ids are compared lowercased and cut to 128 characters.
    const QString kimlik = oturum->left(128).toLower();
    // Only a device identity may report.
    if (b.kimlikTuru != KimlikTuru::cihaz)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumBulunamadi)));
    // A finished session stays reportable: without a bound one could be reported without end.
    if (_raporSiniri(b))
        return CagriSonucu::ile(yanit(true));

    // While the reporter hosts the live session, its subject comes from the session, which then
    // ends with KotuyeKullanimBildirildi. Otherwise the stored record is used and must also name
    // the reporter as host.
    KotuyeKullanimRaporu r;
    r.oturumKimligi = kimlik;
    r.bildiren = b.cihazNo;
    r.kategori = static_cast<int>(kat);
    r.aciklama = metin;
    r.zaman = _saat.takvim();
    Oturum* o = _oturumlar.bul(kimlik);
    if (o && o->hostNo == b.cihazNo) {
        r.hakkinda = o->istemciNo;
        r.hakkindaAdres = o->istemciAdres;
    } else {
        // The dialog may open after the session is over: the record tells who it was.
        o = nullptr;
        const auto kayit = _depo.oturum(kimlik);
        if (!kayit || kayit->hostNo != b.cihazNo)
            return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumBulunamadi)));
        r.hakkinda = kayit->istemciNo;
        r.hakkindaAdres = kayit->istemciAdres;
    }
    _depo.kotuyeKullanimKaydet(r);
    gunluk(QStringLiteral("kötüye kullanım bildirimi: %1 → %2 (oturum %3, kategori %4)")
               .arg(b.cihazNo, r.hakkinda, kimlik)
               .arg(kat));
    if (o)
        _bitir(*o, Kod::KotuyeKullanimBildirildi);
    return CagriSonucu::ile(yanit(true));
}

CagriSonucu SinyalHub::_rizaKaydet(HubBaglantisi& b, const json& a)
{
    // a.size() is checked first, so a[1] is read only when idDegeri exists.
    const auto idDegeri = a.size() == 2 ? tamSayi(a[0]) : std::nullopt;
    if (!idDegeri || !a[1].is_boolean())
        return _gecersiz(b, Yontem::RizaKaydet);
    const qint64 id = *idDegeri;
    // An unknown text id is an error that names the id.
    if (!_depo.kvkkVar(id))
        return CagriSonucu::hata(s(_m(b, Metin::BilinmeyenMetin).replace(QStringLiteral("{0}"), QString::number(id))));
    _depo.rizaKaydet({b.cihazNo, id, a[1].get<bool>(), _saat.takvim()});
    gunluk(QStringLiteral("rıza: %1 metin %2 → %3").arg(b.cihazNo).arg(id).arg(a[1].get<bool>() ? "evet" : "hayır"));
    return CagriSonucu::bosSonuc();
}

CagriSonucu SinyalHub::_planBilgisi(HubBaglantisi& b, const json&)
{
    // An account's plan comes first. If the account record is missing, a device identity falls
    // back to the device's plan; any other connection gets null.
    if (b.hesapId) {
        if (const auto h = _depo.hesap(*b.hesapId))
            return CagriSonucu::ile(_hesaplar.planBilgisi(_hesaplar.hesapPlani(*h)));
    }
    if (b.kimlikTuru != KimlikTuru::cihaz)
        return CagriSonucu::ile(nullptr);
    return CagriSonucu::ile(_hesaplar.planBilgisi(_hesaplar.cihazPlani(b.cihazNo)));
}

CagriSonucu SinyalHub::_hesapDurumu(HubBaglantisi& b, const json&)
{
    // Only device identities; each linked account is listed with its id and e-mail address.
    if (b.kimlikTuru != KimlikTuru::cihaz)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::YalnizCihaz)));
    json hesaplar = json::array();
    for (const HesapKaydi& h : _depo.cihazinHesaplari(b.cihazNo)) {
        json e;
        e["musteriId"] = h.id;
        e["eposta"] = s(h.eposta);
        hesaplar.push_back(std::move(e));
    }
    json j = yanit(true);
    j["hesaplar"] = std::move(hesaplar);
    return CagriSonucu::ile(j);
}

CagriSonucu SinyalHub::_hesabaBagla(HubBaglantisi& b, const json& a) { return _hesapKodu(b, a, true); }

CagriSonucu SinyalHub::_hesapKoduSorgula(HubBaglantisi& b, const json& a) { return _hesapKodu(b, a, false); }

// bagla true links the device to the account; false only looks the code up. An unknown code and a
// missing account give the same KodGecersiz.
CagriSonucu SinyalHub::_hesapKodu(HubBaglantisi& b, const json& a, bool bagla)
{
    const auto kod = metinArg(a, 0, 64);
    if (!kod || a.size() != 1)
        return _gecersiz(b, bagla ? Yontem::HesabaBagla : Yontem::HesapKoduSorgula);
    if (b.kimlikTuru != KimlikTuru::cihaz)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::YalnizCihaz)));
    // Codes are short enough to be typed: guessing is held back per device.
    if (!_kodSiniri.izinVer(b.cihazNo))
        return CagriSonucu::ile(yanit(false, _m(b, Metin::CokFazlaKodDenemesi)));
    const auto hesapId = _hesaplar.eslemeKodu(*kod, bagla);
    const auto h = hesapId ? _depo.hesap(*hesapId) : std::nullopt;
    if (!h) {
        gunluk(QStringLiteral("hub: %1 geçersiz hesap kodu").arg(b.cihazNo));
        return CagriSonucu::ile(yanit(false, _m(b, Metin::KodGecersiz)));
    }
    if (bagla) {
        if (!_depo.hesabaCihazBagla(h->id, b.cihazNo, _saat.takvim()))
            return CagriSonucu::ile(yanit(false, _m(b, Metin::KodGecersiz)));
        gunluk(QStringLiteral("hesap %1: cihaz %2 bağlandı (kodla)").arg(h->id).arg(b.cihazNo));
    }
    // On success the account's e-mail goes in "mesaj" and its id in "musteriId".
    json j = yanit(true, h->eposta);
    j["musteriId"] = h->id;
    return CagriSonucu::ile(j);
}

CagriSonucu SinyalHub::_kisitsizErisimVer(HubBaglantisi& b, const json& a)
{
    // The session is looked up before the size check; neither result is used until both pass.
    Oturum* o = _taraf(b, a, 0);
    if (a.size() != 1)
        return _gecersiz(b, Yontem::KisitsizErisimVer);
    // Only after the host let the viewer in, and only while that viewer is
    // connected: an unanswered request gives the host no right over a stranger's
    // account, and the viewer is told of the link below.
    if (!o || o->host != &b || b.kimlikTuru != KimlikTuru::cihaz || !o->kabulEdildi || !o->istemci)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::OturumBulunamadi)));
    // The viewer now on the session must be signed into the same account it used when it asked,
    // recorded in istemciHesapId at request time.
    const bool ayniHesap = o->istemciHesapId && o->istemci->hesapId == o->istemciHesapId;
    const auto h = ayniHesap ? _depo.hesap(*o->istemciHesapId) : std::nullopt;
    if (!h)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::YalnizHesapla)));
    if (!_hesaplar.hesapPlani(*h).katilimsizErisim)
        return CagriSonucu::ile(yanit(false, _m(b, Metin::PlanKatilimsizYok)));
    if (!_depo.hesabaCihazBagla(h->id, b.cihazNo, _saat.takvim()))
        return CagriSonucu::ile(yanit(false, _m(b, Metin::CihazKimligiDogrulanamadi)));
    gunluk(QStringLiteral("hesap %1: cihaz %2 bağlandı (oturum %3)").arg(h->id).arg(b.cihazNo, o->kimlik));
    // The viewer is told which device was linked to its account.
    o->istemci->olay(Olay::HesapCihazaBaglandi, json::array({s(o->kimlik), s(b.cihazNo), s(h->eposta)}));
    json j = yanit(true, h->eposta);
    j["musteriId"] = h->id;
    return CagriSonucu::ile(j);
}

CagriSonucu SinyalHub::_hesapErisimiKaldir(HubBaglantisi& b, const json& a)
{
    const auto id = a.size() == 1 ? tamSayi(a[0]) : std::nullopt;
    if (!id)
        return _gecersiz(b, Yontem::HesapErisimiKaldir);
    if (b.kimlikTuru != KimlikTuru::cihaz)
        return CagriSonucu::hata(s(_m(b, Metin::YalnizCihaz)));
    // The answer is empty whether or not a link was removed; only a removal is logged.
    if (_depo.hesaptanCihazKaldir(*id, b.cihazNo))
        gunluk(QStringLiteral("hesap %1: cihaz %2 ayrıldı").arg(*id).arg(b.cihazNo));
    return CagriSonucu::bosSonuc();
}

// ---- lifecycle and administration ----

void SinyalHub::kapanis()
{
    // Sessions end first so both parties get OturumBitti while their connections are still open.
    // Connections are closed from a copy because closing may change the map.
    for (Oturum* o : _oturumlar.hepsi())
        _bitir(*o, Kod::SunucuYenidenBasladi);
    const auto baglantilar = _baglantilar.values();
    for (HubBaglantisi* b : baglantilar)
        b->kapat(QStringLiteral("Server is restarting."), true);
}

// Returns false for an unknown id; otherwise the session ends with the given code.
bool SinyalHub::oturumuSonlandir(const QString& kimlik, const QString& kod)
{
    Oturum* o = _oturumlar.bul(kimlik);
    if (!o)
        return false;
    _bitir(*o, kod);
    return true;
}

void SinyalHub::cihazEngellendi(const QString& cihazNo)
{
    // Ends every session the lookup returns for the number, then strips the identity from every
    // connection using it and drops its presence.
    for (Oturum* o : _oturumlar.cihazinOturumlari(cihazNo))
        _bitir(*o, Kod::CihazEngellendi);
    for (HubBaglantisi* b : std::as_const(_baglantilar)) {
        if (b->cihazNo == cihazNo && b->kimlikTuru != KimlikTuru::yok) {
            b->olay(Olay::KimlikIptal);
            b->kimlikTuru = KimlikTuru::yok;
        }
    }
    _varlik.remove(cihazNo);
}

json SinyalHub::cevrimiciCihazlar() const
{
    json dizi = json::array();
    for (auto it = _varlik.cbegin(); it != _varlik.cend(); ++it) {
        // Entries whose connection pointer is null are skipped.
        if (!it.value())
            continue;
        json e;
        e["cihazNo"] = s(it.key());
        e["baglanti"] = s(it.value()->kimlik());
        e["adres"] = s(it.value()->adresMetni());
        dizi.push_back(e);
    }
    return dizi;
}

json SinyalHub::oturumListesi()
{
    json dizi = json::array();
    for (Oturum* o : _oturumlar.hepsi()) {
        json e;
        e["oturumKimligi"] = s(o->kimlik);
        e["hostNo"] = s(o->hostNo);
        e["istemciNo"] = s(o->istemciNo);
        e["durum"] = o->kabulEdildi ? "kabul" : "bekliyor";
        e["hostBagli"] = !o->host.isNull();
        e["istemciBagli"] = !o->istemci.isNull();
        // Whole seconds by integer division, so 5999 ms shows 5.
        e["sureSn"] = (_saat.simdiMs() - o->baslangicMs) / 1000;
        dizi.push_back(e);
    }
    return dizi;
}
