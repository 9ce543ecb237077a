/*
 * Defines the static window-mode state, plus function-local caches for the main window, the OS
 * backend and a redraw timer. Each action first gives up in system mode or when the backend
 * reports no window (var()). It then computes its result with the pure rules and applies it
 * through PencereSistemi. Opening the strip or full screen saves the view, placement and style it
 * replaces, and closing it restores them. oncekiGorunum is taken and cleared when used.
 */
#include "platform/PencereBoyutu.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cmath>

bool PencereBoyutu::sistemKipi = false;
bool PencereBoyutu::seritKipi = false;
bool PencereBoyutu::kabukKipi = false;
bool PencereBoyutu::tamEkranKipi = false;
std::optional<int> PencereBoyutu::oncekiGorunum;
QSize PencereBoyutu::seritBoyutu;
std::optional<QPoint> PencereBoyutu::seritYeri;
std::optional<QRect> PencereBoyutu::normalKonum;
std::optional<QPoint> PencereBoyutu::otoKonum;
std::optional<double> PencereBoyutu::icerikYuksekligi;
double PencereBoyutu::enAzYukseklik = 0;
std::optional<PencereSistemi::Stil> PencereBoyutu::seritOncesiStil;
std::optional<PencereBoyutu::TamEkranKaydi> PencereBoyutu::tamEkranKaydi;
std::optional<PencereBoyutu::Surukleme> PencereBoyutu::surukleme;

namespace {
// A QPointer, so it reads null once the widget is destroyed and pencere() searches again.
QPointer<QWidget>& onbellek() {
  static QPointer<QWidget> p;
  return p;
}
// Set when pencereAyarla is given a window; pencere() then returns the cache without searching.
bool& ayarlandi() {
  static bool a = false;
  return a;
}
std::unique_ptr<PencereSistemi>& arka() {
  static std::unique_ptr<PencereSistemi> s;
  return s;
}
// A single-shot timer for the follow-up redraw, parented to the application and created on first
// use.
QPointer<QTimer>& kareZamani() {
  static QPointer<QTimer> z;
  return z;
}
// Takes and clears a value, so a saved state is applied only once.
template <typename T>
std::optional<T> al(std::optional<T>& o) {
  std::optional<T> v = o;
  o.reset();
  return v;
}
}  // namespace

// ---------------------------------------------------------------- window and backend

QWidget* PencereBoyutu::pencere() {
  if (ayarlandi()) return onbellek();
  if (!onbellek()) {
    // The runner names its main window; nothing else of this process carries that name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QLatin1String("anaPencere")) {
        onbellek() = w;
        break;
      }
    }
  }
  return onbellek();
}

void PencereBoyutu::pencereAyarla(QWidget* p) {
  onbellek() = p;
  ayarlandi() = p != nullptr;
}

PencereSistemi& PencereBoyutu::sistem() {
  // Created on first use; sistemAyarla before that lets tests supply their own backend.
  if (!arka()) arka() = PencereSistemi::platform();
  return *arka();
}

void PencereBoyutu::sistemAyarla(std::unique_ptr<PencereSistemi> s) { arka() = std::move(s); }

// Also stops a pending redraw; the cached window and the backend stay.
void PencereBoyutu::sifirla() {
  sistemKipi = seritKipi = kabukKipi = tamEkranKipi = false;
  oncekiGorunum.reset();
  seritBoyutu = QSize();
  seritYeri.reset();
  normalKonum.reset();
  otoKonum.reset();
  icerikYuksekligi.reset();
  enAzYukseklik = 0;
  seritOncesiStil.reset();
  tamEkranKaydi.reset();
  surukleme.reset();
  if (kareZamani()) kareZamani()->stop();
}

// ---------------------------------------------------------------- pure rules

QRect PencereBoyutu::seritKonumuHesapla(QSize m, double olcek, const QRect& a, const std::optional<QPoint>& yer) {
  // Example: 400 x 40 at scale 1.5 gives 600 x 60; in a work area at left 0 and 1920 wide, x =
  // (1920 - 600) / 2 = 660 at the top.
  const int w = int(std::lround(m.width() * olcek));
  const int h = int(std::lround(m.height() * olcek));
  if (yer) return QRect(yer->x(), yer->y(), w, h);
  return QRect(a.left() + (a.width() - w) / 2, a.top(), w, h);
}

QPoint PencereBoyutu::surukleHedefi(const QPoint& pencereBasi, const QPoint& imlecBasi, const QPoint& imlec, int sanalUst) {
  // Example: window at (100, 0), cursor from (150, 10) to (120, -30), virtual top 0: target (70,
  // max(0, -40)) = (70, 0).
  return QPoint(pencereBasi.x() + imlec.x() - imlecBasi.x(), std::max(sanalUst, pencereBasi.y() + imlec.y() - imlecBasi.y()));
}

// Hidden outranks minimized, and minimized outranks the foreground check.
int PencereBoyutu::gorunumKodu(bool gorunur, bool kucuk, bool onPlanda) {
  if (!gorunur) return gizli;
  if (kucuk) return kucultulmus;
  return onPlanda ? onde : arkada;
}

int PencereBoyutu::gorunumKodu(const PencereSistemi::Hal& h) { return gorunumKodu(h.gorunur, h.kucuk, h.onPlanda); }

PencereBoyutu::Uydurma PencereBoyutu::yukseklikHesapla(double icerik, double enAz, double olcek, const QRect& dis,
                                                       int cerceve, const QRect& a,
                                                       const std::optional<QPoint>& sonOtoKonum) {
  // Example: content 300, minimum 350, scale 1.25, frame 30: ceil(437.5) + 30 = 468, capped at the
  // work-area height.
  const double c = std::max(icerik, enAz);
  const int yukseklik = std::min(int(std::ceil(c * olcek)) + cerceve, a.height());
  QPoint yer = dis.topLeft();
  // A window the user has not moved since the last fitting stays centred.
  if (!sonOtoKonum || *sonOtoKonum == dis.topLeft())
    yer = QPoint(a.left() + (a.width() - dis.width()) / 2, a.top() + (a.height() - yukseklik) / 2);
  // Keeps the bottom inside the work area; a window as tall as the area sits at its top.
  yer.setY(std::clamp(yer.y(), a.top(), std::max(a.top(), a.top() + a.height() - yukseklik)));
  const QRect yeni(yer, QSize(dis.width(), yukseklik));
  // A one-pixel height change from rounding alone does not move the window.
  const bool uygula = std::abs(yukseklik - dis.height()) > 1 || yer != dis.topLeft();
  return {yeni, uygula};
}

PencereBoyutu::Koruma PencereBoyutu::korumaKarari(const PencereSistemi::Hal& h) {
  // Something turned it back into a normal window: nothing else counts until it is a strip again.
  if (!h.seritStilinde) return Koruma{.yenidenAc = true};
  // A hidden or minimized strip is shown and raised; a visible one is raised only when it is not
  // topmost.
  const bool gizliYaDaKucuk = !h.gorunur || h.kucuk;
  return Koruma{.goster = gizliYaDaKucuk, .gorevCubugu = h.gorevCubugunda, .usteAl = gizliYaDaKucuk || !h.ustte};
}

QSize PencereBoyutu::seritSonrasiBoyut(double olcek) {
  // Example: scale 1.5 gives 1050 x 840.
  return QSize(int(std::lround(700 * olcek)), int(std::lround(560 * olcek)));
}

// ---------------------------------------------------------------- inner view and redraw

void PencereBoyutu::_icGorunumuOturt() {
  PencereSistemi& s = sistem();
  if (s.var()) s.icGorunumuOturt();
}

void PencereBoyutu::_yeniKare() {
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  // Draws now and again 120 ms later; each call restarts the timer, so a burst ends in one
  // follow-up redraw.
  s.yenidenCiz(true);
  if (!kareZamani()) {
    kareZamani() = new QTimer(QCoreApplication::instance());
    kareZamani()->setSingleShot(true);
    QObject::connect(kareZamani(), &QTimer::timeout, [] {
      PencereSistemi& t = sistem();
      if (t.var()) t.yenidenCiz(false);
    });
  }
  kareZamani()->start(120);  // a newer request replaces a pending one
}

// ---------------------------------------------------------------- strip

void PencereBoyutu::seritAc(int genislik, int yukseklik) {
  if (sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  // The same size while open changes nothing; a new size only places the strip again.
  if (seritKipi && seritBoyutu == QSize(genislik, yukseklik)) return;
  if (!seritKipi) {
    // Must run before seritKipi is set, because _gorunumuKaydet records nothing in strip mode.
    _gorunumuKaydet();
    const PencereSistemi::Hal h = s.hal();
    // A maximized or minimized window is made normal before its placement and style are recorded.
    if (h.buyuk || h.kucuk) s.normaleDon();
    if (const std::optional<QRect> n = s.normalYerlesim()) normalKonum = n;
    seritOncesiStil = s.stil();
    s.seritStiliVer(*seritOncesiStil);
    seritKipi = true;
  }
  seritBoyutu = QSize(genislik, yukseklik);
  // seritYeri survives seritKapat, so a dragged strip opens again where it was left.
  s.seritiYerlestir(seritKonumuHesapla(seritBoyutu, s.olcek(), s.calismaAlani(), seritYeri));
  // A window manager may take a new window later than it is shown: the strip's keeper asks again.
  if (s.hal().gorevCubugunda) s.gorevCubugundanCikar();
  _icGorunumuOturt();
  _yeniKare();
}

void PencereBoyutu::seritiKoru() {
  if (!seritKipi || sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  const Koruma k = korumaKarari(s.hal());
  if (k.yenidenAc) {
    // Clearing the mode and size makes seritAc take its full opening path instead of the same-size
    // return.
    seritKipi = false;
    const QSize b = seritBoyutu;
    seritBoyutu = QSize();
    seritAc(b.width(), b.height());
    return;
  }
  if (k.goster) s.etkinlestirmedenGoster();
  if (k.gorevCubugu) s.gorevCubugundanCikar();
  if (k.usteAl) {
    s.usteAl();
    _yeniKare();
  }
}

void PencereBoyutu::seritKapat() {
  if (!seritKipi || sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  // Falls back to the backend's default when no style was saved.
  s.stilVer(seritOncesiStil.value_or(s.varsayilanStil(PencereSistemi::Varsayilan::seritten)));
  seritOncesiStil.reset();
  seritKipi = false;
  seritSurukleBitir();
  // Forgetting the fitted position makes the next height fitting centre the window.
  otoKonum.reset();
  // Outside the shell layout the window comes back at its compact default size, where it is.
  if (!kabukKipi || !normalKonum)
    s.normalPencereyeYerlestir(std::nullopt, seritSonrasiBoyut(s.olcek()));
  else
    s.normalPencereyeYerlestir(normalKonum->topLeft(), normalKonum->size());
  _icGorunumuOturt();
  _yeniKare();
  // Refits the height reported while in the strip; this does nothing in shell layout.
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
  // Runs after seritKipi is cleared, since it returns early in strip mode.
  oncekiGorunumeDon();
}

std::optional<SeritDikdortgeni> PencereBoyutu::seritDikdortgeni() {
  if (!seritKipi || sistemKipi) return std::nullopt;
  PencereSistemi& s = sistem();
  if (!s.var()) return std::nullopt;
  const std::optional<QRect> d = s.dis();
  if (!d) return std::nullopt;
  return SeritDikdortgeni::from(*d);
}

void PencereBoyutu::seritSurukleBasla() {
  if (!seritKipi || sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  const std::optional<QPoint> i = s.imlec();
  const std::optional<QRect> d = s.dis();
  if (!i || !d) return;
  // Records the cursor and window corner so each move applies only the cursor's offset.
  surukleme = Surukleme{*i, d->topLeft()};
}

void PencereBoyutu::seritSurukle() {
  if (!surukleme || !seritKipi || sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  const std::optional<QPoint> i = s.imlec();
  if (!i) return;
  const QPoint hedef = surukleHedefi(surukleme->pencere, surukleme->imlec, *i, s.sanalUst());
  s.tasi(hedef);
  // Remembered, so resizing or reopening the strip keeps the dragged place.
  seritYeri = hedef;
}

void PencereBoyutu::seritSurukleBitir() { surukleme.reset(); }
bool PencereBoyutu::surukleniyor() { return surukleme.has_value(); }

// ---------------------------------------------------------------- forward and back

void PencereBoyutu::_gorunumuKaydet() {
  // Only the first view is kept until it is consumed; a strip's own state is never recorded.
  if (oncekiGorunum || seritKipi || sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  oncekiGorunum = gorunumKodu(s.hal());
}

void PencereBoyutu::oneGetir() {
  _gorunumuKaydet();
  if (sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  const PencereSistemi::Hal h = s.hal();
  s.goster();
  // Only a window that was hidden or minimized needs its inner view refitted and redrawn.
  if (!h.gorunur || h.kucuk) {
    _icGorunumuOturt();
    _yeniKare();
  }
  // The strip is on top already and must not take the focus.
  if (!seritKipi) s.oneAl();
}

void PencereBoyutu::oncekiGorunumeDon() {
  if (seritKipi || sistemKipi) return;
  const std::optional<int> g = al(oncekiGorunum);
  PencereSistemi& s = sistem();
  if (!g || !s.var()) return;
  // A window that was in front needs nothing.
  switch (*g) {
    case arkada: s.altaIndir(); break;
    case kucultulmus: s.kucult(); break;
    case gizli: s.gizle(); break;
    default: break;
  }
}

bool PencereBoyutu::gorunurMu() {
  if (sistemKipi) return false;
  PencereSistemi& s = sistem();
  if (!s.var()) return false;
  const PencereSistemi::Hal h = s.hal();
  return h.gorunur && !h.kucuk;
}

bool PencereBoyutu::imlecUstunde() {
  // In system mode this always answers true.
  if (sistemKipi) return true;
  PencereSistemi& s = sistem();
  return s.var() && s.imlecUstunde();
}

// ---------------------------------------------------------------- height of the compact panel

void PencereBoyutu::istemciYuksekligi(double icerik) {
  // Stored even when not applied, so seritKapat and enAz can refit later.
  icerikYuksekligi = icerik;
  if (seritKipi || kabukKipi || sistemKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var() || s.hal().buyuk) return;
  const std::optional<QRect> dis = s.dis();
  const std::optional<int> cerceve = s.cerceve();
  if (!dis || !cerceve) return;
  const Uydurma u = yukseklikHesapla(icerik, enAzYukseklik, s.olcek(), *dis, *cerceve, s.calismaAlani(), otoKonum);
  if (!u.uygula) return;
  s.disiYerlestir(u.dis);
  // The next fitting recentres only if the user has not moved the window away from here.
  otoKonum = u.dis.topLeft();
  _yeniKare();
}

void PencereBoyutu::enAz(double m) {
  enAzYukseklik = m;
  if (icerikYuksekligi) istemciYuksekligi(*icerikYuksekligi);
}

// ---------------------------------------------------------------- full screen

void PencereBoyutu::tamEkranAc() {
  // Not from the strip, and not twice.
  if (sistemKipi || seritKipi || tamEkranKipi) return;
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  TamEkranKaydi k;
  const PencereSistemi::Hal h = s.hal();
  // Recorded before making the window normal so closing can maximize it again.
  k.buyuktu = h.buyuk;
  if (h.buyuk || h.kucuk) s.normaleDon();
  k.yerlesim = s.yerlesim();
  k.stil = s.stil();
  tamEkranKaydi = k;
  tamEkranKipi = true;
  s.tamEkranaGec();
}

void PencereBoyutu::tamEkranKapat() {
  if (!tamEkranKipi) return;
  // The mode and record are cleared before the window check, so state resets even when no window
  // exists.
  tamEkranKipi = false;
  const std::optional<TamEkranKaydi> k = al(tamEkranKaydi);
  PencereSistemi& s = sistem();
  if (!s.var()) return;
  s.tamEkrandanCik();
  s.stilVer(k ? k->stil : s.varsayilanStil(PencereSistemi::Varsayilan::tamEkrandan));
  s.yerlesimeDon(k ? k->yerlesim : std::nullopt);
  if (k && k->buyuktu) s.buyut();
  _icGorunumuOturt();
  _yeniKare();
}
