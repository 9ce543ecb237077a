// The XTest injector against a real X server: what a window on that server receives.
#include "KontrolCozumu.h"
#include "XSunucusu.h"
#include "platform/GirdiEnjektoru.h"

#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using nlohmann::ordered_json;

namespace {

ordered_json j(const char* metin) { return ordered_json::parse(metin); }

ordered_json kuruKayit(const GirdiEnjektoru& e, const ordered_json& m) { return e.kuruKayit(*kontrol(m), m); }

class GirdiX : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.hazir()) << "Xvfb did not start";
    GirdiSecenekleri s;
    s.xSunucusu = x.ad();
    e = GirdiEnjektoru::platform(s);
    e->engelBildirimi = [this] { ++engeller; };
    x.topla();
  }

  Display* dpy() const { return x.dpy(); }

  // Symbol of a keycode as the server maps it now (first group, first level).
  KeySym sembol(unsigned kod) const {
    int adet = 0;
    KeySym* s = XGetKeyboardMapping(dpy(), static_cast<KeyCode>(kod), 1, &adet);
    const KeySym sonuc = s && adet > 0 ? s[0] : NoSymbol;
    if (s) XFree(s);
    return sonuc;
  }

  std::vector<XSunucusu::Olay> turden(int tur) {
    std::vector<XSunucusu::Olay> sonuc;
    for (const auto& o : x.topla())
      if (o.tur == tur) sonuc.push_back(o);
    return sonuc;
  }

  // Characters typed, read from the KeyPress events and the current keymap.
  std::u32string yazilanlar(const std::vector<XSunucusu::Olay>& basmalar) const {
    std::u32string s;
    for (const auto& o : basmalar) s.push_back(xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sembol(o.kod))));
    return s;
  }

  std::pair<int, int> imlec() const {
    Window kok = 0, cocuk = 0;
    int kx = 0, ky = 0, px = 0, py = 0;
    unsigned maske = 0;
    XQueryPointer(dpy(), DefaultRootWindow(dpy()), &kok, &cocuk, &kx, &ky, &px, &py, &maske);
    return {kx, ky};
  }

  unsigned imlecDurumu() const {
    Window kok = 0, cocuk = 0;
    int kx = 0, ky = 0, px = 0, py = 0;
    unsigned maske = 0;
    XQueryPointer(dpy(), DefaultRootWindow(dpy()), &kok, &cocuk, &kx, &ky, &px, &py, &maske);
    return maske;
  }

  std::vector<unsigned> basiliXTuslari() const {
    char harita[32] = {};
    XQueryKeymap(dpy(), harita);
    std::vector<unsigned> sonuc;
    for (unsigned k = 0; k < 256; ++k)
      if (harita[k / 8] & (1 << (k % 8))) sonuc.push_back(k);
    return sonuc;
  }

  XSunucusu x;
  std::unique_ptr<GirdiEnjektoru> e;
  int engeller = 0;
};

// ---------------------------------------------------------------- pointer

struct FareDurumu {
  const char* aciklama;
  std::optional<Ekran> hedef;
  double x, y;
  int px, py;
};
void PrintTo(const FareDurumu& d, std::ostream* os) { *os << d.aciklama; }

Ekran ekran(int x, int y, int w, int h) {
  Ekran e;
  e.id = QStringLiteral("1");
  e.x = x;
  e.y = y;
  e.w = w;
  e.h = h;
  return e;
}

class Fare : public GirdiX, public testing::WithParamInterface<FareDurumu> {};

TEST_P(Fare, DogruPiksele) {
  const FareDurumu& d = GetParam();
  e->hedefEkran = d.hedef;
  ordered_json m = j(R"({"t":"fare"})");
  m["x"] = d.x;
  m["y"] = d.y;
  uygula(*e, m);
  EXPECT_EQ(imlec(), std::make_pair(d.px, d.py));
  const auto hareketler = turden(MotionNotify);
  ASSERT_FALSE(hareketler.empty());
  EXPECT_EQ(hareketler.back().x, d.px);
  EXPECT_EQ(hareketler.back().y, d.py);
  EXPECT_EQ(e->ardisikHata, 0);
}

// The screen is 1280 x 720; the pointer starts in its middle.
INSTANTIATE_TEST_SUITE_P(Tablo, Fare,
                         testing::Values(FareDurumu{"ceyrek", std::nullopt, 0.25, 0.75, 320, 539},
                                         FareDurumu{"sol ust", std::nullopt, 0, 0, 0, 0},
                                         FareDurumu{"sag alt", std::nullopt, 1, 1, 1279, 719},
                                         FareDurumu{"disari tasan", std::nullopt, -0.5, 2.0, 0, 719},
                                         FareDurumu{"sag alt ceyrek ekran", ekran(640, 360, 640, 360), 0.5, 0.5, 960, 540},
                                         FareDurumu{"sag alt ceyrek ekranin kosesi", ekran(640, 360, 640, 360), 1, 1,
                                                    1279, 719}));

// ---------------------------------------------------------------- buttons

struct DugmeDurumu {
  const char* aciklama;
  const char* bas;
  const char* birak;
  unsigned xDugmesi;
  int hatirlanan;
};
void PrintTo(const DugmeDurumu& d, std::ostream* os) { *os << d.aciklama; }

class Dugme : public GirdiX, public testing::WithParamInterface<DugmeDurumu> {};

TEST_P(Dugme, BasilirVeBirakilir) {
  const DugmeDurumu& d = GetParam();
  uygula(*e, j(d.bas));
  EXPECT_EQ(e->basiliDugmeler, std::set<int>{d.hatirlanan});
  auto olaylar = x.topla();
  ASSERT_EQ(olaylar.size(), 1u);
  EXPECT_EQ(olaylar[0].tur, ButtonPress);
  EXPECT_EQ(olaylar[0].kod, d.xDugmesi);

  uygula(*e, j(d.birak));
  EXPECT_TRUE(e->basiliDugmeler.empty());
  olaylar = x.topla();
  ASSERT_EQ(olaylar.size(), 1u);
  EXPECT_EQ(olaylar[0].tur, ButtonRelease);
  EXPECT_EQ(olaylar[0].kod, d.xDugmesi);
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, Dugme,
    testing::Values(DugmeDurumu{"sol", R"({"t":"dugme","d":"bas","b":0})", R"({"t":"dugme","d":"birak","b":0})", 1, 0},
                    DugmeDurumu{"orta", R"({"t":"dugme","d":"bas","b":1})", R"({"t":"dugme","d":"birak","b":1})", 2, 1},
                    DugmeDurumu{"sag", R"({"t":"dugme","d":"bas","b":2})", R"({"t":"dugme","d":"birak","b":2})", 3, 2},
                    DugmeDurumu{"numarasiz sol", R"({"t":"dugme","d":"bas"})", R"({"t":"dugme"})", 1, 0},
                    DugmeDurumu{"bilinmeyen numara sol", R"({"t":"dugme","d":"bas","b":7})",
                                R"({"t":"dugme","d":"x","b":7})", 1, 7}));

// ---------------------------------------------------------------- wheel

struct TekerlekDurumu {
  const char* aciklama;
  std::vector<const char*> mesajlar;
  std::map<unsigned, int> centikler;  // X button -> clicks
};
void PrintTo(const TekerlekDurumu& d, std::ostream* os) { *os << d.aciklama; }

class Tekerlek : public GirdiX, public testing::WithParamInterface<TekerlekDurumu> {};

TEST_P(Tekerlek, CentikBasinaBirDugme) {
  const TekerlekDurumu& d = GetParam();
  for (const char* m : d.mesajlar) uygula(*e, j(m));
  std::map<unsigned, int> basmalar, birakmalar;
  for (const auto& o : x.topla()) {
    if (o.tur == ButtonPress) ++basmalar[o.kod];
    if (o.tur == ButtonRelease) ++birakmalar[o.kod];
  }
  EXPECT_EQ(basmalar, d.centikler);
  EXPECT_EQ(birakmalar, d.centikler);
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, Tekerlek,
    testing::Values(
        TekerlekDurumu{"asagi bir", {R"({"t":"tekerlek","dy":120})"}, {{5, 1}}},
        TekerlekDurumu{"yukari bir", {R"({"t":"tekerlek","dx":0,"dy":-120})"}, {{4, 1}}},
        TekerlekDurumu{"asagi uc", {R"({"t":"tekerlek","dy":360})"}, {{5, 3}}},
        TekerlekDurumu{"saga iki", {R"({"t":"tekerlek","dx":240})"}, {{7, 2}}},
        TekerlekDurumu{"sola bir", {R"({"t":"tekerlek","dx":-120,"dy":0})"}, {{6, 1}}},
        TekerlekDurumu{"iki eksen", {R"({"t":"tekerlek","dx":120,"dy":-240})"}, {{4, 2}, {7, 1}}},
        TekerlekDurumu{"kesirli sayi", {R"({"t":"tekerlek","dy":240.9})"}, {{5, 2}}},
        TekerlekDurumu{"yarim centikler birikir", {R"({"t":"tekerlek","dy":60})", R"({"t":"tekerlek","dy":60})"}, {{5, 1}}},
        TekerlekDurumu{"geri donunce birikim silinir",
                       {R"({"t":"tekerlek","dy":60})", R"({"t":"tekerlek","dy":-60})"},
                       {}},
        TekerlekDurumu{"sifir", {R"({"t":"tekerlek"})"}, {}}));

// ---------------------------------------------------------------- keys

struct TusDurumu {
  const char* ad;
  int evdev;
  KeySym sembol;  // first level of the server's US layout
};
void PrintTo(const TusDurumu& d, std::ostream* os) { *os << d.ad; }

const std::vector<TusDurumu>& tusTablosu() {
  static const std::vector<TusDurumu> t = {
      {"Escape", KEY_ESC, XK_Escape},
      {"Digit1", KEY_1, XK_1},
      {"Digit2", KEY_2, XK_2},
      {"Digit3", KEY_3, XK_3},
      {"Digit4", KEY_4, XK_4},
      {"Digit5", KEY_5, XK_5},
      {"Digit6", KEY_6, XK_6},
      {"Digit7", KEY_7, XK_7},
      {"Digit8", KEY_8, XK_8},
      {"Digit9", KEY_9, XK_9},
      {"Digit0", KEY_0, XK_0},
      {"Minus", KEY_MINUS, XK_minus},
      {"Equal", KEY_EQUAL, XK_equal},
      {"Backspace", KEY_BACKSPACE, XK_BackSpace},
      {"Tab", KEY_TAB, XK_Tab},
      {"KeyQ", KEY_Q, XK_q},
      {"KeyW", KEY_W, XK_w},
      {"KeyE", KEY_E, XK_e},
      {"KeyR", KEY_R, XK_r},
      {"KeyT", KEY_T, XK_t},
      {"KeyY", KEY_Y, XK_y},
      {"KeyU", KEY_U, XK_u},
      {"KeyI", KEY_I, XK_i},
      {"KeyO", KEY_O, XK_o},
      {"KeyP", KEY_P, XK_p},
      {"BracketLeft", KEY_LEFTBRACE, XK_bracketleft},
      {"BracketRight", KEY_RIGHTBRACE, XK_bracketright},
      {"Enter", KEY_ENTER, XK_Return},
      {"ControlLeft", KEY_LEFTCTRL, XK_Control_L},
      {"KeyA", KEY_A, XK_a},
      {"KeyS", KEY_S, XK_s},
      {"KeyD", KEY_D, XK_d},
      {"KeyF", KEY_F, XK_f},
      {"KeyG", KEY_G, XK_g},
      {"KeyH", KEY_H, XK_h},
      {"KeyJ", KEY_J, XK_j},
      {"KeyK", KEY_K, XK_k},
      {"KeyL", KEY_L, XK_l},
      {"Semicolon", KEY_SEMICOLON, XK_semicolon},
      {"Quote", KEY_APOSTROPHE, XK_apostrophe},
      {"Backquote", KEY_GRAVE, XK_grave},
      {"ShiftLeft", KEY_LEFTSHIFT, XK_Shift_L},
      {"Backslash", KEY_BACKSLASH, XK_backslash},
      {"KeyZ", KEY_Z, XK_z},
      {"KeyX", KEY_X, XK_x},
      {"KeyC", KEY_C, XK_c},
      {"KeyV", KEY_V, XK_v},
      {"KeyB", KEY_B, XK_b},
      {"KeyN", KEY_N, XK_n},
      {"KeyM", KEY_M, XK_m},
      {"Comma", KEY_COMMA, XK_comma},
      {"Period", KEY_DOT, XK_period},
      {"Slash", KEY_SLASH, XK_slash},
      {"ShiftRight", KEY_RIGHTSHIFT, XK_Shift_R},
      {"NumpadMultiply", KEY_KPASTERISK, XK_KP_Multiply},
      {"AltLeft", KEY_LEFTALT, XK_Alt_L},
      {"Space", KEY_SPACE, XK_space},
      {"CapsLock", KEY_CAPSLOCK, XK_Caps_Lock},
      {"F1", KEY_F1, XK_F1},
      {"F2", KEY_F2, XK_F2},
      {"F3", KEY_F3, XK_F3},
      {"F4", KEY_F4, XK_F4},
      {"F5", KEY_F5, XK_F5},
      {"F6", KEY_F6, XK_F6},
      {"F7", KEY_F7, XK_F7},
      {"F8", KEY_F8, XK_F8},
      {"F9", KEY_F9, XK_F9},
      {"F10", KEY_F10, XK_F10},
      {"NumLock", KEY_NUMLOCK, XK_Num_Lock},
      {"ScrollLock", KEY_SCROLLLOCK, XK_Scroll_Lock},
      {"Numpad7", KEY_KP7, XK_KP_Home},
      {"Numpad8", KEY_KP8, XK_KP_Up},
      {"Numpad9", KEY_KP9, XK_KP_Prior},
      {"NumpadSubtract", KEY_KPMINUS, XK_KP_Subtract},
      {"Numpad4", KEY_KP4, XK_KP_Left},
      {"Numpad5", KEY_KP5, XK_KP_Begin},
      {"Numpad6", KEY_KP6, XK_KP_Right},
      {"NumpadAdd", KEY_KPPLUS, XK_KP_Add},
      {"Numpad1", KEY_KP1, XK_KP_End},
      {"Numpad2", KEY_KP2, XK_KP_Down},
      {"Numpad3", KEY_KP3, XK_KP_Next},
      {"Numpad0", KEY_KP0, XK_KP_Insert},
      {"NumpadDecimal", KEY_KPDOT, XK_KP_Delete},
      {"IntlBackslash", KEY_102ND, XK_less},
      {"F11", KEY_F11, XK_F11},
      {"F12", KEY_F12, XK_F12},
      {"NumpadEnter", KEY_KPENTER, XK_KP_Enter},
      {"ControlRight", KEY_RIGHTCTRL, XK_Control_R},
      {"NumpadDivide", KEY_KPSLASH, XK_KP_Divide},
      {"PrintScreen", KEY_SYSRQ, XK_Print},
      {"AltRight", KEY_RIGHTALT, XK_Alt_R},
      {"Home", KEY_HOME, XK_Home},
      {"ArrowUp", KEY_UP, XK_Up},
      {"PageUp", KEY_PAGEUP, XK_Prior},
      {"ArrowLeft", KEY_LEFT, XK_Left},
      {"ArrowRight", KEY_RIGHT, XK_Right},
      {"End", KEY_END, XK_End},
      {"ArrowDown", KEY_DOWN, XK_Down},
      {"PageDown", KEY_PAGEDOWN, XK_Next},
      {"Insert", KEY_INSERT, XK_Insert},
      {"Delete", KEY_DELETE, XK_Delete},
      {"MetaLeft", KEY_LEFTMETA, XK_Super_L},
      {"MetaRight", KEY_RIGHTMETA, XK_Super_R},
      {"ContextMenu", KEY_COMPOSE, XK_Menu},
  };
  return t;
}

class Tus : public GirdiX, public testing::WithParamInterface<TusDurumu> {};

TEST_P(Tus, KonumaGoreXTusKodu) {
  const TusDurumu& d = GetParam();
  ordered_json bas = j(R"({"t":"tus","d":"bas"})");
  bas["k"] = d.ad;
  uygula(*e, bas);
  EXPECT_EQ(e->basiliTuslar, std::set<QString>{QString::fromLatin1(d.ad)});
  ordered_json birak = j(R"({"t":"tus","d":"birak"})");
  birak["k"] = d.ad;
  uygula(*e, birak);
  EXPECT_TRUE(e->basiliTuslar.empty());

  const auto olaylar = x.topla();
  ASSERT_EQ(olaylar.size(), 2u);
  EXPECT_EQ(olaylar[0].tur, KeyPress);
  EXPECT_EQ(olaylar[1].tur, KeyRelease);
  const unsigned beklenen = static_cast<unsigned>(d.evdev + 8);
  EXPECT_EQ(olaylar[0].kod, beklenen);
  EXPECT_EQ(olaylar[1].kod, beklenen);
  EXPECT_EQ(XkbKeycodeToKeysym(dpy(), static_cast<KeyCode>(beklenen), 0, 0), d.sembol)
      << XKeysymToString(XkbKeycodeToKeysym(dpy(), static_cast<KeyCode>(beklenen), 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Tablo, Tus, testing::ValuesIn(tusTablosu()),
                         [](const testing::TestParamInfo<TusDurumu>& i) { return std::string(i.param.ad); });

TEST_F(GirdiX, TabloDisiTusGonderilmezHatirlanmaz) {
  uygula(*e, j(R"({"t":"tus","d":"bas","k":"F13"})"));
  uygula(*e, j(R"({"t":"tus","d":"bas"})"));
  EXPECT_FALSE(e->tus(QStringLiteral("Pause"), true));
  EXPECT_TRUE(e->basiliTuslar.empty());
  EXPECT_TRUE(x.topla().empty());
}

// ---------------------------------------------------------------- text

TEST_F(GirdiX, KlavyedeOlmayanUnicodeKarakterler) {
  const QString metin = QStringLiteral("ğüşıöç€😀");
  e->metinYaz(metin);
  const auto basmalar = turden(KeyPress);
  ASSERT_EQ(basmalar.size(), 8u);
  EXPECT_EQ(yazilanlar(basmalar), U"ğüşıöç€😀");
  EXPECT_EQ(e->ardisikHata, 0);

  // Released with everything else: the borrowed keys have no symbols again.
  e->hepsiniBirak();
  for (const auto& o : basmalar) EXPECT_EQ(sembol(o.kod), static_cast<KeySym>(NoSymbol)) << o.kod;
}

TEST_F(GirdiX, KlavyedekiKarakterlerKendiTusuyla) {
  e->metinYaz(QStringLiteral("aB1 ğa"));
  const auto basmalar = turden(KeyPress);
  ASSERT_EQ(basmalar.size(), 6u);
  EXPECT_EQ(yazilanlar(basmalar), U"aB1 ğa");
  EXPECT_EQ(basmalar[0].kod, static_cast<unsigned>(KEY_A + 8));  // unshifted on its own key
  EXPECT_EQ(basmalar[2].kod, static_cast<unsigned>(KEY_1 + 8));
  EXPECT_EQ(basmalar[3].kod, static_cast<unsigned>(KEY_SPACE + 8));
  EXPECT_NE(basmalar[1].kod, static_cast<unsigned>(KEY_B + 8));  // shifted: a key of its own
  for (const auto& o : basmalar) EXPECT_EQ(o.durum & ShiftMask, 0u);
}

TEST_F(GirdiX, YedekTuslardanFazlaFarkliKarakter) {
  const QString metin = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя");
  e->metinYaz(metin);
  const auto basmalar = turden(KeyPress);
  EXPECT_EQ(basmalar.size(), 32u);
  EXPECT_EQ(e->ardisikHata, 0);
  // The last letter's key still carries it.
  ASSERT_FALSE(basmalar.empty());
  EXPECT_EQ(yazilanlar({basmalar.back()}), U"я");
}

struct MetinDurumu {
  const char* aciklama;
  QString m;
  std::u32string yazilan;  // \r: Enter
};
void PrintTo(const MetinDurumu& d, std::ostream* os) { *os << d.aciklama; }

class MetinMesaji : public GirdiX, public testing::WithParamInterface<MetinDurumu> {};

TEST_P(MetinMesaji, SatirlarEnterIleAyrilir) {
  const MetinDurumu& d = GetParam();
  ordered_json m = j(R"({"t":"metin"})");
  m["m"] = d.m.toStdString();
  uygula(*e, m);
  std::u32string yazilan;
  for (const auto& o : turden(KeyPress)) {
    const KeySym s = sembol(o.kod);
    yazilan.push_back(s == XK_Return ? U'\r' : xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(s)));
  }
  EXPECT_EQ(yazilan, d.yazilan);
  EXPECT_TRUE(e->basiliTuslar.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, MetinMesaji,
    testing::Values(MetinDurumu{"CR LF", QStringLiteral("ab\r\ncd"), U"ab\rcd"},
                    MetinDurumu{"bos satir", QStringLiteral("x\n\ny"), U"x\r\ry"},
                    MetinDurumu{"yalniz satir sonu", QStringLiteral("\r\n"), U"\r"},
                    MetinDurumu{"bos", QString(), U""},
                    MetinDurumu{"300 karakterden 256", QString(300, QLatin1Char('x')), std::u32string(256, U'x')}));

// ---------------------------------------------------------------- release all

TEST_F(GirdiX, HepsiniBirakBasiliTusVeDugmeleriBirakir) {
  uygula(*e, j(R"({"t":"tus","d":"bas","k":"ShiftLeft"})"));
  uygula(*e, j(R"({"t":"tus","d":"bas","k":"KeyA"})"));
  uygula(*e, j(R"({"t":"dugme","d":"bas","b":0})"));
  uygula(*e, j(R"({"t":"dugme","d":"bas","b":2})"));
  const std::vector<unsigned> basili = {KEY_A + 8, KEY_LEFTSHIFT + 8};
  EXPECT_EQ(basiliXTuslari(), basili);
  EXPECT_EQ(imlecDurumu() & (Button1Mask | Button3Mask | ShiftMask), unsigned(Button1Mask | Button3Mask | ShiftMask));
  e->ardisikHata = 2;
  e->engelBildirildi = true;

  e->hepsiniBirak();
  EXPECT_TRUE(basiliXTuslari().empty());
  EXPECT_EQ(imlecDurumu() & (Button1Mask | Button2Mask | Button3Mask | ShiftMask), 0u);
  EXPECT_TRUE(e->basiliTuslar.empty());
  EXPECT_TRUE(e->basiliDugmeler.empty());
  EXPECT_EQ(e->ardisikHata, 0);
  EXPECT_FALSE(e->engelBildirildi);
}

// ---------------------------------------------------------------- malformed messages

class BozukMesaj : public GirdiX, public testing::WithParamInterface<const char*> {};

TEST_P(BozukMesaj, FirlatirVeHicbirSeyGondermez) {
  EXPECT_ANY_THROW(uygula(*e, j(GetParam())));
  EXPECT_TRUE(x.topla().empty());
  EXPECT_TRUE(e->basiliTuslar.empty());
}

INSTANTIATE_TEST_SUITE_P(Tablo, BozukMesaj,
                         testing::Values(R"({"t":"fare","x":"0.5","y":0.5})", R"({"t":"fare","x":0.5})",
                                         R"({"t":"tus","d":"bas","k":5})", R"({"t":"metin","m":["a"]})",
                                         R"({"t":"dugme","d":"bas","b":"sol"})", R"({"t":"tekerlek","dy":"120"})"));

TEST_F(GirdiX, BilinmeyenTurlerYokSayilir) {
  for (const char* m : {R"({"t":"lazer","x":0.5,"y":0.5})", R"({"t":"pano","metin":"a"})", R"([1,2])", R"({"x":1})"})
    EXPECT_NO_THROW(uygula(*e, j(m))) << m;
  EXPECT_TRUE(x.topla().empty());
}

// ---------------------------------------------------------------- blocked input

struct EngelDurumu {
  const char* aciklama;
  std::vector<bool> sonuclar;
  int bildirim;
};
void PrintTo(const EngelDurumu& d, std::ostream* os) { *os << d.aciklama; }

class Engel : public GirdiX, public testing::WithParamInterface<EngelDurumu> {};

TEST_P(Engel, UcuncuArdisikHatadaBirKez) {
  for (bool b : GetParam().sonuclar) e->sonucBildir(b);
  EXPECT_EQ(engeller, GetParam().bildirim);
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, Engel,
    testing::Values(EngelDurumu{"iki hata", {false, false}, 0}, EngelDurumu{"uc hata", {false, false, false}, 1},
                    EngelDurumu{"bes hata", {false, false, false, false, false}, 1},
                    EngelDurumu{"iki hata basari uc hata", {false, false, true, false, false, false}, 1},
                    EngelDurumu{"uc hata basari uc hata", {false, false, false, true, false, false, false}, 2},
                    EngelDurumu{"hata basari hata basari", {false, true, false, true, false, true}, 0}));

TEST(GirdiEngeli, SunucuYoksaUcuncuDenemedeBildirilir) {
  GirdiSecenekleri s;
  s.xSunucusu = bosXEkrani();
  auto e = GirdiEnjektoru::platform(s);
  int engeller = 0;
  e->engelBildirimi = [&] { ++engeller; };
  e->fareTasi(10, 10);
  e->dugme(0, true);
  EXPECT_EQ(engeller, 0);
  EXPECT_TRUE(e->tus(QStringLiteral("KeyA"), true));  // known, even when it cannot be sent
  EXPECT_EQ(engeller, 1);
  e->metinYaz(QStringLiteral("a"));
  e->tekerlek(0, 120);
  EXPECT_EQ(engeller, 1);
  EXPECT_EQ(e->ardisikHata, 5);
}

TEST(GirdiEngeli, XTestYoksaEngelli) {
  XSunucusu x(QStringLiteral("-extension XTEST"));
  ASSERT_TRUE(x.hazir());
  GirdiSecenekleri s;
  s.xSunucusu = x.ad();
  auto e = GirdiEnjektoru::platform(s);
  int engeller = 0;
  e->engelBildirimi = [&] { ++engeller; };
  e->fareTasi(10, 10);
  e->tekerlek(0, -120);
  e->metinYaz(QStringLiteral("ğ"));
  EXPECT_EQ(engeller, 1);
  EXPECT_TRUE(x.topla().empty());
}

TEST_F(GirdiX, BaglantiKopunca) {
  e->fareTasi(5, 5);
  EXPECT_EQ(e->ardisikHata, 0);
  x.durdur();
  for (int i = 0; i < 3; ++i) e->fareTasi(6 + i, 6);
  EXPECT_EQ(engeller, 1);
  EXPECT_EQ(e->ardisikHata, 3);
}

// ---------------------------------------------------------------- dry run

TEST_F(GirdiX, KuruKayitHedefPikseliEkler) {
  e->hedefEkran = ekran(1920, 0, 1920, 1080);
  const ordered_json k = kuruKayit(*e, j(R"({"t":"fare","x":1,"y":1})"));
  EXPECT_EQ(k.dump(), R"({"t":"fare","x":1,"y":1,"px":3839,"py":1079})");
  const auto [px, py] = e->hedefPiksel(1, 1);
  EXPECT_DOUBLE_EQ(px, 3839);
  EXPECT_DOUBLE_EQ(py, 1079);

  // Without a target: the primary screen of the X server.
  e->hedefEkran.reset();
  EXPECT_EQ(kuruKayit(*e, j(R"({"t":"fare","x":0.25,"y":0.75})")).dump(),
            R"({"t":"fare","x":0.25,"y":0.75,"px":320,"py":539})");

  const char* tus = R"({"t":"tus","d":"bas","k":"KeyA"})";
  EXPECT_EQ(kuruKayit(*e, j(tus)), j(tus));
  EXPECT_ANY_THROW(kuruKayit(*e, j(R"({"t":"fare","x":"a","y":1})")));
  EXPECT_TRUE(x.topla().empty());  // recording injects nothing
}

TEST(KuruKayit, SonYirmiTutulur) {
  QList<ordered_json> girdiler;
  for (int i = 0; i < 25; ++i) {
    ordered_json m = j(R"({"t":"tekerlek"})");
    m["dy"] = i;
    GirdiEnjektoru::kuruKayitEkle(girdiler, m);
  }
  ASSERT_EQ(girdiler.size(), 20);
  EXPECT_EQ(girdiler.front()["dy"], 5);
  EXPECT_EQ(girdiler.back()["dy"], 24);
}

}  // namespace
