#pragma once
// What the window modes need from the operating system, always about the main
// window: facts to decide from, and actions that carry a decision out. Every
// decision (which mode, which size and place, on top or not, restore or not,
// which change is allowed now) is PencereBoyutu's; a backend only reads and
// applies. One backend per OS (platform/linux, platform/windows); tests put a
// fake in its place. Points and rectangles are device pixels.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <memory>
#include <optional>

class PencereSistemi {
 public:
  // How the window stands now.
  struct Hal {
    bool gorunur = false;         // shown, possibly minimized
    bool kucuk = false;           // minimized
    bool buyuk = false;           // maximized
    bool onPlanda = false;        // the foreground (active) window
    bool ustte = false;           // kept above the other windows
    bool seritStilinde = false;   // still carries the strip's style
    bool gorevCubugunda = false;  // has a taskbar entry
  };

  // A window style as the system knows it, kept so that it can be given back
  // (Windows: style and extended style; X11: Qt's window flags in `stil`).
  struct Stil {
    qint64 stil = 0;
    qint64 ekStil = 0;
    bool operator==(const Stil&) const = default;
  };
  // Which normal style a window gets back when none was saved.
  enum class Varsayilan { seritten, tamEkrandan };

  virtual ~PencereSistemi() = default;
  // The backend of this OS.
  static std::unique_ptr<PencereSistemi> platform();

  // ---- facts
  virtual bool var() = 0;  // the main window exists
  virtual Hal hal() = 0;
  virtual double olcek() = 0;         // the window's DPI / 96
  virtual QRect calismaAlani() = 0;   // work area of the window's monitor (the primary one when none)
  virtual int sanalUst() = 0;         // top edge of the virtual screen
  virtual std::optional<QPoint> imlec() = 0;
  virtual bool imlecUstunde() = 0;    // the cursor is inside the window
  virtual std::optional<QRect> dis() = 0;       // outer rectangle
  virtual std::optional<int> cerceve() = 0;     // outer minus client height
  // A placement is what the system takes to put the window back where it
  // was: on Windows the outer rectangle, on X11 the frame's top-left corner
  // with the client size (the way Qt places windows). `normalYerlesim` is
  // the one the window returns to when it is restored.
  virtual std::optional<QRect> yerlesim() = 0;
  virtual std::optional<QRect> normalYerlesim() = 0;
  virtual Stil stil() = 0;  // without the minimized and maximized states
  virtual Stil varsayilanStil(Varsayilan) = 0;

  // ---- actions
  virtual void normaleDon() = 0;  // out of maximized or minimized
  // Frameless, above the others, without a taskbar entry; `onceki` is the
  // style it replaces. Not placed yet (X11 may hide it until then).
  virtual void seritStiliVer(const Stil& onceki) = 0;
  virtual void stilVer(const Stil& stil) = 0;
  // On top at `dis`, shown without being activated.
  virtual void seritiYerlestir(const QRect& dis) = 0;
  virtual void gorevCubugundanCikar() = 0;
  virtual void usteAl() = 0;                  // on top again; not moved, sized or activated
  virtual void etkinlestirmedenGoster() = 0;  // shown (restored when minimized), not activated
  // No longer on top; at `yer` (where it is when none) with the placement
  // size `boyut`; shown without being activated.
  virtual void normalPencereyeYerlestir(const std::optional<QPoint>& yer, const QSize& boyut) = 0;
  virtual void tasi(const QPoint& disSolUst) = 0;  // not sized, activated or restacked
  virtual void disiYerlestir(const QRect& dis) = 0;  // not restacked or activated
  virtual void goster() = 0;                // shown, restored when minimized
  virtual void oneAl() = 0;                 // above the others and the foreground window
  virtual void altaIndir() = 0;             // bottom of the z-order, not activated
  virtual void kucult() = 0;                // minimized, not activated
  virtual void gizle() = 0;
  virtual void tamEkranaGec() = 0;          // covers the whole monitor it is on, in front
  virtual void tamEkrandanCik() = 0;        // leaves the full-screen state (before its style is given back)
  // Back at a saved placement (where and as large as it is when none), shown.
  virtual void yerlesimeDon(const std::optional<QRect>& yerlesim) = 0;
  virtual void buyut() = 0;
  // Sizes the inner view to the client area so that the content lays itself out again.
  virtual void icGorunumuOturt() = 0;
  // Repaints the window and all its children; with `cerceveyle` the frame too, at once.
  virtual void yenidenCiz(bool cerceveyle) = 0;
};
