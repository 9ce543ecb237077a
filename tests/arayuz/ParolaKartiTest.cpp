// The viewer's password card after a refused password, during the server's
// lock-out, and under Escape.
#include "ArayuzOrtami.h"
#include "arayuz/GoruntuleyiciEkrani.h"
#include "cekirdek/CihazKimligi.h"
#include "cekirdek/Saat.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using D = GoruntuleyiciDurum;

// A clock that moves only when a test adds to us; durations here are in microseconds, as the
// lock-out tests show: adding 30'000'000 to the end time makes the card show 30 seconds.
class ElleSaat : public Saat {
 public:
  qint64 us = 7'000'000;
  qint64 simdiUs() const override { return us; }
};

class ParolaKartiTesti : public ArayuzTesti {
 protected:
  ElleSaat saat;
  std::unique_ptr<GoruntuleyiciServisi> servis;
  std::unique_ptr<GoruntuleyiciEkrani> ekran;

  // The service gets the hand-driven clock before the screen is built on it. The window is shown
  // and activated so that focusWidget() can report the card's field in later checks.
  void SetUp() override {
    ArayuzTesti::SetUp();
    auto anahtar = std::make_shared<const CihazKimligi::AnahtarCifti>();
    servis = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                    QStringLiteral("http://127.0.0.1:9"), QStringLiteral("1.0"));
    servis->cihazNo = QStringLiteral("123456789");
    servis->saatAyarla(&saat);
    ekran = std::make_unique<GoruntuleyiciEkrani>(servisler->goruntuleyici, *servis);
    ekran->resize(800, 560);
    ekran->show();
    ekran->activateWindow();
    olaylariIsle();
  }
  // The screen is destroyed before the service that was passed by reference to its constructor.
  void TearDown() override {
    ekran.reset();
    servis.reset();
    ArayuzTesti::TearDown();
  }
  // The tests change the service's state only through this helper. Each call sets the field, emits
  // degisti and processes events, so the card is redrawn before the next assertion.
  void durum(D d) {
    servis->durum = d;
    emit servis->degisti();
    olaylariIsle();
  }
  // QList::value returns nullptr for an index with no button. This lets tests ASSERT_NE before
  // they touch the button. Index 0 is the closing button and 1 is the action button.
  QPushButton* dugme(int i) const { return ekran->kartDugmeleri().value(i); }
  // Focus settles only after events are processed, so callers poll this through bekle.
  bool odakParolada() const { return ekran->window()->focusWidget() == ekran->parolaAlani(); }
};

// The card returns to parolaGerekli through onayBekleniyor with parolaHatasi set. cihazNo
// "123456789" must be shown as "123 456 789". The typed "abc234" must be gone, and focus must be
// back in the field.
TEST_F(ParolaKartiTesti, YanlisParoladaAyniKartNumaraKalirAlanBosVeOdakta) {
  durum(D::parolaGerekli);
  EXPECT_FALSE(ekran->kartHatasi()->isVisible());
  QTest::keyClicks(ekran->parolaAlani(), QStringLiteral("abc234"));
  EXPECT_EQ(ekran->parolaAlani()->text(), QStringLiteral("abc234"));

  // Sent, waiting, refused: the same card comes back with its error line.
  durum(D::onayBekleniyor);
  servis->parolaHatasi = QString::fromUtf8("Parola hatalı.");
  durum(D::parolaGerekli);
  ASSERT_TRUE(ekran->durumKarti()->isVisible());
  EXPECT_EQ(ekran->kartBasligi()->text(), QString::fromUtf8("Parola gerekiyor"));
  EXPECT_EQ(ekran->kartNumarasi()->text(), QStringLiteral("123 456 789"));
  EXPECT_TRUE(ekran->kartNumarasi()->isVisible());
  EXPECT_TRUE(ekran->kartHatasi()->isVisible());
  EXPECT_EQ(ekran->kartHatasi()->text(), QString::fromUtf8("Parola hatalı."));
  EXPECT_TRUE(ekran->parolaAlani()->isVisible());
  EXPECT_TRUE(ekran->parolaAlani()->text().isEmpty());
  EXPECT_TRUE(bekle([&] { return odakParolada(); }, 2000));
  ASSERT_NE(dugme(1), nullptr);
  EXPECT_EQ(dugme(1)->text(), QString::fromUtf8("Bağlan"));
  EXPECT_TRUE(dugme(1)->isEnabled());
  ekranKaydet(*ekran, QStringLiteral("parola-karti-yanlis"));

  // Typing there keeps what is typed; other changes of the service do not wipe it.
  QTest::keyClicks(ekran->parolaAlani(), QStringLiteral("X"));
  emit servis->degisti();
  olaylariIsle();
  EXPECT_EQ(ekran->parolaAlani()->text(), QStringLiteral("X"));
}

TEST_F(ParolaKartiTesti, KilitSaniyeleriGeriSayarSifirdaDenemeAcilir) {
  servis->parolaHatasi = QString::fromUtf8("Parola hatalı.");
  // The lock-out ends 30 s after the clock's current value, so the first text reads 30. The field
  // stays visible while button 1 is disabled.
  servis->kilitBitisi = saat.us + 30'000'000;
  durum(D::parolaGerekli);
  const auto metin = [](int sn) {
    return QString::fromUtf8("Çok fazla hatalı parola denemesi. %1 saniye sonra yeniden deneyin.").arg(sn);
  };
  EXPECT_EQ(ekran->kartHatasi()->text(), metin(30));
  EXPECT_FALSE(dugme(1)->isEnabled());
  EXPECT_TRUE(ekran->parolaAlani()->isVisible());
  ekranKaydet(*ekran, QStringLiteral("parola-karti-kilit"));

  // The card's own timer follows the clock.
  saat.us += 10'400'000;
  EXPECT_TRUE(bekle([&] { return ekran->kartHatasi()->text() == metin(20); }, 2000)) << ekran->kartHatasi()->text().toStdString();
  EXPECT_FALSE(dugme(1)->isEnabled());
  saat.us += 19'500'000;
  ekran->_kilitDenetle();
  EXPECT_EQ(ekran->kartHatasi()->text(), metin(1));

  // At zero the card lets the user try again.
  saat.us += 200'000;
  EXPECT_TRUE(bekle([&] { return dugme(1)->isEnabled(); }, 2000));
  EXPECT_EQ(ekran->kartHatasi()->text(), QString::fromUtf8("Parola hatalı."));
}

// Here the lock-out arrives in the hata state. The countdown replaces kartMetni, and once the full
// 120 s have passed the error line is hidden.
TEST_F(ParolaKartiTesti, KilitliIlkIstekteTekrarDeneBekler) {
  // The lock-out met at the first request: the failure card counts down instead of the fixed text.
  servis->mesaj = QString::fromUtf8("Çok fazla hatalı parola denemesi. 120 saniye sonra yeniden deneyin.");
  servis->kilitBitisi = saat.us + 120'000'000;
  durum(D::hata);
  EXPECT_FALSE(ekran->kartMetni()->isVisible());
  EXPECT_EQ(ekran->kartHatasi()->text(),
            QString::fromUtf8("Çok fazla hatalı parola denemesi. 120 saniye sonra yeniden deneyin."));
  ASSERT_NE(dugme(1), nullptr);
  EXPECT_EQ(dugme(1)->text(), QStringLiteral("Tekrar dene"));
  EXPECT_FALSE(dugme(1)->isEnabled());
  EXPECT_TRUE(dugme(0)->isEnabled());  // closing never waits
  saat.us += 120'000'000;
  ekran->_kilitDenetle();
  EXPECT_TRUE(dugme(1)->isEnabled());
  EXPECT_FALSE(ekran->kartHatasi()->isVisible());
}

// Escape on the password card must act like a click on dugme(0) ("Vazgeç"), whether focus is in
// the field or on button 1.
TEST_F(ParolaKartiTesti, EscapeParolaKartindaVazgecer) {
  durum(D::parolaGerekli);
  ASSERT_TRUE(bekle([&] { return odakParolada(); }, 2000));
  ASSERT_NE(dugme(0), nullptr);
  EXPECT_EQ(dugme(0)->text(), QString::fromUtf8("Vazgeç"));
  QSignalSpy vazgec(dugme(0), &QPushButton::clicked);
  QTest::keyClick(ekran->parolaAlani(), Qt::Key_Escape);
  olaylariIsle();
  EXPECT_EQ(vazgec.count(), 1);

  // With the focus elsewhere on the card, too.
  dugme(1)->setFocus();
  QTest::keyClick(dugme(1), Qt::Key_Escape);
  olaylariIsle();
  EXPECT_EQ(vazgec.count(), 2);

  // Other cards are left alone by Escape.
  durum(D::onayBekleniyor);
  QSignalSpy bekleyenVazgec(dugme(0), &QPushButton::clicked);
  QTest::keyClick(ekran.get(), Qt::Key_Escape);
  olaylariIsle();
  EXPECT_EQ(bekleyenVazgec.count(), 0);
}

}  // namespace
