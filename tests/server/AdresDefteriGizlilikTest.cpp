// The address book is no lookup service for strangers' devices: a number the
// user typed shows the device's name, platform and online state only when the
// device is linked to the account or the account has been let in to it.

#include "destek/HesapTestOrtami.h"

#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

class AdresDefteriGizlilikTest : public ::testing::Test
{
protected:
    AdresDefteriGizlilikTest() : sunucu(hesapAyarlari)
    {
        ali = hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1", "Ali Veli");
        ayse = hesapOlustur(sunucu.depo(), "ayse@ornek.com", "baska-parola-2", "Ayşe");
        // Ali's office computer, online on the hub.
        pc = TestCihazi::kayitli(sunucu.taban(), "ali-muhasebe-pc");
        EXPECT_TRUE(host.baglan());
        EXPECT_EQ(host.kimlikKanitla(pc)["basarili"], true);
    }
    std::string belirtec(const TestHesabi& h) { return girisYap(sunucu.taban(), h.eposta, h.parola)["token"]; }
    void ekle(const std::string& token, const QString& no, const char* takmaAd)
    {
        const json k = {{"id", 0}, {"cihazNo", no.toStdString()}, {"takmaAd", takmaAd}, {"grup", nullptr},
                        {"not", nullptr}, {"favori", false}};
        const HttpYaniti y = httpGonder("POST", sunucu.taban() + "/api/portal/adres-defteri",
                                        QByteArray::fromStdString(k.dump()), yetki(token));
        ASSERT_EQ(y.durum, 200) << y.govde.toStdString();
    }
    json kayit(const std::string& token, const QString& no)
    {
        const HttpYaniti y = httpGonder("GET", sunucu.taban() + "/api/portal/adres-defteri", {}, yetki(token));
        for (const json& e : y.zarf["data"])
            if (e["cihazNo"] == no.toStdString())
                return e;
        return nullptr;
    }
    static void gizli(const json& e, const char* takmaAd)
    {
        ASSERT_TRUE(e.is_object());
        EXPECT_EQ(e["cihazAd"], "") << e.dump();
        EXPECT_EQ(e["platform"], 0) << e.dump();
        EXPECT_EQ(e["cevrimici"], false) << e.dump();
        EXPECT_EQ(e["kendiCihazim"], false) << e.dump();
        // What the user typed is there as typed.
        EXPECT_EQ(e["takmaAd"], takmaAd);
    }
    static void gorunur(const json& e, bool kendi)
    {
        ASSERT_TRUE(e.is_object());
        EXPECT_EQ(e["cihazAd"], "ali-muhasebe-pc") << e.dump();
        EXPECT_EQ(e["platform"], 5) << e.dump();
        EXPECT_EQ(e["cevrimici"], true) << e.dump();
        EXPECT_EQ(e["kendiCihazim"], kendi) << e.dump();
    }

    TestSunucusu sunucu;
    TestHesabi ali, ayse;
    TestCihazi pc;
    HubIstemcisi host{sunucu.taban()};
};

TEST_F(AdresDefteriGizlilikTest, YabanciNumaraAdVeDurumVermez)
{
    const std::string a = belirtec(ayse);
    ekle(a, pc.no, "merak");
    gizli(kayit(a, pc.no), "merak");
    // A number nobody registered looks the same: the answer tells nothing apart.
    ekle(a, "987654321", "uydurma");
    gizli(kayit(a, "987654321"), "uydurma");
}

TEST_F(AdresDefteriGizlilikTest, HesabaBagliCihazGorunur)
{
    ASSERT_TRUE(sunucu.depo().hesabaCihazBagla(ali.id, pc.no, QDateTime::currentDateTimeUtc()));
    const std::string a = belirtec(ali);
    ekle(a, pc.no, "ofis");
    gorunur(kayit(a, pc.no), true);
    // The same device stays hidden from the other account.
    const std::string b = belirtec(ayse);
    ekle(b, pc.no, "merak");
    gizli(kayit(b, pc.no), "merak");
}

TEST_F(AdresDefteriGizlilikTest, YalnizKabulEdilenOturumdanSonraGorunur)
{
    const std::string b = belirtec(ayse);
    ekle(b, pc.no, "yardim");
    HubIstemcisi izleyici(sunucu.taban());
    ASSERT_TRUE(izleyici.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(b)));

    // A refused request reveals nothing.
    json r = izleyici.cagir(Yontem::BaglantiIste, json::array({pc.no.toStdString()}));
    ASSERT_EQ(r["basarili"], true) << r.dump();
    auto istek = host.olay(Olay::BaglantiIstegi);
    ASSERT_TRUE(istek);
    host.cagir(Yontem::Reddet, json::array({(*istek)[0]["oturumKimligi"], "KullaniciReddetti"}));
    ASSERT_TRUE(izleyici.olay(Olay::BaglantiReddedildi));
    gizli(kayit(b, pc.no), "yardim");

    // Once the host has let this account in, the account knows the device.
    r = izleyici.cagir(Yontem::BaglantiIste, json::array({pc.no.toStdString()}));
    ASSERT_EQ(r["basarili"], true) << r.dump();
    istek = host.olay(Olay::BaglantiIstegi);
    ASSERT_TRUE(istek);
    const json oid = (*istek)[0]["oturumKimligi"];
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({oid}))["basarili"], true);
    ASSERT_TRUE(izleyici.olay(Olay::BaglantiKabulEdildi));
    izleyici.cagir(Yontem::Bitir, json::array({oid, Kod::KullaniciKapatti}));
    gorunur(kayit(b, pc.no), false);
}
