#pragma once
// Window modes of the main window: the always-on-top session strip, bringing
// the window forward for a request and returning it afterwards, fitting its
// height to the compact panel, and full screen for the viewer. One per
// process, all static. The operations are implemented once per OS
// (platform/linux, platform/windows); the arithmetic they share is here.
#include "platform/SeritDikdortgeni.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

class PencereBoyutu {
 public:
  // How the window was shown before it was brought forward.
  enum Gorunum { onde = 0, arkada = 1, kucultulmus = 2, gizli = 3 };

  static bool sistemKipi;    // every operation does nothing
  static bool seritKipi;
  static bool kabukKipi;     // the full shell is shown (set once by the main screen)
  static bool tamEkranKipi;
  static std::optional<int> oncekiGorunum;
  static QSize seritBoyutu;                  // logical pixels
  static std::optional<QPoint> seritYeri;    // device pixels, chosen by dragging
  static std::optional<QRect> normalKonum;   // before strip mode
  static std::optional<QPoint> otoKonum;     // where height fitting last put the window
  static std::optional<double> icerikYuksekligi;
  static double enAzYukseklik;

  // --- strip
  static void seritAc(int genislik, int yukseklik);
  static void seritKapat();
  static void seritiKoru();
  static std::optional<SeritDikdortgeni> seritDikdortgeni();
  static void seritSurukleBasla();
  static void seritSurukle();
  static void seritSurukleBitir();
  static bool surukleniyor();

  // --- bringing forward and back
  static void oneGetir();
  static void oncekiGorunumeDon();
  static bool gorunurMu();
  static bool imlecUstunde();

  // --- height of the compact panel
  static void istemciYuksekligi(double icerik);
  static void enAz(double enAz);

  // --- full screen for the viewer
  static void tamEkranAc();
  static void tamEkranKapat();

  // The main window: the runner's window found once and cached; tests set their own.
  static QWidget* pencere();
  static void pencereAyarla(QWidget* pencere);
  // Forgets every state (tests).
  static void sifirla();

  // --- shared arithmetic (device pixels unless said otherwise)
  // Strip rectangle: the logical size scaled and rounded; at `yer` when set,
  // otherwise centred horizontally at the top of the work area.
  static QRect seritKonumuHesapla(QSize mantiksal, double olcek, const QRect& calismaAlani,
                                  const std::optional<QPoint>& yer);
  // Drag target: the left edge is free, the top stops at the virtual screen's top.
  static QPoint surukleHedefi(const QPoint& pencereBasi, const QPoint& imlecBasi, const QPoint& imlec, int sanalUst);
  // How the window is shown now, in the values of `oncekiGorunum`.
  static int gorunumKodu(bool gorunur, bool kucuk, bool onPlanda);
  // Outer rectangle after fitting the height to `icerik` logical pixels
  // (raised to `enAzYukseklik`); `cerceve` is outer minus client height.
  struct Uydurma {
    QRect dis;
    bool uygula;  // false when neither height nor position change enough
  };
  static Uydurma yukseklikHesapla(double icerik, double enAz, double olcek, const QRect& dis, int cerceve,
                                  const QRect& calismaAlani, const std::optional<QPoint>& sonOtoKonum);

 private:
  static void _gorunumuKaydet();
  static void _icGorunumuOturt();
  static void _yeniKare();
};
