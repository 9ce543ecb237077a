// Pieces of the server's defences on their own: which forwarded address is
// believed, what a log line may hold, and the connection bounds that follow
// the open-file limit.

#include "AyarDosyasi.h"
#include "Gunluk.h"
#include "GuvenilirVekiller.h"
#include "SunucuAyarlari.h"
#include "ZelvanoSunucusu.h"

#include <gtest/gtest.h>

namespace {

QString istemci(const GuvenilirVekiller& v, const char* es, const QByteArray& iletilen)
{
    return v.istemciAdresi(QHostAddress(QString::fromLatin1(es)), iletilen).toString();
}

}  // namespace

TEST(GuvenilirVekil, SagdanIlkGuvenilmeyenAdresIstemcidir)
{
    const GuvenilirVekiller v({"10.0.0.0/8", "2001:db8::/32", "192.0.2.7"});
    // From a trusted proxy: the right-most entry that is not a proxy itself.
    EXPECT_EQ(istemci(v, "10.1.2.3", "198.51.100.9"), "198.51.100.9");
    EXPECT_EQ(istemci(v, "10.1.2.3", "6.6.6.6, 198.51.100.9"), "198.51.100.9");
    EXPECT_EQ(istemci(v, "10.1.2.3", "198.51.100.9, 10.9.9.9,192.0.2.7"), "198.51.100.9");
    EXPECT_EQ(istemci(v, "2001:db8::1", "[2001:db8:1::5]:443, 198.51.100.9:5555"), "198.51.100.9");
    EXPECT_EQ(istemci(v, "2001:db8::1", "\"[2a00:1450::1]:80\""), "2a00:1450::1");
    // IPv4-mapped peers are their IPv4 address.
    EXPECT_EQ(istemci(v, "::ffff:10.0.0.1", "198.51.100.9"), "198.51.100.9");
    // Garbage the proxy passed on stops the walk at the last believable hop.
    EXPECT_EQ(istemci(v, "10.1.2.3", "198.51.100.9, bilinmeyen"), "10.1.2.3");
    EXPECT_EQ(istemci(v, "10.1.2.3", "bilinmeyen, 10.4.4.4"), "10.4.4.4");
    EXPECT_EQ(istemci(v, "10.1.2.3", ""), "10.1.2.3");
    // Only proxies in the chain: the left-most of them.
    EXPECT_EQ(istemci(v, "10.1.2.3", "10.5.5.5, 10.6.6.6"), "10.5.5.5");
    // From anyone else the header is the client's own word: ignored.
    EXPECT_EQ(istemci(v, "198.51.100.1", "10.0.0.1"), "198.51.100.1");
    EXPECT_EQ(istemci(v, "192.0.2.8", "203.0.113.5"), "192.0.2.8");
    EXPECT_EQ(istemci(GuvenilirVekiller(), "127.0.0.1", "203.0.113.5"), "127.0.0.1");
}

TEST(GuvenilirVekil, GecersizAyarReddedilir)
{
    EXPECT_THROW(GuvenilirVekiller({"10.0.0.0/40"}), std::invalid_argument);
    EXPECT_THROW(GuvenilirVekiller({"vekil.example.org"}), std::invalid_argument);
    EXPECT_NO_THROW(GuvenilirVekiller({"::1", " 127.0.0.1 ", "::ffff:10.0.0.0/104"}));
    EXPECT_TRUE(GuvenilirVekiller({"::ffff:10.0.0.0/104"}).guvenilir(QHostAddress("10.200.0.1")));

    SunucuAyarlari a;
    AyarDosyasi::oku(QByteArray(R"({"guvenilirVekiller": ["127.0.0.1", "10.0.0.0/8"]})"), a);
    EXPECT_EQ(a.guvenilirVekiller, QStringList({"127.0.0.1", "10.0.0.0/8"}));
    EXPECT_ANY_THROW(AyarDosyasi::oku(QByteArray(R"({"guvenilirVekiller": ["10.0.0.0/99"]})"), a));
    EXPECT_ANY_THROW(AyarDosyasi::oku(QByteArray(R"({"guvenilirVekiller": "127.0.0.1"})"), a));
}

TEST(GunlukSatiri, DenetimKarakterleriKacarUzunMetinKesilir)
{
    EXPECT_EQ(gunlukMetni("a\nb\r\tc\x1b[2J"), "a\\nb\\r\\tc\\x1b[2J");
    EXPECT_EQ(gunlukMetni(QString::fromUtf8("ad\u202Egpj.exe \u2028x\u0085y")), "ad\\u{202e}gpj.exe \\u{2028}x\\x85y");
    EXPECT_EQ(gunlukMetni(QString::fromUtf8("Türkçe İĞÜŞÖÇ")), QString::fromUtf8("Türkçe İĞÜŞÖÇ"));
    const QString uzun = gunlukMetni(QString(5000, u'x'));
    EXPECT_LE(uzun.size(), azamiGunlukMetni + 16);
    EXPECT_TRUE(uzun.endsWith("…(+4000)")) << uzun.right(20).toStdString();
    // Escapes count toward the bound: a line of control characters is cut as well.
    EXPECT_LE(gunlukMetni(QString(5000, u'\n')).size(), azamiGunlukMetni + 16);
    EXPECT_EQ(gunlukAlani("kisa"), "kisa");
    EXPECT_EQ(gunlukAlani(QString(100, u'k'), 10), QString(10, u'k') + QString::fromUtf8("…"));
}

TEST(DosyaSiniri, BaglantiSinirlariTaniticilarinAltinda)
{
    SunucuAyarlari a;  // 20 000 hub connections by default
    EXPECT_TRUE(ZelvanoSunucusu::dosyaSinirinaUyarla(a, 0).isEmpty());
    EXPECT_EQ(a.azamiTcpBaglanti, 21'024);
    EXPECT_EQ(a.azamiBaglanti, 20'000);

    SunucuAyarlari b;
    const QStringList notlar = ZelvanoSunucusu::dosyaSinirinaUyarla(b, 20'000);
    EXPECT_EQ(notlar.size(), 2);
    EXPECT_EQ(b.azamiTcpBaglanti, 19'936);
    EXPECT_EQ(b.azamiBaglanti, 19'936 - 1'024);

    SunucuAyarlari c;
    ZelvanoSunucusu::dosyaSinirinaUyarla(c, 1024);
    EXPECT_EQ(c.azamiTcpBaglanti, 960);
    EXPECT_EQ(c.azamiBaglanti, 960 - 96);

    // Plenty of descriptors: nothing is lowered.
    SunucuAyarlari d;
    EXPECT_TRUE(ZelvanoSunucusu::dosyaSinirinaUyarla(d, 1'048'576).isEmpty());
    EXPECT_EQ(d.azamiBaglanti, 20'000);
}
