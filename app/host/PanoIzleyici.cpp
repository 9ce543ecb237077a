#include "host/PanoIzleyici.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
// None in a process without a graphical session (system mode without a display).
QClipboard* pano() {
  auto* uygulama = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return uygulama ? QGuiApplication::clipboard() : nullptr;
}
}  // namespace

PanoIzleyici::PanoIzleyici(std::function<bool()> izinli, Gonderici gonder, QObject* ust)
    : QObject(ust), _izinli(std::move(izinli)), _gonder(std::move(gonder)) {
  connect(&_zamanlayici, &QTimer::timeout, this, &PanoIzleyici::kontrolEt);
}

void PanoIzleyici::baslat(std::chrono::milliseconds aralik) {
  _zamanlayici.stop();
  _zamanlayici.start(aralik);
}

void PanoIzleyici::durdur() {
  _zamanlayici.stop();
  _sonPanoMetni.reset();
}

void PanoIzleyici::yaz(const QString& metin) {
  if (metin.size() > enUzun) return;
  // Remembered first, so that the watch does not send it back.
  _sonPanoMetni = metin;
  if (QClipboard* p = pano()) p->setText(metin);
}

void PanoIzleyici::kontrolEt() {
  if (_izinli && !_izinli()) return;
  QClipboard* p = pano();
  if (!p) return;
  const QString metin = p->text();
  if (metin.isEmpty() || metin == _sonPanoMetni || metin.size() > enUzun) return;
  const std::optional<QString> onceki = _sonPanoMetni;
  _sonPanoMetni = metin;
  // The text found at the first look belongs to before the session: it is not sent.
  if (!onceki || !_gonder) return;
  _gonder(Kontrol::Pano{metin});
}
