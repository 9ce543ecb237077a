#pragma once
// Turns the main window into the session strip while someone is connected
// to this computer, keeps it there, reports where it stands, and returns the
// window to how it was once neither a request nor a session is left.
#include "platform/SeritDikdortgeni.h"

#include <QObject>
#include <optional>

class HostServisi;
class QTimer;

class SeritDenetcisi : public QObject {
  Q_OBJECT
 public:
  explicit SeritDenetcisi(HostServisi& host, QObject* ust = nullptr);

  // The one controller of the process, created and started on the first call.
  static SeritDenetcisi* baslat(HostServisi& host);

  // The check run at start and on every change of the host service.
  void _uygula();
  // One tick of the one-second timer (tests call it directly).
  void _tik();
  bool zamanlayiciCalisiyor() const;

 private:
  void _bildir();
  HostServisi& _host;
  QTimer* _zamanlayici = nullptr;
  std::optional<SeritDikdortgeni> _sonBildirilen;
  bool _oncekiMesgul = false;
};
