/*
 * Tests PanoIzleyici, which watches the system clipboard and reports changed text through a
 * callback as pano messages. Before the watcher's first check, the fixture sets the clipboard to a
 * known text. izinli is read by the permission callback, so a test can switch it between checks,
 * and sent messages are collected in giden as JSON. The first text a watcher sees is only
 * remembered, each later change is sent once, and text written through yaz is not sent back.
 */
#include "GeciciOrtam.h"
#include "host/PanoIzleyici.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

class PanoIzleyiciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pano = QGuiApplication::clipboard();
    ASSERT_NE(pano, nullptr);
    // A known text before the first check, so the tests can show that it becomes the starting
    // point and is not sent.
    pano->setText(QStringLiteral("oturumdan önce"));
  }
  // Also asserts that every message has exactly t and metin and nothing more.
  QStringList gonderilenler() const {
    QStringList l;
    for (const ordered_json& m : giden) {
      EXPECT_EQ(m.size(), 2u);
      EXPECT_EQ(m["t"], "pano");
      l << QString::fromStdString(m["metin"].get<std::string>());
    }
    return l;
  }

  QClipboard* pano = nullptr;
  bool izinli = true;
  std::vector<ordered_json> giden;
  // Declared last, so it is destroyed before izinli and giden, which its callbacks reach through
  // this.
  PanoIzleyici izleyici{[this] { return izinli; }, [this](const Kontrol::Mesaj& m) { giden.push_back(Kontrol::json(m)); }};
};

TEST_F(PanoIzleyiciTest, IlkMetinGonderilmezSonrakiDegisiklikBirKezGider) {
  izleyici.kontrolEt();
  EXPECT_TRUE(giden.empty());
  EXPECT_EQ(izleyici.sonPanoMetni(), QStringLiteral("oturumdan önce"));
  pano->setText(QStringLiteral("kopyalandı"));
  izleyici.kontrolEt();
  izleyici.kontrolEt();
  EXPECT_EQ(gonderilenler(), QStringList{QStringLiteral("kopyalandı")});
  EXPECT_EQ(giden.back().dump(), ordered_json({{"t", "pano"}, {"metin", "kopyalandı"}}).dump());
  // Going back to an earlier text is still a change from the last one, so it is sent.
  pano->setText(QStringLiteral("oturumdan önce"));
  izleyici.kontrolEt();
  EXPECT_EQ(gonderilenler(), (QStringList{QStringLiteral("kopyalandı"), QStringLiteral("oturumdan önce")}));
}

TEST_F(PanoIzleyiciTest, UzunlukSiniri) {
  izleyici.kontrolEt();
  // 65536 characters is the longest text sent; longer texts are skipped and don't replace the
  // remembered text, so the short text that follows still counts as a change.
  const std::vector<std::pair<int, bool>> tablo = {{65537, false}, {65536, true}, {200000, false}, {1, true}};
  int n = 0;
  QStringList beklenen;
  for (const auto& [uzunluk, gider] : tablo) {
    SCOPED_TRACE(uzunluk);
    // A different letter in each row, so every text differs from the one before.
    const QString metin = QString(uzunluk, QChar(u'a' + n++));
    const std::optional<QString> onceki = izleyici.sonPanoMetni();
    pano->setText(metin);
    izleyici.kontrolEt();
    if (gider) beklenen << metin;
    EXPECT_EQ(gonderilenler(), beklenen);
    EXPECT_EQ(izleyici.sonPanoMetni(), gider ? std::optional<QString>(metin) : onceki);
  }
}

TEST_F(PanoIzleyiciTest, IzinYokkenPanoOkunmaz) {
  izinli = false;
  izleyici.kontrolEt();
  pano->setText(QStringLiteral("gizli"));
  izleyici.kontrolEt();
  EXPECT_TRUE(giden.empty());
  // Nothing is read while not allowed, so no text is remembered either.
  EXPECT_FALSE(izleyici.sonPanoMetni());
  // Allowed again: the text found then is the first one, remembered but not sent.
  izinli = true;
  izleyici.kontrolEt();
  EXPECT_TRUE(giden.empty());
  EXPECT_EQ(izleyici.sonPanoMetni(), QStringLiteral("gizli"));
}

TEST_F(PanoIzleyiciTest, UzaktanGelenMetinPanoyaYazilirGeriGonderilmez) {
  izleyici.kontrolEt();
  // yaz also sets the remembered text, so the next check sees no change and sends nothing.
  izleyici.yaz(QStringLiteral("karşıdan gelen"));
  EXPECT_EQ(pano->text(), QStringLiteral("karşıdan gelen"));
  EXPECT_EQ(izleyici.sonPanoMetni(), QStringLiteral("karşıdan gelen"));
  izleyici.kontrolEt();
  EXPECT_TRUE(giden.empty());
  // yaz follows the same 65536 limit: a longer text is not written to the clipboard.
  izleyici.yaz(QString(65537, QLatin1Char('x')));
  EXPECT_EQ(pano->text(), QStringLiteral("karşıdan gelen"));
  izleyici.yaz(QString(65536, QLatin1Char('y')));
  EXPECT_EQ(pano->text(), QString(65536, QLatin1Char('y')));
  izleyici.kontrolEt();
  EXPECT_TRUE(giden.empty());
}

TEST_F(PanoIzleyiciTest, ZamanlayiciDegisikligiBulurDurdurmaUnutturur) {
  izleyici.baslat(10ms);
  izleyici.baslat(10ms);  // replaces, does not add a second timer
  EXPECT_TRUE(izleyici.calisiyor());
  // The first tick records the starting text; the change is made only after that, so it isn't
  // taken as the first text.
  ASSERT_TRUE(bekle([&] { return izleyici.sonPanoMetni().has_value(); }, 5000));
  pano->setText(QStringLiteral("yeni"));
  ASSERT_TRUE(bekle([&] { return !giden.empty(); }, 5000));
  bekle([] { return false; }, 100);  // several more ticks
  EXPECT_EQ(gonderilenler(), QStringList{QStringLiteral("yeni")});
  // durdur stops the timer and also clears the remembered text.
  izleyici.durdur();
  EXPECT_FALSE(izleyici.calisiyor());
  EXPECT_FALSE(izleyici.sonPanoMetni());
  pano->setText(QStringLiteral("oturumdan sonra"));
  bekle([] { return false; }, 100);
  // No ticks after durdur, so the later change is never sent.
  EXPECT_EQ(giden.size(), 1u);
}

}  // namespace
