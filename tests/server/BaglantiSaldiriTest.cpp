// Descriptor exhaustion: idle TCP connections capped per address and in
// total before any HTTP is parsed, closed when no whole request came within
// the first-request time, and accepting paused (not spinning) at the
// open-file limit until a descriptor frees.

#include "destek/HamHubIstemcisi.h"
#include "destek/SunucuProgrami.h"

#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iostream>

namespace {

QHostAddress kaynak(int i) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i)); }

using Soketler = std::vector<std::unique_ptr<QTcpSocket>>;

// Idle connections from `adresSayisi` addresses, `adresBasina` each.
Soketler bostaBaglantilar(const QString& taban, int adresSayisi, int adresBasina)
{
    Soketler s;
    for (int k = 0; k < adresSayisi; ++k)
        for (int i = 0; i < adresBasina; ++i)
            s.push_back(bostaBaglanti(taban, kaynak(k)));
    bekle([&] {
        for (const auto& x : s)
            if (x->state() == QAbstractSocket::ConnectingState || x->state() == QAbstractSocket::HostLookupState)
                return false;
        return true;
    });
    return s;
}

int bagliOlan(const Soketler& s, int bas = 0, int adet = -1)
{
    int n = 0;
    const int son = adet < 0 ? static_cast<int>(s.size()) : bas + adet;
    for (int i = bas; i < son; ++i)
        n += s[size_t(i)]->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return n;
}

qint64 islemciMs()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000LL + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
}

int acikTaniticilar()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

}  // namespace

TEST(BaglantiSaldirisi, AdresBasinaBaglantiSinirliMesruIstekGecer)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.azamiAdresBaglantisi = 50; });
    const Soketler saldiri = bostaBaglantilar(sunucu.taban(), 4, 150);
    // The server drops what is over the bound at once; the rest stays open.
    bekle([] { return false; }, 500);
    int toplam = 0;
    for (int k = 0; k < 4; ++k) {
        const int n = bagliOlan(saldiri, k * 150, 150);
        EXPECT_LE(n, 50) << k;
        EXPECT_GE(n, 45) << k;
        toplam += n;
    }
    QElapsedTimer t;
    t.start();
    const HttpSonucu mesru = httpIstek("GET", sunucu.taban() + "/api/kvkk/guncel");
    std::cout << "[ ölçüm ] 4 adresten 600 boşta bağlantı: " << toplam << " tanesi açık kaldı; meşru istek " << mesru.durum
              << ", " << t.elapsed() << " ms\n";
    EXPECT_EQ(mesru.durum, 200);
}

TEST(BaglantiSaldirisi, IlkIstegiGondermeyenBaglantiKapanir)
{
    TestSunucusu sunucu;  // first request within 5 s; idle keep-alive 30 s
    auto bos = bostaBaglanti(sunucu.taban(), QHostAddress::LocalHost);
    auto yarim = bostaBaglanti(sunucu.taban(), QHostAddress::LocalHost);
    auto tam = bostaBaglanti(sunucu.taban(), QHostAddress::LocalHost);
    ASSERT_TRUE(bekle([&] {
        return bos->state() == QAbstractSocket::ConnectedState && yarim->state() == QAbstractSocket::ConnectedState
               && tam->state() == QAbstractSocket::ConnectedState;
    }));
    yarim->write("GET /api/kvkk/guncel HTTP/1.1\r\nHost: x\r\n");
    tam->write("GET /api/kvkk/guncel HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray yanit;
    ASSERT_TRUE(bekle([&] {
        yanit += tam->readAll();
        return yanit.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(yanit.startsWith("HTTP/1.1 200"));

    sunucu.saat().ilerle(4'000);
    bekle([] { return false; }, 200);
    EXPECT_EQ(bos->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(yarim->state(), QAbstractSocket::ConnectedState);
    sunucu.saat().ilerle(1'500);
    EXPECT_TRUE(bekle([&] { return bos->state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(bekle([&] { return yarim->state() == QAbstractSocket::UnconnectedState; }, 3000));
    // The connection that sent a whole request is a keep-alive one now.
    EXPECT_EQ(tam->state(), QAbstractSocket::ConnectedState);
}

TEST(BaglantiSaldirisi, ToplamSinirdaKabulBeklerYerAcilincaSurer)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.azamiTcpBaglanti = 20; });
    const Soketler saldiri = bostaBaglantilar(sunucu.taban(), 3, 10);
    bekle([] { return false; }, 300);
    // A legitimate request behind them waits in the listen queue, not refused.
    QNetworkAccessManager nam;
    QNetworkRequest r(QUrl(sunucu.taban() + "/api/kvkk/guncel"));
    r.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> mesru(nam.get(r));
    bekle([] { return false; }, 300);
    EXPECT_FALSE(mesru->isFinished());

    // The first-request time runs out for the 20 held ones only: the other ten
    // were never accepted, their time starts when room frees.
    sunucu.saat().ilerle(5'000);
    ASSERT_TRUE(bekle([&] { return mesru->isFinished(); }, 5000));
    EXPECT_EQ(mesru->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    bekle([] { return false; }, 300);
    EXPECT_EQ(bagliOlan(saldiri), 10);
    sunucu.saat().ilerle(5'000);
    EXPECT_TRUE(bekle([&] { return bagliOlan(saldiri) == 0; }, 3000));
}

TEST(BaglantiSaldirisi, DosyaSiniriDolunuDonmedenBekler)
{
    TestSunucusu sunucu;
    const quint16 port = static_cast<quint16>(QUrl(sunucu.taban()).port());
    rlimit eski{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &eski), 0);
    std::vector<int> saldiri;
    auto temizle = [&]() {
        for (int fd : saldiri)
            ::close(fd);
        saldiri.clear();
        setrlimit(RLIMIT_NOFILE, &eski);
    };
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        saldiri.push_back(fd);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    // Room for about ten more descriptors: the server runs into the limit.
    rlimit dar = eski;
    dar.rlim_cur = static_cast<rlim_t>(acikTaniticilar() + 10);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &dar), 0);
    const qint64 once = islemciMs();
    QElapsedTimer t;
    t.start();
    bekle([] { return false; }, 1000);
    const qint64 harcanan = islemciMs() - once;
    std::cout << "[ ölçüm ] açık dosya sınırında 1 s: " << harcanan << " ms işlemci (" << t.elapsed() << " ms içinde)\n";
    // The descriptors come back: the server takes the queued connections again.
    for (int fd : saldiri)
        ::close(fd);
    saldiri.clear();
    bekle([] { return false; }, 500);
    temizle();
    EXPECT_LT(harcanan, 300);
    EXPECT_EQ(httpIstek("GET", sunucu.taban() + "/api/kvkk/guncel").durum, 200);
}

TEST(BaglantiSaldirisi, DusukDosyaSinirliProgramSaldiridaMesruIsteginiYanitlar)
{
    SunucuProgrami program(R"({"ilkIstekSuresiMs":1000})", 300);
    ASSERT_FALSE(program.taban().isEmpty());
    // Four addresses together open more connections than the program has descriptors.
    const Soketler saldiri = bostaBaglantilar(program.taban(), 4, 80);
    bekle([] { return false; }, 200);
    // Held within the first-request time: as many as the bound lets in.
    const int tanitici = program.acikTanitici();
    const qint64 once = program.islemciMs();
    bekle([] { return false; }, 1000);
    const qint64 harcanan = program.islemciMs() - once;
    QElapsedTimer m;
    m.start();
    const HamYanit mesru = hamHttp(program.taban(), "GET", "/api/kvkk/guncel", {}, kaynak(9), {}, 5000);
    std::cout << "[ ölçüm ] 300 tanıtıcılı program, 320 boşta bağlantı: " << tanitici << " tanıtıcı açık, 1 s'de "
              << harcanan << " ms işlemci; meşru istek " << mesru.durum << ", " << m.elapsed() << " ms\n";
    EXPECT_LT(harcanan, 300);
    EXPECT_LT(tanitici, 300);
    EXPECT_EQ(mesru.durum, 200);
    const QByteArray gunluk = program.durdur();
    EXPECT_TRUE(gunluk.contains("açık dosya sınırı: 300")) << gunluk.left(2000).toStdString();
}
