// The key tables: the viewer's physical-key table, the host's name -> evdev table and the way
// back from an X keycode to the physical key.
#include "platform/TusKodlari.h"
#include "platform/GirdiEnjektoru.h"
#include "platform/linux/EvdevTuslari.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <linux/input-event-codes.h>

namespace {

// Builds a USB HID keyboard-page usage: page 0x07 goes in the upper 16 bits, so hid(0xE0) is
// 0x000700E0, the left Control usage.
constexpr quint32 hid(quint32 kullanim) { return 0x00070000u | kullanim; }
// X keycodes are evdev codes shifted up by 8. KEY_Q (16) becomes X keycode 24, and fizikselTus is
// always asked with such a shifted code.
constexpr quint32 xKodu(int evdev) { return static_cast<quint32>(evdev + 8); }

// Every host entry needs a distinct name and a distinct positive evdev code. That code plus 8 must
// still be an X keycode, and the injector must accept the name; otherwise a key the viewer can
// send could not be pressed.
TEST(TusTablosu, YuzDortAdFarkliEvdevKodlarinaGider) {
  const auto& tablo = EvdevTuslari::tablo();
  ASSERT_EQ(tablo.size(), 104u);
  std::set<std::string> adlar;
  std::set<int> kodlar;
  for (const auto& g : tablo) {
    adlar.insert(g.ad);
    kodlar.insert(g.kod);
    EXPECT_GT(g.kod, 0) << g.ad;
    // X keycodes stop at 255, so an evdev code above 247 would have no X keycode to press.
    EXPECT_LE(g.kod + 8, 255) << g.ad << ": no X keycode";
    EXPECT_TRUE(GirdiEnjektoru::tusTaninir(QString::fromLatin1(g.ad))) << g.ad;
  }
  EXPECT_EQ(adlar.size(), 104u);
  EXPECT_EQ(kodlar.size(), 104u);
}

// The two tables are matched by index, so entry i on the viewer must carry exactly the name of
// entry i on the host. The 104 viewer usages must also differ.
TEST(TusTablosu, GoruntuleyiciTablosuAyniAdlariAyniSiradaTasir) {
  const auto& goruntuleyici = TusKodlari::_tuslar();
  const auto& host = EvdevTuslari::tablo();
  ASSERT_EQ(goruntuleyici.size(), 104u);
  ASSERT_EQ(host.size(), goruntuleyici.size());
  std::set<quint32> tuslar;
  for (size_t i = 0; i < host.size(); ++i) {
    EXPECT_STREQ(goruntuleyici[i].second, host[i].ad) << i;
    tuslar.insert(goruntuleyici[i].first);
  }
  EXPECT_EQ(tuslar.size(), 104u);
}

// A key pressed on a Linux viewer (X keycode) goes by name to the host, which presses the very
// same X keycode.
TEST(TusTablosu, GoruntuleyiciVeHostGidisDonus) {
  // Each viewer usage goes to a name, the name to an evdev code, and that code's X keycode back to
  // a usage. The loop must close on the starting usage, and the evdev code must map back to the
  // same name.
  for (const auto& [tus, ad] : TusKodlari::_tuslar()) {
    const auto isim = TusKodlari::domTusKodu(tus);
    ASSERT_TRUE(isim.has_value()) << ad;
    EXPECT_EQ(*isim, QString::fromLatin1(ad));
    const auto evdev = EvdevTuslari::kod(*isim);
    ASSERT_TRUE(evdev.has_value()) << ad;
    EXPECT_EQ(TusKodlari::fizikselTus(xKodu(*evdev)), std::optional<quint32>(tus)) << ad;
    EXPECT_EQ(EvdevTuslari::ad(*evdev), std::optional<QString>(*isim)) << ad;
  }
}

// One case: the evdev code pressed, the usage fizikselTus must find (nullopt when none) and the
// expected name.
struct FizikselDurum {
  const char* aciklama;
  int evdev;
  std::optional<quint32> hid;
  const char* ad;  // nullptr: no name, never sent
};

// Makes GoogleTest name a failing case by its aciklama instead of printing the struct's bytes.
void PrintTo(const FizikselDurum& d, std::ostream* os) { *os << d.aciklama; }

class FizikselTus : public testing::TestWithParam<FizikselDurum> {};

// Pause, F13 and mute have a usage but no name, so they are recognised yet never sent. KEY_PROG1
// has neither a usage nor a name.
TEST_P(FizikselTus, XTusKodundanAda) {
  const FizikselDurum& d = GetParam();
  const auto tus = TusKodlari::fizikselTus(xKodu(d.evdev));
  EXPECT_EQ(tus, d.hid);
  // A name is looked up only when a usage was found; no usage means no name.
  const auto ad = tus ? TusKodlari::domTusKodu(*tus) : std::nullopt;
  if (d.ad)
    EXPECT_EQ(ad, std::optional<QString>(QString::fromLatin1(d.ad)));
  else
    EXPECT_FALSE(ad.has_value()) << ad->toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, FizikselTus,
    testing::Values(FizikselDurum{"sol Control", KEY_LEFTCTRL, hid(0xE0), "ControlLeft"},
                    FizikselDurum{"sag Control", KEY_RIGHTCTRL, hid(0xE4), "ControlRight"},
                    FizikselDurum{"sol Shift", KEY_LEFTSHIFT, hid(0xE1), "ShiftLeft"},
                    FizikselDurum{"sag Shift", KEY_RIGHTSHIFT, hid(0xE5), "ShiftRight"},
                    FizikselDurum{"sol Alt", KEY_LEFTALT, hid(0xE2), "AltLeft"},
                    FizikselDurum{"sag Alt", KEY_RIGHTALT, hid(0xE6), "AltRight"},
                    FizikselDurum{"sol Meta", KEY_LEFTMETA, hid(0xE3), "MetaLeft"},
                    FizikselDurum{"sag Meta", KEY_RIGHTMETA, hid(0xE7), "MetaRight"},
                    FizikselDurum{"sayi takimi Enter", KEY_KPENTER, hid(0x58), "NumpadEnter"},
                    FizikselDurum{"ana Enter", KEY_ENTER, hid(0x28), "Enter"},
                    FizikselDurum{"ISO sol Shift ile Z arasi", KEY_102ND, hid(0x64), "IntlBackslash"},
                    FizikselDurum{"Tab sagindaki tus", KEY_Q, hid(0x14), "KeyQ"},
                    FizikselDurum{"Pause", KEY_PAUSE, hid(0x48), nullptr},
                    FizikselDurum{"F13", KEY_F13, hid(0x68), nullptr},
                    FizikselDurum{"ses kapatma", KEY_MUTE, hid(0x7F), nullptr},
                    FizikselDurum{"tanimsiz", KEY_PROG1, std::nullopt, nullptr}));

// The name comes from the physical key, not from what the layout prints or the modifiers.
TEST(TusTablosu, OlaydanKonumaGore) {
  // On an AZERTY layout this key prints "a" but sits where Q is. The native scan code xKodu(KEY_Q)
  // decides the name, so the result is KeyQ.
  const QKeyEvent azertyA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, xKodu(KEY_Q), 0, 0, QStringLiteral("a"));
  EXPECT_EQ(TusKodlari::olaydan(azertyA), std::optional<QString>(QStringLiteral("KeyQ")));
  // Shift changes the Qt key and the text but not the scan code, so the name stays KeyQ.
  const QKeyEvent buyukQ(QEvent::KeyPress, Qt::Key_Q, Qt::ShiftModifier, xKodu(KEY_Q), 0, 0, QStringLiteral("Q"));
  EXPECT_EQ(TusKodlari::olaydan(buyukQ), std::optional<QString>(QStringLiteral("KeyQ")));
  // Keypad Enter is told apart from the main Enter by its X keycode alone.
  const QKeyEvent sayiEnter(QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, xKodu(KEY_KPENTER), 0, 0);
  EXPECT_EQ(TusKodlari::olaydan(sayiEnter), std::optional<QString>(QStringLiteral("NumpadEnter")));
  // A key with a usage but no name in the table yields nothing here either.
  const QKeyEvent duraklat(QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier, xKodu(KEY_PAUSE), 0, 0);
  EXPECT_FALSE(TusKodlari::olaydan(duraklat).has_value());
  // With no native scan code given, the code is 0. That is below the X keycode range, so no name
  // results.
  const QKeyEvent yapay(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);  // synthesized: no scan code
  EXPECT_FALSE(TusKodlari::olaydan(yapay).has_value());
}

TEST(TusTablosu, TabloDisiAdlarTaninmaz) {
  // Names outside the table, the empty name, wrong case and a trailing blank are all refused, so
  // names are compared exactly.
  for (const char* ad : {"F13", "Pause", "IntlHash", "", "keya", "KeyA "})
    EXPECT_FALSE(GirdiEnjektoru::tusTaninir(QString::fromLatin1(ad))) << ad;
  // X keycodes begin at 8, so 3 maps to no physical key.
  EXPECT_FALSE(TusKodlari::fizikselTus(3).has_value());  // below the X keycode range
}

}  // namespace
