// New devices per address: an IPv6 client holds a whole /64 and can take a
// new source address for every registration, so the limit counts the block.

#include "destek/SunucuTestOrtami.h"

#include "ApiUclari.h"
#include "HizSiniri.h"
#include "SqliteDepo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

HttpIstek kayitIstegi(const QString& adres)
{
    const TestCihazi c = TestCihazi::yeni();
    json g;
    g["acikAnahtar"] = c.acikAnahtar.toBase64().toStdString();
    g["ad"] = "pc";
    g["platform"] = 5;
    g["isletimSistemi"] = "Linux";
    g["istemciSurumu"] = "0.1.0";
    HttpIstek i;
    i.yontem = "POST";
    i.yol = QStringLiteral("/api/cihaz/kayit");
    i.govde = QByteArray::fromStdString(g.dump());
    i.adres = QHostAddress(adres);
    return i;
}

}  // namespace

TEST(KayitAdresSiniri, IPv6Blok64BirAdresSayilir)
{
    QTemporaryDir dizin;
    SqliteDepo depo(dizin.path());
    ElleSaat saat;
    HizSiniri sinir(saat, 3'600'000, 2);
    auto kaydet = [&](const char* adres) { return ApiUclari::cihazKayit(kayitIstegi(adres), depo, saat, sinir).durum; };
    EXPECT_EQ(kaydet("2001:db8:5:6::1"), 200);
    EXPECT_EQ(kaydet("2001:db8:5:6::2"), 200);
    // A third address of the same /64 is the same client.
    EXPECT_EQ(kaydet("2001:db8:5:6:ffff::3"), 429);
    // Another /64 is another client.
    EXPECT_EQ(kaydet("2001:db8:5:7::1"), 200);
}
