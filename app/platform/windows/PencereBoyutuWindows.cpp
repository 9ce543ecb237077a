// Window modes on Windows: the runner's main window restyled with the Win32 calls of
// pencere_win (a popup without frame and a tool window for the strip), placed so that neither
// z-order nor activation changes unless asked for. This side keeps the state and the Qt parts.
#include "platform/PencereBoyutu.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/windows/yerel/pencere_win.h"

namespace {

// The runner's main window (found once by the shared code), as a native handle.
// Asked of the QWindow: new flags may give it a new handle that QWidget::winId() does not report.
HWND anaPencere() {
  QWidget* w = PencereBoyutu::pencere();
  if (!w) return nullptr;
  w->winId();  // creates the native window if there is none yet
  return w->windowHandle() ? reinterpret_cast<HWND>(w->windowHandle()->winId()) : nullptr;
}

QRect qRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
RECT winRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

std::optional<pencere_win::Stiller> seritStilleri;
std::optional<pencere_win::TamEkranKaydi> tamEkranKaydi;
struct Surukleme {
  POINT imlec;
  POINT pencere;
};
std::optional<Surukleme> surukleme;
QTimer* kareZamani = nullptr;

}  // namespace

void PencereBoyutu::_gorunumuKaydet() {
  if (oncekiGorunum || seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  oncekiGorunum = pencere_win::gorunum(h);
}

void PencereBoyutu::_icGorunumuOturt() {
  if (HWND h = anaPencere()) pencere_win::icGorunumuOturt(h);
}

void PencereBoyutu::_yeniKare() {
  HWND h = anaPencere();
  if (!h) return;
  pencere_win::yenidenCiz(h, true);
  if (!kareZamani) {
    kareZamani = new QTimer(QCoreApplication::instance());
    kareZamani->setSingleShot(true);
    QObject::connect(kareZamani, &QTimer::timeout, [] {
      if (HWND w = anaPencere()) pencere_win::yenidenCiz(w, false);
    });
  }
  kareZamani->start(120);
}

void PencereBoyutu::seritAc(int genislik, int yukseklik) {
  if (sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  if (seritKipi && seritBoyutu == QSize(genislik, yukseklik)) return;
  if (!seritKipi) {
    _gorunumuKaydet();
    const pencere_win::SeritKaydi k = pencere_win::seritStiliniUygula(h);
    if (k.normal) normalKonum = qRect(*k.normal);
    seritStilleri = k.stiller;
    seritKipi = true;
  }
  seritBoyutu = QSize(genislik, yukseklik);
  const QRect r = seritKonumuHesapla(seritBoyutu, pencere_win::olcek(h), qRect(pencere_win::calismaAlani(h)), seritYeri);
  pencere_win::seritiYerlestir(h, winRect(r));
  _icGorunumuOturt();
  _yeniKare();
}

void PencereBoyutu::seritiKoru() {
  if (!seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  switch (pencere_win::seritiKoru(h)) {
    case pencere_win::Koruma::yenidenAc: {
      // Something restored it to a normal window: make it a strip again.
      seritKipi = false;
      const QSize b = seritBoyutu;
      seritBoyutu = QSize();
      seritAc(b.width(), b.height());
      break;
    }
    case pencere_win::Koruma::duzeltildi: _yeniKare(); break;
    case pencere_win::Koruma::degismedi: break;
  }
}

void PencereBoyutu::seritKapat() {
  if (!seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  // Outside the shell layout the window comes back at its compact default size.
  std::optional<RECT> normal;
  if (kabukKipi && normalKonum) normal = winRect(*normalKonum);
  pencere_win::seritiKapat(h, seritStilleri, normal);
  seritKipi = false;
  surukleme.reset();
  otoKonum.reset();
  _icGorunumuOturt();
  _yeniKare();
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
  oncekiGorunumeDon();
}

std::optional<SeritDikdortgeni> PencereBoyutu::seritDikdortgeni() {
  if (!seritKipi || sistemKipi) return std::nullopt;
  HWND h = anaPencere();
  if (!h) return std::nullopt;
  const std::optional<RECT> r = pencere_win::dikdortgen(h);
  if (!r) return std::nullopt;
  return SeritDikdortgeni{r->left, r->top, r->right - r->left, r->bottom - r->top};
}

void PencereBoyutu::seritSurukleBasla() {
  if (!seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  const std::optional<POINT> imlec = pencere_win::imlec();
  const std::optional<RECT> r = pencere_win::dikdortgen(h);
  if (!imlec || !r) return;
  surukleme = Surukleme{*imlec, POINT{r->left, r->top}};
}

void PencereBoyutu::seritSurukle() {
  if (!surukleme || !seritKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  const std::optional<POINT> imlec = pencere_win::imlec();
  if (!imlec) return;
  const QPoint hedef = surukleHedefi(QPoint(surukleme->pencere.x, surukleme->pencere.y),
                                     QPoint(surukleme->imlec.x, surukleme->imlec.y), QPoint(imlec->x, imlec->y),
                                     pencere_win::sanalUst());
  pencere_win::tasi(h, POINT{hedef.x(), hedef.y()});
  seritYeri = hedef;
}

void PencereBoyutu::seritSurukleBitir() { surukleme.reset(); }
bool PencereBoyutu::surukleniyor() { return surukleme.has_value(); }

void PencereBoyutu::oneGetir() {
  _gorunumuKaydet();
  if (sistemKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  if (pencere_win::oneGetir(h, seritKipi)) {
    _icGorunumuOturt();
    _yeniKare();
  }
}

void PencereBoyutu::oncekiGorunumeDon() {
  if (seritKipi || sistemKipi) return;
  const std::optional<int> g = oncekiGorunum;
  oncekiGorunum.reset();
  HWND h = anaPencere();
  if (!g || !h) return;
  pencere_win::gorunumeDon(h, *g);
}

bool PencereBoyutu::gorunurMu() {
  if (sistemKipi) return false;
  HWND h = anaPencere();
  return h && pencere_win::gorunur(h);
}

bool PencereBoyutu::imlecUstunde() {
  if (sistemKipi) return true;
  HWND h = anaPencere();
  return h && pencere_win::imlecUstunde(h);
}

void PencereBoyutu::istemciYuksekligi(double icerik) {
  icerikYuksekligi = icerik;
  if (seritKipi || kabukKipi || sistemKipi) return;
  HWND h = anaPencere();
  if (!h || pencere_win::buyutulmus(h)) return;
  const std::optional<RECT> dis = pencere_win::dikdortgen(h);
  const std::optional<int> cerceve = pencere_win::cerceveYuksekligi(h);
  if (!dis || !cerceve) return;
  const Uydurma u = yukseklikHesapla(icerik, enAzYukseklik, pencere_win::olcek(h), qRect(*dis), *cerceve,
                                     qRect(pencere_win::calismaAlani(h)), otoKonum);
  if (!u.uygula) return;
  pencere_win::yerlestir(h, winRect(u.dis));
  otoKonum = u.dis.topLeft();
  _yeniKare();
}

void PencereBoyutu::enAz(double m) {
  enAzYukseklik = m;
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
}

void PencereBoyutu::tamEkranAc() {
  if (sistemKipi || seritKipi || tamEkranKipi) return;
  HWND h = anaPencere();
  if (!h) return;
  tamEkranKaydi = pencere_win::tamEkranAc(h);
  tamEkranKipi = true;
}

void PencereBoyutu::tamEkranKapat() {
  if (!tamEkranKipi) return;
  HWND h = anaPencere();
  tamEkranKipi = false;
  const std::optional<pencere_win::TamEkranKaydi> k = tamEkranKaydi;
  tamEkranKaydi.reset();
  if (!h) return;
  pencere_win::tamEkranKapat(h, k);
  _icGorunumuOturt();
  _yeniKare();
}
