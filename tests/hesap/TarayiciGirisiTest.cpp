/*
 * Tests the account service's browser sign-in against a PortalAraci that has no upstream and
 * answers only canned replies; it also tests the browser launcher and the return page. The fixture
 * swaps the browser opener for a recorder: tests read the opened address and then act as the
 * browser, sending GETs to the service's loopback listener. Sign-in runs as a background coroutine
 * whose result lands in sonuc. The outer optional says whether it finished; the inner one holds an
 * error text, or nullopt on success. Time moves only through ElleZamanlayici, so the timeout can
 * be reached to the millisecond.
 */
#include "HesapTestDestegi.h"
#include "PortalAraci.h"
#include "cekirdek/DpapiDepo.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/TarayiciAcici.h"
#include "dil/Dil.h"
#include "hesap/HesapServisi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

struct HttpSonuc {
  int durum = 0;
  QByteArray govde, turu;
};

// A GET on the loopback listener, as the browser would send it.
HttpSonuc getir(quint16 port, const QString& hedef) {
  // Waits at most 5 s. If the reply never finishes, the status attribute is invalid and durum
  // stays 0.
  QNetworkAccessManager ag;
  QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + hedef));
  QNetworkReply* y = ag.get(r);
  bekle([&] { return y->isFinished(); }, 5000);
  HttpSonuc s;
  s.durum = y->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  s.govde = y->readAll();
  s.turu = y->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  // The reply is deleted here, while its local manager is still alive.
  delete y;
  return s;
}

bool portAcik(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  // True only if something accepts within 1 s; the tests use it to check that the listener closed.
  return s.waitForConnected(1000);
}

class TarayiciGirisiTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ElleSaat saat;
  ElleZamanlayici zaman{saat};
  PortalAraci portal;
  QStringList acilanlar;
  bool acilabilir = true;
  std::optional<std::optional<QString>> sonuc;

  std::unique_ptr<HesapServisi> yeni() {
    QDir().mkpath(ortam.yol("veri"));
    auto h = std::make_unique<HesapServisi>(portal.adres(), DpapiDepo(ortam.yol("veri")));
    h->saatAyarla(&saat);
    h->zamanlayiciAyarla(&zaman);
    // Records every address the service tries to open and reports acilabilir, so a test can
    // simulate a browser that fails to start.
    h->tarayiciAc = [this](const QString& adres) {
      acilanlar << adres;
      return acilabilir;
    };
    // With no upstream, any unconfigured path gets the 404 envelope. These canned empty lists and
    // plan give list and plan requests after sign-in a successful answer.
    for (const char* yol : {"/api/portal/cihazlar", "/api/portal/adres-defteri", "/api/portal/oturumlarim"})
      portal.cevapla("GET", yol, 200, PortalAraci::zarf(true, "[]"));
    portal.cevapla("GET", "/api/portal/planim", 200, PortalAraci::zarf(true, R"({"plan":{"ad":"Pro"}})"));
    return h;
  }
  // Starts a browser sign-in and waits until the browser was asked to open.
  void baslat(HesapServisi& h) {
    // The coroutine outlives this call, so h and sonuc are passed as pointers and must stay alive
    // until it sets sonuc.
    HataKancalari::arkaplanda([](HesapServisi* h, std::optional<std::optional<QString>>* s) -> QCoro::Task<void> {
      const std::optional<QString> r = co_await h->tarayicilaGiris(false);
      s->emplace(r);
    }(&h, &sonuc));
  }
  QUrlQuery sorgu() const { return QUrlQuery(QUrl(acilanlar.value(0))); }
};

TEST_F(TarayiciGirisiTest, DogruDurumlaDonusOturumAcar) {
  auto h = yeni();
  int bildirim = 0;
  QObject::connect(h.get(), &HesapServisi::degisti, [&] { ++bildirim; });
  baslat(*h);
  ASSERT_EQ(acilanlar.size(), 1);
  EXPECT_TRUE(h->tarayiciBekliyor());
  // At least one change notification fires when waiting begins.
  EXPECT_GE(bildirim, 1);

  // The address: the portal's page with port, state, challenge and method, in this order.
  const QUrl adres(acilanlar[0]);
  EXPECT_EQ(adres.toString(QUrl::RemoveQuery), portal.adres() + "/uygulama-giris");
  const QList<QPair<QString, QString>> ogeler = sorgu().queryItems();
  ASSERT_EQ(ogeler.size(), 4);
  EXPECT_EQ(ogeler[0].first, "port");
  EXPECT_EQ(ogeler[1].first, "durum");
  EXPECT_EQ(ogeler[2].first, "meydan");
  EXPECT_EQ(ogeler[3], qMakePair(QString("yontem"), QString("google")));
  const std::optional<quint16> port = h->dinleyiciPortu();
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(ogeler[0].second, QString::number(*port));
  const QString durum = ogeler[1].second, meydan = ogeler[2].second;
  // 43 characters is the unpadded base64url length of a 32-byte SHA-256 digest, as the hash check
  // of the verifier below confirms.
  EXPECT_EQ(durum.size(), 32);
  EXPECT_EQ(meydan.size(), 43);
  EXPECT_EQ(h->tarayiciAdresi(), std::optional<QString>(acilanlar[0]));

  // A second start while one waits changes nothing.
  EXPECT_EQ(bitir(h->tarayicilaGiris(true)), std::nullopt);
  EXPECT_EQ(acilanlar.size(), 1);
  EXPECT_EQ(h->dinleyiciPortu(), port);
  // Opening again uses the same address.
  EXPECT_TRUE(bitir(h->tarayiciyiYenidenAc()));
  EXPECT_EQ(acilanlar.value(1), acilanlar[0]);

  // Other paths and a state that differs by one character: 404, the wait goes on.
  QString yanlis = durum;
  // Changes exactly one character: 'A' becomes 'B', anything else becomes 'A'.
  yanlis[5] = yanlis[5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  // The path must be exactly "/tamam" ("/tamamx" and "/baska" are refused) and the state must
  // match in full. Each miss gets a bare HTML 404 and the wait continues.
  for (const QString& hedef : {QString("/"), QString("/tamam"), "/tamam?durum=" + yanlis + "&kod=K1",
                               "/tamamx?durum=" + durum + "&kod=K1", "/baska?durum=" + durum + "&kod=K1"}) {
    const HttpSonuc s = getir(*port, hedef);
    EXPECT_EQ(s.durum, 404) << hedef.toStdString();
    EXPECT_EQ(s.govde, "<!doctype html><meta charset=\"utf-8\">") << hedef.toStdString();
    EXPECT_TRUE(s.turu.startsWith("text/html")) << s.turu.toStdString();
  }
  // Lets the event loop run, so a wrongly started code exchange would have time to show up.
  dinlen(50);
  EXPECT_FALSE(sonuc.has_value());
  EXPECT_TRUE(h->tarayiciBekliyor());
  EXPECT_EQ(portal.sayi("/api/portal/uygulama-oturumu"), 0);

  // The right state: the return page, then the code exchange with the verifier.
  const QString token = testJwt(saat.simdi().addSecs(900));
  portal.cevapla("POST", "/api/portal/uygulama-oturumu", 200,
                 PortalAraci::zarf(true, oturumJson(token, "ayse@ornek.com", QStringLiteral("yb-tarayici"))));
  const HttpSonuc s = getir(*port, "/tamam?durum=" + durum + "&kod=KOD-123");
  EXPECT_EQ(s.durum, 200);
  EXPECT_TRUE(s.turu.startsWith("text/html"));
  EXPECT_TRUE(s.turu.contains("utf-8"));
  EXPECT_TRUE(s.govde.contains("<title>" + t("Giriş tamam").toUtf8() + "</title>"));
  ASSERT_TRUE(bekle([&] { return sonuc.has_value(); }, 5000));
  EXPECT_EQ(*sonuc, std::nullopt);
  ASSERT_TRUE(h->oturum.has_value());
  EXPECT_EQ(h->oturum->token, token);
  EXPECT_FALSE(h->beniHatirla);
  // The sign-in was started with false, so no session file is written.
  EXPECT_FALSE(QFile::exists(DpapiDepo(ortam.yol("veri")).dosyaYolu("portal-oturumu")));

  ASSERT_EQ(portal.sayi("/api/portal/uygulama-oturumu"), 1);
  // The exchange is the first request the portal recorded, since nothing reached it during the
  // wait.
  const auto govde = nlohmann::ordered_json::parse(portal.istekler[0].govde.toStdString());
  ASSERT_EQ(govde.size(), 2u);
  EXPECT_EQ(govde["kod"], "KOD-123");
  const QByteArray dogrulayici = QByteArray::fromStdString(govde["dogrulayici"].get<std::string>());
  EXPECT_EQ(dogrulayici.size(), 64);
  // The verifier sent in the exchange must hash (SHA-256, unpadded base64url) to the challenge
  // that was put into the opened address.
  EXPECT_EQ(QCryptographicHash::hash(dogrulayici, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
            meydan.toLatin1());

  // The run is over: nothing listens, nothing to open again.
  EXPECT_FALSE(h->tarayiciBekliyor());
  EXPECT_FALSE(h->dinleyiciPortu().has_value());
  EXPECT_FALSE(h->tarayiciAdresi().has_value());
  EXPECT_FALSE(portAcik(*port));
  EXPECT_FALSE(bitir(h->tarayiciyiYenidenAc()));

  // The session from the browser carries a refresh token: refreshed and ended through the app paths.
  portal.cevapla("POST", "/api/portal/uygulama-yenile", 200,
                 PortalAraci::zarf(true, oturumJson(testJwt(saat.simdi().addSecs(3600)), "ayse@ornek.com",
                                                    QStringLiteral("yb-2"))));
  // 700 s later only 200 s of the 900 s lifetime remain; the count check shows belirtec refreshes
  // once.
  saat.ms += 700'000;
  bitir(h->belirtec());
  EXPECT_EQ(portal.sayi("/api/portal/uygulama-yenile"), 1);
  bitir(h->cikisYap());
  // The sign-out request reaches the portal asynchronously, hence the wait.
  EXPECT_TRUE(bekle([&] { return portal.sayi("/api/portal/uygulama-cikis") == 1; }, 5000));
}

TEST_F(TarayiciGirisiTest, ZamanAsimiIptalVeKodsuzDonus) {
  enum Bitis { zamanAsimi, iptal, kodsuz };
  for (const Bitis b : {zamanAsimi, iptal, kodsuz}) {
    acilanlar.clear();
    sonuc.reset();
    auto h = yeni();
    baslat(*h);
    ASSERT_EQ(acilanlar.size(), 1) << b;
    const quint16 port = *h->dinleyiciPortu();
    ASSERT_TRUE(portAcik(port));
    switch (b) {
      case zamanAsimi:
        // 299 999 ms later nothing has ended; one more millisecond reaches 300 000 ms and triggers
        // the timeout.
        zaman.ilerle(299'999);
        dinlen(20);
        EXPECT_FALSE(sonuc.has_value());
        zaman.ilerle(1);
        break;
      case iptal:
        h->tarayiciGirisiniIptal();
        break;
      case kodsuz:
        // The right state without a code still gets a 200 page, but it ends sign-in with no
        // session and no exchange request.
        EXPECT_EQ(getir(port, "/tamam?durum=" + sorgu().queryItemValue("durum")).durum, 200);
        break;
    }
    ASSERT_TRUE(bekle([&] { return sonuc.has_value(); }, 5000)) << b;
    EXPECT_EQ(*sonuc, std::nullopt) << b;
    EXPECT_FALSE(h->oturum.has_value()) << b;
    EXPECT_FALSE(h->tarayiciBekliyor()) << b;
    EXPECT_FALSE(h->dinleyiciPortu().has_value()) << b;
    // No timer is left pending, so every ending path cancels the timeout timer.
    EXPECT_EQ(zaman.bekleyen(), 0) << b;
    EXPECT_FALSE(portAcik(port)) << b;
    EXPECT_EQ(portal.sayi("/api/portal/uygulama-oturumu"), 0) << b;
    // Cancelling when nothing waits does nothing.
    h->tarayiciGirisiniIptal();
  }
}

TEST_F(TarayiciGirisiTest, TarayiciAcilamazVeKodReddedilir) {
  {
    acilabilir = false;
    auto h = yeni();
    // When the browser cannot open, the error text comes back at once and no listener stays open.
    EXPECT_EQ(bitir(h->tarayicilaGiris(true)), std::optional<QString>(t("Tarayıcı açılamadı.")));
    EXPECT_FALSE(h->dinleyiciPortu().has_value());
    EXPECT_FALSE(h->tarayiciBekliyor());
    acilabilir = true;
  }
  struct Durum {
    int durum;
    QByteArray govde;
    QString beklenen;
  } durumlar[] = {
      {400, PortalAraci::zarf(false, "null", "Kod geçersiz."), "Kod geçersiz."},
      {400, PortalAraci::zarf(false), t("Giriş yapılamadı.")},
      {200, PortalAraci::zarf(true, "{}"), QString()},
  };
  for (const Durum& d : durumlar) {
    acilanlar.clear();
    sonuc.reset();
    auto h = yeni();
    portal.cevapla("POST", "/api/portal/uygulama-oturumu", d.durum, d.govde);
    baslat(*h);
    ASSERT_EQ(acilanlar.size(), 1);
    // Sends the right state with code "K", which starts the exchange against this case's canned
    // reply.
    getir(*h->dinleyiciPortu(), "/tamam?durum=" + sorgu().queryItemValue("durum") + "&kod=K");
    ASSERT_TRUE(bekle([&] { return sonuc.has_value(); }, 5000));
    ASSERT_TRUE(sonuc->has_value());
    // A null beklenen marks the case where only a non-empty error is required.
    if (!d.beklenen.isNull()) EXPECT_EQ(**sonuc, d.beklenen);
    else EXPECT_FALSE((*sonuc)->isEmpty());
    EXPECT_FALSE(h->oturum.has_value());
    EXPECT_FALSE(h->dinleyiciPortu().has_value());
  }
}

TEST(TarayiciAcici, OrtamDegiskenindekiProgramAdresiTekArgumanAlir) {
  GeciciOrtam ortam;
  const QString cikti = ortam.yol("arguman.txt");
  const QString betik = ortam.yol("tarayici.sh");
  QFile f(betik);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The script records the argument count and the first argument, writing a temporary file and
  // renaming it, so the output file appears only with its full content.
  f.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + cikti.toUtf8() + ".tmp\" && mv \"" + cikti.toUtf8() +
          ".tmp\" \"" + cikti.toUtf8() + "\"\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Points the browser environment variable at the script. The address below contains a space, ';'
  // and "$(...)", yet must arrive as exactly one argument, and the touch must never run.
  qputenv("ZELVANO_TARAYICI", betik.toUtf8());
  // Shell characters stay part of the one argument.
  const QString adres = "http://127.0.0.1:9/uygulama-giris?port=1&durum=a b;$(touch " + ortam.yol("olmamali") + ")";
  EXPECT_TRUE(TarayiciAcici::ac(adres));
  ASSERT_TRUE(bekle([&] { return QFile::exists(cikti); }, 5000));
  EXPECT_EQ(QString::fromUtf8(dosyaBaytlari(cikti)), "1|" + adres);
  EXPECT_FALSE(QFile::exists(ortam.yol("olmamali")));
  // A program path that does not exist makes ac return false; the variable is removed afterwards
  // so other tests see no override.
  qputenv("ZELVANO_TARAYICI", ortam.yol("yok/program").toUtf8());
  EXPECT_FALSE(TarayiciAcici::ac(adres));
  qunsetenv("ZELVANO_TARAYICI");
}

TEST(DonusSayfasi, BaslikMetinVeBicim) {
  const QString s = HesapServisi::_donusSayfasi();
  EXPECT_TRUE(s.startsWith("<!doctype html>"));
  EXPECT_TRUE(s.contains("<meta charset=\"utf-8\">"));
  EXPECT_TRUE(s.contains("<title>" + t("Giriş tamam") + "</title>"));
  EXPECT_TRUE(s.contains("<h1>" + t("Giriş tamam") + "</h1>"));
  const QString metin =
      t("{0} uygulamasında oturum açıldı. Bu sekmeyi kapatıp uygulamaya dönebilirsiniz.", {QStringLiteral("Zelvano")});
  EXPECT_TRUE(metin.contains("Zelvano"));
  // The paragraph text must appear HTML-escaped.
  EXPECT_TRUE(s.contains("<p>" + metin.toHtmlEscaped() + "</p>"));
  for (const char* parca : {"max-width:420px", "sans-serif", "border-radius", "box-shadow", "text-align:center"})
    EXPECT_TRUE(s.contains(parca)) << parca;
  // No "http" anywhere means the page loads nothing from outside, with its styles inline.
  EXPECT_FALSE(s.contains("http"));  // self-contained
}

}  // namespace
