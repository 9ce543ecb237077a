#pragma once
// Control of the separate service behind unattended access, which runs the
// application in system mode and provides the session channel folder.
// Windows: the service "ZelvanoService" through "sc.exe" and "reg";
// Linux: the systemd unit "zelvano-hizmet.service" through "systemctl".
//
// Operations (the same names on every OS):
//   durum          asynchronous HizmetDurumu of the installed service
//   buKurulumun    asynchronous bool: the installed service starts this very
//                  application executable
//   hizmetEslesir  (service definition, executable path) -> bool, pure: whether the
//                  definition (Windows ImagePath, systemd ExecStart) names that executable
//   exeYolu        path of the service program next to the application
//   paketteVar     whether that program (and on Linux its install script) is there
//   onar           asynchronous install or repair with administrator rights; none on
//                  success (the service runs), else a translated error text
//
// Queries never throw: what cannot be found out reads as `bilinmiyor` or false;
// `onar` reports its failures as texts. External tools are started with argument
// lists (never through a shell) and bounded by time-outs. The object must outlive
// the tasks it returns.
#include "ZelvanoApi.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class HizmetDurumu {
  yok,         // not installed
  calisiyor,   // running
  durdu,       // stopped, or starting or stopping
  bilinmiyor,  // could not be determined
};

struct HizmetSecenekleri {
  // This application's executable; empty: the running program's own.
  QString uygulamaYolu;
  // Server base URL for the service's system-mode process; empty: its default.
  QString sunucu;
  // Waits between the state checks of `onar`; empty: a real timer. Tests pass
  // one that does not sleep.
  std::function<QCoro::Task<void>(std::chrono::milliseconds)> bekleyici;
  // Longest run of one query tool.
  std::chrono::milliseconds sorguSuresi{10000};
};

class ZELVANO_API Hizmet {
 public:
  // `onar` waits up to this many checks of `durum`, `onarAraligi` apart, for the service to run.
  static constexpr int onarDenemeSayisi = 40;
  static constexpr std::chrono::milliseconds onarAraligi{500};

  virtual ~Hizmet() = default;

  virtual QCoro::Task<HizmetDurumu> durum() = 0;
  virtual QCoro::Task<bool> buKurulumun() = 0;
  virtual QString exeYolu() const = 0;
  virtual bool paketteVar() const = 0;
  virtual QCoro::Task<std::optional<QString>> onar() = 0;

  // Defined once per OS.
  static bool hizmetEslesir(const QString& tanim, const QString& exeYolu);
  static std::unique_ptr<Hizmet> platform(HizmetSecenekleri secenekler = {});
};
