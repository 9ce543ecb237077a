#include "ArayuzOrtami.h"
#include "ZelvanoUygulamasi.h"
#include "arayuz/KvkkEkrani.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/JsonDosya.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

namespace {

const QString uzunMetin = [] {
  QString s;
  for (int i = 1; i <= 40; ++i)
    s += QStringLiteral("%1. Kişisel verileriniz, hizmetin sunulması amacıyla ve yalnız bu amaçla işlenir.\n").arg(i);
  return s;
}();

class KvkkEkraniTesti : public ArayuzTesti {
 protected:
  static QLabel* etiketi(QCheckBox* k) {
    // The wrapping label next to the box.
    for (auto* l : k->parentWidget()->findChildren<QLabel*>(QStringLiteral("kvkkIsaretMetni")))
      if (l->text() == k->accessibleName()) return l;
    return nullptr;
  }
};

TEST_F(KvkkEkraniTesti, HerMetneBirKartVeTureGoreEtiket) {
  host->kvkkBekleyenler = {kvkkMetni(7, 1, "Aydınlatma Metni", uzunMetin), kvkkMetni(9, 2, "Açık Rıza Metni", "Kısa."),
                           kvkkMetni(4, 3, "Pazarlama", "Kısa metin.")};
  KvkkEkrani e(*host);
  e.resize(900, 900);
  e.show();
  olaylariIsle();

  EXPECT_EQ(e.gosterilenler(), (QList<qint64>{7, 9, 4}));
  const auto kutular = e.isaretKutulari();
  ASSERT_EQ(kutular.size(), 3);
  const QString okudum = QString::fromUtf8("Aydınlatma metnini okudum, anladım.");
  const QString riza =
      QString::fromUtf8("Açık rıza veriyorum (isteğe bağlı; vermemeniz uygulamayı kullanmanızı engellemez).");
  const QString beklenen[] = {okudum, riza, riza};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kutular[i]->accessibleName(), beklenen[i]);
    ASSERT_NE(etiketi(kutular[i]), nullptr);
    EXPECT_FALSE(kutular[i]->isChecked());
    EXPECT_TRUE(kutular[i]->isEnabled());
  }
  const auto basliklar = e.findChildren<QLabel*>(QStringLiteral("kvkkMetinBasligi"));
  ASSERT_EQ(basliklar.size(), 3);
  EXPECT_EQ(basliklar[0]->text(), QString::fromUtf8("Aydınlatma Metni"));

  // Full text: selectable, never editable, at most 220 high with a scroll bar that is always there.
  const auto metinler = e.findChildren<QTextEdit*>(QStringLiteral("kvkkMetni"));
  ASSERT_EQ(metinler.size(), 3);
  EXPECT_EQ(metinler[0]->toPlainText(), uzunMetin);
  EXPECT_TRUE(metinler[0]->isReadOnly());
  EXPECT_TRUE(metinler[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_EQ(metinler[0]->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(metinler[0]->height(), 220);
  EXPECT_GT(metinler[0]->verticalScrollBar()->maximum(), 0);
  EXPECT_LT(metinler[1]->height(), 100);  // a short text takes only its own height

  // Texts of the screen itself.
  EXPECT_EQ(e.findChild<QLabel*>(QStringLiteral("kvkkBasligi"))->text(), QString::fromUtf8("Zelvano — Hoş geldiniz"));
  EXPECT_EQ(e.findChild<QLabel*>(QStringLiteral("kvkkHazir"))->text(), QString::fromUtf8("Zelvano kullanıma hazır."));
  EXPECT_EQ(e.findChild<QLabel*>(QStringLiteral("guvenlikBasligi"))->text(), QString::fromUtf8("Güvenli kullanım için"));
  EXPECT_EQ(e.findChildren<QLabel*>(QStringLiteral("guvenlikMaddesi")).size(), 3);
  EXPECT_EQ(e.devamDugmesi()->text(), QStringLiteral("Devam"));

  // The content is at most 640 wide and centred.
  QWidget* kart = kutular[0]->parentWidget();
  EXPECT_EQ(kart->width(), 640);
  const QPoint sol = kart->mapTo(&e, QPoint(0, 0));
  EXPECT_NEAR(sol.x(), e.width() - (sol.x() + kart->width()), 20);  // the scroll bar takes a little on one side
  ekranKaydet(e, "kvkk-ekrani");
}

struct DevamDurumu {
  std::vector<int> turler;
  std::vector<int> isaretlenen;  // indexes toggled in order
  bool beklenen;
};

void PrintTo(const DevamDurumu& d, std::ostream* os) {
  *os << "turler";
  for (int t : d.turler) *os << '_' << t;
  *os << "_isaret";
  for (int i : d.isaretlenen) *os << '_' << i;
}

class DevamEtkinligi : public KvkkEkraniTesti, public ::testing::WithParamInterface<DevamDurumu> {};

TEST_P(DevamEtkinligi, YalnizZorunlularSayilir) {
  const auto& d = GetParam();
  QList<KvkkMetni> l;
  for (size_t i = 0; i < d.turler.size(); ++i) l << kvkkMetni(qint64(i + 1), d.turler[i]);
  host->kvkkBekleyenler = l;
  KvkkEkrani e(*host);
  for (int i : d.isaretlenen) e.isaretKutulari()[i]->click();
  EXPECT_EQ(e.devamDugmesi()->isEnabled(), d.beklenen);
  EXPECT_EQ(e.devamEdilebilir(), d.beklenen);
}

INSTANTIATE_TEST_SUITE_P(
    Durumlar, DevamEtkinligi,
    ::testing::Values(DevamDurumu{{2, 3}, {}, true},         // only optional notices: at once
                      DevamDurumu{{1, 2}, {}, false},        // nothing confirmed
                      DevamDurumu{{1, 2}, {1}, false},       // only the optional one
                      DevamDurumu{{1, 2}, {0}, true},        // the information notice is enough
                      DevamDurumu{{1, 2}, {0, 0}, false},    // unchecked again
                      DevamDurumu{{1, 1, 2}, {0}, false},    // one of two confirmations
                      DevamDurumu{{1, 1, 2}, {0, 1}, true}));

TEST_F(KvkkEkraniTesti, EtiketeTiklamakIsaretler) {
  host->kvkkBekleyenler = {kvkkMetni(1, 1)};
  KvkkEkrani e(*host);
  e.resize(800, 600);
  e.show();
  olaylariIsle();
  QCheckBox* k = e.isaretKutulari()[0];
  QTest::mouseClick(etiketi(k), Qt::LeftButton);
  EXPECT_TRUE(k->isChecked());
  EXPECT_TRUE(e.devamDugmesi()->isEnabled());
}

TEST_F(KvkkEkraniTesti, DevamHerMetninYanitiniKaydederVeYenidenBaslatir) {
  host->kvkkBekleyenler = {kvkkMetni(11, 1), kvkkMetni(12, 2), kvkkMetni(13, 2), kvkkMetni(14, 1)};
  KvkkEkrani e(*host);
  const auto k = e.isaretKutulari();
  k[0]->click();
  k[2]->click();
  k[1]->click();
  k[1]->click();  // touched, then unchecked again
  EXPECT_FALSE(e.devamDugmesi()->isEnabled());
  k[3]->click();
  ASSERT_TRUE(e.devamDugmesi()->isEnabled());

  std::vector<HostDurum> durumlar;
  QObject::connect(host, &HostServisi::degisti, [&] { durumlar.push_back(host->durum); });
  e.devamDugmesi()->click();

  // Sending: nothing can be changed or pressed twice.
  EXPECT_TRUE(e.gonderiliyor());
  EXPECT_FALSE(e.devamDugmesi()->isEnabled());
  for (QCheckBox* c : e.isaretKutulari()) EXPECT_FALSE(c->isEnabled());
  EXPECT_TRUE(host->kvkkBekleyenler.isEmpty());

  const auto j = JsonDosya::oku(kvkkDosyasi());
  ASSERT_TRUE(j.has_value());
  const auto& y = (*j)["yanitlar"];
  ASSERT_EQ(y.size(), 4u);
  const std::pair<const char*, bool> beklenen[] = {{"11", true}, {"12", false}, {"13", true}, {"14", true}};
  for (const auto& [id, kabul] : beklenen) {
    ASSERT_TRUE(y.contains(id)) << id;
    EXPECT_EQ(y[id]["kabul"], kabul) << id;
    EXPECT_EQ(y[id]["gonderildi"], false) << id;
  }
  // The host started again and failed against the closed port.
  ASSERT_TRUE(baslatmaBasarisiz());
  ASSERT_FALSE(durumlar.empty());
  EXPECT_EQ(durumlar.front(), HostDurum::baslatiliyor);
  // The screen keeps its state until the home screen replaces it.
  EXPECT_EQ(e.isaretKutulari().size(), 4);
  EXPECT_TRUE(e.gonderiliyor());
}

TEST_F(KvkkEkraniTesti, YalnizIstegeBagliMetinlerIsaretsizYanitlanir) {
  host->kvkkBekleyenler = {kvkkMetni(21, 2), kvkkMetni(22, 5)};
  KvkkEkrani e(*host);
  ASSERT_TRUE(e.devamDugmesi()->isEnabled());
  e.devamDugmesi()->click();
  const auto j = JsonDosya::oku(kvkkDosyasi());
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ((*j)["yanitlar"]["21"]["kabul"], false);
  EXPECT_EQ((*j)["yanitlar"]["22"]["kabul"], false);
  ASSERT_TRUE(baslatmaBasarisiz());
}

TEST_F(KvkkEkraniTesti, YazilamayanDepoGonderimdeBirakir) {
  // kvkk.json is a folder: storing the answers fails, the failure goes to the
  // global hook and the screen stays in its sending state.
  ASSERT_TRUE(QDir().mkpath(kvkkDosyasi()));
  QStringList bildirilen;
  HataKancalari::kur([&](const QString&, const QString& metin, const QString&) { bildirilen << metin; });
  host->kvkkBekleyenler = {kvkkMetni(31, 1)};
  KvkkEkrani e(*host);
  e.isaretKutulari()[0]->click();
  e.devamDugmesi()->click();
  olaylariIsle();
  HataKancalari::kur(nullptr);
  EXPECT_EQ(bildirilen.size(), 1);
  EXPECT_TRUE(e.gonderiliyor());
  EXPECT_FALSE(e.devamDugmesi()->isEnabled());
  EXPECT_FALSE(e.isaretKutulari()[0]->isEnabled());
  EXPECT_EQ(host->kvkkBekleyenler.size(), 1);  // not answered: the host did not start
  EXPECT_EQ(host->durum, HostDurum::baslatiliyor);
  EXPECT_TRUE(host->cihazNo == std::nullopt);
}

TEST_F(KvkkEkraniTesti, YeniMetinlerGelinceKartlarYenilenirIsaretlerKalir) {
  host->kvkkBekleyenler = {kvkkMetni(1, 1), kvkkMetni(2, 2)};
  KvkkEkrani e(*host);
  e.isaretKutulari()[0]->click();
  host->kvkkBekleyenler = {kvkkMetni(1, 1), kvkkMetni(3, 1)};
  host->notifyListeners();
  olaylariIsle();
  EXPECT_EQ(e.gosterilenler(), (QList<qint64>{1, 3}));
  ASSERT_EQ(e.isaretKutulari().size(), 2);
  EXPECT_TRUE(e.isaretKutulari()[0]->isChecked());
  EXPECT_FALSE(e.isaretKutulari()[1]->isChecked());
  EXPECT_FALSE(e.devamDugmesi()->isEnabled());
}

TEST_F(KvkkEkraniTesti, ArapcaSagdanSola) {
  // Through the application root, as the user sees it: title bar with the
  // language picker, everything mirrored.
  ayarlar->dil = QStringLiteral("ar");
  Dil::yukleHemen(ayarlar->dil);
  host->kvkkBekleyenler = {
      kvkkMetni(1, 1, QString::fromUtf8("إشعار حماية البيانات الشخصية"),
                QString::fromUtf8("نعالج بياناتك الشخصية فقط لتقديم خدمة الاتصال عن بُعد.\n").repeated(14)),
      kvkkMetni(2, 2, QString::fromUtf8("الموافقة الصريحة"), QString::fromUtf8("يمكنك سحب موافقتك في أي وقت."))};
  {
    ZelvanoUygulamasi u(servisler->servisler());
    u.resize(1000, 1100);
    u.show();
    olaylariIsle();
    auto* e = u.findChild<KvkkEkrani*>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layoutDirection(), Qt::RightToLeft);
    // The line starts with the product name: a right-to-left mark keeps it right to left.
    EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("kvkkBasligi"))->text(),
              QChar(0x200F) + QString::fromUtf8("Zelvano — مرحبًا بك"));
    // The check box sits at the leading (right) side of its text.
    QCheckBox* k = e->isaretKutulari()[0];
    EXPECT_GT(k->mapTo(e, QPoint(0, 0)).x(), etiketi(k)->mapTo(e, QPoint(0, 0)).x());
    // "Devam" sits at the trailing (left) end.
    QPushButton* d = e->devamDugmesi();
    EXPECT_LT(d->mapTo(e, QPoint(0, 0)).x(), e->width() / 2);
    k->click();
    ekranKaydet(u, "kvkk-ekrani-ar");
  }
  Dil::yukleHemen(QStringLiteral("tr"));
}

}  // namespace
