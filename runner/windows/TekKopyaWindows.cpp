// One copy per suffix on Windows: the named mutex and event of the logon
// session and the registered show message, through the Win32 core.
#include "TekKopya.h"

#include "yerel/tekkopya_win.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <windows.h>

namespace {

// Qt recreates the native window when the library changes its type (strip
// mode); the new handle needs the same permissions.
class KimlikIzleyici final : public QObject {
 public:
  KimlikIzleyici(QWidget* pencere, std::function<void()> degisti) : QObject(pencere), _degisti(std::move(degisti)) {
    pencere->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* olay) override {
    if (olay->type() == QEvent::WinIdChange) _degisti();
    return false;
  }

 private:
  std::function<void()> _degisti;
};

HWND hwndOf(const QWidget* w) { return w ? reinterpret_cast<HWND>(w->internalWinId()) : nullptr; }

class TekKopyaWindows final : public TekKopya, public QAbstractNativeEventFilter {
 public:
  explicit TekKopyaWindows(const QString& sonek) : _sonek(tekkopya_win::genislet(sonek.toStdString())) {}
  ~TekKopyaWindows() override { birak(); }

  Karar karar(bool hizmet, unsigned long beklemeMs) override {
    switch (tekkopya_win::karar(_sonek, hizmet, beklemeMs, _nesneler)) {
      case tekkopya_win::Karar::Calis:
        return Karar::Calis;
      case tekkopya_win::Karar::CalisKorumasiz:
        return Karar::CalisKorumasiz;
      case tekkopya_win::Karar::Cik:
        break;
    }
    return Karar::Cik;
  }

  void calismayaBasla() override { tekkopya_win::calismayaBasla(_nesneler); }

  void kapatildiIsaretle() override { tekkopya_win::kapatildiIsaretle(_nesneler); }

  void gosterIstekleriniDinle(QWidget* pencere, std::function<void()> goster) override {
    if (!pencere || !_nesneler.gosterMesaji) return;
    _pencere = pencere;
    _goster = std::move(goster);
    // A copy with fewer rights must still reach an elevated one.
    const unsigned mesaj = _nesneler.gosterMesaji;
    tekkopya_win::gosterMesajinaIzinVer(reinterpret_cast<void*>(pencere->winId()), mesaj);
    QPointer<QWidget> p(pencere);
    new KimlikIzleyici(pencere, [p, mesaj] {
      if (p && p->internalWinId()) tekkopya_win::gosterMesajinaIzinVer(hwndOf(p), mesaj);
    });
    if (!_filtreKurulu) {
      QCoreApplication::instance()->installNativeEventFilter(this);
      _filtreKurulu = true;
    }
  }

  void birak() override {
    if (_filtreKurulu && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    _filtreKurulu = false;
    _goster = nullptr;
    tekkopya_win::birak(_nesneler);
  }

  bool nativeEventFilter(const QByteArray& tur, void* mesaj, qintptr* sonuc) override {
    // The window procedure's view only; the dispatcher reports posted
    // messages a second time under another name.
    if (tur != "windows_generic_MSG" || !_goster || !_pencere) return false;
    const MSG* m = static_cast<const MSG*>(mesaj);
    // The broadcast reaches every top-level window of the process.
    if (m->message != _nesneler.gosterMesaji || m->hwnd != hwndOf(_pencere)) return false;
    _goster();
    if (sonuc) *sonuc = 0;
    return true;
  }

 private:
  std::wstring _sonek;
  tekkopya_win::Nesneler _nesneler;
  QPointer<QWidget> _pencere;
  std::function<void()> _goster;
  bool _filtreKurulu = false;
};

}  // namespace

std::unique_ptr<TekKopya> TekKopya::platform(const QString& sonek) { return std::make_unique<TekKopyaWindows>(sonek); }
