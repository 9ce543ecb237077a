// The strip's answer to a request for administrator rights: "İzin ver" is
// offered only where this host can restart itself so, and pressing it hands
// the password over and starts this program again through pkexec (a stand-in
// here); refused, the user sees why and the session goes on; allowed, the
// session ends and the process makes way with exit code 10.
#include "ArayuzOrtami.h"
#include "SahtePkexec.h"
#include "arayuz/OturumSeridi.h"
#include "cekirdek/HataKancalari.h"
#include "platform/Yukseltme.h"

#include <QPushButton>

namespace {

class SeritYukseltme : public ArayuzTesti {
 protected:
  void SetUp() override {
    ArayuzTesti::SetUp();
    host->surecBitir = [this](int kod) { cikisKodlari.push_back(kod); };
  }
  // A session with a pending elevation request, and the strip showing it.
  std::unique_ptr<OturumSeridi> seritAc() {
    AktifOturum o;
    o.oturum = QStringLiteral("o1");
    o.istemciAdi = QStringLiteral("Zeynep Kaya");
    o.bagli = true;
    host->oturumAc(o);
    auto s = std::make_unique<OturumSeridi>(*host);
    s->setFixedSize(560, 180);
    s->show();
    host->oturum()->yukseltmeIsteyen = QStringLiteral("Zeynep Kaya");
    host->notifyListeners();
    olaylariIsle();
    return s;
  }
  QString devirDosyasi() const { return ayarlar->veriKlasoru + QStringLiteral("/parola-devri.bin"); }
  std::vector<int> cikisKodlari;
};

TEST_F(SeritYukseltme, PkexecYokkenIzinVerKapali) {
  SahtePkexec yok(SahtePkexec::Davranis::yok);
  auto s = seritAc();
  EXPECT_EQ(s->istenenYukseklik(), 180);
  EXPECT_TRUE(s->istekSatiri()->reddetDugmesi()->isEnabled());
  EXPECT_FALSE(s->istekSatiri()->izinVerDugmesi()->isEnabled());
}

TEST_F(SeritYukseltme, ReddedilinceOturumSurerVeNedeniGorunur) {
  SahtePkexec pkexec(SahtePkexec::Davranis::reddet, 200);
  auto s = seritAc();
  const QString parola = host->parola;
  ASSERT_TRUE(s->istekSatiri()->izinVerDugmesi()->isEnabled());
  s->istekSatiri()->izinVerDugmesi()->click();
  // The request is answered at once; the strip shrinks back.
  EXPECT_FALSE(host->oturum()->yukseltmeIsteyen.has_value());
  // A second restart while the prompt is open asks nothing more.
  HataKancalari::arkaplanda(host->yukselt());
  ASSERT_TRUE(bekle([&] { return host->mesaj.has_value(); }, 10000));
  EXPECT_EQ(pkexec.cagriSayisi(), 1);
  EXPECT_EQ(*host->mesaj, QString::fromUtf8("Yönetici izni verilmedi."));
  olaylariIsle();
  EXPECT_EQ(s->istenenYukseklik(), 40);
  // pkexec was asked to start this program with the run's own arguments.
  const auto verilen = pkexec.argumanlar();
  ASSERT_TRUE(verilen.has_value());
  const qsizetype program = verilen->indexOf(QCoreApplication::applicationFilePath());
  ASSERT_GT(program, 0);
  EXPECT_EQ(verilen->mid(program + 1), ayarlar->argumanlar);
  // Nothing else changed: the session, the password; no hand-over is left behind.
  EXPECT_TRUE(host->aktifOturum.has_value());
  EXPECT_EQ(host->parola, parola);
  EXPECT_FALSE(QFile::exists(devirDosyasi()));
  EXPECT_TRUE(cikisKodlari.empty());
}

TEST_F(SeritYukseltme, IzinVerilinceParolaDevredilirVeSurecYerVerir) {
  SahtePkexec pkexec(SahtePkexec::Davranis::bitti, 200);
  auto s = seritAc();
  const QString parola = host->parola;
  s->istekSatiri()->izinVerDugmesi()->click();
  ASSERT_TRUE(bekle([&] { return !cikisKodlari.empty(); }, 10000));
  EXPECT_EQ(cikisKodlari, std::vector<int>{10});
  EXPECT_EQ(pkexec.cagriSayisi(), 1);
  // The session is over here; the new copy finds the password that was shown.
  EXPECT_FALSE(host->aktifOturum.has_value());
  EXPECT_EQ(host->oturum(), nullptr);
  ASSERT_TRUE(QFile::exists(devirDosyasi()));
  EXPECT_EQ(bitir(Yukseltme::devredilenParola(ayarlar->veriKlasoru)), parola);
}

}  // namespace
