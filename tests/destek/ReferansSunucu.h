#pragma once
// The real reference server, started as a subprocess on a free loopback port
// with its own data folder. Stopped (SIGTERM, then kill) when the object goes.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class ReferansSunucu {
 public:
  // `ayarJson`: optional content of the server's settings file.
  explicit ReferansSunucu(const QByteArray& ayarJson = {});
  ~ReferansSunucu();
  const QString& adres() const { return _adres; }  // http://127.0.0.1:<port>
  QString veriKlasoru() const { return _veri.path(); }
  QByteArray gunluk();  // what the server logged so far
  // Runs "zelvano-sunucu yonet <args> --veri <folder>" and returns its exit code.
  int yonet(const QStringList& argumanlar, const QByteArray& girdi = {}, QByteArray* cikti = nullptr);
  void durdur();
  qint64 pid() const { return _surec.processId(); }
  void baslat();  // start again on the same port and data folder

  static QString program();

 private:
  QTemporaryDir _veri;
  QProcess _surec;
  QString _adres;
  QByteArray _ayar;
  QByteArray _gunluk;
  int _port = 0;
};
