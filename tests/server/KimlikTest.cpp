// Identity proof on the hub: challenge rules, signatures, blocked devices
// and the takeover of a device number by a newer connection.

#include "destek/SunucuTestOrtami.h"

#include "SinyalHub.h"
#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

// Members are built in declaration order, so the server exists before the device is registered
// against its address.
class KimlikTest : public ::testing::Test
{
protected:
    TestSunucusu sunucu;
    TestCihazi cihaz = TestCihazi::kayitli(sunucu.taban());

    // cihazMi chooses between the device proof method and the viewer proof method. The call's
    // single argument is the signature.
    json dogrula(HubIstemcisi& h, const QString& imza, bool cihazMi = true)
    {
        return h.cagir(cihazMi ? Yontem::CihazKimlikDogrula : Yontem::IstemciKimlikDogrula, json::array({imza.toStdString()}));
    }
    // The reply must be a string, because get<std::string> on any other JSON type throws.
    QString soru(HubIstemcisi& h, const QString& no)
    {
        return QString::fromStdString(h.cagir(Yontem::KimlikSorusuAl, json::array({no.toStdString()})).get<std::string>());
    }
};

// A device proof registers a presence for its number. A viewer proof with the same flow registers
// none.
TEST_F(KimlikTest, DogruImzaKabulEdilirVeCihazCevrimiciOlur)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    EXPECT_EQ(h.kimlikKanitla(cihaz), json::parse(R"({"basarili":true})"));
    EXPECT_NE(sunucu.hub().varlik(cihaz.no), nullptr);
    // A viewer identity is no presence.
    HubIstemcisi v(sunucu.taban());
    const TestCihazi izleyici = TestCihazi::kayitli(sunucu.taban());
    ASSERT_TRUE(v.baglan());
    EXPECT_EQ(v.kimlikKanitla(izleyici, false)["basarili"], true);
    EXPECT_EQ(sunucu.hub().varlik(izleyici.no), nullptr);
}

TEST_F(KimlikTest, HataliKanitlarReddedilir)
{
    const TestCihazi baska = TestCihazi::kayitli(sunucu.taban());
    struct Durum
    {
        const char* ad;
        std::function<QString(const QString& soru)> imza;
        const char* mesaj;
    };
    // Wrong key, wrong number, a challenge the server never issued, non-base64 text and a
    // too-short signature all give one identical message, so the reply does not reveal which check
    // failed.
    const std::vector<Durum> durumlar = {
        {"başka anahtar", [&](const QString& s) { return baska.imzala(cihaz.no, s); }, "Cihaz kimliği doğrulanamadı."},
        {"başka numara", [&](const QString& s) { return cihaz.imzala(baska.no, s); }, "Cihaz kimliği doğrulanamadı."},
        {"başka soru", [&](const QString&) { return cihaz.imzala(QStringLiteral("uydurma")); }, "Cihaz kimliği doğrulanamadı."},
        {"base64 değil", [&](const QString&) { return QStringLiteral("***"); }, "Cihaz kimliği doğrulanamadı."},
        {"kısa imza", [&](const QString&) { return QStringLiteral("AAAA"); }, "Cihaz kimliği doğrulanamadı."},
    };
    for (const Durum& d : durumlar) {
        HubIstemcisi h(sunucu.taban());
        ASSERT_TRUE(h.baglan());
        // Each case uses a fresh connection and a fresh challenge, so an earlier failure cannot
        // affect the next case.
        const json y = dogrula(h, d.imza(soru(h, cihaz.no)));
        EXPECT_EQ(y["basarili"], false) << d.ad;
        EXPECT_EQ(y["mesaj"], d.mesaj) << d.ad;
        EXPECT_EQ(sunucu.hub().varlik(cihaz.no), nullptr) << d.ad;
    }
}

TEST_F(KimlikTest, SoruTekKullanimlikKisaOmurluVeBaglantiyaBagli)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    // Without a challenge.
    EXPECT_EQ(dogrula(h, cihaz.imzala("x"))["mesaj"], "Kimlik sorusu geçersiz ya da süresi doldu.");
    // Used once: the same signature a second time fails.
    const QString s = soru(h, cihaz.no);
    const QString imza = cihaz.imzala(s);
    EXPECT_EQ(dogrula(h, imza)["basarili"], true);
    // The same valid signature fails a second time because the challenge is consumed on first use.
    EXPECT_EQ(dogrula(h, imza)["basarili"], false);
    // Expired.
    const QString s2 = soru(h, cihaz.no);
    // Advancing by exactly soruOmruMs is enough for the challenge to expire.
    sunucu.saat().ilerle(sunucu.ayarlar().soruOmruMs);
    EXPECT_EQ(dogrula(h, cihaz.imzala(s2))["mesaj"], "Kimlik sorusu geçersiz ya da süresi doldu.");
    // A challenge of one connection proves nothing on another.
    HubIstemcisi h2(sunucu.taban());
    ASSERT_TRUE(h2.baglan());
    // The challenge is asked on h but answered on h2, so a challenge binds to the connection that
    // requested it.
    const QString s3 = soru(h, cihaz.no);
    EXPECT_EQ(dogrula(h2, cihaz.imzala(s3))["basarili"], false);
    // English texts follow the connection's language.
    HubIstemcisi en(sunucu.taban());
    ASSERT_TRUE(en.baglan(QStringLiteral("dil=en")));
    EXPECT_EQ(dogrula(en, cihaz.imzala("x"))["mesaj"], "The identity challenge is invalid or has expired.");
}

TEST_F(KimlikTest, EngelliCihazKimlikIptalAlir)
{
    // The block is written to the store before the connection opens, so the proof itself is
    // refused.
    sunucu.depo().engelDegistir(cihaz.no, true);
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    const json y = h.kimlikKanitla(cihaz);
    EXPECT_EQ(y["basarili"], false);
    EXPECT_EQ(y["mesaj"], "Bu cihaz engellendi.");
    EXPECT_TRUE(h.olay(Olay::KimlikIptal));
    EXPECT_EQ(sunucu.hub().varlik(cihaz.no), nullptr);
}

TEST_F(KimlikTest, CevrimiciCihazEngellenirseOturumlarBiter)
{
    const TestCihazi izleyici = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi h(sunucu.taban()), v(sunucu.taban());
    ASSERT_TRUE(h.baglan() && v.baglan());
    ASSERT_EQ(h.kimlikKanitla(cihaz)["basarili"], true);
    ASSERT_EQ(v.kimlikKanitla(izleyici, false)["basarili"], true);
    const json istek = v.cagir(Yontem::BaglantiIste, json::array({cihaz.no.toStdString()}));
    ASSERT_EQ(istek["basarili"], true);

    sunucu.depo().engelDegistir(cihaz.no, true);
    // The store is updated first, then the hub is told. The device loses its identity, and the
    // viewer's session ends with the blocked-device code at index 1 of the event.
    sunucu.hub().cihazEngellendi(cihaz.no);
    EXPECT_TRUE(h.olay(Olay::KimlikIptal));
    const auto bitti = v.olay(Olay::OturumBitti);
    ASSERT_TRUE(bitti);
    EXPECT_EQ((*bitti)[1], Kod::CihazEngellendi);
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    EXPECT_EQ(h.hataAl(Yontem::BaglantiIste, json::array({izleyici.no.toStdString()})), "Önce cihaz kimliği doğrulanmalı.");
}

TEST_F(KimlikTest, IkinciVarlikBaglantisiDevralirEskisiBildirimAlir)
{
    HubIstemcisi eski(sunucu.taban()), yeni(sunucu.taban());
    ASSERT_TRUE(eski.baglan() && yeni.baglan());
    ASSERT_EQ(eski.kimlikKanitla(cihaz)["basarili"], true);
    // The old presence pointer is kept only to compare against the new one after the takeover.
    HubBaglantisi* ilk = sunucu.hub().varlik(cihaz.no);
    ASSERT_EQ(yeni.kimlikKanitla(cihaz)["basarili"], true);
    EXPECT_TRUE(eski.olay(Olay::KimlikBaskaBaglantida));
    EXPECT_FALSE(yeni.olayVar(Olay::KimlikBaskaBaglantida));
    EXPECT_NE(sunucu.hub().varlik(cihaz.no), ilk);
    // The old connection stays open but no longer speaks for the number.
    EXPECT_TRUE(eski.acikMi());
    // After the takeover the old connection is treated as unproven, so every identity-gated call
    // fails on it.
    EXPECT_EQ(eski.hataAl(Yontem::Kabul, json::array({"x"})), "Önce cihaz kimliği doğrulanmalı.");
    // Its closing does not remove the new presence.
    eski.kopar();
    EXPECT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 1; }));
    EXPECT_NE(sunucu.hub().varlik(cihaz.no), nullptr);
}
