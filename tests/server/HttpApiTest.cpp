// The HTTP API over a real loopback connection: envelope, languages,
// registration rules, consent notices, bad bodies and paths.

#include "destek/SunucuTestOrtami.h"

#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

namespace {

// A valid registration body with the key in standard base64. Tests change single fields of it to
// build bad bodies.
json kayitGovdesi(const QByteArray& anahtar)
{
    json g;
    g["acikAnahtar"] = anahtar.toBase64().toStdString();
    g["ad"] = "masaustu";
    g["platform"] = 5;
    g["isletimSistemi"] = "Debian 12";
    g["istemciSurumu"] = "0.1.0";
    return g;
}

}  // namespace

class HttpApiTest : public ::testing::Test
{
protected:
    TestSunucusu sunucu;
    QString url(const char* yol) const { return sunucu.taban() + yol; }
};

TEST_F(HttpApiTest, KayitAyniAnahtaraHepAyniNumarayiVerirVeZarfSiraliDoner)
{
    const TestCihazi c = TestCihazi::yeni();
    const auto g = QByteArray::fromStdString(kayitGovdesi(c.acikAnahtar).dump());
    const HttpSonucu s1 = httpIstek("POST", url("/api/cihaz/kayit"), g);
    ASSERT_EQ(s1.durum, 200);
    ASSERT_TRUE(s1.zarf.is_object());
    // Iterating the parsed envelope checks its field order: success, data, message.
    std::vector<std::string> anahtarlar;
    for (auto it = s1.zarf.begin(); it != s1.zarf.end(); ++it)
        anahtarlar.push_back(it.key());
    EXPECT_EQ(anahtarlar, (std::vector<std::string>{"success", "data", "message"}));
    EXPECT_EQ(s1.zarf["success"], true);
    const std::string no = s1.zarf["data"]["cihazNo"];
    EXPECT_EQ(no.size(), 9u);

    // Registering again with the same key, a new name and a new version keeps the same 9-character
    // number but updates the stored record.
    json g2 = kayitGovdesi(c.acikAnahtar);
    g2["ad"] = "yeni-ad";
    g2["istemciSurumu"] = "0.2.0";
    const HttpSonucu s2 = httpIstek("POST", url("/api/cihaz/kayit"), QByteArray::fromStdString(g2.dump()));
    ASSERT_EQ(s2.durum, 200);
    EXPECT_EQ(s2.zarf["data"]["cihazNo"], no);
    const auto kayit = sunucu.depo().cihaz(QString::fromStdString(no));
    ASSERT_TRUE(kayit);
    EXPECT_EQ(kayit->ad, "yeni-ad");
    EXPECT_EQ(kayit->istemciSurumu, "0.2.0");

    const HttpSonucu baska = httpIstek("POST", url("/api/cihaz/kayit"),
                                       QByteArray::fromStdString(kayitGovdesi(TestCihazi::yeni().acikAnahtar).dump()));
    EXPECT_NE(baska.zarf["data"]["cihazNo"], no);
}

TEST_F(HttpApiTest, BozukKayitIstekleri400VeAciklayiciMesajAlir)
{
    const QByteArray anahtar = TestCihazi::yeni().acikAnahtar;
    struct Durum
    {
        const char* ad;
        std::function<QByteArray()> govde;
        const char* trParca;
        const char* enParca;
    };
    // Returns a body generator that copies the base body and applies one change to it. Each case
    // then builds its body only when sent.
    auto degistir = [&](const std::function<void(json&)>& f) {
        return [=]() {
            json g = kayitGovdesi(anahtar);
            f(g);
            return QByteArray::fromStdString(g.dump());
        };
    };
    const std::vector<Durum> durumlar = {
        {"json değil", [] { return QByteArray("{bozuk"); }, "geçerli JSON değil", "not valid JSON"},
        {"boş gövde", [] { return QByteArray(); }, "geçerli JSON değil", "not valid JSON"},
        {"dizi", [] { return QByteArray("[1]"); }, "JSON nesnesi olmalı", "must be a JSON object"},
        {"çok derin", [] { return QByteArray(30000, '['); }, "geçerli JSON değil", "not valid JSON"},
        {"anahtar yok", degistir([](json& g) { g.erase("acikAnahtar"); }), "\"acikAnahtar\" alanı eksik", "\"acikAnahtar\" is missing"},
        {"anahtar sayı", degistir([](json& g) { g["acikAnahtar"] = 5; }), "\"acikAnahtar\" alanı eksik", "\"acikAnahtar\" is missing"},
        {"31 bayt", degistir([&](json& g) { g["acikAnahtar"] = anahtar.left(31).toBase64().toStdString(); }), "Açık anahtar geçersiz", "Invalid public key"},
        {"33 bayt", degistir([&](json& g) { g["acikAnahtar"] = (anahtar + 'x').toBase64().toStdString(); }), "Açık anahtar geçersiz", "Invalid public key"},
        {"base64 değil", degistir([](json& g) { g["acikAnahtar"] = "!!!!"; }), "Açık anahtar geçersiz", "Invalid public key"},
        {"url alfabesi", degistir([&](json& g) {
             g["acikAnahtar"] = anahtar.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
         }), "Açık anahtar geçersiz", "Invalid public key"},
        {"sıfır nokta", degistir([](json& g) { g["acikAnahtar"] = QByteArray(32, '\0').toBase64().toStdString(); }), "Açık anahtar geçersiz", "Invalid public key"},
        {"ad uzun", degistir([](json& g) { g["ad"] = std::string(256, 'a'); }), "\"ad\" alanı en çok 255", "\"ad\" may have at most 255"},
        {"os uzun", degistir([](json& g) { g["isletimSistemi"] = std::string(101, 'a'); }), "en çok 100", "at most 100"},
        {"platform metin", degistir([](json& g) { g["platform"] = "5"; }), "\"platform\" alanı", "\"platform\""},
        {"platform eksi", degistir([](json& g) { g["platform"] = -1; }), "\"platform\" alanı", "\"platform\""},
        {"sürüm yok", degistir([](json& g) { g.erase("istemciSurumu"); }), "\"istemciSurumu\"", "\"istemciSurumu\""},
    };
    for (const Durum& d : durumlar) {
        // Each case is sent with no Accept-Language, expecting the Turkish fragment, and with an
        // English list, expecting the English one.
        for (const QByteArray& dil : {QByteArray(), QByteArray("en-US,en;q=0.9")}) {
            const HttpSonucu s = httpIstek("POST", url("/api/cihaz/kayit"), d.govde(), dil);
            EXPECT_EQ(s.durum, 400) << d.ad;
            ASSERT_TRUE(s.zarf.is_object()) << d.ad;
            EXPECT_EQ(s.zarf["success"], false) << d.ad;
            EXPECT_TRUE(s.zarf["data"].is_null()) << d.ad;
            const std::string m = s.zarf.value("message", "");
            EXPECT_NE(m.find(dil.isEmpty() ? d.trParca : d.enParca), std::string::npos) << d.ad << ": " << m;
        }
    }
    // Multi-byte names count in characters, not bytes.
    json g = kayitGovdesi(anahtar);
    // 255 copies of "ğ" take 510 bytes in UTF-8 but pass, so the name limit counts characters.
    g["ad"] = QString(255, QChar(0x011F)).toStdString();  // 255 × "ğ"
    EXPECT_EQ(httpIstek("POST", url("/api/cihaz/kayit"), QByteArray::fromStdString(g.dump())).durum, 200);
}

TEST_F(HttpApiTest, EngelliCihazKaydi403)
{
    const TestCihazi c = TestCihazi::kayitli(sunucu.taban());
    // A blocked device's key is refused with 403 when it registers again.
    sunucu.depo().engelDegistir(c.no, true);
    const HttpSonucu s = httpIstek("POST", url("/api/cihaz/kayit"),
                                   QByteArray::fromStdString(kayitGovdesi(c.acikAnahtar).dump()));
    EXPECT_EQ(s.durum, 403);
    EXPECT_EQ(s.zarf["message"], "Bu cihaz engellendi.");
}

TEST_F(HttpApiTest, KvkkGuncelYayindakiMetinleriDoner)
{
    HttpSonucu s = httpIstek("GET", url("/api/kvkk/guncel"));
    ASSERT_EQ(s.durum, 200);
    // With nothing published, data is an empty array rather than missing.
    EXPECT_EQ(s.zarf["data"], json::array());

    const QDateTime z = QDateTime::currentDateTimeUtc();
    const qint64 a = sunucu.depo().kvkkYayinla(1, "Aydınlatma Metni", "İçerik 1", std::nullopt, z);
    const qint64 b = sunucu.depo().kvkkYayinla(2, "Açık Rıza", "İçerik 2", std::nullopt, z);
    // Of the two published notices the first is withdrawn, so only the second is returned, with
    // type 2 and surum 1.
    sunucu.depo().kvkkGeriCek(a);
    s = httpIstek("GET", url("/api/kvkk/guncel"));
    ASSERT_EQ(s.zarf["data"].size(), 1u);
    const json& m = s.zarf["data"][0];
    EXPECT_EQ(m["id"], b);
    EXPECT_EQ(m["tur"], 2);
    EXPECT_EQ(m["baslik"], "Açık Rıza");
    EXPECT_EQ(m["icerik"], "İçerik 2");
    EXPECT_EQ(m["surum"], 1);
}

TEST_F(HttpApiTest, BilinmeyenYolVeYanlisYontem)
{
    const HttpSonucu yok = httpIstek("GET", url("/api/yok"));
    EXPECT_EQ(yok.durum, 404);
    EXPECT_EQ(yok.zarf["success"], false);
    // GET on a POST-only route gets 405, and the message follows the "en" language.
    const HttpSonucu yontem = httpIstek("GET", url("/api/cihaz/kayit"), {}, "en");
    EXPECT_EQ(yontem.durum, 405);
    EXPECT_EQ(yontem.zarf["message"], "This address does not support this HTTP method.");
    // The hub's negotiate address also refuses GET with 405.
    const HttpSonucu muzakere = httpIstek("GET", url("/hubs/sinyal/negotiate"));
    EXPECT_EQ(muzakere.durum, 405);
}

TEST_F(HttpApiTest, MesajUygulamaninSekizDilindeYabanciDildeIngilizce)
{
    // Eight languages each get their own message. Japanese falls back to English, and the
    // Arabic-first list picks Arabic.
    const std::vector<std::pair<QByteArray, std::string>> durumlar = {
        {"tr", "Böyle bir adres yok."},
        {"en", "No such address."},
        {"es", "No existe esa dirección."},
        {"pt-BR", "Esse endereço não existe."},
        {"de", "Diese Adresse gibt es nicht."},
        {"fr", "Cette adresse n’existe pas."},
        {"ru", "Такого адреса нет."},
        {"ar", "لا يوجد عنوان كهذا."},
        {"ja-JP,ja;q=0.9", "No such address."},
        {"ar-EG,ar;q=0.9,en;q=0.8", "لا يوجد عنوان كهذا."},
    };
    for (const auto& [dil, beklenen] : durumlar) {
        const HttpSonucu s = httpIstek("GET", url("/api/yok"), {}, dil);
        EXPECT_EQ(s.durum, 404) << dil.toStdString();
        EXPECT_EQ(s.zarf.value("message", ""), beklenen) << dil.toStdString();
    }
}

TEST_F(HttpApiTest, SiniriAsanGovde413IleReddedilirVeBaglantiKapanir)
{
    const HttpSonucu s = httpIstek("POST", url("/api/cihaz/kayit"), QByteArray(2 * 1024 * 1024, 'x'));
    EXPECT_EQ(s.durum, 413);
    // A body just over the limit but arriving in one piece is refused the same way.
    const HttpSonucu s2 = httpIstek("POST", url("/api/cihaz/kayit"), QByteArray(64 * 1024 + 1, ' '));
    EXPECT_EQ(s2.durum, 413);
    // The server still serves.
    EXPECT_EQ(httpIstek("GET", url("/api/kvkk/guncel")).durum, 200);
    // Refused before the request is parsed, it still answers in the client's language.
    for (const auto& [dil, sozcuk] : {std::pair{QByteArray("de-DE,de;q=0.9"), QString("Anfrage")},
                                      std::pair{QByteArray("ar"), QString("الطلب")},
                                      std::pair{QByteArray("ja-JP"), QString("request")}}) {
        const HttpSonucu s3 = httpIstek("POST", url("/api/cihaz/kayit"), QByteArray(2 * 1024 * 1024, 'x'), dil);
        EXPECT_EQ(s3.durum, 413) << dil.toStdString();
        const QString mesaj = QString::fromStdString(s3.zarf.value("message", ""));
        EXPECT_TRUE(mesaj.contains(sozcuk, Qt::CaseInsensitive)) << dil.toStdString() << ": " << mesaj.toStdString();
    }
}

TEST_F(HttpApiTest, YarimKalanIstekBostaSuresiDolunca)
{
    // A client that sends half a request and goes quiet is dropped after the idle time.
    TestSunucusu kisa([](SunucuAyarlari& a) { a.httpBostaMs = 200; });
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, QUrl(kisa.taban()).port());
    ASSERT_TRUE(bekle([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    s.write("POST /api/cihaz/kayit HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{");
    EXPECT_TRUE(bekle([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 3000));
}

TEST_F(HttpApiTest, BozukHttpBaglantiyiKapatirSunucuCalismayaDevamEder)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, QUrl(sunucu.taban()).port());
    ASSERT_TRUE(bekle([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    // Bytes that are not HTTP make the server close the connection. The next request shows it
    // still serves.
    s.write("\x01\x02 BU HTTP DEGIL\r\n\r\n");
    EXPECT_TRUE(bekle([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(httpIstek("GET", url("/api/kvkk/guncel")).durum, 200);
}

TEST(HttpApiSinir, AdresBasinaYeniCihazSinirliBilinenAnahtarSinirsiz)
{
    // Allows two new devices per hour from one address, so the third new key gets 429.
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.yeniCihazSiniriSaat = 2; });
    const QString url = sunucu.taban() + "/api/cihaz/kayit";
    const TestCihazi ilk = TestCihazi::kayitli(sunucu.taban());
    TestCihazi::kayitli(sunucu.taban());
    const HttpSonucu ucuncu = httpIstek("POST", url, QByteArray::fromStdString(kayitGovdesi(TestCihazi::yeni().acikAnahtar).dump()));
    EXPECT_EQ(ucuncu.durum, 429);
    EXPECT_EQ(ucuncu.zarf["message"], "Bu adresten çok fazla yeni cihaz kaydı yapıldı. Daha sonra yeniden deneyin.");
    // Known devices register at every start and are never held back.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(httpIstek("POST", url, QByteArray::fromStdString(kayitGovdesi(ilk.acikAnahtar).dump())).durum, 200);
    // Moving the clock one hour, 3600000 ms, frees the address for another new device.
    sunucu.saat().ilerle(3'600'000);
    EXPECT_EQ(httpIstek("POST", url, QByteArray::fromStdString(kayitGovdesi(TestCihazi::yeni().acikAnahtar).dump())).durum, 200);
}
