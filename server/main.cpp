// zelvano-sunucu: the service's reference server (HTTP API + signalling hub).

#include "AyarDosyasi.h"
#include "EpollOlayDagitici.h"
#include "Gunluk.h"
#include "HesapHizmeti.h"
#include "Saat.h"
#include "SqliteDepo.h"
#include "YonetimKanali.h"
#include "YonetimKomutu.h"
#include "ZelvanoSunucusu.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The signal handler may only write to this pipe.
int sinyalBorusu[2] = {-1, -1};

// The handler only writes one byte to the pipe; the notifier set up in main reads it inside the
// event loop. The write's result is dropped, as the handler has no way to report a failure.
void sinyalGeldi(int)
{
    const char c = 1;
    [[maybe_unused]] const auto r = ::write(sinyalBorusu[1], &c, 1);
}

void kullanim()
{
    // Every caller returns exit code 2 after printing this.
    std::cerr << "kullanım: zelvano-sunucu --port <n> --veri <klasör> [--adres <adres>] [--ayar <dosya>]"
                 " [--turn-sirri-stdin]\n"
                 "          zelvano-sunucu yonet <komut> --veri <klasör> …\n";
}

// Every hub connection is a descriptor: the soft limit (often 1024) is lifted
// to the hard one. Returns the limit in force.
rlim_t dosyaSiniriniKaldir()
{
    rlimit r{};
    // Returns 0 when the limit cannot be read, which dosyaSinirinaUyarla takes as no bound.
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return 0;
    if (r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        // The raise may be refused, so the limit is read again and the returned value is the one
        // actually in force.
        setrlimit(RLIMIT_NOFILE, &r);
        getrlimit(RLIMIT_NOFILE, &r);
    }
    return r.rlim_cur;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the application object: it takes the main thread's dispatcher.
    QCoreApplication::setEventDispatcher(new EpollOlayDagitici);
    // Created after the dispatcher is installed, so the main thread uses the epoll dispatcher.
    QCoreApplication uygulama(argc, argv);
    // The server refuses to start without libsodium, which is needed before any key or account
    // work.
    if (sodium_init() < 0) {
        std::cerr << "libsodium başlatılamadı\n";
        return 1;
    }
    QStringList a = uygulama.arguments();
    a.removeFirst();
    // The "yonet" subcommand takes every remaining argument and its own exit code, before any
    // server option is parsed.
    if (!a.isEmpty() && a.first() == QLatin1String("yonet")) {
        a.removeFirst();
        return YonetimKomutu::calistir(a);
    }

    QString veri, adresMetni = QStringLiteral("127.0.0.1"), ayarYolu;
    // -1 means no --port was given, and -2 means an invalid one; both fail the check below. Port 0
    // passes, and the port actually bound is printed later.
    int port = -1;
    bool sirStdin = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString& s = a[i];
        // The value is the next argument and is skipped over. A trailing option gets an empty
        // string: --port then fails to parse, an empty --veri or --adres fails the check below,
        // and an empty --ayar reads no file.
        auto deger = [&]() -> QString { return i + 1 < a.size() ? a[++i] : QString(); };
        if (s == QLatin1String("--port")) {
            bool tamam = false;
            port = deger().toInt(&tamam);
            if (!tamam || port < 0 || port > 65535)
                port = -2;
        } else if (s == QLatin1String("--veri")) {
            veri = deger();
        } else if (s == QLatin1String("--adres")) {
            adresMetni = deger();
        } else if (s == QLatin1String("--ayar")) {
            ayarYolu = deger();
        } else if (s == QLatin1String("--turn-sirri-stdin")) {
            sirStdin = true;
        } else {
            std::cerr << "bilinmeyen seçenek: " << s.toStdString() << "\n";
            kullanim();
            return 2;
        }
    }
    const QHostAddress adres(adresMetni);
    if (port < 0 || veri.isEmpty() || adres.isNull()) {
        kullanim();
        return 2;
    }

    SunucuAyarlari ayarlar;
    try {
        // A settings file is read only when given. Its errors are reported and end the process
        // with code 2, like usage errors.
        if (!ayarYolu.isEmpty())
            AyarDosyasi::oku(ayarYolu, ayarlar);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    if (sirStdin) {
        // One line from stdin, trimmed, overrides any TURN secret from the settings file.
        std::string satir;
        std::getline(std::cin, satir);
        ayarlar.turnSirri = QByteArray::fromStdString(satir).trimmed();
    }

    // Qt's own notice about a refused WebSocket path is ours to log.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.httpserver.warning=false"));

    {
        // One server per data folder: a second one would take the admin socket away.
        QLocalSocket deneme;
        // If the admin socket answers within 500 ms, another server owns this data folder and this
        // one exits with code 1.
        deneme.connectToServer(YonetimKanali::soketYolu(veri));
        if (deneme.waitForConnected(500)) {
            std::cerr << "bu veri klasöründe zaten bir sunucu çalışıyor: " << veri.toStdString() << "\n";
            return 1;
        }
    }

    std::unique_ptr<SqliteDepo> depo;
    try {
        depo = std::make_unique<SqliteDepo>(veri);
    } catch (const std::exception& e) {
        std::cerr << "veri deposu açılamadı: " << e.what() << "\n";
        return 1;
    }
    // A JWT key from the settings file wins; otherwise one is prepared in the data folder.
    if (ayarlar.jwtAnahtari.isEmpty()) {
        try {
            ayarlar.jwtAnahtari = HesapHizmeti::anahtarHazirla(veri);
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    // Every connection is a descriptor: the bounds on connections follow the
    // open-file limit, so that the server pauses accepting before it runs out.
    const rlim_t dosyaSiniri = dosyaSiniriniKaldir();
    // RLIM_INFINITY is passed as 0, meaning no bound to follow.
    const QStringList dusurulenler = ZelvanoSunucusu::dosyaSinirinaUyarla(
        ayarlar, dosyaSiniri == RLIM_INFINITY ? 0 : static_cast<qint64>(dosyaSiniri));

    GercekSaat saat;
    ZelvanoSunucusu sunucu(*depo, saat, ayarlar);
    const quint16 dinlenen = sunucu.dinle(adres, static_cast<quint16>(port));
    if (dinlenen == 0) {
        std::cerr << "dinlenemiyor: " << adresMetni.toStdString() << ":" << port << "\n";
        return 1;
    }
    // The admin channel starts only after the port is bound, so a failed listen never takes over
    // the admin socket.
    YonetimKanali yonetim(sunucu.hub(), *depo);
    yonetim.baslat(veri);

    // The pipe exists before the handlers are installed, so the handler never writes to descriptor
    // -1.
    if (::pipe(sinyalBorusu) != 0)
        return 1;
    struct sigaction sa {};
    sa.sa_handler = sinyalGeldi;
    sigemptyset(&sa.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // With SIGPIPE ignored, writing to a socket the peer closed fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier bildirici(sinyalBorusu[0], QSocketNotifier::Read);
    bool kapaniyor = false;
    QObject::connect(&bildirici, &QSocketNotifier::activated, &uygulama, [&]() {
        char c;
        [[maybe_unused]] const auto r = ::read(sinyalBorusu[0], &c, 1);
        // Each signal's byte is drained, but only the first one starts the shutdown; later ones do
        // nothing.
        if (kapaniyor)
            return;
        kapaniyor = true;
        gunluk(QStringLiteral("kapanıyor: %1 bağlantı, %2 oturum")
                   .arg(sunucu.hub().baglantiSayisi())
                   .arg(sunucu.hub().oturumSayisi()));
        // The hub closes its connections first; quit follows 300 ms later.
        sunucu.hub().kapanis();
        // Give the close frames a moment to leave, bounded.
        QTimer::singleShot(300, &uygulama, &QCoreApplication::quit);
    });

    // An IPv6 address is bracketed so the printed URL stays valid.
    const QString hostMetni = adres.protocol() == QAbstractSocket::IPv6Protocol
                                  ? QStringLiteral("[%1]").arg(adres.toString())
                                  : adres.toString();
    std::printf("dinleniyor http://%s:%u\n", hostMetni.toUtf8().constData(), static_cast<unsigned>(dinlenen));
    // Flushed at once so that a reader on a pipe sees the line while the server runs.
    std::fflush(stdout);
    gunluk(QStringLiteral("sunucu başladı: %1:%2, veri %3, şema %4")
               .arg(hostMetni)
               .arg(dinlenen)
               .arg(veri)
               .arg(depo->semaSurumu()));
    gunluk(dosyaSiniri == RLIM_INFINITY ? QStringLiteral("açık dosya sınırı: sınırsız")
                                        : QStringLiteral("açık dosya sınırı: %1").arg(static_cast<qulonglong>(dosyaSiniri)));
    for (const QString& d : dusurulenler)
        gunluk(QStringLiteral("uyarı: açık dosya sınırına göre %1 (daha fazlası için ulimit -Hn, LimitNOFILE=)").arg(d));
    gunluk(QStringLiteral("bağlantı sınırları: %1 TCP, %2 hub, adres başına %3")
               .arg(ayarlar.azamiTcpBaglanti)
               .arg(ayarlar.azamiBaglanti)
               .arg(ayarlar.azamiAdresBaglantisi));
    // Returns quit's exit code once the timer stops the loop.
    const int kod = uygulama.exec();
    gunluk(QStringLiteral("sunucu durdu"));
    return kod;
}
