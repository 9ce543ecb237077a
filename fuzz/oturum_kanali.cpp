// The session channel folder as the system-mode and the interface-mode
// process read it: whatever another process left in one of its files, on a
// private temporary folder.
#include "FuzzDestek.h"
#include "cekirdek/KanalHatasi.h"
#include "cekirdek/OturumKanali.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir* klasor = nullptr;

void yaz(const QString& yol, const QByteArray& veri) {
  QFile f(yol);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(veri);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // tmpfs when there is one: every input is a file write and a read.
  const QString kok = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  klasor = new QTemporaryDir(kok + QStringLiteral("/zelvano-fuzz-XXXXXX"));
  if (!klasor->isValid()) std::abort();
  std::atexit([] { delete klasor; });  // libFuzzer ends with exit(): the folder goes too
  QDir d(klasor->path());
  for (const char* alt : {OturumKanali::komutKlasoru, OturumKanali::cagriKlasoru, OturumKanali::yanitKlasoru})
    d.mkdir(QString::fromLatin1(alt));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut < 1) return 0;
  OturumKanali kanal(klasor->path());
  const QDir d(klasor->path());
  const QByteArray icerik = FuzzDestek::bayt(veri + 1, boyut - 1);
  // The first byte picks the file; the rest is its content.
  switch (veri[0] % 6) {
    case 0: {
      yaz(d.filePath(QStringLiteral("komut/1700000000000000-000000.json")), icerik);
      const std::vector<KanalKomutu> k = kanal.komutlariAl();
      FuzzDestek::sart(k.size() <= 1, "one command file gave more than one command");
      break;
    }
    case 1: {
      yaz(d.filePath(QStringLiteral("cagri/7.json")), icerik);
      for (const KanalCagrisi& c : kanal.cagrilariAl()) FuzzDestek::sart(c.id == 7, "a call taken under another id");
      break;
    }
    case 2: {
      yaz(d.filePath(QStringLiteral("yanit/7.json")), icerik);
      try {
        (void)kanal.yanitAl(7);
      } catch (const KanalHatasi&) {
        // a relayed error: the promised way of reporting it
      }
      FuzzDestek::sart(!QFile::exists(d.filePath(QStringLiteral("yanit/7.json"))), "a reply was left behind");
      break;
    }
    case 3:
      yaz(d.filePath(QString::fromLatin1(OturumKanali::durumDosyasi)), icerik);
      (void)kanal.durumOku();
      break;
    case 4: {
      yaz(d.filePath(QString::fromLatin1(OturumKanali::seritDosyasi)), icerik);
      if (const auto s = kanal.seritOku())
        FuzzDestek::sart(s->genislik >= 0 && s->yukseklik >= 0, "a strip of negative size was accepted");
      break;
    }
    default: {
      yaz(d.filePath(QString::fromLatin1(OturumKanali::duvarDosyasi)), icerik);
      if (const auto png = kanal.duvarKagidiOku()) FuzzDestek::sart(*png == icerik, "the picture changed when read");
      break;
    }
  }
  return 0;
}
