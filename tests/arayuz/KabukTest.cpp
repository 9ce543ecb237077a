/*
 * Tests the application shell. Covered are the device-number field's filtering and grouping, the
 * checks run before connecting, page changes on sign-in and sign-out, the merging of recent lists,
 * name, platform and online lookups, favourites, card actions, tabs and badges, the viewer layer,
 * and whether texts fit in several languages; some cases also save screenshots. To check what
 * really reaches the screen, ciz renders a widget into KayitAygiti. That device's KayitMotoru
 * engine records text runs, pictures and shapes into a Cizilen in widget coordinates, and
 * Cizilen::satirlar rebuilds the visible rows from those runs. DilDegistir switches language and
 * direction for one scope. KabukTesti builds a 1180×860 shell and waits until the account service
 * is ready.
 */
#include "KabukOrtami.h"
#include "arayuz/Bildirim.h"
#include "arayuz/BuCihazKarti.h"
#include "arayuz/DilSecici.h"
#include "arayuz/GoruntuleyiciEkrani.h"
#include "arayuz/GoruntuleyiciParcalari.h"
#include "arayuz/kabuk/GirisPaneli.h"
#include "arayuz/kabuk/KabukParcalari.h"
#include "arayuz/kabuk/UygulamaKabugu.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "hesap/YerelFavoriler.h"

#include <QClipboard>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTextItem>
#include <algorithm>
#include <climits>

namespace {

using Sayfa = UygulamaKabugu::Sayfa;

// --- what a widget paints

// What was drawn: every run of text where it was placed, already laid out
// (a right-to-left run keeps its characters in logical order), and the
// bounds of pictures and shapes, all in the painted widget's coordinates.
struct Cizilen {
  // One text run exactly as the painter handed it to drawTextItem, with its box and baseline
  // already mapped through the painter's transform.
  struct Yazi {
    QRectF alan;
    int taban;  // baseline: the runs of one line share it
    QString metin;
    bool sagdanSola;
  };
  QList<Yazi> yazilar;
  // Pixmaps, images and tiled pixmaps, each recorded only as its target rectangle.
  QList<QRectF> resimler;
  // Paths, polygons, lines, rectangles and ellipses, each recorded as its bounding box; points are
  // not recorded.
  QList<QRectF> sekiller;

  // Rows of text from top to bottom, each as a reader sees it from left to
  // right, without the invisible direction marks.
  QStringList satirlar() const {
    // Sorts a copy, so the recorded paint order stays untouched. Runs are ordered by baseline,
    // then by left edge: two runs on baseline 20 at x 50 and x 10 join as the x 10 run followed by
    // the x 50 run.
    QList<Yazi> l = yazilar;
    std::sort(l.begin(), l.end(), [](const Yazi& a, const Yazi& b) {
      return a.taban != b.taban ? a.taban < b.taban : a.alan.left() < b.alan.left();
    });
    QStringList satirlar;
    // INT_MIN matches no real baseline, and the isEmpty test also makes the first run open a row.
    int taban = INT_MIN;
    for (const Yazi& t : std::as_const(l)) {
      QString parca;
      for (const QChar c : t.metin) {
        const ushort u = c.unicode();
        // Drops the left-to-right and right-to-left marks, the embedding and override controls,
        // and the isolate controls. These marks are invisible, so they would otherwise break
        // comparisons of the visible text.
        if (u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) continue;
        parca += c;
      }
      // A right-to-left run holds its characters in logical order; reversing it gives the order in
      // which they stand on screen from left to right.
      if (t.sagdanSola) std::reverse(parca.begin(), parca.end());
      // A different baseline starts a new row; a run on the same baseline is appended to the
      // current row.
      if (satirlar.isEmpty() || t.taban != taban) {
        satirlar << parca;
        taban = t.taban;
      } else {
        satirlar.last() += parca;
      }
    }
    return satirlar;
  }
};

// A paint engine that puts nothing on screen. It records where each drawing call would land,
// mapped through the latest transform, into the Cizilen it was given.
class KayitMotoru : public QPaintEngine {
 public:
  // Claims every feature, so QPainter hands each call straight to this engine instead of emulating
  // it through other calls.
  explicit KayitMotoru(Cizilen& c) : QPaintEngine(QPaintEngine::AllFeatures), _c(c) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  // Only the transform is tracked. Clipping is ignored, so something a clip would hide is still
  // recorded.
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & QPaintEngine::DirtyTransform) _donusum = s.transform();
  }
  void drawTextItem(const QPointF& p, const QTextItem& ti) override {
    // The box runs from the baseline origin: its top is y minus ascent and its height is ascent
    // plus descent. For example, p = (10, 30), ascent 12, descent 4 and width 40 give (10, 18, 40,
    // 16) before the transform.
    const QRectF a(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent());
    // The baseline is stored as the mapped origin's y, rounded, so runs painted on one line
    // compare equal.
    _c.yazilar.append({_donusum.mapRect(a), qRound(_donusum.map(p).y()), ti.text(),
                       bool(ti.renderFlags() & QTextItem::RightToLeft)});
  }
  void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { _c.resimler << _donusum.mapRect(r); }
  void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    _c.resimler << _donusum.mapRect(r);
  }
  void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { _c.resimler << _donusum.mapRect(r); }
  void drawPath(const QPainterPath& y) override { _sekil(y.boundingRect()); }
  void drawPolygon(const QPointF* n, int s, PolygonDrawMode) override { _sekil(QPolygonF(QList<QPointF>(n, n + s)).boundingRect()); }
  void drawPolygon(const QPoint* n, int s, PolygonDrawMode) override { _sekil(QPolygon(QList<QPoint>(n, n + s)).boundingRect()); }
  void drawLines(const QLineF* l, int s) override {
    // A line becomes the normalised rectangle between its ends; a horizontal line gives a
    // rectangle of zero height.
    for (int i = 0; i < s; ++i) _sekil(QRectF(l[i].p1(), l[i].p2()).normalized());
  }
  void drawLines(const QLine* l, int s) override {
    for (int i = 0; i < s; ++i) _sekil(QRectF(QLineF(l[i]).p1(), QLineF(l[i]).p2()).normalized());
  }
  void drawRects(const QRectF* r, int s) override {
    for (int i = 0; i < s; ++i) _sekil(r[i]);
  }
  void drawRects(const QRect* r, int s) override {
    for (int i = 0; i < s; ++i) _sekil(r[i]);
  }
  void drawEllipse(const QRectF& r) override { _sekil(r); }
  void drawEllipse(const QRect& r) override { _sekil(r); }
  // Points are left out of the record on purpose: they have no extent worth checking.
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}

 private:
  void _sekil(const QRectF& r) { _c.sekiller << _donusum.mapRect(r); }
  Cizilen& _c;
  QTransform _donusum;
};

// A paint device the size of the widget whose engine is the recorder; cizilen is public so ciz can
// read it once painting has ended.
class KayitAygiti : public QPaintDevice {
 public:
  // cizilen is declared before _motor, so it is already constructed when the engine stores a
  // reference to it.
  explicit KayitAygiti(QSize boyut) : _boyut(boyut), _motor(cizilen) {}
  ~KayitAygiti() override = default;
  // paintEngine is const, which is why the engine member is mutable.
  QPaintEngine* paintEngine() const override { return &_motor; }
  Cizilen cizilen;

 protected:
  int metric(PaintDeviceMetric m) const override {
    // The screen's resolution, so fonts come out as the widget measured them.
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    switch (m) {
      case PdmWidth: return _boyut.width();
      case PdmHeight: return _boyut.height();
      // Millimetres follow from pixels and dpi: 1180 px at 96 dpi is 1180 × 25.4 / 96 ≈ 312 mm.
      case PdmWidthMM: return qRound(_boyut.width() * 25.4 / dpi);
      case PdmHeightMM: return qRound(_boyut.height() * 25.4 / dpi);
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return dpi;
      // A ratio of 1 keeps recorded coordinates in logical pixels, the same units as the widget's
      // geometry.
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      // Any other metric is reported as 0.
      default: return 0;
    }
  }

 private:
  QSize _boyut;
  mutable KayitMotoru _motor;
};

// What the widget (and its children) paints, without the window's background,
// in the widget's direction as on screen. An effect (a card's shadow) would
// paint through an offscreen picture and hide the text: it is off while recording.
Cizilen ciz(QWidget& w) {
  QList<QGraphicsEffect*> etkiler;
  QList<QWidget*> hepsi = w.findChildren<QWidget*>();
  hepsi.prepend(&w);
  for (QWidget* c : std::as_const(hepsi))
    if (QGraphicsEffect* e = c->graphicsEffect(); e && e->isEnabled()) {
      e->setEnabled(false);
      etkiler << e;
    }
  KayitAygiti aygit(w.size());
  {
    // The painter lives in its own block, so it ends before the effects come back and before the
    // record is copied out.
    QPainter p(&aygit);
    // The painter takes the widget's direction, so text is laid out as it is on screen.
    p.setLayoutDirection(w.layoutDirection());
    // DrawChildren without DrawWindowBackground leaves out the window's background fill.
    w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  for (QGraphicsEffect* e : std::as_const(etkiler)) e->setEnabled(true);
  // Returns a copy; the device and its engine are destroyed when the function returns.
  return aygit.cizilen;
}

// Only the digits, in the order they show.
QString rakamlar(const QString& s) {
  QString r;
  // Any Unicode decimal digit passes isDigit, so digits from other scripts would be kept as well.
  for (const QChar c : s)
    if (c.isDigit()) r += c;
  return r;
}

// Loads a language and sets the direction the application sets with it; the
// destructor goes back to Turkish, left to right.
struct DilDegistir {
  explicit DilDegistir(const QString& kod) {
    Dil::yukleHemen(kod);
    // The direction comes from the loaded language's locale, so a right-to-left language turns the
    // application's direction around.
    QGuiApplication::setLayoutDirection(Dil::locale().textDirection());
  }
  ~DilDegistir() {
    // Always restores Turkish, left to right, whatever was loaded. It runs even when an ASSERT
    // leaves the scope early.
    Dil::yukleHemen(QStringLiteral("tr"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  }
};

class KabukTesti : public ArayuzTesti {
 protected:
  void SetUp() override {
    ArayuzTesti::SetUp();
    // The shell gets the fixture's services and an empty list of extra widgets.
    kabuk = std::make_unique<UygulamaKabugu>(servisler->servisler(), QList<QWidget*>{});
    kabuk->resize(1180, 860);
    kabuk->show();
    // Waits up to five seconds for the account service; the page the shell first shows depends on
    // it, and setup fails if the service never becomes ready.
    ASSERT_TRUE(bekle([&] { return servisler->hesap.hazir; }, 5000));
    olaylariIsle();
  }
  void TearDown() override {
    kabuk.reset();
    ArayuzTesti::TearDown();
  }
  HesapServisi& hesap() { return servisler->hesap; }
  // Notifies the account service's listeners and pumps events, so the shell has rebuilt itself
  // before the caller checks anything.
  void hesapDegisti() {
    hesap().notifyListeners();
    olaylariIsle();
  }
  void girisYap() {
    hesap().oturum = oturumOrnegi();
    hesapDegisti();
  }
  QString bildirim() {
    // Returns the text of the notice currently shown on the shell, or an empty string when none is
    // shown.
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
  // Each card width and the 16 px gaps between cards add up exactly to the given width. For
  // example, 468 gives two columns of (468 − 16) / 2 = 226. 225 is still one column, and 1600 and
  // 3000 both stop at six.
  for (const Durum d : {Durum{210, 1}, Durum{225, 1}, Durum{468, 2}, Durum{694, 3}, Durum{1600, 6}, Durum{3000, 6}}) {
    const auto o = UygulamaKabugu::izgaraOlcusu(d.genislik);
    EXPECT_EQ(o.sutun, d.sutun) << d.genislik;
    EXPECT_DOUBLE_EQ(o.kartGenisligi * o.sutun + (o.sutun - 1) * 16, d.genislik) << d.genislik;
    // A card's height is always 0.64 times its width.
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
  // The first card is 226 wide and qRound(0.64 × 226) = qRound(144.64) = 145 tall.
  EXPECT_EQ(kartlar[0]->geometry(), QRect(0, 0, 226, qRound(0.64 * 226)));
  EXPECT_EQ(kartlar[1]->geometry().left(), 226 + 16);
  // The third card opens the second row at qRound(144.64 + 16) = 161.
  EXPECT_EQ(kartlar[2]->geometry().top(), qRound(0.64 * 226 + 16));
  // The seventh card, at index 6, wraps back to the first column of the fourth row.
  EXPECT_EQ(kartlar[6]->geometry().left(), 0);
}

TEST_F(KabukTesti, NumaraAlaniYalnizRakamVeBoslukAlir) {
  QLineEdit* alan = kabuk->numaraAlani();
  // Keys arrive one at a time: the dash and the letters are dropped, the typed space is dropped,
  // and the field inserts its own space after every three digits.
  QTest::keyClicks(alan, QStringLiteral("123-456 ab789"));
  EXPECT_EQ(alan->text(), QStringLiteral("123 456 789"));
  QTest::keyClicks(alan, QStringLiteral("0123"));
  EXPECT_EQ(alan->text(), QStringLiteral("123 456 789")) << "at most nine digits, 11 characters";

  alan->clear();
  // Pasted text goes through the same filter as typed text.
  QGuiApplication::clipboard()->setText(QStringLiteral("987-654-321"));
  alan->paste();
  EXPECT_EQ(alan->text(), QStringLiteral("987 654 321")) << "a pasted dash is dropped";
}

TEST_F(KabukTesti, NumaraAlaniUcerliGruplarImlecRakamdanSonra) {
  QLineEdit* alan = kabuk->numaraAlani();
  // With the host offline, a nine-digit number gets past the length check and stops at the offline
  // check, so the notice shows which check the number reached.
  host->durum = HostDurum::baglantiYok;
  // yaz builds a step that only types; tuslar types and then presses the given keys in order.
  const auto yaz = [](const char* metin) { return [metin](QLineEdit* a) { QTest::keyClicks(a, QString::fromLatin1(metin)); }; };
  const auto tuslar = [](const char* metin, QList<Qt::Key> sonra) {
    return [metin, sonra](QLineEdit* a) {
      QTest::keyClicks(a, QString::fromLatin1(metin));
      for (const Qt::Key k : sonra) QTest::keyClick(a, k);
    };
  };
  struct Durum {
    const char* ad;
    std::function<void(QLineEdit*)> girdi;
    QString metin;
    int imlec;
  };
  // Cursor positions count the inserted spaces: nine digits end at 11. In the backspace row the
  // cursor sits at 4, just after the space of "123 456". Backspace skips the space and removes the
  // 3, leaving "124 56" with the cursor at 2. In the delete row the cursor sits at 3, before the
  // space. Delete skips the space and removes the 4, leaving "123 56" with the cursor still at 3.
  const QList<Durum> durumlar = {
      {"üç rakam", yaz("123"), QStringLiteral("123"), 3},
      {"dördüncü rakam yeni grup açar", yaz("1234"), QStringLiteral("123 4"), 5},
      {"dokuz rakam", yaz("123456789"), QStringLiteral("123 456 789"), 11},
      {"harf, tire ve boşluk düşer", yaz("12 3-456 ab789"), QStringLiteral("123 456 789"), 11},
      {"onuncu rakam sığmaz", yaz("1234567890"), QStringLiteral("123 456 789"), 11},
      {"araya yazılan", [](QLineEdit* a) {
         QTest::keyClicks(a, QStringLiteral("12356"));
         // "12356" shows as "123 56" with the cursor at 6. Two Lefts bring it to 4, between the
         // space and the 5, and typing 4 there gives "123 456" with the cursor at 5.
         QTest::keyClick(a, Qt::Key_Left);
         QTest::keyClick(a, Qt::Key_Left);
         QTest::keyClicks(a, QStringLiteral("4"));
       }, QStringLiteral("123 456"), 5},
      {"son rakam silinir", tuslar("1234", {Qt::Key_Backspace}), QStringLiteral("123"), 3},
      {"geri silme boşluğu atlar", tuslar("123456", {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                                                     Qt::Key_Right, Qt::Key_Backspace}),
       QStringLiteral("124 56"), 2},
      {"ileri silme boşluğu atlar", tuslar("123456", {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                                                      Qt::Key_Delete}),
       QStringLiteral("123 56"), 3},
      {"yapıştırılan", [](QLineEdit* a) {
         // The plus sign and the dashes are dropped, and the nine digits remain.
         QGuiApplication::clipboard()->setText(QStringLiteral("+987-654-321"));
         a->paste();
       }, QStringLiteral("987 654 321"), 11},
  };
  for (const Durum& d : durumlar) {
    // Each row starts from an empty field; the rows' results do not carry over.
    alan->clear();
    d.girdi(alan);
    EXPECT_EQ(alan->text(), d.metin) << d.ad;
    EXPECT_EQ(alan->cursorPosition(), d.imlec) << d.ad;
    // The number read from the field is its digits: nine of them get past the length check.
    Bildirim::gizle(kabuk.get());
    kabuk->findChild<QPushButton*>(QStringLiteral("baglanDugmesi"))->click();
    // Nine digits give the offline notice, because the host was set offline above; any other count
    // gives the length notice.
    EXPECT_EQ(bildirim(), rakamlar(d.metin).size() == 9 ? QStringLiteral("Sunucuya bağlanılmadan bağlantı başlatılamaz.")
                                                         : QStringLiteral("Cihaz numarası 9 haneli olmalı."))
        << d.ad;
  }
}

TEST_F(KabukTesti, BaglanmakVeOturumAcmakHerDildeAyriMetin) {
  // The fixture's shell is dropped. Each language then builds its own shell after that language is
  // loaded, so the texts compared are in that language.
  kabuk.reset();
  for (const auto& dil : Dil::diller()) {
    // d is declared before k, so k is destroyed first and Turkish is restored after it, at the end
    // of each iteration.
    DilDegistir d(dil.kod);
    UygulamaKabugu k(servisler->servisler(), {});
    k.setLayoutDirection(Dil::locale().textDirection());
    k.resize(1180, 860);
    k.show();
    olaylariIsle();
    const QString baglan = k.findChild<QPushButton*>(QStringLiteral("baglanDugmesi"))->text();
    Sekme* girisSekmesi = k.sekmeler()->sekme(int(Sayfa::giris));
    ASSERT_NE(girisSekmesi, nullptr) << dil.kod.toStdString();
    auto* girisDugmesi = k.findChild<QPushButton*>(QStringLiteral("girisYap"));
    ASSERT_NE(girisDugmesi, nullptr) << dil.kod.toStdString();
    // Connecting to a device and signing in to an account are two things.
    EXPECT_NE(baglan, girisSekmesi->text()) << dil.kod.toStdString();
    EXPECT_NE(baglan, girisDugmesi->text()) << dil.kod.toStdString();
    // The first card action is labelled exactly like the connect button.
    EXPECT_EQ(k._kartEylemleri(QStringLiteral("100000001")).first().etiket, baglan) << dil.kod.toStdString();
  }
}

TEST_F(KabukTesti, BaglanReddettiklerininHepsiBildirimOlur) {
  // The host's own number, for the row that tries to connect to this device.
  host->cihazNo = QStringLiteral("111222333");
  struct Durum {
    const char* ad;
    QString metin;
    std::function<void()> hazirla;
    QString beklenen;
  };
  // The rows show that the length check and the own-number check come before the offline check. A
  // starting host, the state each row begins from, also counts as offline.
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
         // An empty key pair and a loopback address are enough here: the row needs only a viewer
         // object to exist.
         auto anahtar = std::make_shared<CihazKimligi::AnahtarCifti>();
         servisler->goruntuleyici.goruntuleyici = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                                       QStringLiteral("http://127.0.0.1:9"), QStringLiteral("0"));
       },
       QStringLiteral("Şu an başka bir bağlantı açık; önce onu bitirin.")},
      // An ended or failed viewer never blocks: the attempt goes on (here to the offline check).
      {"bitmiş bağlantı", QStringLiteral("444555666"),
       [&] { servisler->goruntuleyici.goruntuleyici->durum = GoruntuleyiciDurum::bitti; },
       QStringLiteral("Sunucuya bağlanılmadan bağlantı başlatılamaz.")},
      {"başarısız bağlantı", QStringLiteral("444555666"),
       [&] { servisler->goruntuleyici.goruntuleyici->durum = GoruntuleyiciDurum::hata; },
       QStringLiteral("Sunucuya bağlanılmadan bağlantı başlatılamaz.")},
  };
  // The viewer is not reset between rows, so the "bitmiş" and "başarısız" rows change the viewer
  // that the "açık bağlantı" row created; reordering the rows changes what they test.
  for (const Durum& d : durumlar) {
    // Every row starts from a starting host with no session and no pending request, and then
    // applies its own setup.
    host->durum = HostDurum::baslatiliyor;
    host->aktifOturum.reset();
    host->istek.reset();
    d.hazirla();
    Bildirim::gizle(kabuk.get());
    // _baglan takes the raw text and skips the field's filter, so "12a345b678" counts only its
    // eight digits and fails the length check.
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
  // Signing in first lands on the recents page; signalling that the sign-in finished then moves to
  // the devices page.
  EXPECT_EQ(kabuk->sayfa(), Sayfa::son);
  kabuk->_girisYapildi();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::cihaz);
  // sayfa is the page that was chosen and _gorunenSayfa the page actually shown; here they agree.
  EXPECT_EQ(kabuk->_gorunenSayfa(), Sayfa::cihaz);

  hesap().oturum.reset();
  hesapDegisti();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::giris);

  // A signed-out user who picked the devices page sees the sign-in page instead.
  kabuk->sayfaSec(Sayfa::cihaz);
  EXPECT_EQ(kabuk->_gorunenSayfa(), Sayfa::giris);
  // Choosing a page stays in effect across an account notification that does not change the
  // session.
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
  // The duplicate 100000001 keeps the account's name and the later time. The local item with no
  // time sorts last.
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
  // Thirty-one numbers a minute apart, each with a two-digit zero-padded index, so the last one is
  // 200000030.
  for (int i = 0; i < 31; ++i)
    cok << YerelBaglanti{QStringLiteral("2000000%1").arg(i, 2, 10, QLatin1Char('0')), QString(), 0,
                         QDateTime(gun, QTime(0, 0)).addSecs(60 * i)};
  l = UygulamaKabugu::sonlariBirlestir({}, cok);
  // The list is cut at thirty entries, newest first, so 200000000, the oldest, falls out.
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
  // The entry for 100000002 has an empty nickname and there is no device for it, so the default is
  // used; an empty name never counts as a name.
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
  // Toggling a favourite finishes later, so the test waits up to three seconds for the local list
  // to change.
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
  // Only the entries marked as favourite count, in the address book's order; 100000003 is left
  // out.
  EXPECT_EQ(kabuk->_favoriler(), (QStringList{QStringLiteral("100000002"), QStringLiteral("100000001")}));
  EXPECT_FALSE(kabuk->_favoriMi(QStringLiteral("100000006")));
  EXPECT_TRUE(kabuk->_favoriMi(QStringLiteral("100000002")));
  // The portal is not reachable here: its failure text comes back as a notice.
  Bildirim::gizle(kabuk.get());
  kabuk->_favoriDegistir(QStringLiteral("100000003"));
  // Waits up to eight seconds for the failure notice. Afterwards the local list still holds
  // 100000006 and has not gained 100000003.
  ASSERT_TRUE(bekle([&] { return !bildirim().isEmpty(); }, 8000));
  EXPECT_TRUE(servisler->favoriler.iceriyor(QStringLiteral("100000006")));
  EXPECT_FALSE(servisler->favoriler.iceriyor(QStringLiteral("100000003")));
}

TEST_F(KabukTesti, KartEylemleriSirasi) {
  // A dangerous action is marked by appending "!" to its label.
  const auto etiketler = [&](const QString& no) {
    QStringList l;
    for (const KartEylemi& e : kabuk->_kartEylemleri(no)) l << e.etiket + (e.tehlikeli ? QStringLiteral("!") : QString());
    return l;
  };
  EXPECT_EQ(etiketler(QStringLiteral("100000001")),
            (QStringList{QStringLiteral("Bağlan"), QStringLiteral("Numarayı kopyala")}));
  hesap().adresDefteri = {kayit(7, QStringLiteral("100000002"), QStringLiteral("Muhasebe"), 1, false, false)};
  girisYap();
  // Signed in, a number not in the address book gets an add action as its third item.
  EXPECT_EQ(etiketler(QStringLiteral("100000001")),
            (QStringList{QStringLiteral("Bağlan"), QStringLiteral("Numarayı kopyala"), QStringLiteral("Adres defterine ekle")}));
  // A number already in the book gets edit and a delete marked as dangerous.
  EXPECT_EQ(etiketler(QStringLiteral("100000002")),
            (QStringList{QStringLiteral("Bağlan"), QStringLiteral("Numarayı kopyala"), QStringLiteral("Düzenle"),
                         QStringLiteral("Adres defterinden sil!")}));

  const auto eylemler = kabuk->_kartEylemleri(QStringLiteral("100000001"));
  eylemler[1].eylem();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("100000001"));
  // The add action opens the address page with the card's number filled in and no entry.
  eylemler[2].eylem();
  EXPECT_EQ(kabuk->sayfa(), Sayfa::adres);
  ASSERT_TRUE(kabuk->adresIstegi().has_value());
  EXPECT_EQ(kabuk->adresIstegi()->first, std::optional<QString>(QStringLiteral("100000001")));
  // For a number in the book, edit carries the existing entry, here the one with id 7.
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
    // Each tab's object name has its page number after the first dash; the map keys each badge
    // count by that number.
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
  // Two devices; the address book and the favourites each count the single marked entry.
  EXPECT_EQ(m[int(Sayfa::cihaz)], 2);
  EXPECT_EQ(m[int(Sayfa::adres)], 1);
  EXPECT_NE(kabuk->sekmeler()->yenileDugmesi(), nullptr);

  // This device's own number is a plain card without actions or star.
  host->cihazNo = QStringLiteral("100000001");
  // The own number is set before the devices tab is clicked, so the cards are built knowing it.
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
  // With no viewer, the tab strip stays hidden.
  EXPECT_TRUE(kabuk->sekmeSeridi()->isHidden());
  auto anahtar = std::make_shared<CihazKimligi::AnahtarCifti>();
  servisler->goruntuleyici.goruntuleyici = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("0"));
  servisler->goruntuleyici.goruntuleyici->cihazNo = QStringLiteral("444555666");
  // The host's notification is what makes the shell notice the new viewer.
  host->notifyListeners();
  olaylariIsle();
  // A new connection brings its tab to the front.
  EXPECT_TRUE(kabuk->goruntuleyiciSecili());
  EXPECT_TRUE(kabuk->sekmeSeridi()->isVisible());
  ASSERT_NE(kabuk->goruntuleyiciEkrani(), nullptr);
  EXPECT_TRUE(kabuk->goruntuleyiciEkrani()->isVisible());
  // The remote tab shows the number in groups of three.
  EXPECT_EQ(kabuk->sekmeSeridi()->uzakSekmesi()->text(), QStringLiteral("444 555 666"));
  EXPECT_EQ(kabuk->sekmeSeridi()->kapatDugmesi()->toolTip(), QStringLiteral("Bağlantıyı bitir"));

  // The home tab hides the viewer screen but keeps it.
  kabuk->sekmeSeridi()->evSekmesi()->click();
  EXPECT_FALSE(kabuk->goruntuleyiciSecili());
  EXPECT_TRUE(kabuk->anaGorunum()->isVisible());
  EXPECT_FALSE(kabuk->goruntuleyiciEkrani()->isVisible());

  // Full screen shows the viewer without the strip, whatever tab was chosen.
  servisler->goruntuleyici.goruntuleyici->durum = GoruntuleyiciDurum::bagli;  // the viewer leaves full screen without a picture
  servisler->goruntuleyici.goruntuleyici->tamEkran = true;
  // Raising the viewer's change signal by hand makes the shell read the new full-screen state.
  emit servisler->goruntuleyici.goruntuleyici->degisti();
  olaylariIsle();
  EXPECT_TRUE(kabuk->sekmeSeridi()->isHidden());
  EXPECT_TRUE(kabuk->goruntuleyiciEkrani()->isVisible());

  // Resetting the viewer destroys it; after the notification the shell drops its screen and shows
  // the main view.
  servisler->goruntuleyici.goruntuleyici.reset();
  host->notifyListeners();
  olaylariIsle();
  EXPECT_TRUE(kabuk->sekmeSeridi()->isHidden());
  EXPECT_EQ(kabuk->goruntuleyiciEkrani(), nullptr);
  EXPECT_TRUE(kabuk->anaGorunum()->isVisible());
}

TEST_F(KabukTesti, BosSayfaMetinleri) {
  kabuk->sayfaSec(Sayfa::son);
  // The empty-page placeholder; its text differs from page to page.
  auto* bos = kabuk->findChild<Bos*>();
  ASSERT_NE(bos, nullptr);
  EXPECT_EQ(bos->metin(), QStringLiteral("Henüz bir cihaza bağlanmadınız. Üstteki alana karşı tarafın numarasını yazın."));
  kabuk->sayfaSec(Sayfa::favori);
  olaylariIsle();
  bos = kabuk->findChild<Bos*>();
  ASSERT_NE(bos, nullptr);
  EXPECT_EQ(bos->metin(), QStringLiteral("Kartlardaki yıldıza basarak cihazları favorilere ekleyin."));
}

TEST_F(KabukTesti, NumaralarSagdanSolaDildeSoldanSagaOkunur) {
  // The fixture's shell is dropped, so the only shell is the one built after Arabic is loaded.
  kabuk.reset();
  DilDegistir ar(QStringLiteral("ar"));
  auto k = std::make_unique<UygulamaKabugu>(servisler->servisler(), QList<QWidget*>{});
  k->setLayoutDirection(Qt::RightToLeft);
  k->resize(1180, 860);
  k->show();
  olaylariIsle();
  // One local recent without a name and one with a name; both numbers must read left to right on
  // their cards.
  k->yerelSonlariAyarla({{QStringLiteral("260775194"), QString(), 1, std::nullopt},
                         {QStringLiteral("731204588"), QStringLiteral("Ofis"), 1, std::nullopt}});
  k->sayfaSec(Sayfa::son);
  olaylariIsle();
  QTest::keyClicks(k->numaraAlani(), QStringLiteral("482913675"));

  auto anahtar = std::make_shared<CihazKimligi::AnahtarCifti>();
  auto& yonetici = servisler->goruntuleyici;
  yonetici.goruntuleyici = std::make_unique<GoruntuleyiciServisi>(CihazKimligi(anahtar, QStringLiteral("111222333")),
                                                                  QStringLiteral("http://127.0.0.1:9"), QStringLiteral("0"));
  GoruntuleyiciServisi& servis = *yonetici.goruntuleyici;
  servis.cihazNo = QStringLiteral("123456789");
  host->notifyListeners();
  olaylariIsle();
  ASSERT_NE(k->goruntuleyiciEkrani(), nullptr);
  GoruntuleyiciEkrani* ekran = k->goruntuleyiciEkrani();
  // The menu is opened while the viewer is connected, and its "Cihaz" row is found by the
  // translated label.
  servis.durum = GoruntuleyiciDurum::bagli;
  emit servis.degisti();
  ekran->menuAcKapat();
  olaylariIsle();
  BilgiSatiri* cihazSatiri = nullptr;
  for (BilgiSatiri* b : ekran->menu()->widget()->findChildren<BilgiSatiri*>())
    if (b->etiket() == t("Cihaz")) cihazSatiri = b;
  ASSERT_NE(cihazSatiri, nullptr);
  // The viewer is then switched to the password state, so its status card shows the number too.
  servis.durum = GoruntuleyiciDurum::parolaGerekli;
  emit servis.degisti();
  olaylariIsle();

  struct Durum {
    const char* ad;
    QWidget* w;
    QString rakamlar;
  };
  const Durum durumlar[] = {
      {"görüntüleyici sekmesi", k->sekmeSeridi()->uzakSekmesi(), QStringLiteral("123456789")},
      {"numara alanı", k->numaraAlani(), QStringLiteral("482913675")},
      {"görüntüleyici durum kartı", ekran->kartNumarasi(), QStringLiteral("123456789")},
      {"görüntüleyici menüsünde cihaz", cihazSatiri, QStringLiteral("123456789")},
      {"adsız cihaz kartı", k->findChild<CihazKarti*>(QStringLiteral("kart-260775194")), QStringLiteral("260775194")},
      {"adlı cihaz kartı", k->findChild<CihazKarti*>(QStringLiteral("kart-731204588")), QStringLiteral("731204588")},
  };
  for (const Durum& d : durumlar) {
    ASSERT_NE(d.w, nullptr) << d.ad;
    // Whatever row shows the number shows its digits in order, left to right.
    bool bulundu = false;
    // Every row that holds any digit must hold exactly the expected digits in order: a reversed
    // display such as "789 456 123" would give "789456123" and fail.
    for (const QString& satir : ciz(*d.w).satirlar()) {
      const QString r = rakamlar(satir);
      if (r.isEmpty()) continue;
      bulundu = true;
      EXPECT_EQ(r, d.rakamlar) << d.ad << ": " << satir.toStdString();
    }
    // At least one row must show digits; otherwise the number was not drawn at all.
    EXPECT_TRUE(bulundu) << d.ad;
  }
  kabukEkranKaydet(*k, QStringLiteral("kabuk-ar-goruntuleyici-sekmesi"));
  k->sekmeSeridi()->evSekmesi()->click();
  olaylariIsle();
  kabukEkranKaydet(*k, QStringLiteral("kabuk-ar-numara"));
  // The viewer is removed and the shell is notified before k and the language guard are destroyed.
  yonetici.goruntuleyici.reset();
  host->notifyListeners();
  olaylariIsle();
}

TEST_F(KabukTesti, DilSeciciHerKoduVeOkuSigdirir) {
  // 100 % and a font half again as large (150 % text on a display that scales fonts only).
  for (const double olcek : {1.0, 1.5}) {
    for (const auto& dil : Dil::diller()) {
      DilDegistir d(dil.kod);
      const std::string ad = dil.kod.toStdString() + " " + std::to_string(olcek);
      // A selector with no preset language and an empty second argument.
      DilSecici secici(std::nullopt, {});
      secici.setLayoutDirection(Dil::locale().textDirection());
      QFont f = secici.font();
      // pixelSize is -1 for a font sized in points, so whichever size the font uses is the one
      // scaled.
      if (f.pixelSize() > 0)
        f.setPixelSize(qRound(f.pixelSize() * olcek));
      else
        f.setPointSizeF(f.pointSizeF() * olcek);
      secici.setFont(f);
      secici.resize(secici.sizeHint());
      const Cizilen c = ciz(secici);
      // The expected text is the code's part before the first dash, in upper case; a code of the
      // form "xx-YY" shows "XX".
      const QString kod = dil.kod.section('-', 0, 0).toUpper();
      // The selector must draw exactly one row, the code itself.
      ASSERT_EQ(c.satirlar(), QStringList{kod}) << ad;
      QRectF yazi;
      // The union of all text runs' boxes, checked as a single block.
      for (const auto& y : c.yazilar) yazi |= y.alan;
      const QRectF kutu = QRectF(secici.rect());
      // The code lies inside the button, clear of the flag and of the caret
      // (both are pictures), and so do they.
      EXPECT_TRUE(kutu.contains(yazi)) << ad;
      QList<QRectF> parcalar = c.resimler + c.sekiller;
      // Fewer than two pictures or shapes means the flag or the caret was not drawn.
      EXPECT_GE(parcalar.size(), 2) << ad << ": the flag and the caret";
      for (const QRectF& r : std::as_const(parcalar)) {
        EXPECT_TRUE(kutu.contains(r)) << ad;
        EXPECT_FALSE(r.intersects(yazi)) << ad;
      }
      if (olcek == 1.0 && (dil.kod == QLatin1String("de") || dil.kod == QLatin1String("ar")))
        kabukEkranKaydet(secici, QStringLiteral("dil-secici-") + dil.kod);
    }
  }
}

TEST_F(KabukTesti, BosSayfaMetinleriSigar) {
  kabuk.reset();
  for (const char* kod : {"tr", "de", "ru", "ar"}) {
    DilDegistir dil(QString::fromLatin1(kod));
    for (const int genislik : {1180, 640}) {
      UygulamaKabugu k(servisler->servisler(), {});
      k.setLayoutDirection(Dil::locale().textDirection());
      k.resize(genislik, 860);
      k.show();
      olaylariIsle();
      // The session is set after the shell is shown, so the shell gets the sign-in change through
      // the notification.
      hesap().oturum = oturumOrnegi();
      hesapDegisti();
      for (const Sayfa sayfa : {Sayfa::son, Sayfa::favori, Sayfa::cihaz, Sayfa::adres}) {
        k.sayfaSec(sayfa);
        olaylariIsle();
        const std::string ad = std::string(kod) + " " + std::to_string(genislik) + " sayfa " + std::to_string(int(sayfa));
        auto* bos = k.findChild<Bos*>();
        ASSERT_NE(bos, nullptr) << ad;
        auto* metin = bos->findChild<QLabel*>(QStringLiteral("bosMetni"));
        ASSERT_NE(metin, nullptr) << ad;
        // Every wrapped line has its height, and the text stays inside the page.
        EXPECT_GE(metin->height(), metin->heightForWidth(metin->width())) << ad;
        // The text is never wider than 420, even at 1180.
        EXPECT_LE(metin->width(), 420) << ad;
        EXPECT_TRUE(bos->rect().contains(metin->geometry())) << ad;
        if (genislik == 640 && sayfa == Sayfa::cihaz && QLatin1String(kod) == QLatin1String("de"))
          kabukEkranKaydet(k, QStringLiteral("kabuk-bos-de-dar"));
      }
      // Signing out before the next iteration, so each new shell starts signed out.
      hesap().oturum.reset();
      hesapDegisti();
    }
  }
}

TEST_F(KabukTesti, PlanEtiketiCevrilirVeKesilmez) {
  struct Durum {
    const char* dil;
    QString ad;
    QString plan;
    QString gorunen;
  };
  // "Ücretsiz" is translated in each language while "Pro" stays as it is; the long name in the
  // "es" row checks that the plan is still drawn whole next to it.
  const Durum durumlar[] = {
      {"tr", QStringLiteral("Ali"), QStringLiteral("Ücretsiz"), QStringLiteral("Ücretsiz")},
      {"en", QStringLiteral("Ali"), QStringLiteral("Ücretsiz"), QStringLiteral("Free")},
      {"de", QStringLiteral("Ali"), QStringLiteral("Ücretsiz"), QStringLiteral("Kostenlos")},
      {"ru", QStringLiteral("Ян"), QStringLiteral("Ücretsiz"), QStringLiteral("Бесплатный")},
      {"ar", QStringLiteral("Ali"), QStringLiteral("Ücretsiz"), QString::fromUtf8("مجاني")},
      {"fr", QStringLiteral("Deniz Yılmaz"), QStringLiteral("Pro"), QStringLiteral("Pro")},
      {"es", QStringLiteral("Bartholomew Montgomery-Smith"), QStringLiteral("Ücretsiz"), QStringLiteral("Gratis")},
  };
  for (const Durum& d : durumlar) {
    DilDegistir dil(QString::fromLatin1(d.dil));
    HesapDugmesi dugme;
    dugme.setLayoutDirection(Dil::locale().textDirection());
    dugme.ayarla(d.ad, d.plan);
    dugme.resize(dugme.sizeHint());
    EXPECT_EQ(dugme.gorunenPlan(), d.gorunen) << d.dil;
    const Cizilen c = ciz(dugme);
    // The plan is drawn whole, inside the button.
    bool bulundu = false;
    for (const auto& y : c.yazilar) {
      // A run must equal the whole plan text; an elided form would not match and would leave
      // bulundu false.
      if (y.metin != d.gorunen) continue;
      bulundu = true;
      EXPECT_TRUE(QRectF(dugme.rect()).contains(y.alan)) << d.dil;
    }
    EXPECT_TRUE(bulundu) << d.dil << ": " << c.satirlar().join(QStringLiteral(" | ")).toStdString();
    if (QLatin1String(d.dil) == QLatin1String("de") || QLatin1String(d.dil) == QLatin1String("ar"))
      kabukEkranKaydet(dugme, QStringLiteral("hesap-dugmesi-") + QLatin1String(d.dil));
  }
  // In the top bar, as the account service reports it.
  hesap().planAd = QStringLiteral("Ücretsiz");
  hesap().oturum = oturumOrnegi(QStringLiteral("Ali"));
  hesapDegisti();
  auto* dugme = kabuk->findChild<HesapDugmesi*>();
  ASSERT_NE(dugme, nullptr);
  EXPECT_EQ(dugme->gorunenPlan(), QStringLiteral("Ücretsiz"));
  // A short wait before the grab; the screenshot is saved without any assertion depending on it.
  QTest::qWait(20);
  kabukEkranKaydet(*kabuk, QStringLiteral("kabuk-plan-ucretsiz"));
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
  // This fixture has no shell of its own, so the case sets language and direction itself and puts
  // them back at the end.
  Dil::yukleHemen(QString::fromLatin1(d.dil));
  QGuiApplication::setLayoutDirection(Dil::locale().textDirection());
  if (d.koyu) {
    qApp->setPalette(ZelvanoTema::koyu());
    qApp->setStyleSheet(ZelvanoTema::stilSayfasi(true));
  }
  struct KoyuGeriAl {
    // The destructor reapplies the default theme on every exit, including an ASSERT that returns
    // early.
    ~KoyuGeriAl() { ZelvanoTema::uygula(*qApp); }
  } geriAl;
  // Painted widgets read the theme flag: set it through the test hook.
  ZelvanoTema::etkinKoyuAyarla(d.koyu);
  auto kabuk = std::make_unique<UygulamaKabugu>(servisler->servisler(), QList<QWidget*>{});
  kabuk->setLayoutDirection(Dil::locale().textDirection());
  kabuk->resize(1180, 900);
  kabuk->show();
  // Waits up to five seconds for the account service before the sample data is applied.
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
  // A wait between two event pumps before the sign-in page is grabbed.
  QTest::qWait(50);
  olaylariIsle();
  kabukEkranKaydet(*kabuk, QStringLiteral("kabuk-giris"));
  auto* panel = kabuk->findChild<GirisPaneli*>();
  ASSERT_NE(panel, nullptr);
  // At the fixture's 1180 width, the sign-in panel uses its wide layout.
  EXPECT_TRUE(panel->genis());
}

}  // namespace
