/*
 * Device registration and the list of published consent notices, as HTTP handlers that `kaydet`
 * binds to routes. `cihazKayit` checks the body in order (raw depth check, JSON parse, object,
 * text fields, platform, key), then applies the per-address limit to unknown keys only, and
 * finally writes through `Depo`; the first failed check decides the error answer. `kvkkGuncel`
 * only reads. Both take their storage and clock by reference from the caller, and the route
 * lambdas keep those references.
 */
#include "ApiUclari.h"

#include "Depo.h"
#include "Gunluk.h"
#include "HizSiniri.h"
#include "HubKodlayici.h"
#include "Saat.h"
#include "protokol/JsonOku.h"

#include <sodium.h>

using json = nlohmann::ordered_json;

namespace ApiUclari {

namespace {
// Fills `{0}` and `{1}` in the localised text; with `a1` left out, a `{1}` in the text is replaced
// by nothing. Example: AlanCokUzun with "ad" and "255" names the field and its limit.
QString bicim(Metin m, Dil dil, const QString& a0, const QString& a1 = {})
{
    return Metinler::metin(m, dil).replace(QStringLiteral("{0}"), a0).replace(QStringLiteral("{1}"), a1);
}
}  // namespace

HttpYanit cihazKayit(const HttpIstek& istek, Depo& depo, Saat& saat, HizSiniri& yeniCihazSiniri)
{
    const Dil dil = istek.dil;
    // Runs on the raw bytes before parsing, so a body that fails here is never handed to the JSON
    // parser.
    if (!HubKodlayici::derinlikUygun(std::string_view(istek.govde.constData(), static_cast<size_t>(istek.govde.size()))))
        return HttpYanit::hata(400, Metinler::metin(Metin::GecersizJson, dil));
    // Exceptions are off, so malformed JSON yields a discarded value instead of throwing.
    const json g = json::parse(istek.govde.constBegin(), istek.govde.constEnd(), nullptr, false);
    if (g.is_discarded())
        return HttpYanit::hata(400, Metinler::metin(Metin::GecersizJson, dil));
    if (!g.is_object())
        return HttpYanit::hata(400, Metinler::metin(Metin::GovdeNesneDegil, dil));

    // Returns the error answer to send, or nothing once `hedef` is filled. A missing or non-text
    // field gives AlanEksik. The length is counted in QString UTF-16 units, so a 64-unit key text
    // passes and 65 fails.
    auto metinAlan = [&](const char* ad, int sinir, QString& hedef) -> std::optional<HttpYanit> {
        const auto v = JsonOku::metin(g, ad);
        if (!v)
            return HttpYanit::hata(400, bicim(Metin::AlanEksik, dil, QString::fromLatin1(ad)));
        hedef = *v;
        if (hedef.size() > sinir)
            return HttpYanit::hata(400, bicim(Metin::AlanCokUzun, dil, QString::fromLatin1(ad), QString::number(sinir)));
        return std::nullopt;
    };
    QString anahtarMetni, ad, isletimSistemi, surum;
    if (auto h = metinAlan("acikAnahtar", 64, anahtarMetni))
        return *h;
    if (auto h = metinAlan("ad", adSiniri, ad))
        return *h;
    if (auto h = metinAlan("isletimSistemi", isletimSistemiSiniri, isletimSistemi))
        return *h;
    if (auto h = metinAlan("istemciSurumu", surumSiniri, surum))
        return *h;
    // A non-integer, a negative or a value above 1000 is reported with the same "missing field"
    // text as an absent one.
    const auto platform = g.find("platform");
    if (platform == g.end() || !platform->is_number_integer() || platform->get<qint64>() < 0
        || platform->get<qint64>() > 1000)
        return HttpYanit::hata(400, bicim(Metin::AlanEksik, dil, QStringLiteral("platform")));

    // Standard alphabet with padding, exactly 32 bytes, and a usable Ed25519 point.
    const auto anahtar = QByteArray::fromBase64Encoding(anahtarMetni.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding must give back the exact input text, so any other spelling of the same 32 bytes
    // is refused, such as one with padding left off.
    if (!anahtar || anahtar.decoded.size() != crypto_sign_PUBLICKEYBYTES
        || anahtar.decoded.toBase64() != anahtarMetni.toLatin1()
        || crypto_core_ed25519_is_valid_point(reinterpret_cast<const unsigned char*>(anahtar.decoded.constData())) != 1)
        return HttpYanit::hata(400, Metinler::metin(Metin::GecersizAnahtar, dil));

    // IPv6 by the /64: a client holds the whole block and could rotate through it.
    if (!depo.anahtarKayitli(anahtar.decoded) && !yeniCihazSiniri.izinVer(adresAnahtari(istek.adres))) {
        // The limit is asked only for keys the store does not know, because `&&` stops early. A
        // device that registers again never uses up its address's quota.
        gunluk(QStringLiteral("cihaz kaydı sınırı: %1").arg(istek.adres.toString()));
        return HttpYanit::hata(429, Metinler::metin(Metin::CokFazlaKayit, dil));
    }
    // Runs before the blocked check, so the blocked answer rests on what the store reports for
    // this call.
    const auto sonuc = depo.cihazKaydet(anahtar.decoded, ad, static_cast<int>(platform->get<qint64>()), isletimSistemi, surum,
                                        saat.takvim());
    if (sonuc.engelli) {
        gunluk(QStringLiteral("cihaz kaydı reddedildi (engelli): %1").arg(sonuc.cihazNo));
        return HttpYanit::hata(403, Metinler::metin(Metin::CihazEngellendi, dil));
    }
    gunluk(QStringLiteral("cihaz kaydı: %1%2 %3 (%4)")
               .arg(sonuc.cihazNo, sonuc.yeni ? QStringLiteral(" yeni") : QString(), ad, istek.adres.toString()));
    // The only field in a success answer is the device number; a repeat registration with the same
    // key gets the same number back.
    json veri;
    veri["cihazNo"] = sonuc.cihazNo.toStdString();
    return HttpYanit::basari(veri);
}

// The request is not used: every caller gets the same list, built from published notices only.
HttpYanit kvkkGuncel(const HttpIstek&, Depo& depo)
{
    json liste = json::array();
    // The order of the list is the order the store returns.
    for (const KvkkMetni& m : depo.kvkkMetinleri(true)) {
        json e;
        e["id"] = m.id;
        e["tur"] = m.tur;
        e["baslik"] = m.baslik.toStdString();
        e["icerik"] = m.icerik.toStdString();
        e["surum"] = m.surum;
        liste.push_back(std::move(e));
    }
    return HttpYanit::basari(liste);
}

void kaydet(HttpYonlendirici& y, Depo& depo, Saat& saat, HizSiniri& yeniCihazSiniri)
{
    // The lambdas capture by reference, so `depo`, `saat` and `yeniCihazSiniri` must outlive the
    // router.
    y.ekle("POST", QStringLiteral("/api/cihaz/kayit"), [&depo, &saat, &yeniCihazSiniri](const HttpIstek& i) {
        return cihazKayit(i, depo, saat, yeniCihazSiniri);
    });
    y.ekle("GET", QStringLiteral("/api/kvkk/guncel"), [&depo](const HttpIstek& i) { return kvkkGuncel(i, depo); });
}

}  // namespace ApiUclari
