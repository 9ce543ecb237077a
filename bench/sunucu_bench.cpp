// Load figures of the reference server, measured against the real program
// on loopback: presence connections held at once, server memory per
// connection, and session set-ups per second (request → accept → end).
// Prints one JSON line at the end.
//
// Usage: sunucu_bench [--baglanti N] [--oturum M]

#include "destek/SunucuTestOrtami.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sodium.h>

#include <iostream>

namespace {

qint64 rssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& satir : f.readAll().split('\n')) {
        if (satir.startsWith("VmRSS:"))
            return satir.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int secenek(const QStringList& a, const char* ad, int varsayilan)
{
    const int i = a.indexOf(QLatin1String(ad));
    return i >= 0 && i + 1 < a.size() ? a[i + 1].toInt() : varsayilan;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication uygulama(argc, argv);
    if (sodium_init() < 0)
        return 1;
    const QStringList a = uygulama.arguments();
    const int baglantiSayisi = std::max(2, secenek(a, "--baglanti", 300));
    const int oturumSayisi = std::max(1, secenek(a, "--oturum", 300));

    QTemporaryDir dizin;
    // All test devices come from one address: lift the per-address limits of a public server.
    const QString ayar = dizin.filePath("bench-ayar.json");
    {
        QFile f(ayar);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"yeniCihazSiniriSaat":100000000,"istekSiniriDakika":100000000,"raporSiniriDakika":100000000})");
    }
    QProcess sunucu;
    sunucu.setProgram(QStringLiteral(ZELVANO_SUNUCU_YOLU));
    sunucu.setArguments({"--port", "0", "--veri", dizin.path(), "--ayar", ayar});
    sunucu.setProcessChannelMode(QProcess::SeparateChannels);
    sunucu.setStandardErrorFile(QProcess::nullDevice());
    sunucu.start();
    if (!bekle([&] { return sunucu.canReadLine(); }, 10000)) {
        std::cerr << "sunucu başlamadı\n";
        return 1;
    }
    const QString taban = QString::fromUtf8(sunucu.readLine()).trimmed().section(' ', 1);
    const qint64 pid = sunucu.processId();
    bekle([] { return false; }, 300);
    const qint64 rssBos = rssKb(pid);

    // Presence connections: every other one is a host, its neighbour the viewer.
    std::vector<TestCihazi> cihazlar;
    std::vector<std::unique_ptr<HubIstemcisi>> istemciler;
    QElapsedTimer sure;
    sure.start();
    for (int i = 0; i < baglantiSayisi; ++i) {
        cihazlar.push_back(TestCihazi::kayitli(taban, QStringLiteral("bench-%1").arg(i)));
        auto h = std::make_unique<HubIstemcisi>(taban);
        if (!h->baglan() || h->kimlikKanitla(cihazlar.back(), i % 2 == 0)["basarili"] != true) {
            std::cerr << "bağlantı " << i << " kurulamadı\n";
            return 1;
        }
        istemciler.push_back(std::move(h));
    }
    const double baglanmaSn = sure.elapsed() / 1000.0;
    bekle([] { return false; }, 300);
    const qint64 rssDolu = rssKb(pid);

    // Session set-ups, one after the other, across the host/viewer pairs.
    const int cift = baglantiSayisi / 2;
    sure.restart();
    int tamam = 0;
    for (int i = 0; i < oturumSayisi; ++i) {
        HubIstemcisi& host = *istemciler[2 * (i % cift)];
        HubIstemcisi& izleyici = *istemciler[2 * (i % cift) + 1];
        const json y = izleyici.cagir("BaglantiIste", json::array({cihazlar[2 * (i % cift)].no.toStdString()}));
        if (y.value("basarili", false) != true)
            continue;
        const std::string id = y["oturumKimligi"];
        if (!host.olay("BaglantiIstegi"))
            continue;
        if (host.cagir("Kabul", json::array({id})).value("basarili", false) != true)
            continue;
        if (!izleyici.olay("BaglantiKabulEdildi") || !host.olay("BaglantiKabulEdildi"))
            continue;
        izleyici.cagir("Bitir", json::array({id, "KullaniciKapatti"}));
        if (host.olay("OturumBitti"))
            ++tamam;
    }
    const double oturumSn = sure.elapsed() / 1000.0;

    istemciler.clear();
    sunucu.terminate();
    sunucu.waitForFinished(10000);

    json sonuc;
    sonuc["olcum"] = "sunucu";
    sonuc["baglanti"] = baglantiSayisi;
    sonuc["baglanmaSaniyede"] = std::round(baglantiSayisi / std::max(baglanmaSn, 1e-3) * 10) / 10;
    sonuc["rssBosKb"] = rssBos;
    sonuc["rssDoluKb"] = rssDolu;
    sonuc["baglantiBasinaKb"] = std::round((rssDolu - rssBos) * 10.0 / baglantiSayisi) / 10;
    sonuc["oturum"] = oturumSayisi;
    sonuc["oturumTamam"] = tamam;
    sonuc["oturumKurulumuSaniyede"] = std::round(tamam / std::max(oturumSn, 1e-3) * 10) / 10;
    std::cout << sonuc.dump() << std::endl;
    return tamam == oturumSayisi ? 0 : 1;
}
