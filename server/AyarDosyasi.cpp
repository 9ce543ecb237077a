/*
 * Turns the optional JSON settings text into `SunucuAyarlari`, overwriting only the keys that are
 * present, so every absent key keeps the value the caller put in. Each key is checked as it is
 * read, and the first bad one throws `std::runtime_error` with a Turkish message. Fields read
 * before that point have already been written, so on a throw the settings are partly updated. The
 * path overload reads the file and hands its bytes to the byte overload.
 */
#include "AyarDosyasi.h"

#include "GuvenilirVekiller.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <stdexcept>

namespace AyarDosyasi {

namespace {
using json = nlohmann::json;

// Absent key: `hedef` is left as is. Present key: it must be a JSON integer of at least zero,
// otherwise this throws. For example, -1 and 1.5 both throw, and 300 is stored cast to T.
template <typename T>
void sayi(const json& j, const char* ad, T& hedef)
{
    const auto it = j.find(ad);
    if (it == j.end())
        return;
    if (!it->is_number_integer() || it->get<long long>() < 0)
        throw std::runtime_error(std::string("ayar \"") + ad + "\" negatif olmayan bir tam sayı olmalı");
    hedef = static_cast<T>(it->get<long long>());
}
}  // namespace

void oku(const QByteArray& icerik, SunucuAyarlari& a)
{
    // With exceptions off, malformed text becomes a discarded value, and it is reported by the
    // same throw as valid JSON that is not an object.
    const json j = json::parse(icerik.constBegin(), icerik.constEnd(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw std::runtime_error("ayar dosyası bir JSON nesnesi değil");
    sayi(j, "azamiGovde", a.azamiGovde);
    sayi(j, "httpBostaMs", a.httpBostaMs);
    sayi(j, "ilkIstekSuresiMs", a.ilkIstekSuresiMs);
    sayi(j, "azamiTcpBaglanti", a.azamiTcpBaglanti);
    sayi(j, "azamiAdresBaglantisi", a.azamiAdresBaglantisi);
    sayi(j, "azamiGidenTampon", a.azamiGidenTampon);
    sayi(j, "azamiToplamGidenTampon", a.azamiToplamGidenTampon);
    sayi(j, "azamiBekleyenIstek", a.azamiBekleyenIstek);
    sayi(j, "raporAdresSiniriDakika", a.raporAdresSiniriDakika);
    sayi(j, "azamiRaporSatiri", a.azamiRaporSatiri);
    sayi(j, "azamiRaporBayti", a.azamiRaporBayti);
    // Every element must be text. The whole list is checked by building a throwaway
    // `GuvenilirVekiller` before it replaces the earlier list, so a bad entry leaves
    // `a.guvenilirVekiller` as it was.
    if (const auto l = j.find("guvenilirVekiller"); l != j.end()) {
        if (!l->is_array())
            throw std::runtime_error("ayar \"guvenilirVekiller\" bir dizi olmalı");
        QStringList liste;
        for (const json& e : *l) {
            if (!e.is_string())
                throw std::runtime_error("\"guvenilirVekiller\" öğeleri metin olmalı");
            liste.append(QString::fromStdString(e.get<std::string>()));
        }
        (void)GuvenilirVekiller(liste);  // throws for an entry that is no address or CIDR
        a.guvenilirVekiller = liste;
    }
    sayi(j, "azamiMesaj", a.azamiMesaj);
    sayi(j, "pingAraligiMs", a.pingAraligiMs);
    sayi(j, "istemciZamanAsimiMs", a.istemciZamanAsimiMs);
    sayi(j, "elSikismaSuresiMs", a.elSikismaSuresiMs);
    sayi(j, "muzakereOmruMs", a.muzakereOmruMs);
    sayi(j, "azamiBaglanti", a.azamiBaglanti);
    sayi(j, "soruOmruMs", a.soruOmruMs);
    sayi(j, "istekZamanAsimiMs", a.istekZamanAsimiMs);
    sayi(j, "donusSuresiMs", a.donusSuresiMs);
    sayi(j, "azamiMetin", a.azamiMetin);
    // Only a real JSON boolean is accepted; 0, 1 and "true" all throw.
    if (const auto it = j.find("dosyaIzinli"); it != j.end()) {
        if (!it->is_boolean())
            throw std::runtime_error("ayar \"dosyaIzinli\" true ya da false olmalı");
        a.dosyaIzinli = it->get<bool>();
    }
    sayi(j, "kimlikEsigi", a.kimlikEsigi);
    sayi(j, "adresEsigi", a.adresEsigi);
    sayi(j, "hedefEsigi", a.hedefEsigi);
    sayi(j, "kilitTabanMs", a.kilitTabanMs);
    sayi(j, "kilitTavanMs", a.kilitTavanMs);
    sayi(j, "hataUnutmaMs", a.hataUnutmaMs);
    sayi(j, "raporSiniriDakika", a.raporSiniriDakika);
    sayi(j, "yeniCihazSiniriSaat", a.yeniCihazSiniriSaat);
    sayi(j, "istekSiniriDakika", a.istekSiniriDakika);
    sayi(j, "muzakereSiniriDakika", a.muzakereSiniriDakika);
    sayi(j, "turnOmruSn", a.turnOmruSn);
    sayi(j, "erisimOmruSn", a.erisimOmruSn);
    sayi(j, "yenilemeOmruSn", a.yenilemeOmruSn);
    sayi(j, "eslemeKoduOmruMs", a.eslemeKoduOmruMs);
    sayi(j, "tarayiciKoduOmruMs", a.tarayiciKoduOmruMs);
    sayi(j, "girisEpostaEsigi", a.girisEpostaEsigi);
    sayi(j, "girisAdresEsigi", a.girisAdresEsigi);
    sayi(j, "kodDenemeSiniriDakika", a.kodDenemeSiniriDakika);
    sayi(j, "azamiAdresKaydi", a.azamiAdresKaydi);
    sayi(j, "parolaIslemSiniri", a.parolaIslemSiniri);
    sayi(j, "parolaBellekSiniri", a.parolaBellekSiniri);
    sayi(j, "parolaEsZamanli", a.parolaEsZamanli);
    sayi(j, "parolaKuyrukSiniri", a.parolaKuyrukSiniri);
    sayi(j, "parolaAdresSiniri", a.parolaAdresSiniri);
    // Checked after the key is read, so a default below 1 fails too, even when the file does not
    // mention this key.
    if (a.parolaEsZamanli < 1)
        throw std::runtime_error("ayar \"parolaEsZamanli\" en az 1 olmalı");
    if (const auto o = j.find("oidc"); o != j.end()) {
        if (!o->is_object())
            throw std::runtime_error("ayar \"oidc\" bir nesne olmalı");
        // Missing, non-text and empty values are all treated alike: a required key throws, and an
        // optional one keeps its earlier value. Only "ad" is optional here.
        auto metin = [&](const char* ad, QString& hedef, bool gerekli) {
            const auto it = o->find(ad);
            if (it == o->end() || !it->is_string() || it->get<std::string>().empty()) {
                if (gerekli)
                    throw std::runtime_error(std::string("ayar \"oidc.") + ad + "\" bir metin olmalı");
                return;
            }
            hedef = QString::fromStdString(it->get<std::string>());
        };
        // The secret is read through a temporary and stored as UTF-8 bytes.
        QString sir;
        metin("ad", a.oidcAd, false);
        metin("yetkilendirme", a.oidcYetkilendirme, true);
        metin("belirtec", a.oidcBelirtec, true);
        metin("istemci", a.oidcIstemci, true);
        metin("sir", sir, true);
        metin("donus", a.oidcDonus, true);
        metin("yayinci", a.oidcYayinci, true);
        a.oidcSir = sir.toUtf8();
        // These counts are read from inside the "oidc" object, with the same rules as the
        // top-level numbers.
        sayi(*o, "omurMs", a.oidcOmruMs);
        sayi(*o, "azamiBekleyen", a.oidcAzamiBekleyen);
        sayi(*o, "adresBekleyen", a.oidcAdresBekleyen);
    }
    if (const auto s = j.find("jwtAnahtari"); s != j.end()) {
        // The length is `std::string::size()`, which counts UTF-8 bytes rather than characters.
        if (!s->is_string() || s->get<std::string>().size() < 32)
            throw std::runtime_error("ayar \"jwtAnahtari\" en az 32 karakterlik bir metin olmalı");
        a.jwtAnahtari = QByteArray::fromStdString(s->get<std::string>());
    }
    // Any text is accepted, including an empty one.
    if (const auto s = j.find("turnSirri"); s != j.end()) {
        if (!s->is_string())
            throw std::runtime_error("ayar \"turnSirri\" bir metin olmalı");
        a.turnSirri = QByteArray::fromStdString(s->get<std::string>());
    }
    if (const auto l = j.find("iceSunuculari"); l != j.end()) {
        if (!l->is_array())
            throw std::runtime_error("ayar \"iceSunuculari\" bir dizi olmalı");
        // A present list replaces the earlier servers as a whole instead of adding to them, and an
        // empty array leaves none.
        a.iceSunuculari.clear();
        for (const json& e : *l) {
            if (!e.is_object())
                throw std::runtime_error("\"iceSunuculari\" öğeleri nesne olmalı");
            IceSunucusuAyari s;
            const auto u = e.find("urls");
            // "urls" may be one text or an array of texts. Any other type, or an empty array,
            // leaves the list empty and fails the check below.
            if (u != e.end() && u->is_string()) {
                s.urls.append(QString::fromStdString(u->get<std::string>()));
            } else if (u != e.end() && u->is_array()) {
                for (const json& x : *u) {
                    if (!x.is_string())
                        throw std::runtime_error("\"urls\" metinlerden oluşmalı");
                    s.urls.append(QString::fromStdString(x.get<std::string>()));
                }
            }
            if (s.urls.isEmpty())
                throw std::runtime_error("her ICE sunucusunun \"urls\" değeri olmalı");
            // A "username" or "credential" that is not text is ignored silently, not rejected.
            if (const auto k = e.find("username"); k != e.end() && k->is_string())
                s.username = QString::fromStdString(k->get<std::string>());
            if (const auto k = e.find("credential"); k != e.end() && k->is_string())
                s.credential = QString::fromStdString(k->get<std::string>());
            // Only a literal true turns it on. Any other value, even a non-boolean, sets it to
            // false instead of throwing.
            if (const auto k = e.find("turnRest"); k != e.end())
                s.turnRest = k->is_boolean() && k->get<bool>();
            a.iceSunuculari.push_back(std::move(s));
        }
    }
}

void oku(const QString& yol, SunucuAyarlari& a)
{
    QFile f(yol);
    // The message carries the path, so an unreadable file can be told apart from bad content.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("ayar dosyası okunamadı: " + yol.toStdString());
    oku(f.readAll(), a);
}

}  // namespace AyarDosyasi
