#pragma once
// Command line of zelvano-hizmet, the Linux service that keeps the
// application running in system mode on the active graphical display.
//
//   --veri-koku=DIR     machine-wide data root; the session channel is DIR/oturum and the
//                       system-mode process keeps its data in DIR/sistem
//                       (default: $ZELVANO_PROGRAMDATA/Zelvano, else /var/lib/Zelvano, the
//                       folder the application itself looks at)
//   --host=PATH         the application executable (default: ZelvanoApp next to this program)
//   --sunucu=URL        server base URL handed to the application as "--sunucu="
//   --grup=NAME         group of the desktop users who may use the channel (default "zelvano";
//                       a group that does not exist falls back to the data root's group)
//   --ekran=:N          X display to serve; default: the active graphical session's
//   --gunluk=FILE       append the log here instead of standard error
//   --x-soket-klasoru=DIR  where X servers keep their sockets (default /tmp/.X11-unix)
//   --bekleme-ilk=MS, --bekleme-ust=MS   first and longest wait before a restart (1000, 30000)
//   --kararli-sure=MS   a run this long counts as healthy: the waits start over (60000)
//   --kapanma-suresi=MS time the application gets to end after SIGTERM before it is killed (5000)
//   -- ARGS...          further arguments for the application
//
// Every option also takes its value as the next argument ("--ekran :1").
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

struct GozetmenAyarlari {
  QString veriKoku;
  QString uygulama;
  std::optional<QString> sunucu;
  QString grup = QStringLiteral("zelvano");
  std::optional<QString> ekran;
  std::optional<QString> gunluk;
  QString xSoketKlasoru = QStringLiteral("/tmp/.X11-unix");
  std::chrono::milliseconds ilkBekleme{1000};
  std::chrono::milliseconds enUzunBekleme{30000};
  std::chrono::milliseconds kararliSure{60000};
  std::chrono::milliseconds kapanmaSuresi{5000};
  QStringList uygulamaEkleri;
  bool yardim = false;

  static constexpr const char* kanalAdi = "oturum";
  static constexpr const char* sistemVeriAdi = "sistem";
  static constexpr const char* uygulamaAdi = "ZelvanoApp";

  // DIR/oturum: what the application finds through ZELVANO_KANAL.
  QString kanalKlasoru() const;
  // DIR/sistem: the data folder ("--veri=") of the system-mode process.
  QString sistemVeriKlasoru() const;
  // The application's arguments: system mode, started by the service, its data folder,
  // the server when one is given, then the extra arguments.
  QStringList uygulamaArgumanlari() const;

  // Reads the command line (without the program name). `programKlasoru` is
  // where this program lies; `programDataOrtami` the value of ZELVANO_PROGRAMDATA.
  // A text on error.
  static std::variant<GozetmenAyarlari, QString> ayristir(const QStringList& argumanlar,
                                                          const QString& programKlasoru,
                                                          const QString& programDataOrtami);
  static QString kullanim();
  // ":N" or ":N.S".
  static bool ekranAdiGecerli(const QString& ad);
};
