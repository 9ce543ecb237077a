// The window modes' backend on Windows: the runner's main window read and changed through the
// Win32 calls of pencere_win. Only translation happens here (QRect and RECT, the native handle).
#include "platform/PencereBoyutu.h"
#include "platform/PencereSistemi.h"

#include <QWidget>
#include <QWindow>

#include "platform/windows/yerel/pencere_win.h"

namespace {

QRect qRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
RECT winRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
std::optional<QRect> qRect(const std::optional<RECT>& r) { return r ? std::optional<QRect>(qRect(*r)) : std::nullopt; }

PencereSistemi::Stil stilOf(const pencere_win::Stiller& s) { return {qint64(s.stil), qint64(s.ekStil)}; }
pencere_win::Stiller winStil(const PencereSistemi::Stil& s) { return {LONG_PTR(s.stil), LONG_PTR(s.ekStil)}; }

class PencereSistemiWindows : public PencereSistemi {
 public:
  bool var() override { return h(); }

  Hal hal() override {
    const pencere_win::Hal d = pencere_win::hal(h());
    Hal s;
    s.gorunur = d.gorunur;
    s.kucuk = d.kucuk;
    s.buyuk = d.buyuk;
    s.onPlanda = d.onPlanda;
    s.ustte = d.ustte;
    s.seritStilinde = d.popup;
    s.gorevCubugunda = d.gorevCubugunda;
    return s;
  }

  double olcek() override { return pencere_win::olcek(h()); }
  QRect calismaAlani() override { return qRect(pencere_win::calismaAlani(h())); }
  int sanalUst() override { return pencere_win::sanalUst(); }

  std::optional<QPoint> imlec() override {
    const std::optional<POINT> p = pencere_win::imlec();
    return p ? std::optional<QPoint>(QPoint(p->x, p->y)) : std::nullopt;
  }

  bool imlecUstunde() override { return pencere_win::imlecUstunde(h()); }
  std::optional<QRect> dis() override { return qRect(pencere_win::dikdortgen(h())); }
  std::optional<int> cerceve() override { return pencere_win::cerceveYuksekligi(h()); }
  std::optional<QRect> yerlesim() override { return qRect(pencere_win::dikdortgen(h())); }
  std::optional<QRect> normalYerlesim() override { return qRect(pencere_win::normalDikdortgen(h())); }
  Stil stil() override { return stilOf(pencere_win::stiller(h())); }

  Stil varsayilanStil(Varsayilan v) override {
    return stilOf(pencere_win::varsayilanStiller(
        h(), v == Varsayilan::seritten ? pencere_win::Varsayilan::seritten : pencere_win::Varsayilan::tamEkrandan));
  }

  void normaleDon() override { pencere_win::normaleDon(h()); }
  void seritStiliVer(const Stil& onceki) override { pencere_win::seritStiliVer(h(), winStil(onceki)); }
  void stilVer(const Stil& s) override { pencere_win::stilVer(h(), winStil(s)); }
  void seritiYerlestir(const QRect& d) override { pencere_win::seritiYerlestir(h(), winRect(d)); }
  void gorevCubugundanCikar() override { pencere_win::gorevCubugundanCikar(h()); }
  void usteAl() override { pencere_win::usteAl(h()); }
  void etkinlestirmedenGoster() override { pencere_win::etkinlestirmedenGoster(h()); }

  void normalPencereyeYerlestir(const std::optional<QPoint>& yer, const QSize& boyut) override {
    std::optional<POINT> p;
    if (yer) p = POINT{yer->x(), yer->y()};
    pencere_win::normalPencereyeYerlestir(h(), p, SIZE{boyut.width(), boyut.height()});
  }

  void tasi(const QPoint& yer) override { pencere_win::tasi(h(), POINT{yer.x(), yer.y()}); }
  void disiYerlestir(const QRect& d) override { pencere_win::yerlestir(h(), winRect(d)); }
  void goster() override { pencere_win::goster(h()); }
  void oneAl() override { pencere_win::oneAl(h()); }
  void altaIndir() override { pencere_win::altaIndir(h()); }
  void kucult() override { pencere_win::kucult(h()); }
  void gizle() override { pencere_win::gizle(h()); }
  void tamEkranaGec() override { pencere_win::tamEkranaGec(h()); }
  // The popup style covering the monitor is all full screen is here; giving the old style back ends it.
  void tamEkrandanCik() override {}

  void yerlesimeDon(const std::optional<QRect>& y) override {
    std::optional<RECT> r;
    if (y) r = winRect(*y);
    pencere_win::yerlesimeDon(h(), r);
  }

  void buyut() override { pencere_win::buyut(h()); }
  void icGorunumuOturt() override { pencere_win::icGorunumuOturt(h()); }
  void yenidenCiz(bool cerceveyle) override { pencere_win::yenidenCiz(h(), cerceveyle); }

 private:
  // The runner's main window (found once by the shared code), as a native handle. Asked of the
  // QWindow: new styles may give it a new handle that QWidget::winId() does not report.
  static HWND h() {
    QWidget* w = PencereBoyutu::pencere();
    if (!w) return nullptr;
    w->winId();  // creates the native window if there is none yet
    return w->windowHandle() ? reinterpret_cast<HWND>(w->windowHandle()->winId()) : nullptr;
  }
};

}  // namespace

std::unique_ptr<PencereSistemi> PencereSistemi::platform() { return std::make_unique<PencereSistemiWindows>(); }
