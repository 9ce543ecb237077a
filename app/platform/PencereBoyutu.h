#pragma once
// Window modes of the main window: the always-on-top session strip, bringing
// the window forward for a request and returning it afterwards, fitting its
// height to the compact panel, and full screen for the viewer. One per
// process, all static. Every rule lives here; what it takes from and does to
// the window goes through the OS backend (PencereSistemi), which only reads
// and applies.
#include "platform/PencereSistemi.h"
#include "platform/SeritDikdortgeni.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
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
  static std::optional<QRect> normalKonum;   // placement before strip mode
  static std::optional<QPoint> otoKonum;     // where height fitting last put the window
  static std::optional<double> icerikYuksekligi;
  static double enAzYukseklik;
  static std::optional<PencereSistemi::Stil> seritOncesiStil;
  // What full screen replaced.
  struct TamEkranKaydi {
    PencereSistemi::Stil stil;
    std::optional<QRect> yerlesim;
    bool buyuktu = false;
  };
  static std::optional<TamEkranKaydi> tamEkranKaydi;
  // Cursor and window top-left (device pixels) when the drag started.
  struct Surukleme {
    QPoint imlec;
    QPoint pencere;
  };
  static std::optional<Surukleme> surukleme;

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
  // The OS backend, made on first use; tests put their own in.
  static PencereSistemi& sistem();
  static void sistemAyarla(std::unique_ptr<PencereSistemi> sistem);
  // Forgets every state (tests).
  static void sifirla();

  // --- pure rules (device pixels unless said otherwise)
  // Strip rectangle: the logical size scaled and rounded; at `yer` when set,
  // otherwise centred horizontally at the top of the work area.
  static QRect seritKonumuHesapla(QSize mantiksal, double olcek, const QRect& calismaAlani,
                                  const std::optional<QPoint>& yer);
  // Drag target: the left edge is free, the top stops at the virtual screen's top.
  static QPoint surukleHedefi(const QPoint& pencereBasi, const QPoint& imlecBasi, const QPoint& imlec, int sanalUst);
  // How the window is shown now, in the values of `oncekiGorunum`.
  static int gorunumKodu(bool gorunur, bool kucuk, bool onPlanda);
  static int gorunumKodu(const PencereSistemi::Hal& hal);
  // Outer rectangle after fitting the height to `icerik` logical pixels
  // (raised to `enAzYukseklik`); `cerceve` is outer minus client height.
  struct Uydurma {
    QRect dis;
    bool uygula;  // false when neither height nor position change enough
  };
  static Uydurma yukseklikHesapla(double icerik, double enAz, double olcek, const QRect& dis, int cerceve,
                                  const QRect& calismaAlani, const std::optional<QPoint>& sonOtoKonum);
  // What keeping the strip has to do for a window in state `hal`.
  struct Koruma {
    bool yenidenAc = false;       // it lost the strip's style: open the strip again (nothing else)
    bool goster = false;          // hidden or minimized: show it without activating
    bool gorevCubugu = false;     // take it off the taskbar again
    bool usteAl = false;          // put it on top again and redraw
    bool operator==(const Koruma&) const = default;
  };
  static Koruma korumaKarari(const PencereSistemi::Hal& hal);
  // The size a window comes back with from the strip outside the shell
  // layout: 700 x 560 logical pixels, scaled.
  static QSize seritSonrasiBoyut(double olcek);

 private:
  static void _gorunumuKaydet();
  static void _icGorunumuOturt();
  static void _yeniKare();
};
