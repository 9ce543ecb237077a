/*
 * GoogleTest cases for the main window's language picker. The fixture replaces
 * Dil::cihazTercihleri with a fixed list that begins with fr-CA, loads settings from a fresh
 * temporary folder with a server address, and applies the resulting language. TearDown restores
 * the preference function and switches back to tr. The tests trigger DilSecici menu actions, then
 * flush posted and deferred-delete events, so that the rebuilt view and the settings file can be
 * checked. A last test checks flag drawing on its own.
 */
#include "EkranKlasoru.h"
#include "GeciciOrtam.h"
#include "ZelvanoUygulamasi.h"
#include "arayuz/Bayrak.h"
#include "arayuz/DilSecici.h"
#include "cekirdek/Ayarlar.h"
#include "dil/Dil.h"
#include "UygulamaServisleri.h"
#include "host/HostServisi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Deferred deletions are delivered explicitly in each round, and five rounds also reach events
// that were posted while earlier ones were handled.
void olaylariIsle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// The save result is not checked, so a screenshot that cannot be written does not fail a test.
void ekranKaydet(QWidget& w, const QString& ad) { w.grab().save(ekranKlasoru() + QStringLiteral("/%1.png").arg(ad)); }

class ArayuzDil : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  std::unique_ptr<Ayarlar> ayarlar;
  // The hook is global, so SetUp saves it and TearDown puts it back for later tests.
  std::function<QStringList()> oncekiTercihler;
  void SetUp() override {
    oncekiTercihler = Dil::cihazTercihleri;
    Dil::cihazTercihleri = [] { return QStringList{"fr-CA", "en-US"}; };
    // No stored language is given, so the device language, fr, applies; the server address is what
    // the settings file is expected to keep.
    ayarlar = bitir(Ayarlar::yukle({"--veri=" + ortam.yol("v"), "--sunucu=http://127.0.0.1:9"}));
    Dil::yukleHemen(ayarlar->dil);
  }
  void TearDown() override {
    Dil::cihazTercihleri = oncekiTercihler;
    // Leaves the process in tr for the tests that run after this one.
    Dil::yukleHemen(QString("tr"));
  }
  // Empty when the file has not been written yet.
  QByteArray ayarDosyasi() {
    QFile f(ayarlar->ayarDosyasi);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // An empty deger finds the device-language entry, whose data is empty; nullptr when no action
  // matches.
  static QAction* eylem(DilSecici* s, const QString& deger) {
    for (QAction* a : s->menu_()->actions())
      if (!a->isSeparator() && a->data().toString() == deger) return a;
    return nullptr;
  }
};

TEST_F(ArayuzDil, SeciciMenusu) {
  EXPECT_EQ(Dil::kod(), "fr");  // device language from the first preferred locale
  UygulamaServisleri servisler(*ayarlar);
  ZelvanoUygulamasi u(servisler.servisler());
  auto* s = u.findChild<DilSecici*>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->text(), "FR");
  EXPECT_EQ(s->toolTip(), t("Dil"));
  const auto eylemler = s->menu_()->actions();
  ASSERT_EQ(eylemler.size(), 10);  // device language, divider, eight languages
  EXPECT_EQ(eylemler[0]->data().toString(), QString());
  EXPECT_EQ(eylemler[0]->text(), t("Sistem dili ({0})", {QString::fromUtf8("Français")}));
  EXPECT_TRUE(eylemler[0]->isChecked());  // no stored choice
  EXPECT_TRUE(eylemler[1]->isSeparator());
  // The entries after the divider follow Dil::diller() in order, and none of them is checked.
  for (size_t i = 0; i < Dil::diller().size(); ++i) {
    EXPECT_EQ(eylemler[int(i) + 2]->text(), Dil::diller()[i].ad);
    EXPECT_FALSE(eylemler[int(i) + 2]->isChecked());
  }
}

TEST_F(ArayuzDil, SecimKaydedilirVeGorunumYenidenKurulur) {
  UygulamaServisleri servisler(*ayarlar);
  ZelvanoUygulamasi u(servisler.servisler());
  u.resize(1120, 740);
  u.show();
  olaylariIsle();
  ekranKaydet(u, "ana-ekran-fr");
  // The QPointer becomes null once the old root is deleted, which is how the rebuild is detected.
  QPointer<QWidget> eskiKok = u.kok();
  EXPECT_EQ(u.anahtar(), "fr");

  eylem(u.findChild<DilSecici*>(), "de")->trigger();
  olaylariIsle();
  EXPECT_EQ(Dil::kod(), "de");
  EXPECT_EQ(u.anahtar(), "de");
  EXPECT_TRUE(eskiKok.isNull());  // the whole view was discarded
  // Compared byte for byte, so key order and compact formatting are part of the test.
  EXPECT_EQ(ayarDosyasi(), QByteArray(R"({"sunucu":"http://127.0.0.1:9","dil":"de"})"));
  auto* s = u.findChild<DilSecici*>();
  EXPECT_EQ(s->text(), "DE");
  EXPECT_TRUE(eylem(s, "de")->isChecked());
  EXPECT_EQ(u.layoutDirection(), Qt::LeftToRight);

  eylem(s, "ar")->trigger();
  olaylariIsle();
  EXPECT_EQ(u.anahtar(), "ar");
  EXPECT_EQ(u.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  ekranKaydet(u, "ana-ekran-ar");

  // The device language: the file keeps only the server.
  eylem(u.findChild<DilSecici*>(), QString())->trigger();
  olaylariIsle();
  EXPECT_EQ(ayarDosyasi(), QByteArray(R"({"sunucu":"http://127.0.0.1:9"})"));
  EXPECT_EQ(Dil::kod(), "fr");
  EXPECT_FALSE(ayarlar->dil.has_value());
  EXPECT_EQ(u.layoutDirection(), Qt::LeftToRight);
  EXPECT_TRUE(eylem(u.findChild<DilSecici*>(), QString())->isChecked());
}

// The field groups digits in threes: 12345 shows as 123 45, typing 67 gives 123 456 7, then 89
// gives 123 456 789, and tr adds nothing.
TEST_F(ArayuzDil, YazilanNumaraDilDegisinceKalir) {
  UygulamaServisleri servisler(*ayarlar);
  ZelvanoUygulamasi u(servisler.servisler());
  u.resize(1120, 740);
  u.show();
  olaylariIsle();
  const auto alan = [&] { return u.findChild<QLineEdit*>(QStringLiteral("uzakNumara")); };
  ASSERT_NE(alan(), nullptr);
  QTest::keyClicks(alan(), QStringLiteral("12345"));
  struct Adim {
    QString dil;  // "" is the device language
    QString yazilacak;
    QString beklenen;
  };
  const Adim adimlar[] = {
      {QStringLiteral("de"), QString(), QStringLiteral("123 45")},
      {QStringLiteral("ar"), QStringLiteral("67"), QStringLiteral("123 456 7")},
      {QString(), QStringLiteral("89"), QStringLiteral("123 456 789")},
      {QStringLiteral("tr"), QString(), QStringLiteral("123 456 789")},
  };
  for (const Adim& a : adimlar) {
    QPointer<QWidget> eskiKok = u.kok();
    // Typing happens in the old view before the switch, so the value must cross the rebuild.
    QTest::keyClicks(alan(), a.yazilacak);
    eylem(u.findChild<DilSecici*>(), a.dil)->trigger();
    olaylariIsle();
    ASSERT_TRUE(eskiKok.isNull()) << a.dil.toStdString();  // a new view, a new field
    // What was typed is still there after the view was built again.
    ASSERT_NE(alan(), nullptr) << a.dil.toStdString();
    EXPECT_EQ(alan()->text(), a.beklenen) << a.dil.toStdString();
  }
  // Another set of services starts with an empty field.
  UygulamaServisleri baskaServisler(*ayarlar);
  ZelvanoUygulamasi baska(baskaServisler.servisler());
  EXPECT_EQ(baska.findChild<QLineEdit*>(QStringLiteral("uzakNumara"))->text(), QString());
}

TEST(BayrakCizimi, KodlarVeGriKutu) {
  // pt-BR draws the pt flag; an unknown code draws the plain grey box.
  const QImage pt = Bayrak::resim("pt-BR").toImage();
  const QImage pt2 = Bayrak::resim("pt").toImage();
  // Identical images mean the region suffix leads to the same drawing.
  EXPECT_EQ(pt, pt2);
  const QImage zh = Bayrak::resim("zh").toImage();
  // Each flag is checked at a single pixel against an exact colour.
  EXPECT_EQ(zh.pixelColor(10, 7), QColor(0xCE, 0xD4, 0xDA));
  EXPECT_EQ(Bayrak::resim("tr").toImage().pixelColor(2, 7), QColor(0xE3, 0x0A, 0x17));
  EXPECT_EQ(Bayrak::resim("fr").toImage().pixelColor(2, 7), QColor(0x00, 0x55, 0xA4));
  EXPECT_EQ(Bayrak::resim("de").toImage().pixelColor(10, 2), QColor(0, 0, 0));
}

}  // namespace
