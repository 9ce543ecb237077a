// Sending files from the viewer screen: files dropped on the picture are
// queued, the toolbar button and the menu entry open the picker, everything is
// off while the host takes no files, the transfer panel shows the file, its
// progress, the queue and cancels, the host's refusal shows as a notice, and
// no click on these pieces reaches the remote computer.
#include "ArayuzOrtami.h"
#include "arayuz/AktarimPaneli.h"
#include "arayuz/GoruntuleyiciEkrani.h"
#include "arayuz/GoruntuleyiciParcalari.h"
#include "cekirdek/CihazKimligi.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "protokol/DosyaMesaji.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

namespace {

using Json = nlohmann::ordered_json;

// A desktop-like picture.
QImage ornekKare(QSize boyut) {
  QImage k(boyut, QImage::Format_RGB32);
  QPainter p(&k);
  QLinearGradient g(0, 0, boyut.width(), boyut.height());
  g.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
  g.setColorAt(1, QColor(0x3f, 0x8f, 0xc9));
  p.fillRect(k.rect(), g);
  p.fillRect(QRect(boyut.width() / 5, boyut.height() / 6, boyut.width() / 2, boyut.height() / 2), QColor(0xf3, 0xf6, 0xf8));
  return k;
}

class DosyaGonderimiEkrani : public ArayuzTesti {
 protected:
  std::unique_ptr<GoruntuleyiciServisi> servis;
  std::unique_ptr<GoruntuleyiciEkrani> ekran;
  std::vector<Json> giden;          // control messages the screen produced
  QStringList kanalMetinleri;       // texts on the file channel
  qint64 kanalBaytlari = 0;
  quint64 tampon = 0;               // what the stand-in channel says waits in it
  int secimAcildi = 0;

  void SetUp() override {
    ArayuzTesti::SetUp();
    auto anahtar = std::make_shared<const CihazKimligi::AnahtarCifti>();
    servis = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                    QStringLiteral("http://127.0.0.1:9"), QStringLiteral("1.0"));
    servis->cihazNo = QStringLiteral("123456789");
    ekran = std::make_unique<GoruntuleyiciEkrani>(servisler->goruntuleyici, *servis);
    ekran->girdiGonder = [this](const Kontrol::Mesaj& m) { giden.push_back(Kontrol::json(m)); };
    ekran->pencereTamEkran = [](bool) {};
    ekran->dosyaSecimiAc = [this] { ++secimAcildi; };
    ekran->resize(1000, 700);
    ekran->show();
    olaylariIsle();
  }
  void TearDown() override {
    ekran.reset();
    servis.reset();
    ArayuzTesti::TearDown();
  }
  void degisti() {
    emit servis->degisti();
    olaylariIsle();
  }
  // Connected, input open, the host's file channel open (a stand-in that
  // records what the sender says and reports `tampon` as waiting).
  void bagla(bool kanal = true) {
    servis->durum = GoruntuleyiciDurum::bagli;
    servis->kanalAcik = true;
    servis->kontrolIzinli = true;
    servis->kontrolAcik = true;
    servis->sonKare = ornekKare({1920, 1080});
    servis->akisVar = true;
    if (kanal) {
      DosyaGonderimi::Tasiyici t;
      t.metin = [this](const QString& m) {
        kanalMetinleri << m;
        return true;
      };
      t.ikili = [this](const QByteArray& b) {
        kanalBaytlari += b.size();
        tampon += b.size();
        return true;
      };
      t.tampon = [this] { return tampon; };
      servis->dosyaGonderimi().tasiyiciAyarla(t);
    }
    degisti();
    emit servis->kareGeldi();
    olaylariIsle();
    giden.clear();
  }
  DosyaGonderimi& g() { return servis->dosyaGonderimi(); }
  QString dosya(const QString& ad, qint64 boyut) {
    const QString yol = ortam.yol("kaynak/" + ad);
    QDir().mkpath(QFileInfo(yol).path());
    QFile f(yol);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(boyut, 'z'));
    return yol;
  }
  // The id of the last file the sender announced.
  QString sonDuyuru() const {
    for (auto it = kanalMetinleri.crbegin(); it != kanalMetinleri.crend(); ++it)
      if (const auto m = DosyaKanali::coz(*it))
        if (const auto* b = std::get_if<DosyaKanali::Basla>(&*m)) return b->id;
    return {};
  }
  QStringList turler() const {
    QStringList l;
    for (const QString& m : kanalMetinleri)
      l << QString::fromStdString(Json::parse(m.toStdString(), nullptr, false).value("t", ""));
    return l;
  }
  void hostYaniti(const DosyaKanali::Mesaj& m) {
    g().yanitAl(DosyaKanali::kodla(m));
    olaylariIsle();
  }
  std::unique_ptr<QMimeData> adresler(const QStringList& yollar) {
    auto m = std::make_unique<QMimeData>();
    QList<QUrl> l;
    for (const QString& y : yollar) l << (y.startsWith("http") ? QUrl(y) : QUrl::fromLocalFile(y));
    m->setUrls(l);
    return m;
  }
  // A drag entering the picture and a drop there; whether each was accepted.
  std::pair<bool, bool> birak(const QMimeData& veri, QPoint nokta = {500, 350}) {
    QDragEnterEvent giris(nokta, Qt::CopyAction, &veri, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ekran.get(), &giris);
    QDropEvent birakma(QPointF(nokta), Qt::CopyAction, &veri, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ekran.get(), &birakma);
    olaylariIsle();
    return {giris.isAccepted(), birakma.isAccepted()};
  }
  QStringList adlar() const {
    QStringList l;
    if (servis->dosyaGonderimi().suanki()) l << servis->dosyaGonderimi().suanki()->ad;
    for (const auto& d : servis->dosyaGonderimi().sirada()) l << d.ad;
    return l;
  }
  // Press, release, double click, move and wheel on `w` at `p`, as the toolkit delivers them.
  void tikla(QWidget* w, QPointF p) {
    for (const QEvent::Type tur : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                   QEvent::MouseButtonRelease}) {
      const bool bas = tur != QEvent::MouseButtonRelease;
      QMouseEvent e(tur, p, w->mapToGlobal(p), Qt::LeftButton, bas ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &e);
    }
    QMouseEvent hareket(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &hareket);
    QWheelEvent tekerlek(p, w->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &tekerlek);
    QTest::qWait(20);  // a pending pointer move would go out now
    olaylariIsle();
  }
};

TEST_F(DosyaGonderimiEkrani, BirakilanDosyalarSirayaGirer) {
  bagla();
  const QString a = dosya("rapor.pdf", 1000), b = dosya("alt/resim.png", 2000);
  QDir().mkpath(ortam.yol("kaynak/klasor"));
  const auto veri = adresler({a, ortam.yol("kaynak/klasor"), "https://example.com/x.txt", b});
  const auto [girdi, birakildi] = birak(*veri);
  EXPECT_TRUE(girdi);
  EXPECT_TRUE(birakildi);
  // The two local files in order; the folder and the web address are not files to send.
  ASSERT_TRUE(bekle([&] { return !kanalMetinleri.isEmpty(); }, 5000));
  EXPECT_EQ(adlar(), QStringList({"rapor.pdf", "resim.png"}));
  // The host learns only the base name.
  const auto duyuru = DosyaKanali::coz(kanalMetinleri.front());
  ASSERT_TRUE(duyuru && std::holds_alternative<DosyaKanali::Basla>(*duyuru));
  EXPECT_EQ(std::get<DosyaKanali::Basla>(*duyuru).ad, "rapor.pdf");
  EXPECT_EQ(std::get<DosyaKanali::Basla>(*duyuru).boyut, 1000);
  // A drop is no click on the remote computer.
  EXPECT_TRUE(giden.empty());
  EXPECT_TRUE(ekran->aktarimPaneli()->isVisible());
}

TEST_F(DosyaGonderimiEkrani, AlimKapaliykenHerSeyKapali) {
  bagla();
  CubukDugmesi* d = ekran->cubuk()->dosyaDugmesi();
  EXPECT_TRUE(d->isEnabled());
  EXPECT_EQ(d->toolTip(), QString::fromUtf8("Dosya gönder"));

  // The host says it takes no files (its switch is off, or the session came without them).
  servis->dosyaAlimiAcik = false;
  degisti();
  EXPECT_FALSE(d->isEnabled());
  EXPECT_EQ(d->toolTip(), QString::fromUtf8("Karşı taraf dosya alımına izin vermiyor."));
  const auto veri = adresler({dosya("a.txt", 10)});
  const auto [girdi, birakildi] = birak(*veri);
  EXPECT_FALSE(girdi);
  EXPECT_FALSE(birakildi);
  ekran->dosyalariGonder({dosya("b.txt", 10)});
  olaylariIsle();
  EXPECT_TRUE(g().bosta());
  EXPECT_TRUE(kanalMetinleri.isEmpty());
  // The menu shows the entry off, with the reason.
  ekran->menuAcKapat();
  olaylariIsle();
  auto* giris = ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuDosyaGonder"));
  ASSERT_TRUE(giris);
  EXPECT_FALSE(giris->isEnabled());
  auto* neden = ekran->menu()->widget()->findChild<QLabel*>(QStringLiteral("dosyaKapaliNedeni"));
  ASSERT_TRUE(neden);
  EXPECT_EQ(neden->text(), QString::fromUtf8("Karşı taraf dosya alımına izin vermiyor."));
  // A click on the disabled button does nothing here and nothing over there.
  tikla(d, QPointF(d->rect().center()));
  EXPECT_EQ(secimAcildi, 0);
  EXPECT_TRUE(giden.empty());
}

TEST_F(DosyaGonderimiEkrani, KanalAcilmadanDugmeKapali) {
  bagla(false);
  EXPECT_FALSE(ekran->cubuk()->dosyaDugmesi()->isEnabled());
  EXPECT_EQ(ekran->cubuk()->dosyaDugmesi()->toolTip(), QString::fromUtf8("Dosya gönder"));
}

TEST_F(DosyaGonderimiEkrani, DugmeVeMenuSeciciyiAcar) {
  bagla();
  CubukDugmesi* d = ekran->cubuk()->dosyaDugmesi();
  QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, d->rect().center());
  olaylariIsle();
  EXPECT_EQ(secimAcildi, 1);
  EXPECT_TRUE(giden.empty());
  ekran->menuAcKapat();
  olaylariIsle();
  auto* giris = ekran->menu()->widget()->findChild<QAbstractButton*>(QStringLiteral("menuDosyaGonder"));
  ASSERT_TRUE(giris);
  EXPECT_TRUE(giris->isEnabled());
  EXPECT_EQ(giris->text(), QString::fromUtf8("Dosya gönder"));
  giris->click();
  olaylariIsle();
  EXPECT_EQ(secimAcildi, 2);
  EXPECT_FALSE(ekran->menuAcik());
  // What the picker returns is queued.
  ekran->dosyalariGonder({dosya("secilen.txt", 5)});
  EXPECT_EQ(adlar(), QStringList({"secilen.txt"}));
}

TEST_F(DosyaGonderimiEkrani, PanelIlerlemeSiraVeIptal) {
  bagla();
  ekran->dosyalariGonder({dosya("proje-sunumu-son-hali.pptx", 10 * 1024 * 1024), dosya("notlar.txt", 3000),
                          dosya("tablo.xlsx", 250000)});
  ASSERT_TRUE(bekle([&] { return !sonDuyuru().isEmpty(); }, 5000));
  hostYaniti(DosyaKanali::Hazir{sonDuyuru()});
  // The channel does not drain: the sender stops at its buffer bound.
  ASSERT_TRUE(bekle([&] { return tampon > DosyaGonderimi::tamponSiniri; }, 5000));
  QTest::qWait(50);
  olaylariIsle();
  EXPECT_LE(tampon, DosyaGonderimi::tamponSiniri + DosyaGonderimi::parcaBoyutu);
  AktarimPaneli* p = ekran->aktarimPaneli();
  ASSERT_TRUE(p->isVisible());
  // Bottom right, clear of the edges.
  EXPECT_EQ(p->geometry().right(), ekran->width() - 13);
  EXPECT_EQ(p->geometry().bottom(), ekran->height() - 13);
  EXPECT_EQ(p->adEtiketi()->toolTip(), "proje-sunumu-son-hali.pptx");
  EXPECT_GT(p->ilerleme(), 0.35);
  EXPECT_LT(p->ilerleme(), 0.5);
  EXPECT_GT(p->toplamIlerleme(), 0.3);
  EXPECT_LT(p->toplamIlerleme(), p->ilerleme());
  EXPECT_TRUE(p->ayrintiEtiketi()->text().contains(" / "));
  EXPECT_TRUE(p->toplamEtiketi()->isVisible());
  EXPECT_EQ(p->siraEtiketi()->text(), QString::fromUtf8("2 dosya sırada"));
  EXPECT_TRUE(p->hepsiniIptalDugmesi()->isVisible());
  EXPECT_EQ(p->iptalDugmesi()->toolTip(), QString::fromUtf8("Gönderimi iptal et"));
  ekranKaydet(*ekran, QStringLiteral("aktarim-paneli"));
  ekranKaydet(*p, QStringLiteral("aktarim-paneli-yakin"));

  // Clicks anywhere on the panel stay there.
  tikla(p, QPointF(4, 4));
  tikla(p->adEtiketi(), QPointF(p->adEtiketi()->rect().center()));
  tikla(p->siraEtiketi(), QPointF(p->siraEtiketi()->rect().center()));
  EXPECT_TRUE(giden.empty()) << (giden.empty() ? "" : giden.front().dump());
  EXPECT_EQ(ekran->basiliDugmeler(), 0);

  // Cancel the running file: the host is told and confirms; the next one starts.
  const QString ilk = sonDuyuru();
  QTest::mouseClick(p->iptalDugmesi(), Qt::LeftButton, Qt::NoModifier, p->iptalDugmesi()->rect().center());
  ASSERT_TRUE(bekle([&] { return turler().contains("dosyaIptal"); }, 5000));
  tampon = 0;
  hostYaniti(DosyaKanali::Hata{Json(ilk.toStdString()), QString::fromUtf8("Gönderen aktarımı iptal etti.")});
  ASSERT_TRUE(bekle([&] { return sonDuyuru() != ilk; }, 5000));
  EXPECT_EQ(adlar(), QStringList({"notlar.txt", "tablo.xlsx"}));
  EXPECT_EQ(p->siraEtiketi()->text(), QString::fromUtf8("1 dosya sırada"));
  // A cancel of one's own is not reported as a failure.
  EXPECT_TRUE(ekran->geciciBildirimler().isEmpty());

  // Cancel all.
  QTest::mouseClick(p->hepsiniIptalDugmesi(), Qt::LeftButton, Qt::NoModifier, p->hepsiniIptalDugmesi()->rect().center());
  ASSERT_TRUE(bekle([&] { return turler().count("dosyaIptal") == 2; }, 5000));
  hostYaniti(DosyaKanali::Hata{Json(sonDuyuru().toStdString()), QString::fromUtf8("Gönderen aktarımı iptal etti.")});
  ASSERT_TRUE(bekle([&] { return g().bosta(); }, 5000));
  olaylariIsle();
  // Nothing was sent: nothing to tell, the panel goes.
  EXPECT_FALSE(p->isVisible());
  EXPECT_TRUE(giden.empty());
}

TEST_F(DosyaGonderimiEkrani, BitenDosyaPanelindeKalirSonraGider) {
  bagla();
  ekran->dosyalariGonder({dosya("kisa.txt", 40)});
  ASSERT_TRUE(bekle([&] { return !sonDuyuru().isEmpty(); }, 5000));
  hostYaniti(DosyaKanali::Hazir{sonDuyuru()});
  ASSERT_TRUE(bekle([&] { return turler().contains("dosyaBitti"); }, 5000));
  hostYaniti(DosyaKanali::Alindi{sonDuyuru(), QStringLiteral("kisa (1).txt")});
  ASSERT_TRUE(bekle([&] { return g().bosta(); }, 5000));
  olaylariIsle();
  AktarimPaneli* p = ekran->aktarimPaneli();
  ASSERT_TRUE(p->isVisible());
  EXPECT_EQ(p->adEtiketi()->text(), "kisa.txt");
  EXPECT_TRUE(p->ayrintiEtiketi()->text().startsWith(QString::fromUtf8("Gönderildi")));
  EXPECT_EQ(p->simge()->simge(), Simge::onayDairesiCizgi);
  EXPECT_EQ(p->iptalDugmesi()->toolTip(), QStringLiteral("Kapat"));
  ekranKaydet(*p, QStringLiteral("aktarim-paneli-gonderildi"));
  p->sonucuKapat();
  olaylariIsle();
  EXPECT_FALSE(p->isVisible());
}

TEST_F(DosyaGonderimiEkrani, HostunReddiBildirimVePanelde) {
  bagla();
  ekran->dosyalariGonder({dosya("gizli.zip", 4096)});
  ASSERT_TRUE(bekle([&] { return !sonDuyuru().isEmpty(); }, 5000));
  // The host answers in its own language (English here).
  hostYaniti(DosyaKanali::Hata{Json(sonDuyuru().toStdString()),
                               QStringLiteral("The remote side does not allow receiving files.")});
  ASSERT_TRUE(bekle([&] { return g().bosta(); }, 5000));
  olaylariIsle();
  const QString neden = QString::fromUtf8("Karşı taraf dosya alımına izin vermiyor.");
  ASSERT_TRUE(bekle([&] { return !ekran->geciciBildirimler().isEmpty(); }, 2000));
  EXPECT_EQ(ekran->geciciBildirimler(), QStringList({QString::fromUtf8("gizli.zip gönderilemedi: ") + neden}));
  AktarimPaneli* p = ekran->aktarimPaneli();
  ASSERT_TRUE(p->isVisible());
  EXPECT_EQ(p->adEtiketi()->text(), "gizli.zip");
  EXPECT_EQ(p->ayrintiEtiketi()->text(), neden);
  EXPECT_EQ(p->simge()->simge(), Simge::uyariCizgi);
  // What was learnt holds until the host says otherwise: the action is off, with the reason.
  EXPECT_FALSE(servis->dosyaAlimiAcik);
  EXPECT_FALSE(ekran->cubuk()->dosyaDugmesi()->isEnabled());
  EXPECT_EQ(ekran->cubuk()->dosyaDugmesi()->toolTip(), neden);
  ekranKaydet(*ekran, QStringLiteral("aktarim-reddi"));
}

}  // namespace
