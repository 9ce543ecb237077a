#pragma once
// The server's own texts, in the eight languages of the app.

#include <QByteArray>
#include <QString>

// Same order as the columns of the text table.
enum class Dil { tr, en, es, ptBR, de, fr, ru, ar };

enum class Metin {
    GecersizJson,
    GovdeNesneDegil,
    GovdeCokBuyuk,
    AlanEksik,          // {0} field
    AlanCokUzun,        // {0} field, {1} limit
    GecersizAnahtar,
    CihazEngellendi,
    BulunamadiYol,
    YontemYok,
    SunucuHatasi,
    CihazKimligiDogrulanamadi,
    SoruGecersiz,
    CihazCevrimiciDegil,
    KendineBaglanamaz,
    GecersizCihazNo,
    CokFazlaDeneme,     // {0} seconds
    OturumBulunamadi,
    OturumVar,
    KimlikGerekli,
    SunucuDolu,
    CokFazlaIstek,
    CokFazlaKayit,
    GecersizArguman,    // {0} method
    BilinmeyenMetin,    // {0} notice id
    EpostaParolaHatali,
    CokFazlaGiris,      // {0} seconds
    OturumSonaErdi,
    KodGecersiz,
    KayitBulunamadi,
    AdresZatenVar,
    AdresDefteriDolu,
    YalnizHesapla,
    PlanKatilimsizYok,
    CokFazlaKodDenemesi,
    YalnizCihaz,
    HedefMesgul,        // too many unanswered requests to one device
    SayfaBaslik,
    SayfaEposta,
    SayfaParola,
    SayfaGirisYap,
    SayfaAciklama,
    SayfaGecersizBaslik,
    SayfaGecersizDonus,
    SayfaGecersizIstek,
    SayfaGoogleYok,
    SayfaHariciIle,     // {0} provider
    SayfaHariciHesapYok, // {0} e-mail
    SayfaHariciHata,    // {0} provider (keep last: metinSayisi counts up to it)
};
constexpr int metinSayisi = int(Metin::SayfaHariciHata) + 1;

namespace Metinler {
QString metin(Metin m, Dil dil);
// The app's code of a language ("tr", "pt-BR", …).
QString kod(Dil dil);
// An Accept-Language list: the most preferred language the server has (by
// quality, then by order; "pt…" is Brazilian Portuguese); English when none is.
Dil dilSec(const QByteArray& acceptLanguage);
// One language code, as the hub's "dil" query carries it; same rules.
Dil dilSec(const QString& kod);
}  // namespace Metinler
