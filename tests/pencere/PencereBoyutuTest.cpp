// The window modes' rules with a fake window system in place of the OS
// backend: what each mode asks of the window, in which order, and what it
// refuses to do. The fake remembers what it was told and behaves like a window
// (placed where it was put, shown when it was shown), so a test reads like a
// session.
#include "platform/PencereBoyutu.h"
#include "platform/PencereSistemi.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Hal = PencereSistemi::Hal;
using Stil = PencereSistemi::Stil;
using Gunluk = std::vector<std::string>;

// These helpers format geometry exactly as the fake writes it into its log, so an expected entry
// reads like "seritiYerlestir 680,0 560x40".
std::string metin(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}
std::string metin(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }
std::string metin(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }
// Formats a style as "stil/ekStil", so kNormalStil prints as "7/1".
std::string metin(const Stil& s) { return std::to_string(s.stil) + "/" + std::to_string(s.ekStil); }

// kNormalStil is the fake's starting style, so a "seritStiliVer 7/1" entry shows that the strip
// was given the normal style as the one to come back to.
constexpr Stil kNormalStil{7, 1};
constexpr Stil kSeritStili{99, 2};

// Each query returns a field the test can set. Each command appends its name and arguments to
// gunluk and changes the state the way a window would, so the queries made afterwards see what the
// code under test did.
class SahteSistem : public PencereSistemi {
 public:
  bool pencereVar = true;
  // Starts visible, in front and on the taskbar; every other flag keeps Hal's default.
  Hal h{.gorunur = true, .onPlanda = true, .gorevCubugunda = true};
  double o = 1.0;
  // The work area is the monitor less 40 pixels at the bottom. A 560-pixel strip is centred at x =
  // (1920 − 560) / 2 = 680, at the work area's top.
  QRect alan{0, 0, 1920, 1040};
  QRect monitor{0, 0, 1920, 1080};
  int sanal = 0;
  QPoint imlecYeri{0, 0};
  // With cerceveH the client height is 560. istemciYuksekligi(400) thus yields an outer height of
  // 430, centred at ((1920 − 700) / 2, (1040 − 430) / 2) = (610, 305).
  QRect disR{100, 100, 700, 590};
  int cerceveH = 30;
  Stil s = kNormalStil;
  // Whether leaving the taskbar happens with the strip's style (Windows) or
  // later, once a window manager has taken the window (X11).
  bool stilleGorevCubugundanCikar = true;
  Gunluk gunluk;

  bool var() override { return pencereVar; }
  Hal hal() override { return h; }
  double olcek() override { return o; }
  QRect calismaAlani() override { return alan; }
  int sanalUst() override { return sanal; }
  std::optional<QPoint> imlec() override { return imlecYeri; }
  // The hit test uses the current outer rectangle, which moves with every placement command.
  bool imlecUstunde() override { return disR.contains(imlecYeri); }
  std::optional<QRect> dis() override { return disR; }
  std::optional<int> cerceve() override { return cerceveH; }
  // The layout and the normal layout both report the outer rectangle, so the normal position a
  // test saves is where the window stands at that moment.
  std::optional<QRect> yerlesim() override { return disR; }
  std::optional<QRect> normalYerlesim() override { return disR; }
  Stil stil() override { return s; }
  // Leaving the strip yields 5/0. Any other case yields 6 and keeps the current extra style, which
  // gives "stilVer 6/1" in the full-screen test.
  Stil varsayilanStil(Varsayilan v) override { return v == Varsayilan::seritten ? Stil{5, 0} : Stil{6, s.ekStil}; }

  void normaleDon() override {
    yaz("normaleDon");
    h.buyuk = h.kucuk = false;
  }
  // The log records the style passed in as the one being replaced. The taskbar is left here only
  // when stilleGorevCubugundanCikar is set.
  void seritStiliVer(const Stil& onceki) override {
    yaz("seritStiliVer " + metin(onceki));
    s = kSeritStili;
    h.seritStilinde = true;
    if (stilleGorevCubugundanCikar) h.gorevCubugunda = false;
  }
  // Any style other than kSeritStili clears the strip flag, and every style puts the window back
  // on the taskbar.
  void stilVer(const Stil& yeni) override {
    yaz("stilVer " + metin(yeni));
    s = yeni;
    h.seritStilinde = yeni == kSeritStili;
    h.gorevCubugunda = true;
  }
  // Placing the strip also makes the window visible, topmost and no longer minimized.
  void seritiYerlestir(const QRect& d) override {
    yaz("seritiYerlestir " + metin(d));
    disR = d;
    h.gorunur = h.ustte = true;
    h.kucuk = false;
  }
  void gorevCubugundanCikar() override {
    yaz("gorevCubugundanCikar");
    h.gorevCubugunda = false;
  }
  void usteAl() override {
    yaz("usteAl");
    h.ustte = true;
  }
  void etkinlestirmedenGoster() override {
    yaz("etkinlestirmedenGoster");
    h.gorunur = true;
    h.kucuk = false;
  }
  // Without a point only the size changes, and the window stays where it is. Topmost is cleared.
  void normalPencereyeYerlestir(const std::optional<QPoint>& yer, const QSize& boyut) override {
    yaz("normalPencereyeYerlestir " + (yer ? metin(*yer) : std::string("-")) + " " + metin(boyut));
    if (yer) disR.moveTopLeft(*yer);
    disR.setSize(boyut);
    h.ustte = false;
    h.gorunur = true;
  }
  void tasi(const QPoint& p) override {
    yaz("tasi " + metin(p));
    disR.moveTopLeft(p);
  }
  void disiYerlestir(const QRect& d) override {
    yaz("disiYerlestir " + metin(d));
    disR = d;
  }
  void goster() override {
    yaz("goster");
    h.gorunur = true;
    h.kucuk = false;
  }
  void oneAl() override {
    yaz("oneAl");
    h.onPlanda = true;
  }
  void altaIndir() override {
    yaz("altaIndir");
    h.onPlanda = false;
  }
  void kucult() override {
    yaz("kucult");
    h.kucuk = true;
  }
  void gizle() override {
    yaz("gizle");
    h.gorunur = false;
  }
  // Takes the whole monitor rectangle, not the work area.
  void tamEkranaGec() override {
    yaz("tamEkranaGec");
    disR = monitor;
  }
  void tamEkrandanCik() override { yaz("tamEkrandanCik"); }
  // Without a rectangle the window stays where it is.
  void yerlesimeDon(const std::optional<QRect>& y) override {
    yaz("yerlesimeDon " + (y ? metin(*y) : std::string("-")));
    if (y) disR = *y;
    h.gorunur = true;
  }
  void buyut() override {
    yaz("buyut");
    h.buyuk = true;
  }
  void icGorunumuOturt() override { yaz("icGorunumuOturt"); }
  void yenidenCiz(bool cerceveyle) override { yaz(cerceveyle ? "yenidenCiz cerceveyle" : "yenidenCiz"); }

  // What was done since the last look.
  Gunluk al() {
    // Swapping hands back the log and empties it, so each check sees only the commands issued
    // since the previous al().
    Gunluk g;
    g.swap(gunluk);
    return g;
  }

 private:
  void yaz(std::string s) { gunluk.push_back(std::move(s)); }
};

// Opening the strip ends with the inner view fitted and a redraw.
const Gunluk kOturtVeCiz{"icGorunumuOturt", "yenidenCiz cerceveyle"};
// a is taken by value, so the lists passed in are left unchanged.
Gunluk arti(Gunluk a, const Gunluk& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PencereKurallari : public testing::Test {
 protected:
  // PencereBoyutu keeps its state in globals, so each test clears them and installs a new fake. s
  // does not own the fake and stays valid until TearDown replaces it with nullptr.
  void SetUp() override {
    PencereBoyutu::sifirla();
    auto f = std::make_unique<SahteSistem>();
    s = f.get();
    PencereBoyutu::sistemAyarla(std::move(f));
  }
  void TearDown() override {
    PencereBoyutu::sifirla();
    PencereBoyutu::sistemAyarla(nullptr);
  }
  // The strip as the controller opens it, with what that did forgotten.
  void seritAcik() {
    PencereBoyutu::seritAc(560, 40);
    ASSERT_TRUE(PencereBoyutu::seritKipi);
    // The log is drained, so each test starts from the open strip alone.
    s->al();
  }
  SahteSistem* s = nullptr;
};

// ---------------------------------------------------------------- strip

TEST_F(PencereKurallari, SeritBuyutulmusPenceredenAcilir) {
  s->h.buyuk = true;
  PencereBoyutu::seritAc(560, 40);
  // normaleDon appears only because the window was maximized. The saved style and the saved normal
  // position come from the fake's state before the strip.
  EXPECT_EQ(s->al(), arti({"normaleDon", "seritStiliVer 7/1", "seritiYerlestir 680,0 560x40"}, kOturtVeCiz));
  EXPECT_TRUE(PencereBoyutu::seritKipi);
  EXPECT_EQ(PencereBoyutu::oncekiGorunum, std::optional<int>(PencereBoyutu::onde));
  EXPECT_EQ(PencereBoyutu::seritOncesiStil, std::optional<Stil>(kNormalStil));
  EXPECT_EQ(PencereBoyutu::normalKonum, std::optional<QRect>(QRect(100, 100, 700, 590)));

  // The same size again changes nothing; another size only places it again.
  PencereBoyutu::seritAc(560, 40);
  EXPECT_TRUE(s->al().empty());
  // Only the height changes, so the strip stays at x = 680 and is fitted and redrawn again.
  PencereBoyutu::seritAc(560, 180);
  EXPECT_EQ(s->al(), arti({"seritiYerlestir 680,0 560x180"}, kOturtVeCiz));
  EXPECT_EQ(PencereBoyutu::seritBoyutu, QSize(560, 180));
  EXPECT_EQ(PencereBoyutu::seritDikdortgeni(), std::optional(SeritDikdortgeni{680, 0, 560, 180}));
}

TEST_F(PencereKurallari, YuzdeYuzElliOlcekteSeritVeKapaninca) {
  // At a scale of 1.5, 560x40 becomes 840x60. It is centred at (2560 − 840) / 2 = 860 and placed
  // at the work area's top, 30.
  s->o = 1.5;
  s->alan = QRect(0, 30, 2560, 1370);
  PencereBoyutu::seritAc(560, 40);
  EXPECT_EQ(s->al(), arti({"seritStiliVer 7/1", "seritiYerlestir 860,30 840x60"}, kOturtVeCiz));
  // Outside the shell layout it comes back at 700 x 560 logical pixels, where the strip was.
  PencereBoyutu::seritKapat();
  // With no shell layout, the size is seritSonrasiBoyut(1.5) = 1050x840, that is 700x560 scaled.
  // No point is given, so the window keeps the strip's place.
  EXPECT_EQ(s->al(), arti({"stilVer 7/1", "normalPencereyeYerlestir - 1050x840"}, kOturtVeCiz));
  EXPECT_FALSE(PencereBoyutu::seritKipi);
  EXPECT_FALSE(PencereBoyutu::seritOncesiStil.has_value());
}

TEST_F(PencereKurallari, GorevCubuguPencereYoneticisiAlincaIstenir) {
  // Under X11 the window manager takes the new window after it is shown: the request follows the placement.
  s->stilleGorevCubugundanCikar = false;
  PencereBoyutu::seritAc(560, 40);
  // Here gorevCubugundanCikar comes after the placement instead of being part of seritStiliVer.
  EXPECT_EQ(s->al(), arti({"seritStiliVer 7/1", "seritiYerlestir 680,0 560x40", "gorevCubugundanCikar"}, kOturtVeCiz));
}

TEST_F(PencereKurallari, KucultulmusPencereSeritOlurVeKucukDoner) {
  // Minimized and not in front is recorded as kucultulmus. On closing, the window is laid out,
  // fitted and then minimized again.
  s->h.kucuk = true;
  s->h.onPlanda = false;
  PencereBoyutu::seritAc(560, 40);
  EXPECT_EQ(s->al(), arti({"normaleDon", "seritStiliVer 7/1", "seritiYerlestir 680,0 560x40"}, kOturtVeCiz));
  EXPECT_EQ(PencereBoyutu::oncekiGorunum, std::optional<int>(PencereBoyutu::kucultulmus));
  PencereBoyutu::seritKapat();
  EXPECT_EQ(s->al(), arti(arti({"stilVer 7/1", "normalPencereyeYerlestir - 700x560"}, kOturtVeCiz), {"kucult"}));
  EXPECT_FALSE(PencereBoyutu::oncekiGorunum.has_value());
}

TEST_F(PencereKurallari, KabuktaSeritKaydedilenYereDoner) {
  PencereBoyutu::kabukKipi = true;
  seritAcik();
  PencereBoyutu::seritKapat();
  // In the shell layout the saved normal position, 100,100 700x590, is used instead of the default
  // size.
  EXPECT_EQ(s->al(), arti({"stilVer 7/1", "normalPencereyeYerlestir 100,100 700x590"}, kOturtVeCiz));
  EXPECT_EQ(s->disR, QRect(100, 100, 700, 590));
}

TEST_F(PencereKurallari, SeritKapanincaYukseklikYenidenUyar) {
  // A content height is already known, so closing refits it: 400 + 30 gives 700x430 at 610,305.
  // The stale otoKonum of 1,1 is replaced.
  PencereBoyutu::icerikYuksekligi = 400;
  PencereBoyutu::otoKonum = QPoint(1, 1);
  seritAcik();
  PencereBoyutu::seritKapat();
  // The fitting forgot where it last put the window: the window is centred again.
  EXPECT_EQ(s->al(), arti(arti({"stilVer 7/1", "normalPencereyeYerlestir - 700x560"}, kOturtVeCiz),
                          {"disiYerlestir 610,305 700x430", "yenidenCiz cerceveyle"}));
  EXPECT_EQ(PencereBoyutu::otoKonum, std::optional(QPoint(610, 305)));
}

TEST_F(PencereKurallari, KayitliStilYoksaVarsayilanaDoner) {
  // The strip flag is forced on without seritAc, so no style was saved, and the default for
  // leaving the strip (5/0) is used.
  PencereBoyutu::seritKipi = true;
  PencereBoyutu::seritKapat();
  EXPECT_EQ(s->al(), arti({"stilVer 5/0", "normalPencereyeYerlestir - 700x560"}, kOturtVeCiz));
}

// Each row holds a name, a change that breaks the fake's state once the strip is open, and the
// commands the repair is expected to issue.
struct KorumaDurumu {
  const char* ad;
  void (*boz)(Hal&);
  Gunluk beklenen;
};
// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const KorumaDurumu& d, std::ostream* os) { *os << d.ad; }

class SeritKoruma : public PencereKurallari, public testing::WithParamInterface<KorumaDurumu> {};

TEST_P(SeritKoruma, NeGerekiyorsaOYapilir) {
  seritAcik();
  GetParam().boz(s->h);
  PencereBoyutu::seritiKoru();
  EXPECT_EQ(s->al(), GetParam().beklenen);
  EXPECT_TRUE(PencereBoyutu::seritKipi);
  // Repaired: the next tick finds nothing to do.
  PencereBoyutu::seritiKoru();
  EXPECT_TRUE(s->al().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, SeritKoruma,
    testing::Values(
        KorumaDurumu{"saglam", [](Hal&) {}, {}},
        KorumaDurumu{"ustteDegil", [](Hal& h) { h.ustte = false; }, {"usteAl", "yenidenCiz cerceveyle"}},
        KorumaDurumu{"gizli", [](Hal& h) { h.gorunur = false; },
                     {"etkinlestirmedenGoster", "usteAl", "yenidenCiz cerceveyle"}},
        KorumaDurumu{"kucultulmus", [](Hal& h) { h.kucuk = true; },
                     {"etkinlestirmedenGoster", "usteAl", "yenidenCiz cerceveyle"}},
        KorumaDurumu{"gorevCubugunda", [](Hal& h) { h.gorevCubugunda = true; }, {"gorevCubugundanCikar"}},
        // Restored to a normal window by someone else: the strip again, at its size, over the style it has now.
        KorumaDurumu{"stiliniKaybetti",
                     [](Hal& h) {
                       // The fake's style field is still kSeritStili, so the repair logs 99/2: it
                       // passes the style the window has now.
                       h.seritStilinde = false;
                       h.ustte = false;
                     },
                     arti({"seritStiliVer 99/2", "seritiYerlestir 680,0 560x40"}, kOturtVeCiz)}),
    [](const testing::TestParamInfo<KorumaDurumu>& i) { return std::string(i.param.ad); });

// korumaKarari is checked on its own here, mapping a Hal to Koruma flags without touching any
// window system.
TEST(PencereKurallariSaf, KorumaKarari) {
  using K = PencereBoyutu::Koruma;
  const Hal saglam{.gorunur = true, .ustte = true, .seritStilinde = true};
  EXPECT_EQ(PencereBoyutu::korumaKarari(saglam), K{});
  Hal h = saglam;
  h.kucuk = true;
  h.gorevCubugunda = true;
  EXPECT_EQ(PencereBoyutu::korumaKarari(h), (K{.goster = true, .gorevCubugu = true, .usteAl = true}));
  h = saglam;
  h.ustte = false;
  EXPECT_EQ(PencereBoyutu::korumaKarari(h), (K{.usteAl = true}));
  // A window without the strip's style is only opened again, whatever else is wrong with it.
  h = Hal{.gorevCubugunda = true};
  EXPECT_EQ(PencereBoyutu::korumaKarari(h), (K{.yenidenAc = true}));
  EXPECT_EQ(PencereBoyutu::seritSonrasiBoyut(1.0), QSize(700, 560));
  // 700x560 scaled by 1.25 gives 875x700.
  EXPECT_EQ(PencereBoyutu::seritSonrasiBoyut(1.25), QSize(875, 700));
  // A minimized window counts as kucultulmus even when it is visible and in front.
  EXPECT_EQ(PencereBoyutu::gorunumKodu(Hal{.gorunur = true, .kucuk = true, .onPlanda = true}), PencereBoyutu::kucultulmus);
}

// ---------------------------------------------------------------- dragging

TEST_F(PencereKurallari, SurukleninceYeriAkliKalir) {
  // Not in strip mode: nothing to drag.
  PencereBoyutu::seritSurukleBasla();
  EXPECT_FALSE(PencereBoyutu::surukleniyor());

  seritAcik();
  // The drag starts 20,20 into the strip at 680,0. Moving the cursor to 850,220 therefore places
  // the strip at 830,200.
  s->imlecYeri = QPoint(700, 20);
  PencereBoyutu::seritSurukleBasla();
  ASSERT_TRUE(PencereBoyutu::surukleniyor());
  s->imlecYeri = QPoint(850, 220);
  PencereBoyutu::seritSurukle();
  // Above the virtual screen's top it stops there; the left edge is free.
  s->sanal = -20;
  s->imlecYeri = QPoint(-900, -500);
  PencereBoyutu::seritSurukle();
  EXPECT_EQ(s->al(), (Gunluk{"tasi 830,200", "tasi -920,-20"}));
  EXPECT_EQ(PencereBoyutu::seritYeri, std::optional(QPoint(-920, -20)));
  PencereBoyutu::seritSurukleBitir();
  // After seritSurukleBitir a move issues no command.
  PencereBoyutu::seritSurukle();
  EXPECT_TRUE(s->al().empty());

  // The next strip opens where this one was left.
  PencereBoyutu::seritKapat();
  s->al();
  PencereBoyutu::seritAc(560, 40);
  // The strip opens at the remembered seritYeri, not centred at 680,0.
  EXPECT_EQ(s->al(), arti({"seritStiliVer 7/1", "seritiYerlestir -920,-20 560x40"}, kOturtVeCiz));
}

TEST_F(PencereKurallari, SeritKapanincaSuruklemeBiter) {
  seritAcik();
  PencereBoyutu::seritSurukleBasla();
  ASSERT_TRUE(PencereBoyutu::surukleniyor());
  // Closing the strip ends the drag and clears the strip rectangle.
  PencereBoyutu::seritKapat();
  EXPECT_FALSE(PencereBoyutu::surukleniyor());
  EXPECT_FALSE(PencereBoyutu::seritDikdortgeni().has_value());
}

// ---------------------------------------------------------------- forward and back

struct DonusDurumu {
  const char* ad;
  Hal once;
  int kod;
  Gunluk donus;
};
void PrintTo(const DonusDurumu& d, std::ostream* os) { *os << d.ad; }

class OncekiGorunum : public PencereKurallari, public testing::WithParamInterface<DonusDurumu> {};

TEST_P(OncekiGorunum, OneGetirilenPencereGeriDoner) {
  const DonusDurumu& d = GetParam();
  s->h = d.once;
  PencereBoyutu::oneGetir();
  EXPECT_EQ(PencereBoyutu::oncekiGorunum, std::optional<int>(d.kod));
  const Gunluk getirme = s->al();
  const bool gizliYaDaKucuk = !d.once.gorunur || d.once.kucuk;
  // A hidden or minimized window is fitted and redrawn after goster. A window already showing is
  // only shown and brought to the front.
  const Gunluk beklenen = gizliYaDaKucuk ? arti(arti({"goster"}, kOturtVeCiz), {"oneAl"}) : Gunluk{"goster", "oneAl"};
  EXPECT_EQ(getirme, beklenen);
  // A second request does not overwrite how it was before the first.
  PencereBoyutu::oneGetir();
  EXPECT_EQ(PencereBoyutu::oncekiGorunum, std::optional<int>(d.kod));
  s->al();

  PencereBoyutu::oncekiGorunumeDon();
  EXPECT_EQ(s->al(), d.donus);
  // Consumed: a second return does nothing.
  PencereBoyutu::oncekiGorunumeDon();
  EXPECT_TRUE(s->al().empty());
}

// A window that was in front needs nothing to go back; each of the other states is restored by its
// own command.
INSTANTIATE_TEST_SUITE_P(
    Tablo, OncekiGorunum,
    testing::Values(DonusDurumu{"onde", Hal{.gorunur = true, .onPlanda = true}, PencereBoyutu::onde, {}},
                    DonusDurumu{"arkada", Hal{.gorunur = true}, PencereBoyutu::arkada, {"altaIndir"}},
                    DonusDurumu{"kucultulmus", Hal{.gorunur = true, .kucuk = true}, PencereBoyutu::kucultulmus,
                                {"kucult"}},
                    DonusDurumu{"gizli", Hal{}, PencereBoyutu::gizli, {"gizle"}}),
    [](const testing::TestParamInfo<DonusDurumu>& i) { return std::string(i.param.ad); });

TEST_F(PencereKurallari, SeritteOneGetirmeOdakAlmaz) {
  seritAcik();
  PencereBoyutu::oncekiGorunum.reset();
  s->h.gorunur = false;
  PencereBoyutu::oneGetir();
  // In the strip, oneGetir shows the window but issues no oneAl.
  EXPECT_EQ(s->al(), arti({"goster"}, kOturtVeCiz));
  // Nothing is saved during the strip, and nothing returns while it is open.
  EXPECT_FALSE(PencereBoyutu::oncekiGorunum.has_value());
  // Set by hand, to show that returning is blocked while the strip is open and that the value is
  // kept for later.
  PencereBoyutu::oncekiGorunum = PencereBoyutu::gizli;
  PencereBoyutu::oncekiGorunumeDon();
  EXPECT_TRUE(s->al().empty());
  EXPECT_EQ(PencereBoyutu::oncekiGorunum, std::optional<int>(PencereBoyutu::gizli));
}

TEST_F(PencereKurallari, GorunurlukVeImlec) {
  EXPECT_TRUE(PencereBoyutu::gorunurMu());
  s->h.kucuk = true;
  // Minimized counts as not visible, and so does Hal's default state.
  EXPECT_FALSE(PencereBoyutu::gorunurMu());
  s->h = Hal{};
  EXPECT_FALSE(PencereBoyutu::gorunurMu());
  s->imlecYeri = QPoint(120, 130);
  EXPECT_TRUE(PencereBoyutu::imlecUstunde());
  // The outer rectangle starts at x = 100, so 99 falls outside it.
  s->imlecYeri = QPoint(99, 130);
  EXPECT_FALSE(PencereBoyutu::imlecUstunde());
}

// ---------------------------------------------------------------- height fitting

TEST_F(PencereKurallari, YukseklikYalnizNormalPencerede) {
  PencereBoyutu::istemciYuksekligi(400);
  EXPECT_EQ(s->al(), (Gunluk{"disiYerlestir 610,305 700x430", "yenidenCiz cerceveyle"}));
  EXPECT_EQ(PencereBoyutu::otoKonum, std::optional(QPoint(610, 305)));
  // The minimum raises the content and refits at once.
  PencereBoyutu::enAz(600);
  // The minimum of 600 becomes 630 with the frame, centred at y = (1040 − 630) / 2 = 205.
  EXPECT_EQ(s->al(), (Gunluk{"disiYerlestir 610,205 700x630", "yenidenCiz cerceveyle"}));
  PencereBoyutu::enAz(0);
  s->al();

  // Maximized, in the shell layout or in strip mode the height is only remembered.
  s->h.buyuk = true;
  PencereBoyutu::istemciYuksekligi(300);
  s->h.buyuk = false;
  PencereBoyutu::kabukKipi = true;
  PencereBoyutu::istemciYuksekligi(310);
  PencereBoyutu::kabukKipi = false;
  seritAcik();
  PencereBoyutu::istemciYuksekligi(320);
  EXPECT_TRUE(s->al().empty());
  EXPECT_EQ(PencereBoyutu::icerikYuksekligi, std::optional(320.0));
}

// ---------------------------------------------------------------- full screen

TEST_F(PencereKurallari, TamEkranBuyutulmusPenceredenGidisDonus) {
  s->h.buyuk = true;
  PencereBoyutu::tamEkranAc();
  // A maximized window is restored first, and buyuktu records that it was maximized.
  EXPECT_EQ(s->al(), (Gunluk{"normaleDon", "tamEkranaGec"}));
  EXPECT_TRUE(PencereBoyutu::tamEkranKipi);
  ASSERT_TRUE(PencereBoyutu::tamEkranKaydi.has_value());
  EXPECT_TRUE(PencereBoyutu::tamEkranKaydi->buyuktu);
  EXPECT_EQ(s->disR, s->monitor);
  // A second request changes nothing, not even what is to come back.
  PencereBoyutu::tamEkranAc();
  EXPECT_TRUE(s->al().empty());

  PencereBoyutu::tamEkranKapat();
  // Leaving restores the normal style and the saved layout 100,100 700x590, maximizes again and
  // only then fits and redraws.
  EXPECT_EQ(s->al(), arti({"tamEkrandanCik", "stilVer 7/1", "yerlesimeDon 100,100 700x590", "buyut"}, kOturtVeCiz));
  EXPECT_FALSE(PencereBoyutu::tamEkranKipi);
  EXPECT_FALSE(PencereBoyutu::tamEkranKaydi.has_value());
  PencereBoyutu::tamEkranKapat();
  EXPECT_TRUE(s->al().empty());
}

TEST_F(PencereKurallari, SeritteTamEkranOlmaz) {
  seritAcik();
  PencereBoyutu::tamEkranAc();
  EXPECT_TRUE(s->al().empty());
  EXPECT_FALSE(PencereBoyutu::tamEkranKipi);
}

TEST_F(PencereKurallari, KayitsizTamEkrandanCikisYerindeKalir) {
  PencereBoyutu::tamEkranKipi = true;
  PencereBoyutu::tamEkranKapat();
  // With no record, the style falls back to 6 with the current extra style 1, and no layout is
  // given, so the window stays where it is.
  EXPECT_EQ(s->al(), arti({"tamEkrandanCik", "stilVer 6/1", "yerlesimeDon -"}, kOturtVeCiz));
}

// ---------------------------------------------------------------- nothing to do

TEST_F(PencereKurallari, SistemKipindeHicbirSeyYapilmaz) {
  // In system mode no command reaches the fake, whatever the flags say. gorunurMu reports false,
  // and imlecUstunde reports true even far outside the window.
  PencereBoyutu::sistemKipi = true;
  PencereBoyutu::seritAc(560, 40);
  PencereBoyutu::seritiKoru();
  PencereBoyutu::seritSurukleBasla();
  PencereBoyutu::oneGetir();
  PencereBoyutu::oncekiGorunumeDon();
  PencereBoyutu::istemciYuksekligi(400);
  PencereBoyutu::tamEkranAc();
  PencereBoyutu::seritKipi = true;  // even when told the strip is open
  PencereBoyutu::seritKapat();
  EXPECT_TRUE(s->al().empty());
  EXPECT_FALSE(PencereBoyutu::oncekiGorunum.has_value());
  EXPECT_FALSE(PencereBoyutu::tamEkranKipi);
  EXPECT_FALSE(PencereBoyutu::seritDikdortgeni().has_value());
  EXPECT_FALSE(PencereBoyutu::gorunurMu());
  s->imlecYeri = QPoint(-5000, -5000);
  EXPECT_TRUE(PencereBoyutu::imlecUstunde());
}

TEST_F(PencereKurallari, PencereYokkenDurumDegismez) {
  // Without a window every request is ignored, no flag changes and both queries report false.
  s->pencereVar = false;
  PencereBoyutu::seritAc(560, 40);
  PencereBoyutu::oneGetir();
  PencereBoyutu::tamEkranAc();
  PencereBoyutu::istemciYuksekligi(400);
  EXPECT_TRUE(s->al().empty());
  EXPECT_FALSE(PencereBoyutu::seritKipi);
  EXPECT_FALSE(PencereBoyutu::tamEkranKipi);
  EXPECT_FALSE(PencereBoyutu::oncekiGorunum.has_value());
  EXPECT_FALSE(PencereBoyutu::gorunurMu());
  EXPECT_FALSE(PencereBoyutu::imlecUstunde());
}

// ---------------------------------------------------------------- redraw

TEST_F(PencereKurallari, IcerikBirKezSonradanCizilir) {
  seritAcik();
  // Two repairs in a row: each redraws at once, the content once, 120 ms after the last.
  s->h.ustte = false;
  // Each repair redraws the frame at once. The content redraw is deferred until 120 ms after the
  // last repair, so the log stays empty until the event loop runs it.
  PencereBoyutu::seritiKoru();
  s->h.ustte = false;
  PencereBoyutu::seritiKoru();
  EXPECT_EQ(s->al(), (Gunluk{"usteAl", "yenidenCiz cerceveyle", "usteAl", "yenidenCiz cerceveyle"}));
  // qWaitFor turns the event loop for up to 2 s until the deferred redraw is logged.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s->gunluk.empty(); }, 2000));
  EXPECT_EQ(s->al(), Gunluk{"yenidenCiz"});
}

}  // namespace
