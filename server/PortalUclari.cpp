/*
 * Registers the account portal's JSON endpoints and the browser sign-in page on the router, and
 * every handler reads the same Baglam built in kaydet. JSON handlers parse the body with
 * govdeNesnesi and read string fields byte for byte with metinAlan. They answer with
 * HttpYanit::basari or a localized error, and yetkili wraps the ones that need a Bearer access
 * token. Password checks go through HesapHizmeti::parolaDenetle, whose callback may come after the
 * handler returns, so giris and tarayiciGirisi send their answers through gecYanitli and guvenle.
 * The browser flow checks durum, meydan and a loopback return address, shows an HTML form, and on
 * success redirects with a 303 that carries a code from tarayiciKoduUret.
 */
#include "PortalUclari.h"

#include "Depo.h"
#include "GelenJson.h"
#include "Gunluk.h"
#include "HariciGiris.h"
#include "HesapHizmeti.h"
#include "HubKodlayici.h"
#include "SunucuAyarlari.h"

#include "Saat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>

using json = nlohmann::ordered_json;

namespace PortalUclari {

namespace {

// Holds only references, so the referenced services and settings must outlive every registered
// handler that reaches them through the shared Baglam.
struct Baglam
{
    HesapHizmeti& hesaplar;
    Depo& depo;
    Saat& saat;
    const SunucuAyarlari& ayarlar;
    // Called once for each listed device number while the cihazlar, adresDefteri and oturumlarim
    // answers are built.
    std::function<bool(const QString&)> cevrimici;
};

// Looks up the text for the request's language. Every error message below is built through this
// call.
QString m(Metin metin, Dil dil) { return Metinler::metin(metin, dil); }

// The body as a JSON object, or the error answer.
std::variant<json, HttpYanit> govdeNesnesi(const HttpIstek& istek)
{
    // HubKodlayici::derinlikUygun is asked first, on the raw bytes. A false answer gives the same
    // 400 as malformed JSON, before the parser sees the body.
    if (!HubKodlayici::derinlikUygun(std::string_view(istek.govde.constData(), static_cast<size_t>(istek.govde.size()))))
        return HttpYanit::hata(400, m(Metin::GecersizJson, istek.dil));
    // The non-throwing parse (allow_exceptions false) turns malformed input into a discarded value
    // instead of an exception.
    json g = json::parse(istek.govde.constBegin(), istek.govde.constEnd(), nullptr, false);
    if (g.is_discarded())
        return HttpYanit::hata(400, m(Metin::GecersizJson, istek.dil));
    // Valid JSON that is not an object gets its own message. For example, a body of [1] answers
    // 400 with GovdeNesneDegil.
    if (!g.is_object())
        return HttpYanit::hata(400, m(Metin::GovdeNesneDegil, istek.dil));
    return g;
}

HttpYanit alanEksik(const HttpIstek& istek, const char* alan)
{
    // Fills the {0} of the template with the field name, so alanEksik(istek, "email") names email.
    // It also answers fields that are present but have the wrong type.
    return HttpYanit::hata(400, m(Metin::AlanEksik, istek.dil).replace(QStringLiteral("{0}"), QString::fromLatin1(alan)));
}

// The bytes as sent: passwords and tokens are compared byte for byte, never re-encoded.
std::optional<QByteArray> metinAlan(const json& g, const char* ad)
{
    const json* j = JsonOku::alan(g, ad);
    // A missing field and a non-string field both give nullopt, and callers answer both as a
    // missing field.
    if (!j || !j->is_string())
        return std::nullopt;
    return QByteArray::fromStdString(j->get_ref<const std::string&>());
}

HttpYanit yetkisiz(const HttpIstek& istek)
{
    HttpYanit y = HttpYanit::hata(401, m(Metin::OturumSonaErdi, istek.dil));
    // Every 401 made here carries the Bearer challenge header.
    y.basliklar.emplace_back("WWW-Authenticate", "Bearer");
    return y;
}

// Handlers behind a valid access token.
using YetkiliIsleyici = std::function<HttpYanit(const HttpIstek&, const HesapHizmeti::Erisim&)>;
HttpYonlendirici::Isleyici yetkili(Baglam& b, YetkiliIsleyici is)
{
    // b is captured by reference. kaydet passes the Baglam that sits behind a shared_ptr, and each
    // route's inner lambda holds that shared_ptr, which keeps b alive.
    return [&b, is = std::move(is)](const HttpIstek& istek) {
        if (!istek.yetki.startsWith("Bearer "))
            return yetkisiz(istek);
        // The prefix check is case-sensitive and needs exactly "Bearer " (7 bytes). mid(7) drops
        // it and trimmed removes surrounding blanks, so "Bearer  abc " checks abc.
        const auto e = b.hesaplar.erisimDogrula(istek.yetki.mid(7).trimmed());
        if (!e)
            return yetkisiz(istek);
        return is(istek, *e);
    };
}

// Converted to UTC first, so the ISO text always carries the UTC marker whatever the server's zone
// is.
std::string zamanIso(const QDateTime& z) { return z.toUTC().toString(Qt::ISODate).toStdString(); }

// An unset value becomes JSON null rather than an empty string, so a client can tell unset from
// empty.
json metinYaDaNull(const std::optional<QString>& s) { return s ? json(s->toStdString()) : json(nullptr); }

// An answer that may come later. `baslat` is given the function to answer
// with: called before `baslat` returns, that answer is the handler's own;
// called later, it goes out through the request's late channel.
using Yanitla = std::function<void(const HttpYanit&)>;
HttpYanit gecYanitli(const HttpIstek& istek, const std::function<void(Yanitla)>& baslat)
{
    // Shared by this call and the answer function, because that function may be called after the
    // handler has returned.
    struct Durum
    {
        // Stays false until baslat returns. Until then, answers are kept in hemen rather than sent
        // through the late channel.
        bool dondu = false;
        std::optional<HttpYanit> hemen;
    };
    const auto d = std::make_shared<Durum>();
    const Dil dil = istek.dil;
    // Copied out of the request, because the answer function captures only these copies and d,
    // never istek itself.
    const auto sonra = istek.sonraYanitla;
    baslat([d, sonra, dil](const HttpYanit& y) {
        // A call that comes while baslat is still running, such as a refusal that needs no
        // hashing, stores the answer. It is then returned below as the handler's own result.
        if (!d->dondu) {
            d->hemen = y;
            return;
        }
        // A late call goes out through the late channel. When there is none, the 500 below has
        // already gone out and this answer is dropped.
        if (sonra)
            sonra(y);
    });
    // Must be set before the checks below, so that any call from now on takes the late path.
    d->dondu = true;
    if (d->hemen)
        return *d->hemen;
    // Every request of the server has the late channel; without it the answer would be lost.
    if (!sonra)
        return HttpYanit::hata(500, m(Metin::SunucuHatasi, dil));
    // Returned while the real answer is still pending; that answer will go out through sonra.
    return HttpYanit::sonra();
}

// The answer of a late step; an error there is answered like one in a handler.
void guvenle(const Yanitla& yanitla, Dil dil, const std::function<HttpYanit()>& is)
{
    // Without this catch, an exception thrown while the answer is built would leave the late
    // answer function without a call. Instead the error is logged and the client gets a 500 in its
    // language.
    try {
        yanitla(is());
    } catch (const std::exception& e) {
        gunluk(QStringLiteral("giriş yanıtı hazırlanamadı: %1").arg(QString::fromUtf8(e.what())));
        yanitla(HttpYanit::hata(500, m(Metin::SunucuHatasi, dil)));
    }
}

// Both busy cases use the SunucuDolu text and differ only in status: genelYogun true gives 503,
// false gives 429.
HttpYanit yogun(const HesapHizmeti::Giris& sonuc, Dil dil)
{
    // The whole queue full is the server's state; one address's share full is that client's.
    return HttpYanit::hata(sonuc.genelYogun ? 503 : 429, m(Metin::SunucuDolu, dil));
}

// ---- sign-in and tokens ----

HttpYanit giris(const std::shared_ptr<Baglam>& b, const HttpIstek& istek)
{
    auto g = govdeNesnesi(istek);
    if (auto* h = std::get_if<HttpYanit>(&g))
        return *h;
    const json& govde = std::get<json>(g);
    const auto eposta = metinAlan(govde, "email");
    if (!eposta)
        return alanEksik(istek, "email");
    const auto sifre = metinAlan(govde, "sifre");
    if (!sifre)
        return alanEksik(istek, "sifre");
    const bool uygulama = JsonOku::dogruMu(govde, "uygulama");
    const Dil dil = istek.dil;
    // The [&] capture is used only while gecYanitli runs this lambda. The inner callback copies b,
    // uygulama, dil and yanitla, because it may run after the handler has returned.
    return gecYanitli(istek, [&](Yanitla yanitla) {
        b->hesaplar.parolaDenetle(
            QString::fromUtf8(*eposta), *sifre, istek.adres,
            [b, uygulama, dil, yanitla](const HesapHizmeti::Giris& sonuc) {
                guvenle(yanitla, dil, [&]() {
                    switch (sonuc.tur) {
                    case HesapHizmeti::Giris::Tur::kilitli:
                        // Rounds the remaining lock time up to whole seconds. kalanMs 1001 gives
                        // (1001+999)/1000 = 2, and 1 ms shows as 1 rather than 0.
                        return HttpYanit::hata(429, m(Metin::CokFazlaGiris, dil)
                                                        .replace(QStringLiteral("{0}"),
                                                                 QString::number((sonuc.kalanMs + 999) / 1000)));
                    case HesapHizmeti::Giris::Tur::yogun: return yogun(sonuc, dil);
                    case HesapHizmeti::Giris::Tur::hatali: return HttpYanit::hata(401, m(Metin::EpostaParolaHatali, dil));
                    // Only tamam falls through to the session below, which is the only place where
                    // sonuc.hesap is dereferenced.
                    case HesapHizmeti::Giris::Tur::tamam: break;
                    }
                    return HttpYanit::basari(b->hesaplar.oturumAc(*sonuc.hesap, uygulama));
                });
            });
    });
}

// Common body of the three token endpoints. It reads the string field belirtec and passes its raw
// bytes to is. An empty optional from is becomes 401, and any other value is sent as the success
// body.
HttpYanit belirtecliIslem(const HttpIstek& istek, const std::function<std::optional<json>(const QByteArray&)>& is)
{
    auto g = govdeNesnesi(istek);
    if (auto* h = std::get_if<HttpYanit>(&g))
        return *h;
    const auto belirtec = metinAlan(std::get<json>(g), "belirtec");
    if (!belirtec)
        return alanEksik(istek, "belirtec");
    const auto oturum = is(*belirtec);
    if (!oturum)
        return yetkisiz(istek);
    return HttpYanit::basari(*oturum);
}

// Exchanges the browser flow's kod and dogrulayici for an app session. A failed exchange answers
// 400 with KodGecersiz rather than 401, and success opens the session with the app flag set to
// true.
HttpYanit uygulamaOturumu(Baglam& b, const HttpIstek& istek)
{
    auto g = govdeNesnesi(istek);
    if (auto* h = std::get_if<HttpYanit>(&g))
        return *h;
    const json& govde = std::get<json>(g);
    const auto kod = metinAlan(govde, "kod");
    if (!kod)
        return alanEksik(istek, "kod");
    const auto dogrulayici = metinAlan(govde, "dogrulayici");
    if (!dogrulayici)
        return alanEksik(istek, "dogrulayici");
    const auto hesap = b.hesaplar.tarayiciKoduTakas(QString::fromUtf8(*kod), QString::fromUtf8(*dogrulayici));
    if (!hesap)
        return HttpYanit::hata(400, m(Metin::KodGecersiz, istek.dil));
    return HttpYanit::basari(b.hesaplar.oturumAc(*hesap, true));
}

// ---- the account's lists ----

HttpYanit cihazlar(Baglam& b, const HesapHizmeti::Erisim& e)
{
    // An account without devices gets an empty array rather than null.
    json l = json::array();
    for (const CihazKaydi& c : b.depo.hesabinCihazlari(e.hesap.id)) {
        json j;
        j["cihazNo"] = c.cihazNo.toStdString();
        j["ad"] = c.ad.toStdString();
        j["platform"] = c.platform;
        j["cevrimici"] = b.cevrimici(c.cihazNo);
        l.push_back(std::move(j));
    }
    return HttpYanit::basari(l);
}

HttpYanit adresDefteri(Baglam& b, const HesapHizmeti::Erisim& e)
{
    json l = json::array();
    for (const AdresDefteriKaydi& k : b.depo.adresDefteri(e.hesap.id)) {
        // Anyone can type any number: the device's own name, platform and
        // state are shown only for the account's devices and for devices that
        // let the account in. Other entries hold just what the user typed.
        const bool taninan = k.kendiCihazim || k.taniniyor;
        json j;
        j["id"] = k.id;
        j["cihazNo"] = k.cihazNo.toStdString();
        // Unrecognised entries get an empty name, platform 0 and false online state, whatever Depo
        // holds for them.
        j["cihazAd"] = taninan ? k.cihazAd.toStdString() : std::string();
        j["takmaAd"] = metinYaDaNull(k.takmaAd);
        j["grup"] = metinYaDaNull(k.grup);
        j["not"] = metinYaDaNull(k.notMetni);
        // The && short-circuits, so cevrimici is not even asked about unrecognised numbers.
        j["cevrimici"] = taninan && b.cevrimici(k.cihazNo);
        j["favori"] = k.favori;
        j["platform"] = taninan ? k.platform : 0;
        j["kendiCihazim"] = k.kendiCihazim;
        l.push_back(std::move(j));
    }
    return HttpYanit::basari(l);
}

// An id of 0, or no id at all, counts as a new entry. Only new entries are checked against
// azamiAdresKaydi.
HttpYanit adresKaydet(Baglam& b, const HttpIstek& istek, const HesapHizmeti::Erisim& e)
{
    auto g = govdeNesnesi(istek);
    if (auto* h = std::get_if<HttpYanit>(&g))
        return *h;
    const json& govde = std::get<json>(g);
    AdresDefteriKaydi k;
    if (const json* j = JsonOku::alan(govde, "id")) {
        // When present, id must be a non-negative integer. A negative or non-integer id is
        // answered as a missing field.
        const auto id = GelenJson::tamSayi(*j);
        if (!id || *id < 0)
            return alanEksik(istek, "id");
        k.id = *id;
    }
    const auto no = metinAlan(govde, "cihazNo");
    if (!no)
        return alanEksik(istek, "cihazNo");
    // All whitespace is removed before the check, so "123 456 789" becomes 123456789 and passes
    // the nine-digit pattern.
    k.cihazNo = QString::fromUtf8(*no).remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression dokuz(QStringLiteral("^[0-9]{9}$"));
    if (!dokuz.match(k.cihazNo).hasMatch())
        return HttpYanit::hata(400, m(Metin::GecersizCihazNo, istek.dil));
    // Pairs each optional text field with its limit and its target in k, so one loop checks all
    // three.
    struct Alan
    {
        const char* ad;
        int sinir;
        std::optional<QString>* hedef;
    };
    for (const Alan& a : {Alan{"takmaAd", takmaAdSiniri, &k.takmaAd}, Alan{"grup", grupSiniri, &k.grup},
                          Alan{"not", notSiniri, &k.notMetni}}) {
        const json* j = JsonOku::alan(govde, a.ad);
        // An absent field is skipped and stays nullopt in k.
        if (!j)
            continue;
        const auto v = JsonOku::metin(*j);
        if (!v)
            return alanEksik(istek, a.ad);
        // Length is counted in QString UTF-16 units. A 101-unit takmaAd answers AlanCokUzun with
        // takmaAd and 100 filled in.
        if (v->size() > a.sinir)
            return HttpYanit::hata(400, m(Metin::AlanCokUzun, istek.dil)
                                            .replace(QStringLiteral("{0}"), QString::fromLatin1(a.ad))
                                            .replace(QStringLiteral("{1}"), QString::number(a.sinir)));
        *a.hedef = v;
    }
    if (const json* j = JsonOku::alan(govde, "favori")) {
        // When present, favori must be a JSON boolean, so "true" sent as a string is refused.
        if (!j->is_boolean())
            return alanEksik(istek, "favori");
        k.favori = JsonOku::dogruMu(*j);
    }
    // Only new entries are counted against the limit, so existing entries can still be edited when
    // the book is full.
    if (k.id == 0 && b.depo.adresSayisi(e.hesap.id) >= b.ayarlar.azamiAdresKaydi)
        return HttpYanit::hata(409, m(Metin::AdresDefteriDolu, istek.dil));
    // The result is read by its sign: 0 is answered as not found (404), a negative value as a
    // duplicate (409), and a positive value is returned as the entry's id.
    const qint64 id = b.depo.adresKaydet(e.hesap.id, k);
    if (id == 0)
        return HttpYanit::hata(404, m(Metin::KayitBulunamadi, istek.dil));
    if (id < 0)
        return HttpYanit::hata(409, m(Metin::AdresZatenVar, istek.dil));
    json v;
    v["id"] = id;
    return HttpYanit::basari(v);
}

HttpYanit adresSil(Baglam& b, const HttpIstek& istek, const HesapHizmeti::Erisim& e)
{
    bool tamam = false;
    // The id is the last path segment, so .../adres-defteri/42 gives 42. A non-number, zero, a
    // negative id, or an entry that Depo does not delete all answer 404.
    const qint64 id = istek.yol.section(u'/', -1).toLongLong(&tamam);
    if (!tamam || id <= 0 || !b.depo.adresSil(e.hesap.id, id))
        return HttpYanit::hata(404, m(Metin::KayitBulunamadi, istek.dil));
    return HttpYanit::basari(nullptr);
}

HttpYanit oturumlarim(Baglam& b, const HesapHizmeti::Erisim& e, const QDateTime& simdi)
{
    json l = json::array();
    // At most 100 past sessions are listed.
    for (const GecmisOturum& o : b.depo.hesabinOturumlari(e.hesap.id, 100)) {
        json j;
        j["hostCihazNo"] = o.hostNo.toStdString();
        j["hostCihazAd"] = o.hostAd.toStdString();
        j["hostPlatform"] = o.hostPlatform;
        j["istekTarihi"] = zamanIso(o.baslangic);
        qint64 sure = 0;
        // Duration counts from acceptance. A session never accepted shows 0, and one still open
        // counts up to simdi. Accepted at 10:00:00 and ended at 10:02:30 gives 150, and a negative
        // span is clamped to 0.
        if (o.kabul)
            sure = std::max<qint64>(0, o.kabul->secsTo(o.bitis.value_or(simdi)));
        j["sureSn"] = sure;
        j["cevrimici"] = b.cevrimici(o.hostNo);
        l.push_back(std::move(j));
    }
    return HttpYanit::basari(l);
}

HttpYanit planim(Baglam& b, const HesapHizmeti::Erisim& e)
{
    // The plan fields are nested under "plan" in the answer.
    const PlanKaydi p = b.hesaplar.hesapPlani(e.hesap);
    json plan;
    plan["kod"] = p.kod.toStdString();
    plan["ad"] = p.ad.toStdString();
    plan["reklamsiz"] = p.reklamsiz;
    plan["katilimsizErisim"] = p.katilimsizErisim;
    plan["dosyaTransferi"] = p.dosyaTransferi;
    json v;
    v["plan"] = plan;
    return HttpYanit::basari(v);
}

HttpYanit eslemeKodu(Baglam& b, const HesapHizmeti::Erisim& e)
{
    json v;
    v["kod"] = b.hesaplar.eslemeKoduUret(e.hesap.id).toStdString();
    // Sent in whole seconds with truncation, so 90500 ms gives 90.
    v["gecerlilikSn"] = b.ayarlar.eslemeKoduOmruMs / 1000;
    return HttpYanit::basari(v);
}

// ---- browser sign-in page ----

QString e(const QString& s) { return htmlKacis(s); }

}  // namespace

// toHtmlEscaped leaves single quotes as they are. They are turned into &#39; as well, so the text
// cannot end a single-quoted attribute.
QString htmlKacis(const QString& s) { return s.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;")); }

// The title is escaped here, but govde is inserted as given, so callers must escape any text they
// put into it. The multi-argument arg replaces all markers in one pass, so a title that contains
// %3 is not filled in again.
HttpYanit sayfa(int durum, const QString& baslik, const QString& govde, Dil dil)
{
    const QString html =
        QStringLiteral("<!doctype html>\n<html lang=\"%1\"%4><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>%2</title><style>"
                       "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
                       "background:#f1f3f6;font-family:system-ui,-apple-system,'Segoe UI',sans-serif;color:#1d2330}"
                       ".kart{background:#fff;border-radius:14px;box-shadow:0 6px 24px rgba(0,0,0,.08);"
                       "padding:32px;width:100%;max-width:380px;box-sizing:border-box}"
                       "h1{font-size:22px;margin:0 0 18px}label{display:block;font-size:14px;margin:14px 0 6px}"
                       "input{width:100%;box-sizing:border-box;padding:10px 12px;border:1px solid #c9ced8;"
                       "border-radius:8px;font-size:15px}"
                       "button{margin-top:20px;width:100%;padding:11px;border:0;border-radius:8px;background:#2f6bff;"
                       "color:#fff;font-size:15px;cursor:pointer}"
                       ".hata{background:#fdecec;color:#a31b1b;border-radius:8px;padding:10px 12px;font-size:14px}"
                       ".not{color:#5b6475;font-size:13px;margin-top:16px}"
                       ".harici{background:#fff;color:#1d2330;border:1px solid #c9ced8}</style></head>"
                       "<body><main class=\"kart\"><h1>%2</h1>%3</main></body></html>\n")
            .arg(Metinler::kod(dil), e(baslik), govde,
                 dil == Dil::ar ? QStringLiteral(" dir=\"rtl\"") : QString());
    HttpYanit y;
    y.durum = durum;
    y.tur = "text/html; charset=utf-8";
    y.govde = html.toUtf8();
    // The page's address carries the state and the challenge: never pass it on.
    y.basliklar.emplace_back("Referrer-Policy", "no-referrer");
    // Framing is refused twice, by X-Frame-Options and by the CSP's frame-ancestors. The CSP
    // allows only inline styles, so the page runs no script and loads nothing.
    y.basliklar.emplace_back("X-Frame-Options", "DENY");
    y.basliklar.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    return y;
}

// The message is escaped before it goes into govde, because sayfa inserts govde as given.
HttpYanit hataSayfasi(int durum, const QString& metin, Dil dil)
{
    return sayfa(durum, Metinler::metin(Metin::SayfaGecersizBaslik, dil),
                 QStringLiteral("<p class=\"hata\">%1</p>").arg(htmlKacis(metin)), dil);
}

// durum is percent-encoded here before it is added, and kod is added as it comes.
HttpYanit uygulamayaDon(const QString& donusAdresi, const QString& durum, const QString& kod)
{
    QUrl donus(donusAdresi);
    QUrlQuery q(donus);
    q.addQueryItem(QStringLiteral("durum"), QString::fromLatin1(QUrl::toPercentEncoding(durum)));
    q.addQueryItem(QStringLiteral("kod"), kod);
    donus.setQuery(q);
    HttpYanit y;
    // A 303 makes the browser follow Location with GET, even after the sign-in form was posted.
    y.durum = 303;
    y.tur = "text/plain; charset=utf-8";
    y.basliklar.emplace_back("Location", donus.toEncoded());
    y.basliklar.emplace_back("Referrer-Policy", "no-referrer");
    return y;
}

namespace {

HttpYanit gecersizSayfa(Metin neden, Dil dil) { return hataSayfasi(400, m(neden, dil), dil); }

// The values the browser flow carries through hidden form fields and query items, from the first
// page to the redirect.
struct TarayiciIstegi
{
    QString durum;
    QString meydan;
    QString donus;
    QString yontem;
};

// The request's own parameters, or the reason to refuse it.
std::variant<TarayiciIstegi, Metin> tarayiciIstegi(const QUrlQuery& q)
{
    // Rules: durum is non-empty and at most 256 characters, meydan is exactly 43 characters of
    // A–Z, a–z, 0–9, _ and -, meydanYontemi is absent or S256, and yontem is at most 32
    // characters. A 42-character meydan gives SayfaGecersizIstek.
    TarayiciIstegi t;
    t.durum = q.queryItemValue(QStringLiteral("durum"), QUrl::FullyDecoded);
    t.meydan = q.queryItemValue(QStringLiteral("meydan"), QUrl::FullyDecoded);
    t.yontem = q.queryItemValue(QStringLiteral("yontem"), QUrl::FullyDecoded);
    const QString yontemAdi = q.queryItemValue(QStringLiteral("meydanYontemi"), QUrl::FullyDecoded);
    static const QRegularExpression meydanBicimi(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    if (t.durum.isEmpty() || t.durum.size() > 256 || !meydanBicimi.match(t.meydan).hasMatch()
        || (!yontemAdi.isEmpty() && yontemAdi != QLatin1String("S256")) || t.yontem.size() > 32)
        return Metin::SayfaGecersizIstek;
    // The return address is checked only once the other parameters have passed, and it has its own
    // refusal text.
    t.donus = donusAdresi(q);
    // Short, since it waits in memory while the user is at the provider.
    if (t.donus.isEmpty() || t.donus.size() > 512)
        return Metin::SayfaGecersizDonus;
    return t;
}

// Every value put into the HTML passes through e, including the hidden fields echoed from the
// request and the typed email, because sayfa inserts this text as given.
HttpYanit girisFormu(const TarayiciIstegi& t, Dil dil, const QString& eposta, const QString& hata,
                     const HariciGiris* harici)
{
    QString g;
    if (!hata.isEmpty())
        g += QStringLiteral("<p class=\"hata\" role=\"alert\">%1</p>").arg(e(hata));
    g += QStringLiteral("<form method=\"post\" action=\"/uygulama-giris\">"
                        "<input type=\"hidden\" name=\"durum\" value=\"%1\">"
                        "<input type=\"hidden\" name=\"meydan\" value=\"%2\">"
                        "<input type=\"hidden\" name=\"donus\" value=\"%3\">"
                        "<input type=\"hidden\" name=\"yontem\" value=\"%4\">"
                        "<label for=\"eposta\">%5</label>"
                        "<input id=\"eposta\" name=\"eposta\" type=\"email\" autocomplete=\"username\" required value=\"%6\">"
                        "<label for=\"sifre\">%7</label>"
                        "<input id=\"sifre\" name=\"sifre\" type=\"password\" autocomplete=\"current-password\" required>"
                        "<button type=\"submit\">%8</button></form>")
             .arg(e(t.durum), e(t.meydan), e(t.donus), e(t.yontem), e(m(Metin::SayfaEposta, dil)), e(eposta),
                  e(m(Metin::SayfaParola, dil)), e(m(Metin::SayfaGirisYap, dil)));
    // The provider button posts to its own path with durum, meydan and donus in the query. durum
    // and donus are percent-encoded first, and the whole query is HTML-escaped again for the
    // attribute. yontem is not passed on.
    if (harici && harici->etkin()) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("durum"), QString::fromLatin1(QUrl::toPercentEncoding(t.durum)));
        q.addQueryItem(QStringLiteral("meydan"), t.meydan);
        q.addQueryItem(QStringLiteral("donus"), QString::fromLatin1(QUrl::toPercentEncoding(t.donus)));
        g += QStringLiteral("<form method=\"post\" action=\"/uygulama-giris/harici?%1\">"
                            "<button type=\"submit\" class=\"harici\">%2</button></form>")
                 .arg(e(q.toString(QUrl::FullyEncoded)),
                      e(m(Metin::SayfaHariciIle, dil).replace(QStringLiteral("{0}"), harici->ad())));
    } else if (t.yontem == QLatin1String("google")) {
        // No outside provider is configured: the server's own form is the only way.
        g += QStringLiteral("<p class=\"not\">%1</p>").arg(e(m(Metin::SayfaGoogleYok, dil)));
    }
    g += QStringLiteral("<p class=\"not\">%1</p>").arg(e(m(Metin::SayfaAciklama, dil)));
    return sayfa(200, m(Metin::SayfaBaslik, dil), g, dil);
}

HttpYanit tarayiciSayfasi(const HttpIstek& istek, const HariciGiris* harici)
{
    const auto t = tarayiciIstegi(istek.sorgu);
    if (const Metin* neden = std::get_if<Metin>(&t))
        return gecersizSayfa(*neden, istek.dil);
    return girisFormu(std::get<TarayiciIstegi>(t), istek.dil, {}, {}, harici);
}

// Checks the same parameters as the form page before handing off. An absent or disabled provider
// gets the SayfaGoogleYok page.
HttpYanit hariciBaslat(const HttpIstek& istek, HariciGiris* harici)
{
    const auto t = tarayiciIstegi(istek.sorgu);
    if (const Metin* neden = std::get_if<Metin>(&t))
        return gecersizSayfa(*neden, istek.dil);
    if (!harici || !harici->etkin())
        return gecersizSayfa(Metin::SayfaGoogleYok, istek.dil);
    const TarayiciIstegi& ti = std::get<TarayiciIstegi>(t);
    return harici->baslat(ti.durum, ti.meydan, ti.donus, istek.adres, istek.dil);
}

HttpYanit tarayiciGirisi(const std::shared_ptr<Baglam>& b, const HttpIstek& istek, const HariciGiris* harici)
{
    // application/x-www-form-urlencoded: "+" is a blank there.
    QByteArray govde = istek.govde;
    // QUrlQuery does not treat "+" as a blank, so each "+" is rewritten before parsing. A literal
    // plus arrives as %2B and is left alone.
    govde.replace('+', "%20");
    const QUrlQuery form(QString::fromLatin1(govde));
    const auto t = tarayiciIstegi(form);
    if (const Metin* neden = std::get_if<Metin>(&t))
        return gecersizSayfa(*neden, istek.dil);
    const TarayiciIstegi& ti = std::get<TarayiciIstegi>(t);
    const QString eposta = form.queryItemValue(QStringLiteral("eposta"), QUrl::FullyDecoded);
    // The decoded password is passed to parolaDenetle as UTF-8 bytes.
    const QByteArray sifre = form.queryItemValue(QStringLiteral("sifre"), QUrl::FullyDecoded).toUtf8();
    const Dil dil = istek.dil;
    // eposta, sifre and istek are used only during this call. The callback copies b, ti, eposta,
    // dil, harici and yanitla, because it may run after the handler has returned.
    return gecYanitli(istek, [&](Yanitla yanitla) {
        auto sonucla = [b, ti, eposta, dil, harici, yanitla](const HesapHizmeti::Giris& sonuc) {
            guvenle(yanitla, dil, [&]() {
                // Shows the form again with the typed email kept and the error displayed, and
                // overrides its status. A wrong password keeps 200, while lock and busy states use
                // 429 or 503.
                auto formla = [&](int durum, const QString& hata) {
                    HttpYanit y = girisFormu(ti, dil, eposta, hata, harici);
                    y.durum = durum;
                    return y;
                };
                switch (sonuc.tur) {
                case HesapHizmeti::Giris::Tur::kilitli:
                    return formla(429, m(Metin::CokFazlaGiris, dil)
                                           .replace(QStringLiteral("{0}"), QString::number((sonuc.kalanMs + 999) / 1000)));
                case HesapHizmeti::Giris::Tur::yogun: return formla(sonuc.genelYogun ? 503 : 429, m(Metin::SunucuDolu, dil));
                case HesapHizmeti::Giris::Tur::hatali: return formla(200, m(Metin::EpostaParolaHatali, dil));
                case HesapHizmeti::Giris::Tur::tamam: break;
                }
                // The code is made from the account id and meydan. The app exchanges it, with its
                // dogrulayici, at uygulama-oturumu.
                const QString kod = b->hesaplar.tarayiciKoduUret(sonuc.hesap->id, ti.meydan);
                const QUrl donus(ti.donus);
                // Only the return host and port are logged, never durum or the code.
                gunluk(QStringLiteral("hesap %1: tarayıcıyla giriş, dönüş %2:%3")
                           .arg(sonuc.hesap->id)
                           .arg(donus.host())
                           .arg(donus.port()));
                return uygulamayaDon(ti.donus, ti.durum, kod);
            });
        };
        b->hesaplar.parolaDenetle(eposta, sifre, istek.adres, std::move(sonucla));
    });
}

}  // namespace

QString donusAdresi(const QUrlQuery& q)
{
    const QString donus = q.queryItemValue(QStringLiteral("donus"), QUrl::FullyDecoded);
    if (donus.isEmpty()) {
        bool tamam = false;
        const int port = q.queryItemValue(QStringLiteral("port")).toInt(&tamam);
        if (!tamam || port < 1 || port > 65535)
            return {};
        return QStringLiteral("http://127.0.0.1:%1/tamam").arg(port);
    }
    const QUrl u(donus, QUrl::StrictMode);
    const QString host = u.host().toLower();
    if (!u.isValid() || u.scheme() != QLatin1String("http") || !u.userInfo().isEmpty() || u.hasFragment()
        || u.port() < 1 || u.port() > 65535
        || (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") && host != QLatin1String("::1")))
        return {};
    // Returned fully encoded, because it becomes the form's donus field and later the redirect
    // base.
    return u.toString(QUrl::FullyEncoded);
}

void kaydet(HttpYonlendirici& y, HesapHizmeti& hesaplar, Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar,
            std::function<bool(const QString&)> cevrimici, HariciGiris* harici)
{
    // Shared by the handlers, so it lives as long as the router.
    const auto b = std::make_shared<Baglam>(Baglam{hesaplar, depo, saat, ayarlar, std::move(cevrimici)});
    const QString p = QStringLiteral("/api/portal/");
    y.ekle("POST", p + "giris", [b](const HttpIstek& i) { return giris(b, i); });
    // The three token routes differ only in the HesapHizmeti call. uygulama-cikis answers null
    // whenever a belirtec string is present.
    y.ekle("POST", p + "yenile", [b](const HttpIstek& i) {
        return belirtecliIslem(i, [b](const QByteArray& t) { return b->hesaplar.erisimleYenile(t); });
    });
    y.ekle("POST", p + "uygulama-yenile", [b](const HttpIstek& i) {
        return belirtecliIslem(i, [b](const QByteArray& t) { return b->hesaplar.yenilemeyleYenile(t); });
    });
    y.ekle("POST", p + "uygulama-cikis", [b](const HttpIstek& i) {
        return belirtecliIslem(i, [b](const QByteArray& t) -> std::optional<json> {
            b->hesaplar.cikis(t);
            return json(nullptr);
        });
    });
    y.ekle("POST", p + "uygulama-oturumu", [b](const HttpIstek& i) { return uygulamaOturumu(*b, i); });
    // Routes wrapped in yetkili answer 401 with a Bearer challenge before the handler runs.
    y.ekle("GET", p + "cihazlar", yetkili(*b, [b](const HttpIstek&, const HesapHizmeti::Erisim& e) { return cihazlar(*b, e); }));
    y.ekle("GET", p + "adres-defteri",
           yetkili(*b, [b](const HttpIstek&, const HesapHizmeti::Erisim& e) { return adresDefteri(*b, e); }));
    y.ekle("POST", p + "adres-defteri",
           yetkili(*b, [b](const HttpIstek& i, const HesapHizmeti::Erisim& e) { return adresKaydet(*b, i, e); }));
    // Registered with onekEkle instead of ekle. adresSil reads the entry id from the path's last
    // segment.
    y.onekEkle("DELETE", p + "adres-defteri",
               yetkili(*b, [b](const HttpIstek& i, const HesapHizmeti::Erisim& e) { return adresSil(*b, i, e); }));
    y.ekle("GET", p + "oturumlarim", yetkili(*b, [b](const HttpIstek&, const HesapHizmeti::Erisim& e) {
               return oturumlarim(*b, e, b->saat.takvim());
           }));
    y.ekle("GET", p + "planim", yetkili(*b, [b](const HttpIstek&, const HesapHizmeti::Erisim& e) { return planim(*b, e); }));
    y.ekle("POST", p + "cihaz-esleme-kodu",
           yetkili(*b, [b](const HttpIstek&, const HesapHizmeti::Erisim& e) { return eslemeKodu(*b, e); }));
    // The browser routes copy harici as a raw pointer, which may be null. Each of them checks it
    // before use.
    y.ekle("GET", QStringLiteral("/uygulama-giris"), [harici](const HttpIstek& i) { return tarayiciSayfasi(i, harici); });
    y.ekle("POST", QStringLiteral("/uygulama-giris"), [b, harici](const HttpIstek& i) { return tarayiciGirisi(b, i, harici); });
    y.ekle("POST", QStringLiteral("/uygulama-giris/harici"), [harici](const HttpIstek& i) { return hariciBaslat(i, harici); });
}

}  // namespace PortalUclari
