// Hundreds of connection attempts between one host and one viewer in this
// process, through the real reference server: cancel at the password card,
// wrong password, right password then end from either side, refusal, and an
// immediate new attempt each time. Every attempt must get its password
// question, or a refusal, within a few seconds.
#include "GeciciOrtam.h"
#include "GecikmeliVekil.h"
#include "ReferansSunucu.h"
#include "UygulamaServisleri.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "hesap/HesapServisi.h"
#include "host/HostServisi.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <random>

namespace {

using D = GoruntuleyiciDurum;

// Limits a real server keeps against guessing would stop a loop of this size
// long before it ends; the loop is about routing, not about those limits.
const QByteArray sunucuAyari =
    R"({"istekSiniriDakika": 100000, "kimlikEsigi": 100000, "adresEsigi": 100000, "hedefEsigi": 100000,
        "raporSiniriDakika": 100000})";

// A password no host ever makes: its alphabet has no O.
const QString yanlisParola = QStringLiteral("OOOOOO");

enum class Tur { vazgec, yanlis, izleyiciBitirir, hostBitirir, hostReddeder, tekrarDene, ikisiBirden, kabulVeVazgec };
const char* turAdi(Tur t) {
  switch (t) {
    case Tur::vazgec: return "vazgec";
    case Tur::yanlis: return "yanlis";
    case Tur::izleyiciBitirir: return "izleyiciBitirir";
    case Tur::hostBitirir: return "hostBitirir";
    case Tur::hostReddeder: return "hostReddeder";
    case Tur::tekrarDene: return "tekrarDene";
    case Tur::ikisiBirden: return "ikisiBirden";
    case Tur::kabulVeVazgec: return "kabulVeVazgec";
  }
  return "?";
}

class IstekDongusuTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ReferansSunucu sunucu{sunucuAyari};
  std::vector<std::unique_ptr<Ayarlar>> ayarlar;
  // The host reaches the server across a network with some delay, as hosts
  // do: what it sends and receives is not in the same instant as the viewer's.
  GecikmeliVekil hostAgi{quint16(sunucu.adres().section(QLatin1Char(':'), -1).toUInt()), 15};
  std::unique_ptr<HostServisi> host;
  std::unique_ptr<UygulamaServisleri> izleyen;

  void SetUp() override {
    Dil::yukleHemen(QString("tr"));
    ayarlar.push_back(bitir(Ayarlar::yukle({"--veri=" + ortam.yol("host"), "--sunucu=" + hostAgi.adres(),
                                            "--kvkk-otomatik", "--tani-gunlugu=" + ortam.yol("host-tani.log")})));
    host = std::make_unique<HostServisi>(*ayarlar.back());
    ayarlar.push_back(
        bitir(Ayarlar::yukle({"--veri=" + ortam.yol("izleyen"), "--sunucu=" + sunucu.adres(), "--kvkk-otomatik"})));
    izleyen = std::make_unique<UygulamaServisleri>(*ayarlar.back());
    HataKancalari::arkaplanda(host->baslat());
    HataKancalari::arkaplanda(izleyen->host.baslat());
    ASSERT_TRUE(bekle([&] { return host->durum == HostDurum::cevrimici && izleyen->host.durum == HostDurum::cevrimici; },
                      20000));
  }
  void TearDown() override {
    if (izleyen) bitir(izleyen->goruntuleyici.kapat());
    izleyen.reset();
    host.reset();
  }

  GoruntuleyiciServisi* g() const { return izleyen->goruntuleyici.goruntuleyici.get(); }
  static bool son(D d) { return d == D::bitti || d == D::hata; }

  struct Sonuc {
    int deneme = 0;
    int kayip = 0;      // no question and no refusal in time
    int mesgul = 0;     // refused as busy right after the previous attempt
    int reddedilen = 0;  // any other refusal or failure before the question
    int bagli = 0;       // sessions whose picture ran before they ended
    int hesapli = 0;     // attempts made with the account's token
    QStringList ayrinti;
  };

  // Waits until the host has neither a request nor a session (what the next
  // attempt would be refused for otherwise is counted, not hidden).
  bool hostBos(int ms = 5000) {
    return bekle([&] { return !host->istek && !host->aktifOturum; }, ms);
  }

  // One loop of `n` attempts; the random mix is the same for the same seed.
  Sonuc dongu(int n, unsigned tohum) {
    Sonuc s;
    std::mt19937 rnd(tohum);
    const auto kucukBekleme = [&] {
      const int ms = std::uniform_int_distribution<int>(0, 3)(rnd) == 0 ? std::uniform_int_distribution<int>(1, 30)(rnd) : 0;
      if (ms) bekle([] { return false; }, ms);
    };
    // Closing as the card's buttons do: without waiting for the old viewer to
    // finish (the next attempt may start at once), or, for the loop's own
    // recovery, waiting for it.
    const auto kapat = [&] {
      if (std::uniform_int_distribution<int>(0, 1)(rnd) == 0)
        HataKancalari::arkaplanda(izleyen->goruntuleyici.kapat());
      else
        bitir(izleyen->goruntuleyici.kapat());
    };
    Tur onceki = Tur::vazgec;
    // Each lost request costs its whole wait: a loop that keeps losing stops early.
    for (int i = 0; i < n && s.kayip < 10; ++i) {
      const Tur tur = static_cast<Tur>(std::uniform_int_distribution<int>(0, 7)(rnd));
      ++s.deneme;
      if (!izleyen->goruntuleyici.goruntuleyici)
        HataKancalari::arkaplanda(izleyen->goruntuleyici.uzakBaglan(*host->cihazNo, QString()));
      // The question, or a refusal, within a few seconds.
      const bool yanit = bekle([&] { return g() && (g()->durum == D::parolaGerekli || son(g()->durum)); }, 5000);
      if (!yanit) {
        ++s.kayip;
        s.ayrinti << QStringLiteral("#%1 after %2: no question (viewer %3, host request %4, session %5)")
                         .arg(i)
                         .arg(turAdi(onceki))
                         .arg(g() ? goruntuleyiciDurumAdi(g()->durum) : QStringLiteral("-"))
                         .arg(host->istek ? host->istek->oturumKimligi : QStringLiteral("-"))
                         .arg(host->aktifOturum ? host->aktifOturum->oturum : QStringLiteral("-"));
        bitir(izleyen->goruntuleyici.kapat());
        hostBos();
        onceki = tur;
        continue;
      }
      if (g()->durum != D::parolaGerekli) {
        const QString m = g()->mesaj.value_or(QString());
        if (m == QString::fromUtf8("Karşı taraf şu an başka bir oturumda."))
          ++s.mesgul;
        else
          ++s.reddedilen;
        s.ayrinti << QStringLiteral("#%1 after %2: refused: %3").arg(i).arg(turAdi(onceki), m);
        bitir(izleyen->goruntuleyici.kapat());
        hostBos();
        onceki = tur;
        continue;
      }
      s.hesapli += g()->hesapli;
      kucukBekleme();
      switch (tur) {
        case Tur::vazgec:
          kapat();
          break;
        case Tur::tekrarDene: {
          // "Tekrar dene" on the card: the viewer closes and a new one starts at once.
          const QString no = g()->cihazNo;
          kapat();
          HataKancalari::arkaplanda(izleyen->goruntuleyici.uzakBaglan(no, QString()));
          break;
        }
        case Tur::yanlis: {
          bitir(g()->parolaGonder(yanlisParola));
          // Refused: the card again (with its error line), or the end of this viewer.
          if (!bekle([&] { return g() && (son(g()->durum) || g()->durum == D::parolaGerekli); }, 5000)) {
            ++s.kayip;
            s.ayrinti << QStringLiteral("#%1 after %2: wrong password not answered").arg(i).arg(turAdi(onceki));
          }
          kucukBekleme();
          // Typed again on the same card: a new request, which must be answered too.
          if (g() && g()->durum == D::parolaGerekli && std::uniform_int_distribution<int>(0, 1)(rnd) == 0) {
            ++s.deneme;
            bitir(g()->parolaGonder(host->parola));
            if (!bekle([&] { return (host->istek && host->istek->dogrulandi) || (g() && son(g()->durum)); }, 5000)) {
              ++s.kayip;
              s.ayrinti << QStringLiteral("#%1: password typed again not answered (viewer %2)")
                               .arg(i)
                               .arg(g() ? goruntuleyiciDurumAdi(g()->durum) : QStringLiteral("-"));
            } else if (host->istek) {
              bitir(host->reddet());
            }
          }
          kapat();
          break;
        }
        case Tur::izleyiciBitirir:
        case Tur::hostBitirir:
        case Tur::ikisiBirden:
        case Tur::kabulVeVazgec:
        case Tur::hostReddeder: {
          const QString parola = host->parola;
          bitir(g()->parolaGonder(parola));
          if (!bekle([&] { return (host->istek && host->istek->dogrulandi) || (g() && son(g()->durum)); }, 5000)) {
            ++s.kayip;
            s.ayrinti << QStringLiteral("#%1 after %2: right password not answered (viewer %3)")
                             .arg(i)
                             .arg(turAdi(onceki))
                             .arg(g() ? goruntuleyiciDurumAdi(g()->durum) : QStringLiteral("-"));
            kapat();
            break;
          }
          if (!host->istek) {
            kapat();
            break;
          }
          kucukBekleme();
          if (tur == Tur::kabulVeVazgec) {
            // The local user accepts just as the viewer gives up.
            HataKancalari::arkaplanda(host->kabulEt());
            kapat();
            break;
          }
          if (tur == Tur::hostReddeder) {
            bitir(host->reddet());
            bekle([&] { return g() && son(g()->durum); }, 5000);
            kapat();
            break;
          }
          // The local user accepts on the card.
          HataKancalari::arkaplanda(host->kabulEt());
          bekle([&] { return g() && (g()->durum == D::kuruluyor || g()->durum == D::bagli || son(g()->durum)); }, 5000);
          // Most end while the picture is still being set up, a third once it runs.
          if (std::uniform_int_distribution<int>(0, 2)(rnd) == 0) {
            bekle([&] { return g() && (g()->durum == D::bagli || son(g()->durum)); }, 8000);
            if (g() && g()->durum == D::bagli) ++s.bagli;
          }
          kucukBekleme();
          if (tur == Tur::hostBitirir && host->aktifOturum) bitir(host->oturumuBitir());
          // Both users end it in the same moment.
          if (tur == Tur::ikisiBirden && host->aktifOturum) HataKancalari::arkaplanda(host->oturumuBitir());
          kapat();
          break;
        }
      }
      onceki = tur;
    }
    bitir(izleyen->goruntuleyici.kapat());
    return s;
  }

  static std::string rapor(const Sonuc& s) {
    return QStringLiteral("%1 attempts (%6 sessions connected), %2 without question or refusal, %3 refused as busy, "
                          "%4 other refusals\n%5")
        .arg(s.deneme)
        .arg(s.kayip)
        .arg(s.mesgul)
        .arg(s.reddedilen)
        .arg(s.ayrinti.mid(0, 40).join(QLatin1Char('\n')))
        .arg(s.bagli)
        .toStdString();
  }
};

TEST_F(IstekDongusuTest, HesapsizIzleyiciHerIstegineYanitAlir) {
  QElapsedTimer sure;
  sure.start();
  const Sonuc s = dongu(150, 20260101);
  std::printf("signed out: %s\n(%lld ms)\n", rapor(s).c_str(), static_cast<long long>(sure.elapsed()));
  EXPECT_EQ(s.kayip, 0) << rapor(s);
  EXPECT_EQ(s.mesgul, 0) << rapor(s);
  EXPECT_EQ(s.reddedilen, 0) << rapor(s);
}

TEST_F(IstekDongusuTest, HesapliIzleyiciHerIstegineYanitAlir) {
  QByteArray cikti;
  ASSERT_EQ(sunucu.yonet({"hesap-ekle", "--eposta", "ayse@ornek.com", "--ad", "Ayşe"}, "Uzun-Parola-1\n", &cikti), 0)
      << cikti.toStdString();
  // The account is linked to the host too: the path of an account the host knows.
  ASSERT_EQ(sunucu.yonet({"cihaz-bagla", "--eposta", "ayse@ornek.com", "--numara", *host->cihazNo}, {}, &cikti), 0)
      << cikti.toStdString();
  ASSERT_EQ(bitir(izleyen->hesap.girisYap("ayse@ornek.com", "Uzun-Parola-1", false)), std::nullopt);
  QElapsedTimer sure;
  sure.start();
  const Sonuc s = dongu(150, 20260102);
  std::printf("signed in: %s\n(%lld ms)\n", rapor(s).c_str(), static_cast<long long>(sure.elapsed()));
  ASSERT_TRUE(g() == nullptr);
  // Every question was reached as the account, not as the device.
  EXPECT_GT(s.hesapli, 100);
  EXPECT_EQ(s.kayip, 0) << rapor(s);
  EXPECT_EQ(s.mesgul, 0) << rapor(s);
  EXPECT_EQ(s.reddedilen, 0) << rapor(s);
}

}  // namespace

