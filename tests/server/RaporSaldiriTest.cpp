// Reports and the log under attack: error reports limited per address and per
// identity across connections, report tables bounded with the oldest rows
// dropped, and client texts that cannot forge or flood log lines.

#include "destek/HamHubIstemcisi.h"
#include "destek/SunucuProgrami.h"

#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <iostream>

namespace {

// The largest report the hub keeps whole.
json buyukRapor(const std::string& mesajBasi = "m")
{
    // Text fields come to 64 + 500 + 4000 + 64 + 128 = 4756 UTF-8 bytes, under the 5000 per report
    // used as the bound below. The message is cut back to exactly 500 characters, so a prefix such
    // as "yeni" stays at its start and the length does not change.
    return {{"kaynak", 1},
            {"kategori", std::string(64, 'k')},
            {"mesaj", (mesajBasi + std::string(500, 'm')).substr(0, 500)},
            {"ayrinti", std::string(4000, 'a')},
            {"surum", std::string(64, 's')},
            {"platform", 5},
            {"oturumKimligi", std::string(128, 'o')}};
}

// Sums the UTF-8 sizes of the five text fields as stored. Absent optional fields count zero and
// the numeric fields are not counted, so one whole buyukRapor gives 4756.
qint64 raporBaytlari(const QList<HataRaporu>& raporlar)
{
    qint64 b = 0;
    for (const HataRaporu& r : raporlar)
        b += r.kategori.toUtf8().size() + r.mesaj.toUtf8().size() + (r.ayrinti ? r.ayrinti->toUtf8().size() : 0)
             + (r.surum ? r.surum->toUtf8().size() : 0) + (r.oturumKimligi ? r.oturumKimligi->toUtf8().size() : 0);
    return b;
}

// `adet` reports on `h`, the last one waited for: all of them have been handled.
void raporGonder(HamHubIstemcisi& h, int adet, const json& rapor)
{
    // Starting at 1 sends adet − 1 reports without a reply and leaves one for the awaited call, so
    // adet go out in all. A failed ASSERT returns from this helper only, not from the calling
    // test.
    for (int i = 1; i < adet; ++i)
        h.bildir(Yontem::HataBildir, json::array({rapor}));
    ASSERT_TRUE(h.tamamlama(Yontem::HataBildir, json::array({rapor})).has_value());
}

// For example, 40 × 31 reports of 4756 bytes are 5 897 440 bytes, about 5.62 MiB.
double mib(qint64 bayt) { return static_cast<double>(bayt) / (1024.0 * 1024.0); }

}  // namespace

TEST(RaporSaldirisi, YenidenBaglananAdresSiniriSifirlayamaz)
{
    // Defaults: 30 reports per identity and 60 per address each minute.
    TestSunucusu sunucu;
    const json rapor = buyukRapor();
    QElapsedTimer t;
    t.start();
    // Each pass uses a fresh connection, and 1240 reports come from one address in all. The store
    // may hold no more than that address's 60, so nothing that resets with the connection may be
    // what counts.
    for (int b = 0; b < 40; ++b) {
        HamHubIstemcisi h(sunucu.taban());
        ASSERT_TRUE(h.baglan()) << b;
        raporGonder(h, 31, rapor);
    }
    const double dakika = static_cast<double>(t.elapsed()) / 60000.0;
    const auto raporlar = sunucu.depo().hataRaporlari(1'000'000);
    const qint64 bayt = raporBaytlari(raporlar);
    // All the reports sent are alike, so the size of the first stored row stands for each one
    // sent.
    const qint64 gonderilen = 40 * 31 * raporBaytlari({raporlar.value(0)});
    // The clock stands still: all of it falls into one minute of the limits.
    std::cout << "[ ölçüm ] bir adresten 40 bağlantı × 31 rapor: " << mib(gonderilen) << " MiB gönderildi ("
              << t.elapsed() << " ms, ≈ " << mib(gonderilen) / dakika << " MiB/dk); saklanan " << raporlar.size()
              << " rapor, " << mib(bayt) << " MiB\n";
    EXPECT_LE(raporlar.size(), 60);
    // At most 60 reports of at most 5000 bytes each, which is 300 000 bytes.
    EXPECT_LE(bayt, 60 * 5000);

    // A minute later the address may report again, within its limit.
    sunucu.saat().ilerle(60'000);
    HamHubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    raporGonder(h, 5, buyukRapor("yeni"));
    const auto sonra = sunucu.depo().hataRaporlari(1'000'000);
    // Exactly five more rows means the new reports are kept and none of the earlier ones are
    // dropped.
    EXPECT_EQ(sonra.size(), raporlar.size() + 5);
    EXPECT_TRUE(sonra.front().mesaj.startsWith("yeni"));
}

TEST(RaporSaldirisi, KimlikSiniriBaglantilarVeAdreslerArasindaGecerli)
{
    TestSunucusu sunucu;
    const TestCihazi c = TestCihazi::kayitli(sunucu.taban());
    // One identity from four addresses, 21 reports each: the identity's 30 a minute in all.
    for (int k = 0; k < 4; ++k) {
        HamHubIstemcisi h(sunucu.taban(), QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + k)));
        ASSERT_TRUE(h.baglan());
        // false picks the client method rather than the device one in kimlikKanitla.
        ASSERT_EQ(h.kimlikKanitla(c, false)["basarili"], true);
        raporGonder(h, 21, buyukRapor());
    }
    int kimliktenGelen = 0;
    for (const HataRaporu& r : sunucu.depo().hataRaporlari(1'000'000))
        kimliktenGelen += r.cihazNo == c.no ? 1 : 0;
    EXPECT_EQ(kimliktenGelen, 30);
}

TEST(RaporSaldirisi, RaporTablolariSinirliEnEskilerGider)
{
    // Both minute limits are raised out of reach, so only the 50-row bound can drop reports.
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.raporSiniriDakika = 1'000'000;
        a.raporAdresSiniriDakika = 1'000'000;
        a.azamiRaporSatiri = 50;
    });
    HamHubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    json r = buyukRapor();
    // Messages r0 to r119 tell the rows apart; the first 119 go without a reply and the last is
    // awaited.
    for (int i = 0; i < 120; ++i) {
        r["mesaj"] = "r" + std::to_string(i);
        if (i < 119)
            h.bildir(Yontem::HataBildir, json::array({r}));
        else
            ASSERT_TRUE(h.tamamlama(Yontem::HataBildir, json::array({r})).has_value());
    }
    const auto raporlar = sunucu.depo().hataRaporlari(1'000'000);
    EXPECT_LE(raporlar.size(), 50);
    // Any count from 40 to 50 is accepted rather than exactly 50, but the oldest report, r0, must
    // be among those dropped.
    EXPECT_GE(raporlar.size(), 40);
    ASSERT_FALSE(raporlar.isEmpty());
    EXPECT_EQ(raporlar.front().mesaj, "r119");  // newest first
    EXPECT_NE(raporlar.back().mesaj, "r0");

    // Telemetry is bounded the same way.
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban()), vc = TestCihazi::kayitli(sunucu.taban());
    HamHubIstemcisi host(sunucu.taban()), izleyici(sunucu.taban());
    ASSERT_TRUE(host.baglan() && izleyici.baglan());
    ASSERT_EQ(host.kimlikKanitla(hc)["basarili"], true);
    ASSERT_EQ(izleyici.kimlikKanitla(vc, false)["basarili"], true);
    // The viewer asks for the host by its number; the answer's oturumKimligi names the session the
    // telemetry is stored under.
    const json y = izleyici.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
    ASSERT_EQ(y["basarili"], true);
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({y["oturumKimligi"]}))["basarili"], true);
    // fps 0 to 119 go without a reply, then fps 120 is awaited: 121 records for one session,
    // bounded like the reports.
    for (int i = 0; i < 120; ++i)
        izleyici.bildir(Yontem::TelemetriGonder, json::array({y["oturumKimligi"], {{"fps", i}}}));
    ASSERT_TRUE(izleyici.tamamlama(Yontem::TelemetriGonder, json::array({y["oturumKimligi"], {{"fps", 120}}})));
    const int telemetri = sunucu.depo().telemetriSayisi(QString::fromStdString(y["oturumKimligi"]));
    EXPECT_LE(telemetri, 50);
    EXPECT_GE(telemetri, 40);
}

TEST(RaporSaldirisi, RaporTablosuBaytSiniri)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.raporSiniriDakika = 1'000'000;
        a.raporAdresSiniriDakika = 1'000'000;
        // With the row setting at 0 the test still expects at least eight rows, so the 64 KiB byte
        // bound is what trims here.
        a.azamiRaporSatiri = 0;
        a.azamiRaporBayti = 64 * 1024;
    });
    HamHubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    json r = buyukRapor();
    // 65 536 bytes hold 13 whole reports of 4756 bytes (61 828); 14 would be 66 584. The test asks
    // for at least 8, with the newest, r59, first.
    for (int i = 0; i < 60; ++i) {
        r["mesaj"] = "r" + std::to_string(i);
        ASSERT_TRUE(h.tamamlama(Yontem::HataBildir, json::array({r})).has_value());
    }
    const auto raporlar = sunucu.depo().hataRaporlari(1'000'000);
    EXPECT_LE(raporBaytlari(raporlar), 64 * 1024);
    ASSERT_FALSE(raporlar.isEmpty());
    EXPECT_EQ(raporlar.front().mesaj, "r59");
    EXPECT_GE(raporlar.size(), 8);
}

TEST(GunlukGuvenligi, IstemciMetniSahteSatirAcamazGunluguSisiremez)
{
    SunucuProgrami program;
    ASSERT_FALSE(program.taban().isEmpty());
    const QByteArray sahte = "\\n2030-01-01T00:00:00.000Z sunucu durdu";
    {
        // A refused handshake whose protocol name carries a forged line and a megabyte of filler.
        HamHubIstemcisi h(program.taban());
        // With a handshake given, baglan returns true only when the reply is an empty object, so
        // this roughly 900 KB handshake must be refused.
        EXPECT_FALSE(h.baglan("{\"protocol\":\"json" + sahte + QByteArray(900'000, 'A') + "\",\"version\":1}"));
        const std::string hata = h.elSikismaYaniti().value("error", "");
        EXPECT_FALSE(hata.empty());
        // The error text must not echo the filler or the forged date; its size is printed on
        // failure.
        EXPECT_EQ(hata.find("AAAA"), std::string::npos) << hata.size();
        EXPECT_EQ(hata.find("2030"), std::string::npos);
    }
    {
        // A report whose category and message carry line breaks and an escape sequence.
        HamHubIstemcisi h(program.taban());
        ASSERT_TRUE(h.baglan());
        json r = buyukRapor();
        r["kategori"] = "x\n2030-01-01T00:00:00.000Z kilit: sahte";
        r["mesaj"] = "y\r\n2030-01-01T00:00:00.000Z sunucu durdu\x1b[2J";
        ASSERT_TRUE(h.tamamlama(Yontem::HataBildir, json::array({r})).has_value());
    }
    const QByteArray gunluk = program.durdur();
    ASSERT_FALSE(gunluk.isEmpty());
    qsizetype enUzun = 0;
    // None of the newline-separated lines may begin with the forged date or carry a raw ESC byte
    // from the report's escape sequence.
    for (const QByteArray& satir : gunluk.split('\n')) {
        enUzun = std::max(enUzun, satir.size());
        EXPECT_FALSE(satir.startsWith("2030-")) << satir.left(200).toStdString();
        EXPECT_FALSE(satir.contains('\x1b')) << satir.left(200).toStdString();
    }
    std::cout << "[ ölçüm ] günlük: " << gunluk.size() << " bayt, en uzun satır " << enUzun << " bayt\n";
    // Bounds like these hold only if client text is cut: 1200 bytes per line and under 16 KiB in
    // all, against about 900 000 bytes sent.
    EXPECT_LE(enUzun, 1200);
    EXPECT_LT(gunluk.size(), 16 * 1024);
}
