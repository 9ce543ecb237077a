#pragma once
// The server's own texts in the two languages it answers in.

#include <QByteArray>
#include <QString>

enum class Dil { tr, en };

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
    SayfaHariciHata,    // {0} provider
};

namespace Metinler {
QString metin(Metin m, Dil dil);
// "en…" → English, everything else Turkish (the default).
Dil dilSec(const QByteArray& acceptLanguage);
Dil dilSec(const QString& kod);
}  // namespace Metinler
