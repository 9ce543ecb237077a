/*
 * Runs the reference server as a child process. baslat writes the optional settings into the data
 * folder and starts the program. It then waits up to 15 seconds for a first stdout line
 * "dinleniyor <address>", from which it takes the address and port. stderr is collected into
 * _gunluk whenever it is read. yonet runs one-off commands against the same data folder.
 */
#include "ReferansSunucu.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <stdexcept>

QString ReferansSunucu::program() { return QStringLiteral(ZELVANO_SUNUCU_YOLU); }

ReferansSunucu::ReferansSunucu(const QByteArray& ayarJson) : _ayar(ayarJson) { baslat(); }

ReferansSunucu::~ReferansSunucu() { durdur(); }

void ReferansSunucu::baslat() {
  // _port is 0 on the first start. Later calls pass the port reported before, so adres stays the
  // same across durdur and baslat.
  QStringList args{"--port", QString::number(_port), "--veri", _veri.path()};
  if (!_ayar.isEmpty()) {
    const QString yol = QDir(_veri.path()).filePath("test-ayar.json");
    QFile f(yol);
    if (f.open(QIODevice::WriteOnly)) f.write(_ayar);
    args << "--ayar" << yol;
  }
  _surec.setProgram(program());
  _surec.setArguments(args);
  _surec.start();
  if (!_surec.waitForStarted(10000)) throw std::runtime_error("reference server did not start");
  QByteArray satir;
  QDeadlineTimer son(15000);
  while (!satir.contains('\n') && !son.hasExpired()) {
    _surec.waitForReadyRead(200);
    satir += _surec.readAllStandardOutput();
    _gunluk += _surec.readAllStandardError();
    // Stops waiting if the process has exited, so a crash throws below straight away instead of
    // running out the 15-second deadline.
    if (_surec.state() != QProcess::Running) break;
  }
  const QByteArray ilk = satir.left(satir.indexOf('\n')).trimmed();
  if (!ilk.startsWith("dinleniyor ")) throw std::runtime_error("reference server did not report its address: " + satir.toStdString() + _gunluk.toStdString());
  _adres = QString::fromUtf8(ilk.mid(11));
  _port = _adres.section(':', -1).toInt();
}

void ReferansSunucu::durdur() {
  // Returns at once if nothing is running, so the destructor can follow an explicit durdur.
  if (_surec.state() == QProcess::NotRunning) return;
  _surec.terminate();
  if (!_surec.waitForFinished(5000)) {
    _surec.kill();
    _surec.waitForFinished(2000);
  }
  _gunluk += _surec.readAllStandardError();
}

QByteArray ReferansSunucu::gunluk() {
  _gunluk += _surec.readAllStandardError();
  return _gunluk;
}

int ReferansSunucu::yonet(const QStringList& argumanlar, const QByteArray& girdi, QByteArray* cikti) {
  QProcess p;
  p.start(program(), QStringList{"yonet"} + argumanlar + QStringList{"--veri", _veri.path()});
  if (!p.waitForStarted(5000)) return -1;
  if (!girdi.isEmpty()) p.write(girdi);
  p.closeWriteChannel();
  if (!p.waitForFinished(15000)) {
    p.kill();
    return -1;
  }
  // stdout and stderr are joined into one buffer. A return of -1 means the program failed to start
  // or passed the 15-second limit and was killed.
  if (cikti) *cikti = p.readAllStandardOutput() + p.readAllStandardError();
  return p.exitCode();
}
