/*
 * Tests the incoming-connection request card. A parameterised case builds a verified or unverified
 * request, shows the card at a fixed width of 520 and compares its title, session id, name, badge,
 * description, warning and button order. The remaining cases click allow, reject and
 * reject-and-report. The button fixture records, on every change signal of the host service, the
 * active session's client name and whether a request is still pending. This lets each case check
 * the order in which the host's state changed. The report dialog is a static hook that a case may
 * replace; TearDown clears it.
 */
#include "ArayuzOrtami.h"
#include "arayuz/IstekKarti.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Builds a request with the fixed session id "oturum-1", already marked verified. A nullopt device
// number leaves the field empty, which the last table row expects to show as "?".
BaglantiIstegi istekOlustur(const QString& ad, bool personel, bool hesap, std::optional<QString> cihazNo) {
  BaglantiIstegi i;
  i.oturumKimligi = QStringLiteral("oturum-1");
  i.istemciAdi = ad;
  i.personelMi = personel;
  i.hesapMi = hesap;
  i.istemciCihazNo = std::move(cihazNo);
  i.dogrulandi = true;
  return i;
}

// Looks the badge label up by its object name and returns its text; every row expects the card to
// have that label.
QString rozet(QWidget& w) { return w.findChild<QLabel*>(QStringLiteral("rozetMetni"))->text(); }

// One table row: the request's staff, account and device-number inputs, whether the card allows
// control, the expected badge text, whether a warning exists, and a screenshot name.
struct KartDurumu {
  const char* ad;
  bool personel;
  bool hesap;
  std::optional<const char*> cihazNo;
  bool kontrol;
  const char* rozet;
  bool uyari;
  const char* ekran;  // screenshot name, or none
};

// gtest prints a failing parameter with this; the expected badge text tells the four rows apart.
void PrintTo(const KartDurumu& d, std::ostream* os) { *os << d.rozet; }

class IstekKartiGorunumu : public ArayuzTesti, public ::testing::WithParamInterface<KartDurumu> {};

TEST_P(IstekKartiGorunumu, RozetAciklamaUyari) {
  const auto& d = GetParam();
  // Converts the row's optional C string into an optional QString, so a row without a number
  // builds a request with no device number at all.
  host->istek = istekOlustur(QString::fromUtf8(d.ad), d.personel, d.hesap,
                             d.cihazNo ? std::optional<QString>(QString::fromUtf8(*d.cihazNo)) : std::nullopt);
  // The second argument picks the description line checked below: with control, seeing and
  // controlling; without it, view-only with no touch or typing.
  IstekKarti k(*host, d.kontrol);
  k.setFixedWidth(520);
  k.adjustSize();
  k.show();
  olaylariIsle();
  EXPECT_EQ(k.baslik(), QString::fromUtf8("Gelen bağlantı isteği"));
  EXPECT_EQ(k.oturumKimligi(), QStringLiteral("oturum-1"));
  EXPECT_EQ(k.findChild<QLabel*>(QStringLiteral("istemciAdi"))->text(), QString::fromUtf8(d.ad));
  EXPECT_EQ(rozet(k), QString::fromUtf8(d.rozet));
  EXPECT_EQ(k.findChild<QLabel*>(QStringLiteral("istekAciklamasi"))->text(),
            d.kontrol ? QString::fromUtf8("Ekranınızı görmek ve bilgisayarınızı kontrol etmek istiyor.")
                      : QString::fromUtf8("Ekranınızı görmek istiyor (dokunma ve yazma gönderemez)."));
  // The warning is found by object name; rows for unverified requests expect it, and verified rows
  // expect no such child at all.
  auto* uyari = k.findChild<Uyari*>(QStringLiteral("istekUyarisi"));
  EXPECT_EQ(uyari != nullptr, d.uyari);
  if (uyari) {
    EXPECT_EQ(uyari->metinEtiketi()->text(),
              QString::fromUtf8("Bu kişiyi tanımıyorsanız ya da sizi telefonla arayıp bağlantı istediyse izin vermeyin."));
  }
  EXPECT_EQ(k.izinVerDugmesi()->text(), QString::fromUtf8("İzin ver"));
  EXPECT_EQ(k.reddetDugmesi()->text(), QStringLiteral("Reddet"));
  // Buttons at the trailing end: "İzin ver" last.
  EXPECT_GT(k.izinVerDugmesi()->mapTo(&k, QPoint()).x(), k.reddetDugmesi()->mapTo(&k, QPoint()).x());
  // Only rows with a screenshot name save a picture; the nullptr rows skip it.
  if (d.ekran) ekranKaydet(k, QString::fromUtf8(d.ekran));
}

// Staff and account rows are verified with no warning; the unverified rows show the number grouped
// by threes, or "?" when there is none, and carry the warning. The last row also turns control
// off.
INSTANTIATE_TEST_SUITE_P(
    Durumlar, IstekKartiGorunumu,
    ::testing::Values(
        KartDurumu{"Ayşe Yılmaz", true, true, "123456789", true, "Zelvano personeli · doğrulandı", false,
                   "istek-karti-personel"},
        KartDurumu{"Mehmet Can Demir", false, true, "123456789", true, "Zelvano hesabı · doğrulandı", false, nullptr},
        KartDurumu{"Bilinmeyen", false, false, "987654321", true, "Cihaz 987 654 321 · doğrulanmamış", true,
                   "istek-karti-dogrulanmamis"},
        KartDurumu{"Misafir", false, false, std::nullopt, false, "Cihaz ? · doğrulanmamış", true, nullptr}));

class IstekKartiDugmeleri : public ArayuzTesti {
 protected:
  void SetUp() override {
    ArayuzTesti::SetUp();
    host->istek = istekOlustur(QStringLiteral("Ali Veli"), false, false, QStringLiteral("111222333"));
    // Each change signal appends to both vectors at once, so the same index in each describes the
    // same moment.
    QObject::connect(host, &HostServisi::degisti, [this] {
      oturumlar.push_back(host->aktifOturum ? std::optional<QString>(host->aktifOturum->istemciAdi) : std::nullopt);
      istekler.push_back(host->istek.has_value());
    });
  }
  void TearDown() override {
    // Clears the hook so a lambda that captured a finished test's locals is never called by a
    // later card.
    IstekKarti::bildirimDiyalogu = nullptr;
    ArayuzTesti::TearDown();
  }
  std::vector<std::optional<QString>> oturumlar;
  std::vector<bool> istekler;
};

TEST_F(IstekKartiDugmeleri, IzinVerOturumuBaslatir) {
  // Kept so the case can check that the password was renewed once the session was cleaned up.
  const QString eskiParola = host->parola;
  IstekKarti k(*host);
  k.izinVerDugmesi()->click();
  olaylariIsle();
  // First the session with the viewer's name takes the request's place; with
  // no hub to confirm it, it is then cleaned up and the password renewed.
  ASSERT_GE(oturumlar.size(), 2u);
  EXPECT_EQ(oturumlar.front(), std::optional<QString>(QStringLiteral("Ali Veli")));
  // The first change already has no pending request: the request is removed no later than the
  // session appears.
  EXPECT_FALSE(istekler.front());
  EXPECT_FALSE(host->istek.has_value());
  EXPECT_FALSE(host->aktifOturum.has_value());
  EXPECT_NE(host->parola, eskiParola);
}

TEST_F(IstekKartiDugmeleri, ReddetIstegiKaldirir) {
  IstekKarti k(*host);
  EXPECT_NE(k.reddetVeBildirDugmesi(), nullptr);  // the report is always offered
  k.reddetDugmesi()->click();
  olaylariIsle();
  EXPECT_FALSE(host->istek.has_value());
  ASSERT_FALSE(oturumlar.empty());
  for (const auto& o : oturumlar) EXPECT_FALSE(o.has_value());  // never a session
}

TEST_F(IstekKartiDugmeleri, ReddetVeBildirDiyalogAcar) {
  struct Cagri {
    QString oturum, ad;
    bool isaretli;
    bool istekVar;
  };
  std::vector<Cagri> cagrilar;
  // Stands in for the dialog and records the host's state as it is at the moment the dialog would
  // open.
  IstekKarti::bildirimDiyalogu = [&](QWidget* pencere, QString oturum, QString ad) -> QCoro::Task<void> {
    EXPECT_NE(pencere, nullptr);
    // Named, not braced: braced temporaries are unsafe inside coroutines with GCC 12.
    Cagri c;
    c.oturum = oturum;
    c.ad = ad;
    c.isaretli = host->bildirimSuruyor;
    c.istekVar = host->istek.has_value();
    cagrilar.push_back(c);
    co_return;
  };
  QWidget pencere;
  // The card's parent is the stack window, so Qt's parent ownership deletes the card when the
  // window goes out of scope.
  auto* k = new IstekKarti(*host, true, &pencere);
  ASSERT_NE(k->reddetVeBildirDugmesi(), nullptr);
  EXPECT_EQ(k->reddetVeBildirDugmesi()->text(), QStringLiteral("Reddet ve bildir"));
  k->reddetVeBildirDugmesi()->click();
  olaylariIsle();
  ASSERT_EQ(cagrilar.size(), 1u);
  EXPECT_EQ(cagrilar[0].oturum, QStringLiteral("oturum-1"));
  EXPECT_EQ(cagrilar[0].ad, QStringLiteral("Ali Veli"));
  EXPECT_TRUE(cagrilar[0].isaretli);   // reports are marked as running while the dialog is open
  EXPECT_FALSE(cagrilar[0].istekVar);  // rejected before the dialog
  // Once the hook's coroutine has finished, the report flag is cleared again.
  EXPECT_FALSE(host->bildirimSuruyor);
  EXPECT_FALSE(host->istek.has_value());
}

}  // namespace
