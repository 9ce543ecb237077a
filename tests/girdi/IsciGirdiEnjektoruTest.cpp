// The worker form: messages cross to a thread of their own and are performed there in order;
// while the worker is not ready at most 200 wait.
#include "KontrolCozumu.h"
#include "XSunucusu.h"
#include "host/IsciGirdiEnjektoru.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <linux/input-event-codes.h>

#include <X11/Xlib.h>

using nlohmann::ordered_json;

namespace {

bool olanaKadar(const std::function<bool()>& kosul, int sureMs = 5000) {
  QElapsedTimer sure;
  sure.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (kosul()) return true;
    if (sure.elapsed() >= sureMs) return false;
    QThread::msleep(5);
  }
}


ordered_json tusMesaji(const char* ad, bool basili) {
  ordered_json m = ordered_json::object();
  m["t"] = "tus";
  m["d"] = basili ? "bas" : "birak";
  m["k"] = ad;
  return m;
}

int say(const std::vector<XSunucusu::Olay>& olaylar, int tur) {
  int n = 0;
  for (const auto& o : olaylar) n += o.tur == tur;
  return n;
}

TEST(IsciGirdi, KendiIsParcasindaSirayla) {
  XSunucusu x;
  ASSERT_TRUE(x.hazir());
  GirdiSecenekleri s;
  s.xSunucusu = x.ad();
  std::atomic<bool> olusturuldu{false};
  std::thread::id isciIsParcasi;
  IsciGirdiEnjektoru e(s, [&] {
    isciIsParcasi = std::this_thread::get_id();
    GirdiSecenekleri k = s;
    k.masaustuIzle = true;
    auto enjektor = GirdiEnjektoru::platform(k);
    olusturuldu = true;
    return enjektor;
  });
  ASSERT_TRUE(olanaKadar([&] { return e.isciPortu != nullptr; }));
  ASSERT_TRUE(olusturuldu);
  EXPECT_NE(isciIsParcasi, std::this_thread::get_id());

  // Letters A..Z in order, each pressed and released, then a click.
  const char* harfler[] = {"KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
                           "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR",
                           "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
  const int evdev[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
                       KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
  for (const char* h : harfler) {
    uygula(e, tusMesaji(h, true));
    uygula(e, tusMesaji(h, false));
  }
  uygula(e, ordered_json::parse(R"({"t":"fare","x":0.5,"y":0.5})"));
  uygula(e, ordered_json::parse(R"({"t":"dugme","d":"bas","b":2})"));
  uygula(e, ordered_json::parse(R"({"t":"dugme","d":"birak","b":2})"));
  EXPECT_TRUE(e.basiliTuslar.empty());
  EXPECT_TRUE(e.bekleyenler.empty());

  std::vector<XSunucusu::Olay> olaylar;
  ASSERT_TRUE(x.bekle([](const auto& o) { return say(o, ButtonRelease) >= 1; }, olaylar));
  std::vector<XSunucusu::Olay> tuslar;
  for (const auto& o : olaylar)
    if (o.tur == KeyPress || o.tur == KeyRelease) tuslar.push_back(o);
  ASSERT_EQ(tuslar.size(), 52u);
  for (size_t i = 0; i < 26; ++i) {
    EXPECT_EQ(tuslar[2 * i].tur, KeyPress);
    EXPECT_EQ(tuslar[2 * i].kod, static_cast<unsigned>(evdev[i] + 8)) << harfler[i];
    EXPECT_EQ(tuslar[2 * i + 1].tur, KeyRelease);
    EXPECT_EQ(tuslar[2 * i + 1].kod, static_cast<unsigned>(evdev[i] + 8)) << harfler[i];
  }
  // The click comes after the keys, at the middle of the screen (1279 * 0.5, 719 * 0.5).
  EXPECT_EQ(olaylar.back().tur, ButtonRelease);
  EXPECT_EQ(olaylar.back().kod, 3u);
  EXPECT_EQ(olaylar.back().x, 640);
  EXPECT_EQ(olaylar.back().y, 360);
}

TEST(IsciGirdi, HazirOlanaKadarEnFazla200MesajBekler) {
  XSunucusu x;
  ASSERT_TRUE(x.hazir());
  GirdiSecenekleri s;
  s.xSunucusu = x.ad();
  std::promise<void> basla;
  std::shared_future<void> baslat = basla.get_future().share();
  IsciGirdiEnjektoru e(s, [&, baslat] {
    baslat.wait_for(std::chrono::seconds(20));
    return GirdiEnjektoru::platform(s);
  });

  // 125 presses and 125 releases of A; only the first 200 messages are kept.
  for (int i = 0; i < 125; ++i) {
    uygula(e, tusMesaji("KeyA", true));
    uygula(e, tusMesaji("KeyA", false));
  }
  EXPECT_EQ(e.isciPortu, nullptr);
  EXPECT_EQ(e.bekleyenler.size(), 200u);
  EXPECT_FALSE(e.tus(QStringLiteral("F13"), true));  // unknown keys are not queued
  EXPECT_EQ(e.bekleyenler.size(), 200u);

  basla.set_value();
  ASSERT_TRUE(olanaKadar([&] { return e.isciPortu != nullptr; }));
  EXPECT_TRUE(e.bekleyenler.empty());
  uygula(e, tusMesaji("KeyB", true));  // now sent straight on
  uygula(e, tusMesaji("KeyB", false));
  EXPECT_TRUE(e.bekleyenler.empty());

  std::vector<XSunucusu::Olay> olaylar;
  ASSERT_TRUE(x.bekle(
      [](const auto& o) { return !o.empty() && o.back().tur == KeyRelease && o.back().kod == KEY_B + 8u; },
      olaylar));
  int a = 0, b = 0;
  for (const auto& o : olaylar) {
    if (o.tur == KeyPress && o.kod == KEY_A + 8u) ++a;
    if (o.tur == KeyPress && o.kod == KEY_B + 8u) ++b;
  }
  EXPECT_EQ(a, 100);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(say(olaylar, KeyRelease), 101);
}

TEST(IsciGirdi, IscininEngelBildirimiAnaTarafaGelir) {
  GirdiSecenekleri s;
  s.xSunucusu = bosXEkrani();
  IsciGirdiEnjektoru e(s);
  int engeller = 0;
  e.engelBildirimi = [&] { ++engeller; };
  ASSERT_TRUE(olanaKadar([&] { return e.isciPortu != nullptr; }));

  for (int i = 0; i < 6; ++i) e.fareTasi(i, i);  // one report for the whole run of failures
  ASSERT_TRUE(olanaKadar([&] { return engeller >= 1; }));
  e.hepsiniBirak();  // a new run starts
  for (int i = 0; i < 3; ++i) e.dugme(0, true);
  ASSERT_TRUE(olanaKadar([&] { return engeller >= 2; }));
  // Reports arrive in order: one from the first run would have come before the second.
  EXPECT_EQ(engeller, 2);
  EXPECT_EQ(e.ardisikHata, 0);  // counting happens in the worker
}

TEST(IsciGirdi, IsciMesajlari) {
  XSunucusu x;
  ASSERT_TRUE(x.hazir());
  GirdiSecenekleri s;
  s.xSunucusu = x.ad();
  auto e = GirdiEnjektoru::platform(s);
  IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["f", 100.4, 200.6])"));
  IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["d", 1, true])"));
  IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["d", 1, false])"));
  IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["t", 0, -120])"));
  IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["k", "KeyZ", true])"));
  IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["k", "KeyZ", false])"));
  IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["m", "q"])"));
  EXPECT_ANY_THROW(IsciGirdiEnjektoru::_isciMesaji(*e, nlohmann::json::parse(R"(["f", "x", 1])")));

  const auto o = x.topla();
  std::vector<std::pair<int, unsigned>> beklenen = {
      {MotionNotify, 0},   {ButtonPress, 2}, {ButtonRelease, 2}, {ButtonPress, 4}, {ButtonRelease, 4},
      {KeyPress, KEY_Z + 8}, {KeyRelease, KEY_Z + 8}, {KeyPress, KEY_Q + 8}, {KeyRelease, KEY_Q + 8}};
  std::vector<std::pair<int, unsigned>> gelen;
  for (const auto& olay : o) gelen.emplace_back(olay.tur, olay.kod);
  EXPECT_EQ(gelen, beklenen);
  ASSERT_FALSE(o.empty());
  EXPECT_EQ(o[0].x, 100);
  EXPECT_EQ(o[0].y, 201);
}

}  // namespace
