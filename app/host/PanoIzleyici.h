#pragma once
// The host's side of the clipboard exchange: while a session is connected, the clipboard's
// text is looked at on a timer and each change is sent to the viewer; text from the viewer
// is put on the clipboard without being sent back.
#include "ZelvanoApi.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

#include "protokol/KontrolMesaji.h"
#include <optional>

class ZELVANO_API PanoIzleyici : public QObject {
  Q_OBJECT
 public:
  static constexpr int enUzun = 65536;
  // Writes the "pano" message on the open control channel.
  using Gonderici = std::function<void(const Kontrol::Mesaj&)>;

  // izinli: remote control is allowed and the control channel is open.
  PanoIzleyici(std::function<bool()> izinli, Gonderici gonder, QObject* ust = nullptr);

  // Starts the watch, replacing a running one.
  void baslat(std::chrono::milliseconds aralik = std::chrono::seconds(1));
  // Session over: the watch stops and the remembered text is forgotten.
  void durdur();
  // Text from the viewer.
  void yaz(const QString& metin);
  // One look at the clipboard, as the timer does it.
  void kontrolEt();

  bool calisiyor() const { return _zamanlayici.isActive(); }
  const std::optional<QString>& sonPanoMetni() const { return _sonPanoMetni; }

 private:
  std::function<bool()> _izinli;
  Gonderici _gonder;
  QTimer _zamanlayici;
  std::optional<QString> _sonPanoMetni;
};
