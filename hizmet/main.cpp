// zelvano-hizmet: the Linux service behind unattended access. It prepares the
// data root and the session channel folder, then keeps the application running
// in system mode on the active graphical display until SIGTERM (see
// GozetmenAyarlari.h for the options, packaging/linux/ for the systemd unit).
#include "EkranBulucu.h"
#include "Gozetmen.h"
#include "GozetmenAyarlari.h"
#include "Gunluk.h"
#include "VeriKoku.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int sinyalBoru[2] = {-1, -1};

// Only hands the signal to the event loop.
void sinyalGeldi(int sinyal) {
  const int eskiHata = errno;
  const char b = static_cast<char>(sinyal);
  [[maybe_unused]] const auto yazilan = ::write(sinyalBoru[1], &b, 1);
  errno = eskiHata;
}

bool sinyalleriKur() {
  if (::pipe2(sinyalBoru, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction sa {};
  sa.sa_handler = sinyalGeldi;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP})
    if (::sigaction(s, &sa, nullptr) != 0) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication uygulama(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zelvano-hizmet"));

  const auto sonuc = GozetmenAyarlari::ayristir(QCoreApplication::arguments().mid(1),
                                                QCoreApplication::applicationDirPath(),
                                                qEnvironmentVariable("ZELVANO_PROGRAMDATA"));
  if (const auto* hata = std::get_if<QString>(&sonuc)) {
    std::fprintf(stderr, "zelvano-hizmet: %s\n\n%s", qPrintable(*hata), qPrintable(GozetmenAyarlari::kullanim()));
    return 2;
  }
  const auto& ayarlar = std::get<GozetmenAyarlari>(sonuc);
  if (ayarlar.yardim) {
    std::fputs(qPrintable(GozetmenAyarlari::kullanim()), stdout);
    return 0;
  }

  // Files the two sides leave in the channel stay readable and removable for
  // the group, and nothing the service or the application writes is world-readable.
  ::umask(0007);
  const Gunluk gunluk(ayarlar.gunluk);

  if (!sinyalleriKur()) {
    gunluk.yaz(QStringLiteral("could not install the signal handlers"));
    return 1;
  }

  const auto kok = VeriKoku::hazirla(ayarlar.veriKoku, QString::fromLatin1(GozetmenAyarlari::kanalAdi),
                                     QString::fromLatin1(GozetmenAyarlari::sistemVeriAdi), ayarlar.grup);
  if (!kok.hata.isEmpty()) {
    gunluk.yaz(QStringLiteral("cannot prepare the data root: %1").arg(kok.hata));
    return 1;
  }
  if (!kok.bilgi.isEmpty()) gunluk.yaz(kok.bilgi);
  gunluk.yaz(QStringLiteral("session channel %1 (group %2, mode 2770)").arg(ayarlar.kanalKlasoru()).arg(kok.grup));

  Gozetmen gozetmen(ayarlar, gunluk, [&ayarlar] { return EkranBulucu::bul(ayarlar.ekran, ayarlar.xSoketKlasoru); });
  QObject::connect(&gozetmen, &Gozetmen::bitti, &uygulama, [] {
    QCoreApplication::exit(0);
  });

  QSocketNotifier bildirici(sinyalBoru[0], QSocketNotifier::Read);
  QObject::connect(&bildirici, &QSocketNotifier::activated, &gozetmen, [&] {
    char b = 0;
    while (::read(sinyalBoru[0], &b, 1) == 1) {
      gunluk.yaz(QStringLiteral("signal %1 received").arg(static_cast<int>(b)));
      gozetmen.durdur();
    }
  });

  gozetmen.baslat();
  const int kod = QCoreApplication::exec();
  gunluk.yaz(QStringLiteral("stopped"));
  return kod;
}
