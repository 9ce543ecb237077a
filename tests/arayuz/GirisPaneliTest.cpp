/*
 * Tests the login panel against the shared account service: empty fields are refused without a
 * request, a failed request shows its own error while keeping the typed address and the
 * remember-me choice, a width threshold switches between the wide and narrow layouts, the portal
 * links go out through an injected opener, and the eye action toggles the password echo. Each test
 * gets a fresh panel from SetUp. Its success callback only counts logins and its web opener only
 * records addresses, so every check reads these counters instead of a real browser or session.
 */
#include "KabukOrtami.h"
#include "arayuz/kabuk/GirisPaneli.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class GirisPaneliTesti : public ArayuzTesti {
 protected:
  void SetUp() override {
    ArayuzTesti::SetUp();
    // The success callback only increments girisler, so a test proves that no login completed by
    // checking that it is still 0 at the end.
    panel = std::make_unique<GirisPaneli>(servisler->hesap, [this] { ++girisler; });
    // With _webAc replaced, the portal buttons add their address to acilanlar instead of opening
    // anything, and PortalSayfalari compares that list.
    panel->_webAc = [this](const QString& adres) { acilanlar << adres; };
    panel->resize(900, 460);
    panel->show();
    olaylariIsle();
  }
  void TearDown() override {
    panel.reset();
    ArayuzTesti::TearDown();
  }
  std::unique_ptr<GirisPaneli> panel;
  int girisler = 0;
  QStringList acilanlar;
};

TEST_F(GirisPaneliTesti, BosAlanlarGonderilmez) {
  struct Durum {
    QString eposta, sifre;
  };
  // Two cases give the same local message: an e-mail of only blanks with a password, and an e-mail
  // with an empty password. Blanks therefore count as empty for the address, even though
  // BasarisizGiris shows that blanks are accepted as a password.
  for (const Durum& d : {Durum{QStringLiteral("   "), QStringLiteral("x")}, Durum{QStringLiteral("a@b.c"), QString()}}) {
    panel->epostaAlani()->setText(d.eposta);
    panel->sifreAlani()->setText(d.sifre);
    panel->_gir();
    olaylariIsle();
    EXPECT_EQ(panel->hataMetni(), std::optional<QString>(QStringLiteral("E-posta ve şifrenizi yazın.")));
    EXPECT_FALSE(panel->mesgul()) << "nothing was sent";
    // The error label must exist after each attempt, not only hold text, because the layout builds
    // it by object name.
    ASSERT_NE(panel->findChild<QLabel*>(QStringLiteral("hataKutusu")), nullptr);
  }
  EXPECT_EQ(girisler, 0);
}

TEST_F(GirisPaneliTesti, BasarisizGirisHataGosterirVeYaziKalir) {
  panel->epostaAlani()->setText(QStringLiteral("deniz@ornek.test"));
  panel->sifreAlani()->setText(QStringLiteral("   "));  // blanks are a password too
  panel->beniHatirla()->setChecked(false);
  // Unlike the empty case, this _gir starts a real request, so mesgul is already true right after
  // the call, before any events are processed.
  panel->_gir();
  EXPECT_TRUE(panel->mesgul());
  EXPECT_FALSE(panel->googleDugmesi()->isEnabled()) << "Google is disabled while busy";
  // The portal is closed here: the request fails with a text.
  ASSERT_TRUE(bekle([&] { return !panel->mesgul(); }, 8000));
  // Once the request fails, the error must differ from the empty-field text, which shows it came
  // from the request path and not from local validation.
  ASSERT_TRUE(panel->hataMetni().has_value());
  EXPECT_NE(*panel->hataMetni(), QStringLiteral("E-posta ve şifrenizi yazın."));
  EXPECT_EQ(panel->epostaAlani()->text(), QStringLiteral("deniz@ornek.test"));
  EXPECT_FALSE(panel->beniHatirla()->isChecked()) << "remember-me survives the rebuild";
  EXPECT_EQ(girisler, 0);
}

TEST_F(GirisPaneliTesti, GenislikEsigi) {
  // 719 and 720 sit on either side of the threshold, with wide starting at exactly 720. 600 is
  // well below it. The intro widget exists only in the wide layout, so its presence has to follow
  // genis.
  for (const auto& [genislik, genis] : {std::pair{719, false}, std::pair{720, true}, std::pair{600, false}}) {
    panel->resize(genislik, 460);
    olaylariIsle();
    EXPECT_EQ(panel->genis(), genis) << genislik;
    EXPECT_EQ(panel->tanitim() != nullptr, genis) << genislik;
  }
}

TEST_F(GirisPaneliTesti, PortalSayfalari) {
  panel->findChild<QPushButton*>(QStringLiteral("sifremiUnuttum"))->click();
  panel->findChild<QPushButton*>(QStringLiteral("hesapOlustur"))->click();
  const QString s = servisler->hesap.sunucu;
  // Each button opens the account server address plus its own path, in click order.
  EXPECT_EQ(acilanlar, (QStringList{s + QStringLiteral("/sifremi-unuttum"), s + QStringLiteral("/kayit")}));
}

TEST_F(GirisPaneliTesti, SifreGosterGizle) {
  QAction* goster = panel->sifreAlani()->findChild<QAction*>(QStringLiteral("sifreGoster"));
  ASSERT_NE(goster, nullptr);
  EXPECT_EQ(panel->sifreAlani()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(goster->toolTip(), QStringLiteral("Şifreyi göster"));
  // A single trigger switches the echo mode and the tooltip together, so the tooltip always names
  // the next action.
  goster->trigger();
  EXPECT_EQ(panel->sifreAlani()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(goster->toolTip(), QStringLiteral("Şifreyi gizle"));
}

TEST_F(GirisPaneliTesti, EkranGoruntuleri) {
  panel->resize(900, 420);
  olaylariIsle();
  kabukEkranKaydet(*panel, QStringLiteral("giris-paneli-genis"));
  panel->resize(460, 560);
  olaylariIsle();
  // With only an address typed, _gir shows the empty-field error, so the narrow screenshot
  // includes the error box.
  panel->epostaAlani()->setText(QStringLiteral("x"));
  panel->_gir();
  olaylariIsle();
  kabukEkranKaydet(*panel, QStringLiteral("giris-paneli-dar"));
  EXPECT_FALSE(panel->genis());
}

}  // namespace
