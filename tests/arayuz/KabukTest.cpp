#include "KabukOrtami.h"
#include "arayuz/Bildirim.h"
#include "arayuz/BuCihazKarti.h"
#include "arayuz/GoruntuleyiciEkrani.h"
#include "arayuz/kabuk/GirisPaneli.h"
#include "arayuz/kabuk/KabukParcalari.h"
#include "arayuz/kabuk/UygulamaKabugu.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "hesap/YerelFavoriler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

using Sayfa = UygulamaKabugu::Sayfa;

class KabukTesti : public ArayuzTesti {
 protected:
  void SetUp() override {
    ArayuzTesti::SetUp();
    kabuk = std::make_unique<UygulamaKabugu>(servisler->servisler(), QList<QWidget*>{});
    kabuk->resize(1180, 860);
    kabuk->show();
    ASSERT_TRUE(bekle([&] { return servisler->hesap.hazir; }, 5000));
    olaylariIsle();
  }
  void TearDown() override {
    kabuk.reset();
    ArayuzTesti::TearDown();
  }
  HesapServisi& hesap() { return servisler->hesap; }
  void hesapDegisti() {
    hesap().notifyListeners();
    olaylariIsle();
  }
  void girisYap() {
    hesap().oturum = oturumOrnegi();
    hesapDegisti();
  }
  QString bildirim() {
    QLabel* b = Bildirim::gorunen(kabuk.get());
    return b ? b->text() : QString();
  }
  std::unique_ptr<UygulamaKabugu> kabuk;
};

TEST(KabukIzgara, SutunSayisiGenisligeGore) {
  struct Durum {
    double genislik;
    int sutun;
  };
  for (const Durum d : {Durum{210, 1}, Durum{225, 1}, Durum{468, 2}, Durum{694, 3}, Durum{1600, 6}, Durum{3000, 6}}) {
    const auto o = UygulamaKabugu::izgaraOlcusu(d.genislik);
    EXPECT_EQ(o.sutun, d.sutun) << d.genislik;
    EXPECT_DOUBLE_EQ(o.kartGenisligi * o.sutun + (o.sutun - 1) * 16, d.genislik) << d.genislik;
    EXPECT_DOUBLE_EQ(o.kartYuksekligi, 0.64 * o.kartGenisligi);
  }
}

TEST(KabukIzgara, KartlarSiraylaSarilir) {
  QList<QWidget*> kartlar;
  for (int i = 0; i < 7; ++i) kartlar << new QWidget;
  Izgara izgara(kartlar);
  izgara.resize(468, izgara.heightForWidth(468));
  izgara.show();
  // Two columns of 226: four rows, 16 apart.
  EXPECT_EQ(izgara.heightForWidth(468), qCeil(4 * 0.64 * 226 + 3 * 16));
  EXPECT_EQ(kartlar[0]->geometry(), QRect(0, 0, 226, qRound(0.64 * 226)));
  EXPECT_EQ(kartlar[1]->geometry().left(), 226 + 16);
  EXPECT_EQ(kartlar[2]->geometry().top(), qRound(0.64 * 226 + 16));
  EXPECT_EQ(kartlar[6]->geometry().left(), 0);
}

TEST_F(KabukTesti, NumaraAlaniYalnizRakamVeBoslukAlir) {
  QLineEdit* alan = kabuk->numaraAlani();
  QTest::keyClicks(alan, QStringLiteral("123-456 ab789"));
  EXPECT_EQ(alan->text(), QStringLiteral("123456 789"));
  QTest::keyClicks(alan, QStringLiteral("0123"));
  EXPECT_EQ(alan->text(), QStringLiteral("123456 7890")) << "at most 11 characters";

  alan->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("987-654-321"));
  alan->paste();
  EXPECT_EQ(alan->text(), QStringLiteral("987654321")) << "a pasted dash is dropped";
}

TEST_F(KabukTesti, BaglanReddettiklerininHepsiBildirimOlur) {
  host->cihazNo = QStringLiteral("111222333");
  struct Durum {
    const char* ad;
    QString metin;
    std::function<void()> hazirla;
    QString beklenen;
  };
  const QList<Durum> durumlar = {
      {"sekiz hane", QStringLiteral("12345678"), [] {}, QStringLiteral("Cihaz numarası 9 haneli olmalı.")},
      {"harfler sayılmaz", QStringLiteral("12a345b678"), [] {}, QStringLiteral("Cihaz numarası 9 haneli olmalı.")},
      {"kendi numarası, çevrimdışı", QStringLiteral("111 222 333"), [&] { host->durum = HostDurum::baglantiYok; },
       QStringLiteral("Bu cihazın kendisine bağlanılamaz.")},
      {"sunucu yok", QStringLiteral("444 555 666"), [&] { host->durum = HostDurum::baglantiYok; },
       QStringLiteral("Sunucuya bağlanılmadan bağlantı başlatılamaz.")},
      {"tireli numara aynı yoldan", QStringLiteral("444-555-666"), [&] { host->durum = HostDurum::baglantiYok; },
       QStringLiteral("Sunucuya bağlanılmadan bağlantı başlatılamaz.")},
      {"gelen oturum", QStringLiteral("444555666"),
       [&] {
         host->durum = HostDurum::cevrimici;
         host->aktifOturum = AktifOturum{};
       },
       QStringLiteral("Bu cihaza bağlı bir oturum varken başka cihaza bağlanılamaz.")},
      {"bekleyen istek", QStringLiteral("444555666"),
       [&] {
         host->durum = HostDurum::cevrimici;
         host->istek = BaglantiIstegi{};
       },
       QStringLiteral("Bu cihaza bağlı bir oturum varken başka cihaza bağlanılamaz.")},
      {"açık bağlantı", QStringLiteral("444555666"),
       [&] {
         auto anahtar = std::make_shared<CihazKimligi::AnahtarCifti>();
         servisler->goruntuleyici.goruntuleyici = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                                       QStringLiteral("http://127.0.0.1:9"), QStringLiteral("0"));
       },
       QStringLiteral("Şu an başka bir bağlantı açık; önce onu bitirin.")},
  };
  for (const Durum& d : durumlar) {
    host->durum = HostDurum::baslatiliyor;
    host->aktifOturum.reset();
    host->istek.reset();
    d.hazirla();
    Bildirim::gizle(kabuk.get());
    kabuk->_baglan(d.metin);
    EXPECT_EQ(bildirim(), d.beklenen) << d.ad;
  }
  // The field's Enter and button use the same path.
  servisler->goruntuleyici.goruntuleyici.reset();
  host->aktifOturum.reset();
  host->istek.reset();
  Bildirim::gizle(kabuk.get());
  kabuk->numaraAlani()->setText(QStringLiteral("123"));
  kabuk->findChild<QPushButton*>(QStringLiteral("baglanDugmesi"))->click();
  EXPECT_EQ(bildirim(), QStringLiteral("Cihaz numarası 9 haneli olmalı."));
  EXPECT_EQ(kabuk->numaraAlani()->text(), QStringLiteral("123")) << "the field is not cleared";
}

TEST_F(KabukTesti, GirisVeCikistaSayfaDegisir) {
  // No stored session: the account service became ready, so the sign-in page shows.
  EXPECT_EQ(kabuk->sayfa(), Sayfa::giris);
  EXPECT_NE(kabuk->findChild<GirisPaneli*>(), nullptr);

  girisYap();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::son);
  kabuk->_girisYapildi();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::cihaz);
  EXPECT_EQ(kabuk->_gorunenSayfa(), Sayfa::cihaz);

  hesap().oturum.reset();
  hesapDegisti();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::giris);

  // A signed-out user who picked the devices page sees the sign-in page instead.
  kabuk->sayfaSec(Sayfa::cihaz);
  EXPECT_EQ(kabuk->_gorunenSayfa(), Sayfa::giris);
  kabuk->sayfaSec(Sayfa::favori);
  hesapDegisti();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::favori) << "no account change, no page change";
}

TEST(KabukSonlar, BirlestirilirTekilVeEnYeniOtuz) {
  const QDate gun(2026, 3, 2);
  const QList<SonOturum> hesaptan = {sonOturum(QStringLiteral("100000001"), QStringLiteral("Ofis"), 1,
                                               QDateTime(gun, QTime(10, 0)), true)};
  QList<YerelBaglanti> yerel = {{QStringLiteral("100000001"), QString(), 0, QDateTime(gun, QTime(9, 0))},
                                {QStringLiteral("100000002"), QStringLiteral("Ev"), 2, std::nullopt},
                                {QStringLiteral("100000003"), QString(), 0, QDateTime(gun, QTime(9, 30))}};
  auto l = UygulamaKabugu::sonlariBirlestir(hesaptan, yerel);
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0].no, QStringLiteral("100000001"));
  EXPECT_EQ(l[0].ad, QStringLiteral("Ofis"));
  EXPECT_EQ(*l[0].zaman, QDateTime(gun, QTime(10, 0)));
  EXPECT_EQ(l[1].no, QStringLiteral("100000003"));
  EXPECT_EQ(l[2].no, QStringLiteral("100000002")) << "no time counts as the year 2000";

  // A later item with a later time replaces the kept one.
  yerel[0].zaman = QDateTime(gun, QTime(11, 0));
  l = UygulamaKabugu::sonlariBirlestir(hesaptan, yerel);
  EXPECT_EQ(*l[0].zaman, QDateTime(gun, QTime(11, 0)));

  QList<YerelBaglanti> cok;
  for (int i = 0; i < 31; ++i)
    cok << YerelBaglanti{QStringLiteral("2000000%1").arg(i, 2, 10, QLatin1Char('0')), QString(), 0,
                         QDateTime(gun, QTime(0, 0)).addSecs(60 * i)};
  l = UygulamaKabugu::sonlariBirlestir({}, cok);
  ASSERT_EQ(l.size(), 30);
  EXPECT_EQ(l.first().no, QStringLiteral("200000030"));
  EXPECT_EQ(l.last().no, QStringLiteral("200000001")) << "the oldest is left out";
}

TEST_F(KabukTesti, AramalarOnceligeUyar) {
  const QDateTime an = QDateTime::currentDateTime();
  hesap().cihazlar = {cihaz(QStringLiteral("100000001"), QStringLiteral("Cihaz adı"), 2, false),
                      cihaz(QStringLiteral("100000004"), QString(), 0, true)};
  hesap().adresDefteri = {kayit(1, QStringLiteral("100000001"), QStringLiteral("Takma"), 3, true, false),
                          kayit(2, QStringLiteral("100000002"), QString(), 4, false, true),
                          kayit(3, QStringLiteral("100000004"), QString(), 3, false, false)};
  hesap().oturumlarim = {sonOturum(QStringLiteral("100000001"), QString(), 0, an, true),
                         sonOturum(QStringLiteral("100000003"), QString(), 0, an, true)};
  girisYap();
  // Name: entry, then device, then the default.
  EXPECT_EQ(kabuk->_ad(QStringLiteral("100000001")), QStringLiteral("Takma"));
  EXPECT_EQ(kabuk->_ad(QStringLiteral("100000002"), QStringLiteral("v")), QStringLiteral("v"));
  EXPECT_EQ(kabuk->_ad(QStringLiteral("100000009"), QStringLiteral("v")), QStringLiteral("v"));
  // Platform: device first when above 0, then the entry.
  EXPECT_EQ(kabuk->_platform(QStringLiteral("100000001")), 2);
  EXPECT_EQ(kabuk->_platform(QStringLiteral("100000004")), 3);
  EXPECT_EQ(kabuk->_platform(QStringLiteral("100000009"), 7), 7);
  // Online: device, entry, past session, unknown.
  EXPECT_EQ(kabuk->_cevrimici(QStringLiteral("100000001")), std::optional<bool>(false));
  EXPECT_EQ(kabuk->_cevrimici(QStringLiteral("100000002")), std::optional<bool>(false));
  EXPECT_EQ(kabuk->_cevrimici(QStringLiteral("100000003")), std::optional<bool>(true));
  EXPECT_EQ(kabuk->_cevrimici(QStringLiteral("100000009")), std::nullopt);
}

TEST_F(KabukTesti, FavorilerOturumaGore) {
  // Signed out: the local favourites.
  EXPECT_FALSE(kabuk->_favoriMi(QStringLiteral("100000005")));
  kabuk->_favoriDegistir(QStringLiteral("100000005"));
  ASSERT_TRUE(bekle([&] { return servisler->favoriler.iceriyor(QStringLiteral("100000005")); }, 3000));
  EXPECT_EQ(kabuk->_favoriler(), QStringList{QStringLiteral("100000005")});
  kabuk->sayfaSec(Sayfa::favori);
  ASSERT_NE(kabuk->findChild<CihazKarti*>(QStringLiteral("kart-100000005")), nullptr);
  kabuk->_favoriDegistir(QStringLiteral("100000005"));
  ASSERT_TRUE(bekle([&] { return !servisler->favoriler.iceriyor(QStringLiteral("100000005")); }, 3000));

  // Signed in: the address book's marks, in its order; the local list does not count.
  kabuk->_favoriDegistir(QStringLiteral("100000006"));
  ASSERT_TRUE(bekle([&] { return servisler->favoriler.iceriyor(QStringLiteral("100000006")); }, 3000));
  hesap().adresDefteri = {kayit(1, QStringLiteral("100000002"), QString(), 0, false, true),
                          kayit(2, QStringLiteral("100000003"), QString(), 0, false, false),
                          kayit(3, QStringLiteral("100000001"), QString(), 0, false, true)};
  girisYap();
  EXPECT_EQ(kabuk->_favoriler(), (QStringList{QStringLiteral("100000002"), QStringLiteral("100000001")}));
  EXPECT_FALSE(kabuk->_favoriMi(QStringLiteral("100000006")));
  EXPECT_TRUE(kabuk->_favoriMi(QStringLiteral("100000002")));
  // The portal is not reachable here: its failure text comes back as a notice.
  Bildirim::gizle(kabuk.get());
  kabuk->_favoriDegistir(QStringLiteral("100000003"));
  ASSERT_TRUE(bekle([&] { return !bildirim().isEmpty(); }, 8000));
  EXPECT_TRUE(servisler->favoriler.iceriyor(QStringLiteral("100000006")));
  EXPECT_FALSE(servisler->favoriler.iceriyor(QStringLiteral("100000003")));
}

TEST_F(KabukTesti, KartEylemleriSirasi) {
  const auto etiketler = [&](const QString& no) {
    QStringList l;
    for (const KartEylemi& e : kabuk->_kartEylemleri(no)) l << e.etiket + (e.tehlikeli ? QStringLiteral("!") : QString());
    return l;
  };
  EXPECT_EQ(etiketler(QStringLiteral("100000001")),
            (QStringList{QStringLiteral("Bağlan"), QStringLiteral("Numarayı kopyala")}));
  hesap().adresDefteri = {kayit(7, QStringLiteral("100000002"), QStringLiteral("Muhasebe"), 1, false, false)};
  girisYap();
  EXPECT_EQ(etiketler(QStringLiteral("100000001")),
            (QStringList{QStringLiteral("Bağlan"), QStringLiteral("Numarayı kopyala"), QStringLiteral("Adres defterine ekle")}));
  EXPECT_EQ(etiketler(QStringLiteral("100000002")),
            (QStringList{QStringLiteral("Bağlan"), QStringLiteral("Numarayı kopyala"), QStringLiteral("Düzenle"),
                         QStringLiteral("Adres defterinden sil!")}));

  const auto eylemler = kabuk->_kartEylemleri(QStringLiteral("100000001"));
  eylemler[1].eylem();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("100000001"));
  eylemler[2].eylem();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::adres);
  ASSERT_TRUE(kabuk->adresIstegi().has_value());
  EXPECT_EQ(kabuk->adresIstegi()->first, std::optional<QString>(QStringLiteral("100000001")));
  kabuk->_kartEylemleri(QStringLiteral("100000002"))[2].eylem();
  ASSERT_TRUE(kabuk->adresIstegi()->second.has_value());
  EXPECT_EQ(kabuk->adresIstegi()->second->id, 7);
  // Choosing a tab drops the form request.
  kabuk->sayfaSec(Sayfa::son);
  EXPECT_FALSE(kabuk->adresIstegi().has_value());
}

TEST_F(KabukTesti, SekmelerVeRozetler) {
  auto sayilar = [&] {
    QMap<int, int> m;
    for (Sekme* s : kabuk->sekmeler()->sekmeler()) m[s->objectName().section('-', 1).toInt()] = s->sayi();
    return m;
  };
  // Signed out: sign-in, recents, favourites, settings.
  EXPECT_EQ(sayilar().keys(), (QList<int>{int(Sayfa::giris), int(Sayfa::son), int(Sayfa::favori), int(Sayfa::ayarlar)}));
  EXPECT_EQ(kabuk->sekmeler()->yenileDugmesi(), nullptr);
  hesap().cihazlar = {cihaz(QStringLiteral("100000001"), QString(), 1, true), cihaz(QStringLiteral("100000002"), QString(), 1, true)};
  hesap().adresDefteri = {kayit(1, QStringLiteral("100000002"), QString(), 0, false, true)};
  kabuk->yerelSonlariAyarla({{QStringLiteral("100000009"), QString(), 0, std::nullopt}});
  girisYap();
  const auto m = sayilar();
  EXPECT_EQ(m.keys(), (QList<int>{int(Sayfa::son), int(Sayfa::favori), int(Sayfa::cihaz), int(Sayfa::adres), int(Sayfa::ayarlar)}));
  EXPECT_EQ(m[int(Sayfa::son)], 1);
  EXPECT_EQ(m[int(Sayfa::favori)], 1);
  EXPECT_EQ(m[int(Sayfa::cihaz)], 2);
  EXPECT_EQ(m[int(Sayfa::adres)], 1);
  EXPECT_NE(kabuk->sekmeler()->yenileDugmesi(), nullptr);

  // This device's own number is a plain card without actions or star.
  host->cihazNo = QStringLiteral("100000001");
  kabuk->sekmeler()->sekme(int(Sayfa::cihaz))->click();
  olaylariIsle();
  auto* kendi = kabuk->findChild<CihazKarti*>(QStringLiteral("kart-100000001"));
  ASSERT_NE(kendi, nullptr);
  EXPECT_EQ(kendi->yildizDugmesi(), nullptr);
  EXPECT_EQ(kendi->menuDugmesi(), nullptr);
  EXPECT_EQ(kendi->ikinciSatir(), QStringLiteral("Bu cihaz"));
  auto* diger = kabuk->findChild<CihazKarti*>(QStringLiteral("kart-100000002"));
  ASSERT_NE(diger, nullptr);
  EXPECT_NE(diger->yildizDugmesi(), nullptr);
}

TEST_F(KabukTesti, GoruntuleyiciKatmaniVeSekmeSeridi) {
  EXPECT_TRUE(kabuk->sekmeSeridi()->isHidden());
  auto anahtar = std::make_shared<CihazKimligi::AnahtarCifti>();
  servisler->goruntuleyici.goruntuleyici = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("0"));
  servisler->goruntuleyici.goruntuleyici->cihazNo = QStringLiteral("444555666");
  host->notifyListeners();
  olaylariIsle();
  // A new connection brings its tab to the front.
  EXPECT_TRUE(kabuk->goruntuleyiciSecili());
  EXPECT_TRUE(kabuk->sekmeSeridi()->isVisible());
  ASSERT_NE(kabuk->goruntuleyiciEkrani(), nullptr);
  EXPECT_TRUE(kabuk->goruntuleyiciEkrani()->isVisible());
  EXPECT_EQ(kabuk->sekmeSeridi()->uzakSekmesi()->text(), QStringLiteral("444 555 666"));
  EXPECT_EQ(kabuk->sekmeSeridi()->kapatDugmesi()->toolTip(), QStringLiteral("Bağlantıyı bitir"));

  kabuk->sekmeSeridi()->evSekmesi()->click();
  EXPECT_FALSE(kabuk->goruntuleyiciSecili());
  EXPECT_TRUE(kabuk->anaGorunum()->isVisible());
  EXPECT_FALSE(kabuk->goruntuleyiciEkrani()->isVisible());

  // Full screen shows the viewer without the strip, whatever tab was chosen.
  servisler->goruntuleyici.goruntuleyici->durum = GoruntuleyiciDurum::bagli;  // the viewer leaves full screen without a picture
  servisler->goruntuleyici.goruntuleyici->tamEkran = true;
  emit servisler->goruntuleyici.goruntuleyici->degisti();
  olaylariIsle();
  EXPECT_TRUE(kabuk->sekmeSeridi()->isHidden());
  EXPECT_TRUE(kabuk->goruntuleyiciEkrani()->isVisible());

  servisler->goruntuleyici.goruntuleyici.reset();
  host->notifyListeners();
  olaylariIsle();
  EXPECT_TRUE(kabuk->sekmeSeridi()->isHidden());
  EXPECT_EQ(kabuk->goruntuleyiciEkrani(), nullptr);
  EXPECT_TRUE(kabuk->anaGorunum()->isVisible());
}

TEST_F(KabukTesti, BosSayfaMetinleri) {
  kabuk->sayfaSec(Sayfa::son);
  auto* bos = kabuk->findChild<Bos*>();
  ASSERT_NE(bos, nullptr);
  EXPECT_EQ(bos->metin(), QStringLiteral("Henüz bir cihaza bağlanmadınız. Üstteki alana karşı tarafın numarasını yazın."));
  kabuk->sayfaSec(Sayfa::favori);
  olaylariIsle();
  bos = kabuk->findChild<Bos*>();
  ASSERT_NE(bos, nullptr);
  EXPECT_EQ(bos->metin(), QStringLiteral("Kartlardaki yıldıza basarak cihazları favorilere ekleyin."));
}

// --- screenshots

void ornekVeri(UygulamaServisleri& servisler, UygulamaKabugu& kabuk) {
  HostServisi& host = servisler.host;
  host.cihazNo = QStringLiteral("482913675");
  host.parola = QStringLiteral("k7m2p9");
  host.durum = HostDurum::cevrimici;
  const QDateTime an = QDateTime::currentDateTime();
  HesapServisi& h = servisler.hesap;
  h.cihazlar = {cihaz(QStringLiteral("482913675"), QStringLiteral("Bu dizüstü"), 2, true),
                cihaz(QStringLiteral("731204588"), QStringLiteral("Ofis bilgisayarı"), 1, true),
                cihaz(QStringLiteral("905118342"), QStringLiteral("Annemin telefonu"), 3, false)};
  h.adresDefteri = {kayit(1, QStringLiteral("731204588"), QStringLiteral("Ofis bilgisayarı"), 1, true, true),
                    kayit(2, QStringLiteral("260775194"), QStringLiteral("Muhasebe"), 1, false, true)};
  h.oturumlarim = {sonOturum(QStringLiteral("731204588"), QStringLiteral("OFIS-PC"), 1, an.addSecs(-300), true),
                   sonOturum(QStringLiteral("260775194"), QString(), 1, an.addSecs(-3 * 3600), false),
                   sonOturum(QStringLiteral("118406227"), QStringLiteral("Depo"), 4, an.addDays(-2), false)};
  h.planAd = QStringLiteral("Pro");
  kabuk.yerelSonlariAyarla({{QStringLiteral("559301846"), QString(), 0, an.addDays(-45)},
                            {QStringLiteral("640027913"), QStringLiteral("Ev sunucusu"), 5, an.addSecs(-20)}});
  h.oturum = oturumOrnegi();
  h.notifyListeners();
  host.notifyListeners();
}

struct EkranDurumu {
  const char* ad;
  const char* dil;
  bool koyu;
};

class KabukEkranTesti : public ArayuzTesti, public ::testing::WithParamInterface<EkranDurumu> {};

TEST_P(KabukEkranTesti, EkranGoruntusu) {
  const EkranDurumu d = GetParam();
  Dil::yukleHemen(QString::fromLatin1(d.dil));
  QGuiApplication::setLayoutDirection(Dil::locale().textDirection());
  if (d.koyu) {
    qApp->setPalette(ZelvanoTema::koyu());
    qApp->setStyleSheet(ZelvanoTema::stilSayfasi(true));
  }
  struct KoyuGeriAl {
    ~KoyuGeriAl() { ZelvanoTema::uygula(*qApp); }
  } geriAl;
  // Painted widgets read the theme flag: set it through the test hook.
  ZelvanoTema::etkinKoyuAyarla(d.koyu);
  auto kabuk = std::make_unique<UygulamaKabugu>(servisler->servisler(), QList<QWidget*>{});
  kabuk->setLayoutDirection(Dil::locale().textDirection());
  kabuk->resize(1180, 900);
  kabuk->show();
  ASSERT_TRUE(bekle([&] { return servisler->hesap.hazir; }, 5000));
  ornekVeri(*servisler, *kabuk);
  kabuk->sayfaSec(UygulamaKabugu::Sayfa::son);
  olaylariIsle();
  QTest::qWait(50);
  kabukEkranKaydet(*kabuk, QString::fromLatin1(d.ad));
  EXPECT_NE(kabuk->findChild<CihazKarti*>(QStringLiteral("kart-731204588")), nullptr);
  ZelvanoTema::etkinKoyuAyarla(false);
  kabuk.reset();
  servisler->hesap.oturum.reset();
  Dil::yukleHemen(QStringLiteral("tr"));
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Kabuk, KabukEkranTesti,
                         ::testing::Values(EkranDurumu{"kabuk-acik-tr", "tr", false}, EkranDurumu{"kabuk-koyu-tr", "tr", true},
                                           EkranDurumu{"kabuk-acik-ar", "ar", false}, EkranDurumu{"kabuk-koyu-ar", "ar", true}),
                         [](const auto& i) {
                           std::string s = i.param.ad;
                           for (char& c : s)
                             if (c == '-') c = '_';
                           return s;
                         });

TEST_F(KabukTesti, GirisSayfasiEkranGoruntusu) {
  host->cihazNo = QStringLiteral("482913675");
  host->parola = QStringLiteral("k7m2p9");
  host->notifyListeners();
  olaylariIsle();
  QTest::qWait(50);
  olaylariIsle();
  kabukEkranKaydet(*kabuk, QStringLiteral("kabuk-giris"));
  auto* panel = kabuk->findChild<GirisPaneli*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->genis());
}

}  // namespace
