/*
 * Tests the pencere_win window helpers against a real overlapped top-level window that has one
 * child, by running the Win32 call sequences the window modes use and then reading back styles,
 * rectangles and z-order directly. The PencereWin fixture creates the window at kIlkKonum, shows
 * it and records its starting styles. The free helpers (seritAc, seritiKapat, tamEkranAc,
 * tamEkranKapat, oneGetir, gorunum, gorunumeDon, bak, koru) replay one mode transition each and
 * return what a caller would save. State changes arrive as messages, so each step is followed by
 * mesajlariIsle before anything is checked. Parameterised suites run each sequence over a table of
 * starting states.
 */
#include "pencere_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

// RECT lives in the global namespace; its comparison and printing must be found there.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  // Prints the origin followed by the width and height instead of the right and bottom edges, so
  // kIlkKonum appears as "(100,120 500x400)" in a failure message.
  return os << "(" << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top << ")";
}

namespace {

// SetUp creates the window with exactly these bounds and asserts that GetWindowRect matches them,
// so every test starts from this rectangle.
constexpr RECT kIlkKonum{100, 120, 600, 520};  // 500 × 400
// Its width of 560 (860 - 300) is what the drag test adds to the new left edge.
constexpr RECT kSerit{300, 0, 860, 40};         // 560 × 40

// The window modes' rules decide; these tests drive the Win32 side the way the rules do for
// each mode and check what the window then really is.
struct SeritKaydi {
  // Styles read after any maximize or minimize has been undone, so they never carry WS_MAXIMIZE or
  // WS_MINIMIZE.
  pencere_win::Stiller stiller;
  // Empty when normalDikdortgen had nothing to give; seritiKapat then falls back to a default
  // size.
  std::optional<RECT> normal;
};
struct TamEkranKaydi {
  pencere_win::Stiller stiller;
  std::optional<RECT> konum;
  // Set when the window was maximized before full screen; tamEkranKapat maximizes it again as its
  // last step.
  bool buyutulmus = false;
};

// How the window was shown, in the rules' codes.
enum Gorunum { onde = 0, arkada = 1, kucultulmus = 2, gizli = 3 };
// The checks run in order: hidden wins over minimized, and minimized wins over foreground, so a
// window that is both hidden and minimized reports gizli.
int gorunum(HWND h) {
  const pencere_win::Hal d = pencere_win::hal(h);
  if (!d.gorunur) return gizli;
  if (d.kucuk) return kucultulmus;
  return d.onPlanda ? onde : arkada;
}
// onde and any unknown code do nothing, because after a session the window is already shown.
void gorunumeDon(HWND h, int kod) {
  switch (kod) {
    case arkada: pencere_win::altaIndir(h); break;
    case kucultulmus: pencere_win::kucult(h); break;
    case gizli: pencere_win::gizle(h); break;
    default: break;
  }
}

// Out of the strip: the saved style or the default, the saved rectangle or 700 × 560 logical
// pixels where it is.
void seritiKapat(HWND h, const std::optional<pencere_win::Stiller>& kayitli, const std::optional<RECT>& normal) {
  // The saved styles win; otherwise varsayilanStiller supplies the defaults for leaving the strip.
  pencere_win::stilVer(h, kayitli.value_or(pencere_win::varsayilanStiller(h, pencere_win::Varsayilan::seritten)));
  if (normal) {
    pencere_win::normalPencereyeYerlestir(h, POINT{normal->left, normal->top},
                                          SIZE{normal->right - normal->left, normal->bottom - normal->top});
  } else {
    const double o = pencere_win::olcek(h);
    // The position is left unset, so the window stays where the strip was; adding 0.5 before
    // truncating rounds the size, e.g. a scale of 1.25 gives 875 × 700.
    pencere_win::normalPencereyeYerlestir(h, std::nullopt, SIZE{LONG(700 * o + 0.5), LONG(560 * o + 0.5)});
  }
}

// Brought forward; outside the strip also raised and made the foreground window. True when it
// had been hidden or minimized.
bool oneGetir(HWND h, bool seritte) {
  // The state is read before goster, so the return value describes the window as it was before it
  // was shown.
  const pencere_win::Hal d = pencere_win::hal(h);
  pencere_win::goster(h);
  // Inside the strip the window is only shown; OneGetirme expects it to stay topmost there and not
  // to be made the foreground window.
  if (!seritte) pencere_win::oneAl(h);
  return !d.gorunur || d.kucuk;
}

TamEkranKaydi tamEkranAc(HWND h) {
  TamEkranKaydi k;
  const pencere_win::Hal d = pencere_win::hal(h);
  k.buyutulmus = d.buyuk;
  // Restoring first means the saved rectangle and styles belong to the normal window: a maximized
  // window still records kIlkKonum and styles without WS_MAXIMIZE.
  if (d.buyuk || d.kucuk) pencere_win::normaleDon(h);
  k.konum = pencere_win::dikdortgen(h);
  k.stiller = pencere_win::stiller(h);
  pencere_win::tamEkranaGec(h);
  return k;
}

void tamEkranKapat(HWND h, const std::optional<TamEkranKaydi>& k) {
  // Styles are restored first, then the position, and maximizing comes last, so the restored
  // rectangle is what GetWindowPlacement keeps as the normal position.
  pencere_win::stilVer(h, k ? k->stiller : pencere_win::varsayilanStiller(h, pencere_win::Varsayilan::tamEkrandan));
  pencere_win::yerlesimeDon(h, k ? k->konum : std::nullopt);
  if (k && k->buyutulmus) pencere_win::buyut(h);
}

// Raw Win32 reads that bypass pencere_win, so the checks do not depend on the code under test.
LONG_PTR stil(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
LONG_PTR ekStil(HWND h) { return GetWindowLongPtrW(h, GWL_EXSTYLE); }
RECT dis(HWND h) {
  RECT r{};
  // If GetWindowRect fails, the zero-initialised rectangle is returned.
  GetWindowRect(h, &r);
  return r;
}

// Dispatches what is queued so that state changes sent as messages have landed.
void mesajlariIsle() {
  MSG m;
  // Runs until the queue is empty; messages posted during dispatch are handled in the same loop.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

const wchar_t* sinif() {
  // The static lambda registers the class once per process; each fixture creates windows of it
  // many times. The result of RegisterClassExW is not checked.
  static const wchar_t* ad = [] {
    WNDCLASSEXW s{};
    s.cbSize = sizeof(s);
    // DefWindowProcW gives the windows no behaviour of their own, so only pencere_win and the
    // system change them.
    s.lpfnWndProc = DefWindowProcW;
    s.hInstance = GetModuleHandleW(nullptr);
    s.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    s.lpszClassName = L"ZelvanoPencereTesti";
    RegisterClassExW(&s);
    return s.lpszClassName;
  }();
  return ad;
}

// A real top-level window like the runner's (overlapped, with one child view filling it).
class PencereWin : public testing::Test {
 protected:
  void SetUp() override {
    h = CreateWindowExW(0, sinif(), L"ana", WS_OVERLAPPEDWINDOW, kIlkKonum.left, kIlkKonum.top,
                        kIlkKonum.right - kIlkKonum.left, kIlkKonum.bottom - kIlkKonum.top, nullptr, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(h, nullptr);
    // A visible 10 × 10 child; SeritAcilinca checks that icGorunumuOturt stretches it over the
    // client area.
    cocuk = CreateWindowExW(0, sinif(), L"ic", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(cocuk, nullptr);
    // Shown and pumped before the styles are recorded, so ilkStil already contains WS_VISIBLE and
    // the placement has settled.
    ShowWindow(h, SW_SHOWNORMAL);
    mesajlariIsle();
    ilkStil = stil(h);
    ilkEkStil = ekStil(h);
    ASSERT_EQ(dis(h), kIlkKonum);
  }
  void TearDown() override {
    // Destroying the parent also destroys the child; the pump then clears the resulting messages
    // before the next test.
    if (h) DestroyWindow(h);
    mesajlariIsle();
  }

  // Strip open at kSerit, the way the window modes open it.
  SeritKaydi seritAc() {
    const pencere_win::Hal d = pencere_win::hal(h);
    // Undoing maximize or minimize first keeps those bits out of the saved styles (checked at 198
    // and 218).
    if (d.buyuk || d.kucuk) pencere_win::normaleDon(h);
    SeritKaydi k{pencere_win::stiller(h), pencere_win::normalDikdortgen(h)};
    pencere_win::seritStiliVer(h, k.stiller);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(pencere_win::seritiYerlestir(h, kSerit));
    mesajlariIsle();
    return k;
  }

  HWND h = nullptr;
  HWND cocuk = nullptr;
  LONG_PTR ilkStil = 0;
  LONG_PTR ilkEkStil = 0;
};

TEST_F(PencereWin, SeritAcilinca) {
  const auto k = seritAc();
  EXPECT_EQ(k.stiller.stil, ilkStil);
  EXPECT_EQ(k.stiller.ekStil, ilkEkStil);
  ASSERT_TRUE(k.normal.has_value());
  EXPECT_EQ(*k.normal, kIlkKonum);

  // Of these five bits, only WS_POPUP and WS_VISIBLE may remain: no caption, sizing frame or
  // system menu.
  EXPECT_EQ(stil(h) & (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), WS_POPUP | WS_VISIBLE);
  EXPECT_TRUE(ekStil(h) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(pencere_win::ustte(h));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(dis(h), kSerit);
  // No frame left: the client area is the whole strip.
  EXPECT_EQ(pencere_win::cerceveYuksekligi(h), 0);
  ASSERT_TRUE(pencere_win::dikdortgen(h).has_value());
  EXPECT_EQ(*pencere_win::dikdortgen(h), kSerit);
  const pencere_win::Hal d = pencere_win::hal(h);
  EXPECT_TRUE(d.popup);
  EXPECT_FALSE(d.gorevCubugunda);
  EXPECT_TRUE(d.ustte);

  // The inner view follows the new client area.
  pencere_win::icGorunumuOturt(h);
  RECT ic{};
  GetWindowRect(cocuk, &ic);
  EXPECT_EQ(ic, kSerit);
  pencere_win::yenidenCiz(h, true);
}

TEST_F(PencereWin, BuyutulmusPencereNormalKonumunaDoner) {
  ShowWindow(h, SW_MAXIMIZE);
  mesajlariIsle();
  ASSERT_TRUE(IsZoomed(h));
  ASSERT_TRUE(pencere_win::buyutulmus(h));
  const auto k = seritAc();
  EXPECT_FALSE(IsZoomed(h));
  // Even though the window was maximized, the recorded styles are the plain starting ones.
  EXPECT_EQ(k.stiller.stil & (WS_MAXIMIZE | WS_MINIMIZE), 0);
  EXPECT_EQ(k.stiller.stil, ilkStil);
  ASSERT_TRUE(k.normal.has_value());
  EXPECT_EQ(*k.normal, kIlkKonum);
  EXPECT_EQ(dis(h), kSerit);

  // Closing puts the normal rectangle back, not the maximized one, and the window is no longer
  // topmost.
  seritiKapat(h, k.stiller, k.normal);
  mesajlariIsle();
  EXPECT_EQ(stil(h), ilkStil);
  EXPECT_EQ(ekStil(h), ilkEkStil);
  EXPECT_EQ(dis(h), kIlkKonum);
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_FALSE(pencere_win::ustte(h));
}

// Opening the strip from the minimized state leaves the window visible, not iconic and at kSerit.
TEST_F(PencereWin, KucultulmusPencereSeritOlur) {
  ShowWindow(h, SW_MINIMIZE);
  mesajlariIsle();
  ASSERT_TRUE(IsIconic(h));
  const auto k = seritAc();
  EXPECT_EQ(k.stiller.stil & (WS_MAXIMIZE | WS_MINIMIZE), 0);
  ASSERT_TRUE(k.normal.has_value());
  EXPECT_EQ(*k.normal, kIlkKonum);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_TRUE(pencere_win::gorunur(h));
  EXPECT_EQ(dis(h), kSerit);
}

// What keeping the strip finds: nothing to do, something to repair, or no strip any more.
enum class Koruma { degismedi, duzeltildi, yenidenAc };
// boz breaks the open strip in one way; beklenen is what bak must report afterwards.
struct KorumaDurumu {
  const char* ad;
  std::function<void(HWND)> boz;
  Koruma beklenen;
};
Koruma bak(HWND h) {
  const pencere_win::Hal d = pencere_win::hal(h);
  // A window without WS_POPUP counts as having no strip whatever else holds, so the
  // normalPencereyeDondu case returns yenidenAc even though it is visible.
  if (!d.popup) return Koruma::yenidenAc;
  return (!d.gorunur || d.kucuk || !d.ustte) ? Koruma::duzeltildi : Koruma::degismedi;
}
// The keeper's repair: shown without activation when hidden or minimized, topmost again.
void koru(HWND h) {
  // The state is read once: a hidden or minimized window is shown without activation and then made
  // topmost again; a visible topmost strip is left alone.
  const pencere_win::Hal d = pencere_win::hal(h);
  if (!d.gorunur || d.kucuk) pencere_win::etkinlestirmedenGoster(h);
  if (!d.gorunur || d.kucuk || !d.ustte) pencere_win::usteAl(h);
}
// gtest prints the case name instead of a byte dump.
void PrintTo(const KorumaDurumu& d, std::ostream* os) { *os << d.ad; }

class SeritKoruma : public PencereWin, public testing::WithParamInterface<KorumaDurumu> {};

TEST_P(SeritKoruma, SeridiGeriGetirir) {
  const KorumaDurumu& d = GetParam();
  seritAc();
  // The damage is applied to an open strip, and the pump lets it land before bak looks.
  d.boz(h);
  mesajlariIsle();
  // The prediction is checked before the repair, and again after it at the end.
  EXPECT_EQ(bak(h), d.beklenen);
  koru(h);
  mesajlariIsle();
  if (d.beklenen == Koruma::yenidenAc) {
    // Nothing touched: the caller opens the strip again.
    EXPECT_FALSE(stil(h) & WS_POPUP);
    return;
  }
  // Still the strip, where it was: shown, on top, not restored to a normal window.
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_FALSE(IsIconic(h));
  EXPECT_TRUE(pencere_win::ustte(h));
  EXPECT_TRUE(stil(h) & WS_POPUP);
  EXPECT_FALSE(stil(h) & WS_CAPTION);
  EXPECT_EQ(dis(h), kSerit);
  // A second look finds nothing to do.
  EXPECT_EQ(bak(h), Koruma::degismedi);
}

// The name generator turns each ad into the test name, so names must be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Tablo, SeritKoruma,
    testing::Values(
        KorumaDurumu{"saglam", [](HWND) {}, Koruma::degismedi},
        KorumaDurumu{"ustteDegil",
                     [](HWND h) { SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); },
                     Koruma::duzeltildi},
        KorumaDurumu{"gizli", [](HWND h) { ShowWindow(h, SW_HIDE); }, Koruma::duzeltildi},
        KorumaDurumu{"kucultulmus", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }, Koruma::duzeltildi},
        KorumaDurumu{"kucultulmusVeUstteDegil",
                     [](HWND h) {
                       // Topmost is dropped first and the window minimized second, so both faults
                       // are present together.
                       SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                       ShowWindow(h, SW_MINIMIZE);
                     },
                     Koruma::duzeltildi},
        KorumaDurumu{"normalPencereyeDondu",
                     [](HWND h) {
                       SetWindowLongPtrW(h, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
                       // SWP_FRAMECHANGED makes the system apply the newly set style to the frame.
                       SetWindowPos(h, nullptr, 0, 0, 0, 0,
                                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
                     },
                     Koruma::yenidenAc}),
    [](const testing::TestParamInfo<KorumaDurumu>& i) { return std::string(i.param.ad); });

struct KapatmaDurumu {
  const char* ad;
  // These flags choose which parts of the seritAc record are passed to seritiKapat.
  bool stilKayitli;
  bool normalKayitli;
};
void PrintTo(const KapatmaDurumu& d, std::ostream* os) { *os << d.ad; }

class SeritKapatma : public PencereWin, public testing::WithParamInterface<KapatmaDurumu> {};

TEST_P(SeritKapatma, StilVeKonumGeriGelir) {
  const KapatmaDurumu& d = GetParam();
  const auto k = seritAc();
  ASSERT_TRUE(pencere_win::ustte(h));
  // std::optional(k.stiller) gives the conditional a type that std::nullopt converts to; Stiller
  // and nullopt_t alone have no common type.
  seritiKapat(h, d.stilKayitli ? std::optional(k.stiller) : std::nullopt, d.normalKayitli ? k.normal : std::nullopt);
  mesajlariIsle();
  if (d.stilKayitli) {
    EXPECT_EQ(stil(h), ilkStil);
    EXPECT_EQ(ekStil(h), ilkEkStil);
  } else {
    // Windows itself keeps WS_CLIPSIBLINGS on top-level windows and adds WS_EX_WINDOWEDGE to captioned ones.
    EXPECT_EQ(stil(h) & ~LONG_PTR(WS_CLIPSIBLINGS), LONG_PTR(WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
    // The default for leaving the strip has no extended style at all, so only WS_EX_WINDOWEDGE may
    // appear.
    EXPECT_EQ(ekStil(h) & ~LONG_PTR(WS_EX_WINDOWEDGE), 0);
  }
  EXPECT_FALSE(pencere_win::ustte(h));
  EXPECT_TRUE(pencere_win::gorunur(h));
  if (d.normalKayitli) {
    EXPECT_EQ(dis(h), kIlkKonum);
  } else {
    // 700 × 560 logical pixels where the strip stood.
    const double o = pencere_win::olcek(h);
    const RECT r = dis(h);
    // With no normal rectangle, the top-left stays at the strip's (300, 0) and only the size
    // becomes the default.
    EXPECT_EQ(r.left, kSerit.left);
    EXPECT_EQ(r.top, kSerit.top);
    EXPECT_EQ(r.right - r.left, LONG(700 * o + 0.5));
    EXPECT_EQ(r.bottom - r.top, LONG(560 * o + 0.5));
  }
  // A frame again: the client area is smaller than the window.
  ASSERT_TRUE(pencere_win::cerceveYuksekligi(h).has_value());
  // A positive frame height shows that the window has a caption again.
  EXPECT_GT(*pencere_win::cerceveYuksekligi(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Tablo, SeritKapatma,
                         testing::Values(KapatmaDurumu{"hepsiKayitli", true, true},
                                         KapatmaDurumu{"normalKonumYok", true, false},
                                         KapatmaDurumu{"stilYok", false, true},
                                         KapatmaDurumu{"hicbiriYok", false, false}),
                         [](const testing::TestParamInfo<KapatmaDurumu>& i) { return std::string(i.param.ad); });

struct GorunumDurumu {
  const char* ad;
  // hazirla receives the main window and the other window, so a case can bring either one forward.
  std::function<void(HWND ana, HWND diger)> hazirla;
  int kod;
};
void PrintTo(const GorunumDurumu& d, std::ostream* os) { *os << d.ad; }

class OncekiGorunum : public PencereWin, public testing::WithParamInterface<GorunumDurumu> {};

// Another top-level window of the same process in front of the main one.
HWND digerPencere() {
  HWND d = CreateWindowExW(0, sinif(), L"diger", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  // SW_SHOWNORMAL activates the new window, putting it in front of the main one.
  ShowWindow(d, SW_SHOWNORMAL);
  return d;
}

// True when `ust` is above `alt` in the z-order of top-level windows.
bool ustunde(HWND ust, HWND alt) {
  // GW_HWNDNEXT walks downwards from ust; reaching alt means alt lies below it. The result is
  // false when alt is above ust.
  for (HWND w = GetWindow(ust, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == alt) return true;
  return false;
}

TEST_P(OncekiGorunum, KodVeDonus) {
  const GorunumDurumu& d = GetParam();
  HWND diger = digerPencere();
  ASSERT_NE(diger, nullptr);
  d.hazirla(h, diger);
  mesajlariIsle();
  const int kod = gorunum(h);
  EXPECT_EQ(kod, d.kod);

  // A session: brought forward, the strip and back.
  oneGetir(h, false);
  const auto k = seritAc();
  seritiKapat(h, k.stiller, k.normal);
  mesajlariIsle();
  ASSERT_TRUE(pencere_win::gorunur(h));
  // Bringing h to the foreground first means the check at 395 shows altaIndir moving it behind
  // diger, not a leftover order.
  if (kod == arkada) SetForegroundWindow(h);
  gorunumeDon(h, kod);
  mesajlariIsle();

  switch (kod) {
    case gizli: EXPECT_FALSE(IsWindowVisible(h)); break;
    case kucultulmus:
      EXPECT_TRUE(IsWindowVisible(h));
      EXPECT_TRUE(IsIconic(h));
      break;
    case arkada:
      EXPECT_TRUE(pencere_win::gorunur(h));
      EXPECT_TRUE(ustunde(diger, h));
      break;
    default: EXPECT_TRUE(pencere_win::gorunur(h)); break;
  }
  // The normal rectangle survives every way back.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  ASSERT_TRUE(GetWindowPlacement(h, &wp));
  EXPECT_EQ(wp.rcNormalPosition, kIlkKonum);
  // Hiding and minimizing change only WS_VISIBLE and WS_MINIMIZE; every other style bit must match
  // the starting styles.
  EXPECT_EQ(stil(h) & ~LONG_PTR(WS_MINIMIZE | WS_VISIBLE), ilkStil & ~LONG_PTR(WS_VISIBLE));
  DestroyWindow(diger);
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, OncekiGorunum,
    testing::Values(GorunumDurumu{"gizli", [](HWND h, HWND) { ShowWindow(h, SW_HIDE); }, gizli},
                    GorunumDurumu{"kucultulmus", [](HWND h, HWND) { ShowWindow(h, SW_MINIMIZE); }, kucultulmus},
                    GorunumDurumu{"arkada", [](HWND, HWND d) { SetForegroundWindow(d); }, arkada},
                    GorunumDurumu{"onde", [](HWND h, HWND) { SetForegroundWindow(h); }, onde}),
    [](const testing::TestParamInfo<GorunumDurumu>& i) { return std::string(i.param.ad); });

struct OneGetirmeDurumu {
  const char* ad;
  int baslangic;  // SW_… before
  bool seritte;
  // Expected return of oneGetir: true only when the starting state hid or minimized the window.
  bool gizliYaDaKucuktu;
};
void PrintTo(const OneGetirmeDurumu& d, std::ostream* os) { *os << d.ad; }

class OneGetirme : public PencereWin, public testing::WithParamInterface<OneGetirmeDurumu> {};

TEST_P(OneGetirme, GosterirVeUsteAlir) {
  const OneGetirmeDurumu& d = GetParam();
  if (d.seritte) seritAc();
  const RECT once = d.seritte ? kSerit : kIlkKonum;
  HWND diger = digerPencere();
  // diger is made the foreground window so that h has to be brought forward.
  SetForegroundWindow(diger);
  // SW_SHOWNA and SW_SHOWMINNOACTIVE change the state without activating h, so diger stays in
  // front.
  ShowWindow(h, d.baslangic);
  mesajlariIsle();
  EXPECT_EQ(oneGetir(h, d.seritte), d.gizliYaDaKucuktu);
  mesajlariIsle();
  EXPECT_TRUE(pencere_win::gorunur(h));
  // Bringing the window forward never moves it: it stays at the strip or at kIlkKonum.
  EXPECT_EQ(dis(h), once);
  // Outside the strip it is raised above the others but does not stay topmost.
  EXPECT_EQ(pencere_win::ustte(h), d.seritte);
  if (!d.seritte) {
    EXPECT_TRUE(ustunde(h, diger));
    EXPECT_EQ(GetForegroundWindow(), h);
  }
  DestroyWindow(diger);
}

INSTANTIATE_TEST_SUITE_P(Tablo, OneGetirme,
                         testing::Values(OneGetirmeDurumu{"gorunur", SW_SHOWNA, false, false},
                                         OneGetirmeDurumu{"gizli", SW_HIDE, false, true},
                                         OneGetirmeDurumu{"kucultulmus", SW_SHOWMINNOACTIVE, false, true},
                                         OneGetirmeDurumu{"gizliSerit", SW_HIDE, true, true}),
                         [](const testing::TestParamInfo<OneGetirmeDurumu>& i) { return std::string(i.param.ad); });

TEST_F(PencereWin, SurukleyinceYalnizYeriDegisir) {
  seritAc();
  // tasi keeps the size: the 560 × 40 strip moved to (40, -30) ends at (600, 10); a negative top
  // is accepted.
  ASSERT_TRUE(pencere_win::tasi(h, POINT{40, -30}));
  mesajlariIsle();
  EXPECT_EQ(dis(h), (RECT{40, -30, 40 + 560, -30 + 40}));
  EXPECT_TRUE(pencere_win::ustte(h));
  EXPECT_TRUE(stil(h) & WS_POPUP);

  // yerlestir changes the size as well as the position, and the window stays topmost.
  ASSERT_TRUE(pencere_win::yerlestir(h, RECT{10, 20, 310, 220}));
  EXPECT_EQ(dis(h), (RECT{10, 20, 310, 220}));
  EXPECT_TRUE(pencere_win::ustte(h));
}

TEST_F(PencereWin, ImlecPencereUstunde) {
  // Moves the real system cursor to 10 pixels inside the window's top-left corner.
  ASSERT_TRUE(SetCursorPos(kIlkKonum.left + 10, kIlkKonum.top + 10));
  const auto p = pencere_win::imlec();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->x, kIlkKonum.left + 10);
  EXPECT_EQ(p->y, kIlkKonum.top + 10);
  EXPECT_TRUE(pencere_win::imlecUstunde(h));
  // 5 pixels to the right of the window's right edge, so the cursor is outside.
  ASSERT_TRUE(SetCursorPos(kIlkKonum.right + 5, kIlkKonum.top + 10));
  EXPECT_FALSE(pencere_win::imlecUstunde(h));
}

TEST_F(PencereWin, EkranOlculeri) {
  const RECT a = pencere_win::calismaAlani(h);
  EXPECT_GT(a.right - a.left, 0);
  EXPECT_GT(a.bottom - a.top, 0);
  EXPECT_LE(pencere_win::sanalUst(), a.top);
  EXPECT_GE(pencere_win::olcek(h), 1.0);
  // A window off every monitor still gets the primary monitor's work area.
  pencere_win::tasi(h, POINT{-30000, -30000});
  const RECT b = pencere_win::calismaAlani(h);
  EXPECT_EQ(b, a);
}

struct TamEkranDurumu {
  const char* ad;
  int baslangic;
};
void PrintTo(const TamEkranDurumu& d, std::ostream* os) { *os << d.ad; }

class TamEkran : public PencereWin, public testing::WithParamInterface<TamEkranDurumu> {};

TEST_P(TamEkran, AcKapaGidisDonus) {
  const TamEkranDurumu& d = GetParam();
  ShowWindow(h, d.baslangic);
  mesajlariIsle();
  // Read before tamEkranAc, which undoes maximize; needed to compare the restored state.
  const bool buyuktu = IsZoomed(h);
  const LONG_PTR onceStil = stil(h);
  const RECT onceKonum = dis(h);

  const auto k = tamEkranAc(h);
  mesajlariIsle();
  EXPECT_EQ(k.buyutulmus, buyuktu);
  ASSERT_TRUE(k.konum.has_value());
  EXPECT_EQ(*k.konum, kIlkKonum);
  // The saved styles equal the previous styles without WS_MAXIMIZE, because tamEkranAc restores
  // the window before reading them.
  EXPECT_EQ(k.stiller.stil, onceStil & ~LONG_PTR(WS_MAXIMIZE));
  EXPECT_EQ(stil(h) & (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME), WS_POPUP | WS_VISIBLE);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi));
  // Full screen covers the whole monitor rectangle, not only the work area, and is not a maximized
  // state.
  EXPECT_EQ(dis(h), mi.rcMonitor);
  EXPECT_FALSE(IsZoomed(h));

  tamEkranKapat(h, k);
  mesajlariIsle();
  EXPECT_EQ(stil(h), onceStil);
  EXPECT_EQ(ekStil(h), ilkEkStil);
  EXPECT_EQ(IsZoomed(h), buyuktu);
  // In the maximized case this is the maximized rectangle, reached again because tamEkranKapat
  // maximizes last.
  EXPECT_EQ(dis(h), onceKonum);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  ASSERT_TRUE(GetWindowPlacement(h, &wp));
  EXPECT_EQ(wp.rcNormalPosition, kIlkKonum);
}

INSTANTIATE_TEST_SUITE_P(Tablo, TamEkran,
                         testing::Values(TamEkranDurumu{"normal", SW_SHOWNORMAL},
                                         TamEkranDurumu{"buyutulmus", SW_MAXIMIZE}),
                         [](const testing::TestParamInfo<TamEkranDurumu>& i) { return std::string(i.param.ad); });

TEST_F(PencereWin, KayitsizTamEkranKapatmaYerindeBirakir) {
  // A popup style set by hand, with no record, as if full screen had been entered without saving
  // anything.
  SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  tamEkranKapat(h, std::nullopt);
  mesajlariIsle();
  EXPECT_EQ(stil(h) & (WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_POPUP), LONG_PTR(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  // With no saved position, yerlesimeDon leaves the window where it is.
  EXPECT_EQ(dis(h), kIlkKonum);
}

TEST_F(PencereWin, HalVeGorevCubugu) {
  pencere_win::Hal d = pencere_win::hal(h);
  EXPECT_TRUE(d.gorunur);
  EXPECT_FALSE(d.kucuk);
  EXPECT_FALSE(d.buyuk);
  EXPECT_FALSE(d.ustte);
  EXPECT_FALSE(d.popup);
  EXPECT_TRUE(d.gorevCubugunda);

  ShowWindow(h, SW_MAXIMIZE);
  mesajlariIsle();
  EXPECT_TRUE(pencere_win::hal(h).buyuk);
  pencere_win::normaleDon(h);
  mesajlariIsle();
  EXPECT_FALSE(pencere_win::hal(h).buyuk);
  EXPECT_EQ(dis(h), kIlkKonum);

  // This sets WS_EX_TOOLWINDOW, so hal no longer reports the window as being on the taskbar.
  pencere_win::gorevCubugundanCikar(h);
  EXPECT_TRUE(ekStil(h) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(pencere_win::hal(h).gorevCubugunda);
  // After full screen the default keeps the extended style; after the strip it has none.
  EXPECT_EQ(pencere_win::varsayilanStiller(h, pencere_win::Varsayilan::tamEkrandan).ekStil, ekStil(h));
  EXPECT_EQ(pencere_win::varsayilanStiller(h, pencere_win::Varsayilan::tamEkrandan).stil, LONG_PTR(WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(pencere_win::varsayilanStiller(h, pencere_win::Varsayilan::seritten).ekStil, 0);
}

}  // namespace
