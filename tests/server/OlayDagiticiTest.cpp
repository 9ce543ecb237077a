// The server's epoll event dispatcher, run in a thread of its own: sockets
// (read, write, hang-up), posted events from another thread, Qt timers, and
// the real clock's shared timer on top of it.

#include "EpollOlayDagitici.h"
#include "Saat.h"
#include "destek/SunucuTestOrtami.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// A thread whose event loop runs on the epoll dispatcher.
class DagiticiIpligi
{
public:
    DagiticiIpligi()
    {
        _iplik.setEventDispatcher(new EpollOlayDagitici);
        _iplik.start();
        _baglam = new QObject;
        _baglam->moveToThread(&_iplik);
    }
    ~DagiticiIpligi()
    {
        calistir([this]() { delete _baglam; });
        _iplik.quit();
        _bitti = _iplik.wait(5000);
    }
    // Runs `f` in the thread and waits for it.
    void calistir(const std::function<void()>& f)
    {
        QMetaObject::invokeMethod(_baglam, f, Qt::BlockingQueuedConnection);
    }
    QObject* baglam() { return _baglam; }
    bool dagiticiBizim() { return dynamic_cast<EpollOlayDagitici*>(_iplik.eventDispatcher()) != nullptr; }

private:
    QThread _iplik;
    QObject* _baglam = nullptr;
    bool _bitti = false;
};

struct Kayit
{
    QMutex kilit;
    std::vector<std::string> sira;
    void ekle(const std::string& s)
    {
        QMutexLocker l(&kilit);
        sira.push_back(s);
    }
    std::vector<std::string> al()
    {
        QMutexLocker l(&kilit);
        return sira;
    }
};

}  // namespace

TEST(EpollOlayDagitici, SoketlerYankiVerirBuyukYazimVeKapanmaDahil)
{
    DagiticiIpligi ip;
    ASSERT_TRUE(ip.dagiticiBizim());
    QTcpServer* sunucu = nullptr;
    std::atomic<quint16> port{0};
    std::atomic<int> kapanan{0};
    ip.calistir([&]() {
        sunucu = new QTcpServer(ip.baglam());
        QObject::connect(sunucu, &QTcpServer::newConnection, sunucu, [&]() {
            while (QTcpSocket* s = sunucu->nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s]() { s->write(s->readAll()); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, &kapanan]() {
                    ++kapanan;
                    s->deleteLater();
                });
            }
        });
        if (sunucu->listen(QHostAddress::LocalHost, 0))
            port = sunucu->serverPort();
    });
    ASSERT_NE(port.load(), 0);

    // Many sockets at once; each sends more than a socket buffer holds, so the
    // echo side needs its write notifier switched on and off.
    constexpr int istemciSayisi = 20;
    const QByteArray veri = QByteArray(300 * 1024, 'z') + "son";
    std::vector<std::unique_ptr<QTcpSocket>> istemciler;
    std::vector<QByteArray> gelen(istemciSayisi);
    for (int i = 0; i < istemciSayisi; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        QTcpSocket* p = s.get();
        QObject::connect(p, &QTcpSocket::readyRead, p, [p, &gelen, i]() { gelen[i] += p->readAll(); });
        p->connectToHost(QHostAddress::LocalHost, port);
        p->write(veri);
        istemciler.push_back(std::move(s));
    }
    ASSERT_TRUE(bekle(
        [&]() {
            for (const QByteArray& g : gelen) {
                if (g.size() < veri.size())
                    return false;
            }
            return true;
        },
        20000));
    for (const QByteArray& g : gelen)
        EXPECT_EQ(g, veri);

    // A hang-up reaches the other side as "disconnected".
    for (auto& s : istemciler)
        s->disconnectFromHost();
    EXPECT_TRUE(bekle([&]() { return kapanan.load() == istemciSayisi; }, 10000));
    ip.calistir([&]() { delete sunucu; });
}

TEST(EpollOlayDagitici, ZamanlayicilarSiraylaCalisirDurdurulanCalismaz)
{
    DagiticiIpligi ip;
    Kayit k;
    std::atomic<int> tekrar{0};
    QTimer* tekrarlayan = nullptr;
    ip.calistir([&]() {
        QObject* b = ip.baglam();
        for (int ms : {40, 10, 25, 0})
            QTimer::singleShot(ms, b, [&k, ms]() { k.ekle(std::to_string(ms)); });
        auto* durdurulan = new QTimer(b);
        durdurulan->setSingleShot(true);
        QObject::connect(durdurulan, &QTimer::timeout, b, [&k]() { k.ekle("durdurulan"); });
        durdurulan->start(15);
        QTimer::singleShot(5, b, [durdurulan]() { durdurulan->stop(); });
        tekrarlayan = new QTimer(b);
        QObject::connect(tekrarlayan, &QTimer::timeout, b, [&]() {
            if (++tekrar == 3)
                tekrarlayan->stop();
        });
        tekrarlayan->start(3);
    });
    ASSERT_TRUE(bekle([&]() { return k.al().size() >= 4 && tekrar.load() >= 3; }, 5000));
    bekle([]() { return false; }, 60);  // a stopped timer would have fired by now
    EXPECT_EQ(k.al(), (std::vector<std::string>{"0", "10", "25", "40"}));
    EXPECT_EQ(tekrar.load(), 3);
}

TEST(EpollOlayDagitici, BaskaIpliktenGonderilenIsUyuyanDongudeCalisir)
{
    DagiticiIpligi ip;
    std::atomic<int> calisan{0};
    // The loop sleeps in epoll with no timer: only the wake-up can bring it round.
    for (int i = 0; i < 200; ++i)
        QMetaObject::invokeMethod(ip.baglam(), [&]() { ++calisan; }, Qt::QueuedConnection);
    EXPECT_TRUE(bekle([&]() { return calisan.load() == 200; }, 5000));
    QThread::msleep(20);
    QMetaObject::invokeMethod(ip.baglam(), [&]() { ++calisan; }, Qt::QueuedConnection);
    EXPECT_TRUE(bekle([&]() { return calisan.load() == 201; }, 5000));
}

TEST(GercekSaat, IslerVaktindeVeSirasiylaIptalEdilenCalismaz)
{
    DagiticiIpligi ip;
    Kayit k;
    std::unique_ptr<GercekSaat> saat;
    ip.calistir([&]() {
        saat = std::make_unique<GercekSaat>();
        GercekSaat* s = saat.get();
        s->zamanla(30, [&k]() { k.ekle("30"); });
        const auto iptal = s->zamanla(10, [&k]() { k.ekle("iptal"); });
        s->zamanla(5, [&k, s]() {
            k.ekle("5");
            // Scheduled from inside a work item, without delay: runs after it, not within it.
            s->zamanla(0, [&k]() { k.ekle("5+0"); });
            k.ekle("5 bitti");
        });
        s->zamanla(20, [&k]() { k.ekle("20"); });
        s->iptal(iptal);
    });
    ASSERT_TRUE(bekle([&]() { return k.al().size() >= 5; }, 5000));
    EXPECT_EQ(k.al(), (std::vector<std::string>{"5", "5 bitti", "5+0", "20", "30"}));
    std::size_t kalan = 1;
    ip.calistir([&]() {
        kalan = saat->bekleyenSayisi();
        saat.reset();
    });
    EXPECT_EQ(kalan, 0u);
}

TEST(GercekSaat, ZamanlayiciYenidenKuruluncaEskiIsCalismaz)
{
    // The hub's silence time-out is re-armed at every message: only the last one counts.
    DagiticiIpligi ip;
    std::atomic<int> eski{0}, yeni{0};
    std::unique_ptr<GercekSaat> saat;
    std::unique_ptr<Zamanlayici> z;
    ip.calistir([&]() {
        saat = std::make_unique<GercekSaat>();
        z = std::make_unique<Zamanlayici>();
        for (int i = 0; i < 1000; ++i)
            z->kur(*saat, 15, [&eski]() { ++eski; });
        z->kur(*saat, 25, [&yeni]() { ++yeni; });
    });
    ASSERT_TRUE(bekle([&]() { return yeni.load() == 1; }, 5000));
    EXPECT_EQ(eski.load(), 0);
    ip.calistir([&]() {
        EXPECT_FALSE(z->aktif());
        z.reset();
        saat.reset();
    });
}
