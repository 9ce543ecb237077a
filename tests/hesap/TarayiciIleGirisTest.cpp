// The whole browser sign-in with a real browser: the app opens the portal's
// page through ZELVANO_TARAYICI, headless Chromium (driven by Playwright) signs
// in there and is sent back to the app's loopback listener. Run by
// tarayici/calistir.sh inside a private network namespace.
#include "EkranKlasoru.h"
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "cekirdek/DpapiDepo.h"
#include "dil/Dil.h"
#include "hesap/HesapServisi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Runs one whole browser sign-in end to end. A temporary environment and a reference server
// holding one account are set up, environment variables point the app at a browser launcher script
// and give that script its credentials and output paths, and HesapServisi::tarayicilaGiris is then
// driven to completion. The resulting session and the JSON report written by the script are both
// checked. Afterwards the test checks that the loopback listener is closed, that the account's
// lists load, and that the server log holds none of the run's secrets.
TEST(TarayiciIleGiris, GercekTarayiciPortaldaGirisYaparUygulamaOturumAcar) {
  const QString ekran = QDir(ekranKlasoru()).filePath("hesap-tarayici-donus.png");
  // Clears a screenshot left by an earlier run, so the existence check at the end proves that this
  // run wrote one.
  QFile::remove(ekran);
  GeciciOrtam ortam;
  Dil::yukleHemen(QString("tr"));
  ReferansSunucu sunucu;
  QByteArray cikti;
  // Creates the account through the server's admin command, with the password given on standard
  // input; on a non-zero exit the command's output is printed.
  ASSERT_EQ(sunucu.yonet({"hesap-ekle", "--eposta", "tarayici@ornek.com", "--ad", "Tarayıcı Kullanıcı"}, "Parola-T1\n",
                         &cikti),
            0)
      << cikti.toStdString();

  const QString sonucDosyasi = ortam.yol("playwright-sonuc.json");
  const QString gunluk = ortam.yol("playwright.log");
  // The variables must be set before tarayicilaGiris starts, because the app and the launched
  // script read them from the process environment; the password here must match the one given to
  // hesap-ekle.
  qputenv("ZELVANO_TARAYICI", QByteArray(ZELVANO_TARAYICI_DIZINI "/tarayici.sh"));
  qputenv("ZELVANO_PW_SONUC", sonucDosyasi.toUtf8());
  qputenv("ZELVANO_PW_GUNLUK", gunluk.toUtf8());
  qputenv("ZELVANO_PW_EPOSTA", "tarayici@ornek.com");
  qputenv("ZELVANO_PW_PAROLA", "Parola-T1");
  qputenv("ZELVANO_PW_EKRAN", ekran.toUtf8());

  QDir().mkpath(ortam.yol("veri"));
  HesapServisi h(sunucu.adres(), DpapiDepo(ortam.yol("veri")));
  std::optional<quint16> port;
  // The port is kept from each change while the listener is up, so it is still known after the
  // listener has closed.
  QObject::connect(&h, &HesapServisi::degisti, [&] {
    if (h.dinleyiciPortu()) port = h.dinleyiciPortu();
  });
  // An empty optional means success; otherwise it carries the error text printed by the next
  // check.
  const std::optional<QString> sonuc = bitir(h.tarayicilaGiris(true), 120000);
  const auto kaydiGoster = [&] {
    QFile g(gunluk);
    return g.open(QIODevice::ReadOnly) ? g.readAll().toStdString() : std::string("(no browser log)");
  };
  EXPECT_EQ(sonuc, std::nullopt) << sonuc.value_or("").toStdString();
  ASSERT_TRUE(h.oturum.has_value()) << kaydiGoster();
  EXPECT_EQ(h.oturum->email, "tarayici@ornek.com");
  EXPECT_EQ(h.oturum->gorunenAd(), "Tarayıcı Kullanıcı");
  EXPECT_TRUE(h.oturum->yenilemeBelirteci.has_value());
  EXPECT_TRUE(h.beniHatirla);
  // Passing true to tarayicilaGiris is what makes beniHatirla true and the session get stored
  // under portal-oturumu.
  EXPECT_TRUE(QFile::exists(DpapiDepo(ortam.yol("veri")).dosyaYolu("portal-oturumu")));
  EXPECT_FALSE(h.tarayiciBekliyor());

  // The result file is written by the browser script, which runs on its own, so it is waited for
  // rather than expected at once.
  ASSERT_TRUE(bekle([&] { return QFile::exists(sonucDosyasi); }, 30000)) << kaydiGoster();
  QFile f(sonucDosyasi);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto j = nlohmann::json::parse(f.readAll().toStdString());
  EXPECT_FALSE(j.contains("hata")) << j.dump();
  EXPECT_EQ(j.value("meydanUzunlugu", 0), 43);
  // The script first tries a wrong password, which must get a 404 and stay on /uygulama-giris with
  // an error shown.
  EXPECT_EQ(j.value("yanlisDurum", 0), 404) << j.dump();
  EXPECT_EQ(j.value("yanlisParolaAdresi", ""), "/uygulama-giris") << j.dump();
  EXPECT_FALSE(j.value("yanlisParolaHatasi", "").empty()) << j.dump();
  // The redirect back must land on the loopback page /tamam with a 200 and carry the state
  // parameter.
  EXPECT_EQ(j.value("donusDurumu", 0), 200) << j.dump();
  EXPECT_EQ(j.value("donusAdresi", ""), "/tamam");
  EXPECT_TRUE(j.value("donusDurumParametresi", false));
  // The title and heading are compared through t, so they depend on the language loaded at the
  // start of the test.
  EXPECT_EQ(QString::fromStdString(j.value("baslik", "")), t("Giriş tamam"));
  EXPECT_EQ(QString::fromStdString(j.value("h1", "")), t("Giriş tamam"));
  EXPECT_TRUE(QString::fromStdString(j.value("paragraf", "")).contains("Zelvano"));
  EXPECT_TRUE(QFile::exists(ekran));

  // Nothing listens any more; the lists of the account load with the new session.
  ASSERT_TRUE(port.has_value());
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, *port);
  // The connection to the recorded port must fail within 1000 ms.
  EXPECT_FALSE(s.waitForConnected(1000));
  EXPECT_TRUE(bekle([&] { return h.planAd.has_value() && !h.yukleniyor; }, 10000)) << h.hata.value_or("").toStdString();

  // The app never logs: the server's log holds none of the secrets of this run.
  const QByteArray sunucuGunlugu = sunucu.gunluk();
  EXPECT_FALSE(sunucuGunlugu.contains(h.oturum->token.toUtf8()));
  EXPECT_FALSE(sunucuGunlugu.contains(h.oturum->yenilemeBelirteci->toUtf8()));
  EXPECT_FALSE(sunucuGunlugu.contains("Parola-T1"));
}

}  // namespace
