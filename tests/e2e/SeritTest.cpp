// The session strip between real processes: a host app on a display with a
// window manager (openbox), a viewer app on another display and the
// reference server. The request card comes forward, "İzin ver" turns the
// window into an always-on-top strip, the strip can be dragged but not
// closed, the viewer learns where it is, and the end of the session puts
// the window back the way it was.
#include "EkranKlasoru.h"
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "UygulamaSureci.h"
#include "XGorunum.h"
#include "XGozlemci.h"
#include "cekirdek/JsonDosya.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using Json = nlohmann::ordered_json;

namespace {

// Every app of this run has its own profile, named as its folders.
struct Uygulama : UygulamaSureci {
  Uygulama(const QString& ad, const QString& ekran, const QString& kok, const QStringList& argumanlar,
           const QStringList& ekOrtam = {})
      : UygulamaSureci(ad, ekran, kok, argumanlar + QStringList{"--profil=" + ad}, ekOrtam) {}
};


// Asks the window manager of a display about its client windows, over the display's own connection.
class Pencereler {
 public:
  explicit Pencereler(const XvfbEkrani& ekran) : _d(ekran.dpy()) {}
  bool hazir() const { return _d; }

  // Client windows of the window manager whose title is exactly `baslik`.
  std::vector<Window> bul(const QString& baslik) {
    std::vector<Window> sonuc;
    for (Window w : ozellikListesi(DefaultRootWindow(_d), "_NET_CLIENT_LIST", XA_WINDOW))
      if (baslikOf(w) == baslik) sonuc.push_back(w);
    return sonuc;
  }
  std::optional<Window> ilk(const QString& baslik) {
    const auto l = bul(baslik);
    return l.empty() ? std::nullopt : std::optional<Window>(l.front());
  }
  bool gorunur(Window w) {
    XWindowAttributes oz{};
    return XGetWindowAttributes(_d, w, &oz) && oz.map_state == IsViewable;
  }
  // Client rectangle in root coordinates.
  QRect geometri(Window w) {
    XWindowAttributes oz{};
    if (!XGetWindowAttributes(_d, w, &oz)) return {};
    int x = 0, y = 0;
    Window cocuk = 0;
    XTranslateCoordinates(_d, w, DefaultRootWindow(_d), 0, 0, &x, &y, &cocuk);
    return QRect(x, y, oz.width, oz.height);
  }
  QStringList durumlar(Window w) {
    QStringList l;
    for (unsigned long a : ozellikListesi(w, "_NET_WM_STATE", XA_ATOM)) {
      char* ad = XGetAtomName(_d, Atom(a));
      if (ad) {
        l << QString::fromLatin1(ad);
        XFree(ad);
      }
    }
    return l;
  }
  QRect calismaAlani() {
    const auto v = ozellikListesi(DefaultRootWindow(_d), "_NET_WORKAREA", XA_CARDINAL);
    if (v.size() < 4) return {};
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
  }
  // What the close box and the minimise button of the window manager send.
  void kapatIste(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(_d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;
    e.xclient.data.l[1] = 2;
    XSendEvent(_d, DefaultRootWindow(_d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(_d);
  }
  void kucult(Window w) {
    XIconifyWindow(_d, w, DefaultScreen(_d));
    XFlush(_d);
  }
  void fareTasi(int x, int y) {
    XTestFakeMotionEvent(_d, -1, x, y, 0);
    XFlush(_d);
  }
  void dugme(bool bas) {
    XTestFakeButtonEvent(_d, 1, bas ? True : False, 0);
    XFlush(_d);
  }
  void tikla(QPoint p) {
    fareTasi(p.x(), p.y());
    QTest::qWait(150);
    dugme(true);
    QTest::qWait(80);
    dugme(false);
    XFlush(_d);
  }
  // Presses at `bas`, moves in steps to `son` and lets go.
  void surukle(QPoint bas, QPoint son) {
    fareTasi(bas.x(), bas.y());
    QTest::qWait(150);
    dugme(true);
    QTest::qWait(150);
    for (int i = 1; i <= 10; ++i) {
      fareTasi(bas.x() + (son.x() - bas.x()) * i / 10, bas.y() + (son.y() - bas.y()) * i / 10);
      QTest::qWait(60);
    }
    QTest::qWait(200);
    dugme(false);
    QTest::qWait(200);
  }

 private:
  std::vector<unsigned long> ozellikListesi(Window w, const char* ad, Atom tur) {
    std::vector<unsigned long> v;
    Atom gercek = None;
    int bicim = 0;
    unsigned long adet = 0, kalan = 0;
    unsigned char* veri = nullptr;
    if (XGetWindowProperty(_d, w, XInternAtom(_d, ad, False), 0, 1024, False, tur, &gercek, &bicim, &adet, &kalan,
                           &veri) == Success &&
        veri && bicim == 32) {
      for (unsigned long i = 0; i < adet; ++i) v.push_back(reinterpret_cast<unsigned long*>(veri)[i]);
    }
    if (veri) XFree(veri);
    return v;
  }
  QString baslikOf(Window w) {
    Atom gercek = None;
    int bicim = 0;
    unsigned long adet = 0, kalan = 0;
    unsigned char* veri = nullptr;
    QString s;
    if (XGetWindowProperty(_d, w, XInternAtom(_d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(_d, "UTF8_STRING", False), &gercek, &bicim, &adet, &kalan, &veri) == Success &&
        veri)
      s = QString::fromUtf8(reinterpret_cast<char*>(veri), int(adet));
    if (veri) XFree(veri);
    return s;
  }
  Display* _d = nullptr;
};

bool mavi(QRgb c) { return std::abs(qRed(c) - 0x2a) < 14 && std::abs(qGreen(c) - 0x78) < 14 && std::abs(qBlue(c) - 0xd6) < 14; }
bool kirmizi(QRgb c) { return qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 140; }

// "İzin ver" of the request card: the card's header is one unbroken blue
// band across the card (the shell's own blue parts are far narrower, even
// when a row holds several of them); below it, the first blue pixel in a
// column just inside the band's trailing end is the button's top.
// Returns a point inside the button near its top-leading corner.
std::optional<QPoint> izinVerUstu(const QImage& g, const QRect& pencere) {
  for (int y = pencere.top(); y < pencere.bottom(); ++y) {
    int bas = -1, son = -1;
    for (int x = pencere.left(), b = -1; x < pencere.right(); ++x) {
      if (!mavi(g.pixel(x, y))) {
        b = -1;
        continue;
      }
      if (b < 0) b = x;
      if (x - b > son - bas) bas = b, son = x;
    }
    if (bas < 0 || son - bas < 700) continue;
    // y is the header's first row; skip the header, then look down the column.
    int yy = y;
    const int sutun = son - 24;
    while (yy < pencere.bottom() && mavi(g.pixel(sutun, yy))) ++yy;
    for (; yy < pencere.bottom(); ++yy) {
      if (!mavi(g.pixel(sutun, yy))) continue;
      int x = sutun;
      while (x > pencere.left() && mavi(g.pixel(x - 1, yy + 4))) --x;
      return QPoint(x, yy + 4);
    }
    return std::nullopt;
  }
  return std::nullopt;
}
std::optional<QPoint> izinVerKonumu(const QImage& g, const QRect& pencere) {
  const auto u = izinVerUstu(g, pencere);
  return u ? std::optional<QPoint>(*u + QPoint(20, 8)) : std::nullopt;
}
// "Reddet" is the outlined button just before "İzin ver": along a row inside
// both buttons above their labels, its two borders are the first non-white
// pixels to the leading side.
std::optional<QPoint> reddetKonumu(const QImage& g, const QRect& pencere) {
  const auto u = izinVerUstu(g, pencere);
  if (!u) return std::nullopt;
  const auto beyaz = [&](int x) { return qGray(g.pixel(x, u->y())) > 245; };
  int x = u->x() - 2;
  while (x > pencere.left() && beyaz(x)) --x;  // the gap between the buttons
  const int sag = x;
  --x;
  while (x > pencere.left() && !beyaz(x)) --x;  // its trailing border
  while (x > pencere.left() && beyaz(x)) --x;   // its inside
  const int sol = x;
  if (sag - sol < 30) return std::nullopt;
  return QPoint((sol + sag) / 2, u->y() + 8);
}

// "Kes" is the red button at the strip's trailing end, "Kes ve bildir" just before it.
struct SeritDugmeleri {
  QPoint kes, kesVeBildir;
};
std::optional<SeritDugmeleri> seritDugmeleri(const QImage& g, const QRect& serit) {
  const int y = serit.top() + 11;  // above the button labels
  int x = serit.right() - 2;
  while (x > serit.left() && !kirmizi(g.pixel(x, y))) --x;
  const int kesSag = x;
  while (x > serit.left() && kirmizi(g.pixel(x, y))) --x;
  const int kesSol = x;
  if (kesSag - kesSol < 15) return std::nullopt;
  return SeritDugmeleri{QPoint((kesSol + kesSag) / 2, y), QPoint(kesSol - 30, y)};
}

// A host display with openbox on it.
struct HostEkrani {
  XGorunum x{1280, 720};
  QProcess wm;
  std::unique_ptr<Pencereler> p;
  bool kur() {
    if (!x.hazir()) return false;
    QProcessEnvironment o = QProcessEnvironment::systemEnvironment();
    o.insert("DISPLAY", x.ad());
    wm.setProcessEnvironment(o);
    wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm.setStandardOutputFile(QProcess::nullDevice());
    wm.start("openbox", {"--sm-disable"});
    if (!wm.waitForStarted(5000)) return false;
    p = std::make_unique<Pencereler>(x);
    // The manager is up once it has published its work area.
    return p->hazir() && ::bekle([&] { return !p->calismaAlani().isEmpty(); }, 10000);
  }
  ~HostEkrani() {
    p.reset();
    wm.terminate();
    if (!wm.waitForFinished(3000)) wm.kill();
    wm.waitForFinished(2000);
  }
};

struct Ortak {
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  HostEkrani host;
  XGorunum izleyiciEkrani{1024, 700};
  std::unique_ptr<Uygulama> hostUyg;
  QString no, parola;
  bool otomatik = false;  // the host accepts by itself (checks the strip without the card)

  bool baslat(const QStringList& ekler, const QStringList& ekOrtam = {}) {
    if (!host.kur() || !izleyiciEkrani.hazir()) return false;
    hostUyg = std::make_unique<Uygulama>("host", host.x.ad(), ortam.yol(),
                                         QStringList{"--sunucu=" + sunucu.adres(), "--girdi-kuru",
                                                     "--tani-gunlugu=" + ortam.yol("host-tani.log")} +
                                             ekler,
                                         ekOrtam);
    if (!hostUyg->bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 30000)) return false;
    no = hostUyg->alan("cihazNo");
    parola = hostUyg->alan("parola");
    return !no.isEmpty();
  }
  std::unique_ptr<Uygulama> izleyici(const QString& ad) {
    parola = hostUyg->alan("parola");
    return std::make_unique<Uygulama>(ad, izleyiciEkrani.ad(), ortam.yol(),
                                      QStringList{"--sunucu=" + sunucu.adres(), "--uzak-baglan=" + no,
                                                  "--uzak-parola=" + parola});
  }
  // Waits for the request card in the host window and presses "İzin ver".
  // The main window as the window manager knows it now (strip mode gives it a new native window).
  Window ana() {
    std::optional<Window> w;
    ::bekle([&] { return (w = host.p->ilk("Zelvano")).has_value(); }, 5000);
    return w.value_or(0);
  }
  bool izinVer(const QString& ekranAdi = {}) {
    if (otomatik) return hostUyg->bekle([](const Json& d) { return d.value("bagli", false) == true; }, 30000);
    std::optional<QPoint> nokta;
    QImage g;
    ::bekle(
        [&] {
          const Window w = ana();
          if (!w || !host.p->gorunur(w)) return false;
          g = host.x.goruntu();
          nokta = izinVerKonumu(g, host.p->geometri(w));
          return nokta.has_value();
        },
        20000);
    if (!ekranAdi.isEmpty()) g.copy(host.p->geometri(ana())).save(ekranKlasoru() + "/" + ekranAdi + ".png");
    if (!nokta) return false;
    QTest::qWait(300);
    host.p->tikla(*nokta);
    return hostUyg->bekle([](const Json& d) { return d.value("bagli", false) == true; }, 30000);
  }
  // Waits for the request card and presses "Reddet".
  bool reddet() {
    std::optional<QPoint> nokta;
    ::bekle(
        [&] {
          const Window w = ana();
          if (!w || !host.p->gorunur(w)) return false;
          nokta = reddetKonumu(host.x.goruntu(), host.p->geometri(w));
          return nokta.has_value();
        },
        20000);
    if (!nokta) return false;
    QTest::qWait(300);
    host.p->tikla(*nokta);
    return true;
  }
  std::optional<QRect> serit() {
    std::optional<QRect> r;
    ::bekle(
        [&] {
          const Window w = ana();
          const QRect g = host.p->geometri(w);
          if (g.size() != QSize(560, 40) || !host.p->gorunur(w)) return false;
          r = g;
          return true;
        },
        10000);
    return r;
  }
};

// The strip's four fractions as the viewer last traced them.
std::optional<QRectF> sonSerit(const QString& iz) {
  static const QRegularExpression satir(QStringLiteral(R"(serit (\S+) (\S+) (\S+) (\S+))"));
  std::optional<QRectF> r;
  auto it = satir.globalMatch(iz);
  while (it.hasNext()) {
    const auto m = it.next();
    r = QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble());
  }
  return r;
}

TEST(SeritUcaUc, IstekSeritSurukleVeEskiHaline) {
  Ortak o;
  o.otomatik = qEnvironmentVariableIsSet("SERIT_OTOMATIK");
  ASSERT_TRUE(o.baslat(o.otomatik ? QStringList{"--otomatik-kabul"} : QStringList{})) << (o.hostUyg ? o.hostUyg->durum().dump() : std::string());
  ASSERT_TRUE(::bekle([&] { return o.host.p->ilk("Zelvano").has_value() && o.host.p->gorunur(o.ana()); }, 10000));
  QTest::qWait(500);
  const QRect once = o.host.p->geometri(o.ana());
  const QRect alan = o.host.p->calismaAlani();

  // 1. A request with a valid proof; "İzin ver" turns the window into the strip.
  auto izleyici = o.izleyici("izleyici");
  ASSERT_TRUE(o.izinVer("serit-istek-karti"))
      << o.hostUyg->durum().dump() << "\n" << izleyici->durum().dump() << "\n" << izleyici->iz().toStdString() << "\n"
      << [&] {
           QFile f(o.ortam.yol("host-tani.log"));
           return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
         }() << "\n" << o.sunucu.gunluk().right(3000).toStdString();
  std::optional<QRect> s = o.serit();
  ASSERT_TRUE(s.has_value()) << o.host.p->geometri(o.ana()).width() << "x" << o.host.p->geometri(o.ana()).height();
  EXPECT_EQ(s->topLeft(), QPoint(alan.left() + (alan.width() - 560) / 2, alan.top()));
  EXPECT_TRUE(o.host.p->durumlar(o.ana()).contains("_NET_WM_STATE_ABOVE")) << o.host.p->durumlar(o.ana()).join(' ').toStdString();
  // Out of the taskbar: asked for again each second until the manager has it.
  EXPECT_TRUE(::bekle([&] { return o.host.p->durumlar(o.ana()).contains("_NET_WM_STATE_SKIP_TASKBAR"); }, 3000)) << o.host.p->durumlar(o.ana()).join(' ').toStdString();
  QTest::qWait(800);
  o.host.x.goruntu().copy(*s).save(ekranKlasoru() + "/serit-uctan-uca.png");

  // 2. The viewer is told where the strip covers its picture.
  std::optional<QRectF> f;
  ASSERT_TRUE(::bekle([&] { return (f = sonSerit(izleyici->iz())).has_value(); }, 10000)) << izleyici->iz().toStdString();
  EXPECT_NEAR(f->x(), double(s->x()) / 1280, 0.0002);
  EXPECT_NEAR(f->y(), 0, 0.0001);
  EXPECT_NEAR(f->width(), 560.0 / 1280, 0.0001);
  EXPECT_NEAR(f->height(), 40.0 / 720, 0.0001);

  // 3. Neither the close request nor minimising does anything to the strip.
  o.host.p->kapatIste(o.ana());
  o.host.p->kucult(o.ana());
  QTest::qWait(2500);
  EXPECT_TRUE(o.host.p->gorunur(o.ana()));
  EXPECT_EQ(o.host.p->geometri(o.ana()), *s);
  EXPECT_EQ(o.hostUyg->durum().value("bagli", false), true);

  // 4. Dragging moves it; above the top of the screen it stops at the top.
  o.host.p->surukle(s->topLeft() + QPoint(6, 20), s->topLeft() + QPoint(6 + 150, 20 + 200));
  const QRect asagi = o.host.p->geometri(o.ana());
  EXPECT_EQ(asagi.topLeft(), s->topLeft() + QPoint(150, 200));
  o.host.p->surukle(asagi.topLeft() + QPoint(6, 38), QPoint(asagi.left() + 6 - 100, 0));
  const QRect ust = o.host.p->geometri(o.ana());
  EXPECT_EQ(ust.topLeft(), QPoint(asagi.left() - 100, 0));
  o.host.p->surukle(ust.topLeft() + QPoint(6, 20), ust.topLeft() + QPoint(6 + 40, 20 + 300));
  const QRect birakilan = o.host.p->geometri(o.ana());
  EXPECT_EQ(birakilan.topLeft(), ust.topLeft() + QPoint(40, 300));
  // The viewer hears of the new place within a tick.
  EXPECT_TRUE(::bekle(
      [&] {
        f = sonSerit(izleyici->iz());
        return f && std::abs(f->y() - 300.0 / 720) < 0.0002;
      },
      5000))
      << izleyici->iz().toStdString();

  // 5. "Kes ve bildir" ends the session and opens the report dialog; the
  // window is back where and how it was.
  std::optional<SeritDugmeleri> dugmeler;
  ::bekle([&] { return (dugmeler = seritDugmeleri(o.host.x.goruntu(), o.host.p->geometri(o.ana()))).has_value(); }, 5000);
  if (!dugmeler) o.host.x.goruntu().save(ekranKlasoru() + "/serit-suruklenmis.png");
  ASSERT_TRUE(dugmeler.has_value());
  o.host.p->tikla(dugmeler->kesVeBildir);
  ASSERT_TRUE(o.hostUyg->bekle([](const Json& d) { return d.value("oturum", Json(1)).is_null(); }, 10000));
  std::optional<Window> diyalog;
  EXPECT_TRUE(::bekle([&] { return (diyalog = o.host.p->ilk(QString::fromUtf8("Kötüye kullanımı bildir"))).has_value() &&
                                   o.host.p->gorunur(*diyalog); },
                      10000));
  ASSERT_TRUE(::bekle([&] { return o.host.p->geometri(o.ana()) == once; }, 10000))
      << o.host.p->geometri(o.ana()).x() << "," << o.host.p->geometri(o.ana()).y() << " " << o.host.p->geometri(o.ana()).width()
      << "x" << o.host.p->geometri(o.ana()).height();
  EXPECT_TRUE(o.host.p->gorunur(o.ana()));
  EXPECT_FALSE(o.host.p->durumlar(o.ana()).contains("_NET_WM_STATE_ABOVE"));
  // "Bildir" (the red button at the dialog's lower trailing corner) sends the report about this viewer.
  // The manager may still move the new dialog, so the button counts once two looks agree.
  const auto bildirKonumu = [&]() -> std::optional<QPoint> {
    const std::optional<Window> w = o.host.p->ilk(QString::fromUtf8("Kötüye kullanımı bildir"));
    if (!w || !o.host.p->gorunur(*w)) return std::nullopt;
    const QRect d = o.host.p->geometri(*w);
    const QImage g = o.host.x.goruntu();
    for (int y = d.bottom(); y > d.top(); --y)
      for (int x = d.right(); x > d.left(); --x)
        if (kirmizi(g.pixel(x, y))) return QPoint(x - 20, y - 8);
    return std::nullopt;
  };
  const auto diyalogAcik = [&] { return o.host.p->ilk(QString::fromUtf8("Kötüye kullanımı bildir")).has_value(); };
  bool gitti = false;
  for (int deneme = 0; deneme < 3 && diyalog && !gitti; ++deneme) {
    std::optional<QPoint> bildir, onceki;
    ::bekle(
        [&] {
          onceki = bildir;
          bildir = bildirKonumu();
          QTest::qWait(150);
          return bildir && bildir == onceki;
        },
        5000);
    if (!bildir) break;
    o.host.p->tikla(*bildir);
    gitti = ::bekle([&] { return !diyalogAcik(); }, 3000);
  }
  EXPECT_TRUE(gitti);
  EXPECT_TRUE(::bekle([&] { return o.sunucu.gunluk().contains("kötüye kullanım bildirimi"); }, 10000))
      << o.sunucu.gunluk().right(2000).toStdString();
  if (!gitti) {
    if (const auto w = o.host.p->ilk(QString::fromUtf8("Kötüye kullanımı bildir"))) {
      o.host.x.goruntu().copy(o.host.p->geometri(*w)).save(ekranKlasoru() + "/serit-bildir-diyalogu.png");
      o.host.p->kapatIste(*w);  // a modal dialog left open would hold the next request card
    }
  }
  izleyici.reset();

  // 6. The next session's strip opens where the last one was left.
  auto ikinci = o.izleyici("izleyici2");
  ASSERT_TRUE(o.izinVer()) << o.hostUyg->durum().dump();
  s = o.serit();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->topLeft(), birakilan.topLeft());
  std::optional<SeritDugmeleri> d2;
  ::bekle([&] { return (d2 = seritDugmeleri(o.host.x.goruntu(), *s)).has_value(); }, 5000);
  ASSERT_TRUE(d2.has_value());
  o.host.p->tikla(d2->kes);
  ASSERT_TRUE(o.hostUyg->bekle([](const Json& d) { return d.value("oturum", Json(1)).is_null(); }, 10000));
  EXPECT_TRUE(::bekle([&] { return o.host.p->geometri(o.ana()) == once; }, 10000));
}

TEST(SeritUcaUc, GizliPencereGizliKalir) {
  // Started the way the service starts it: hidden.
  Ortak o;
  ASSERT_TRUE(o.baslat({"--hizmet"})) << (o.hostUyg ? o.hostUyg->durum().dump() : std::string());
  QTest::qWait(500);
  const std::optional<Window> ilk = o.host.p->ilk("Zelvano");
  EXPECT_TRUE(!ilk || !o.host.p->gorunur(*ilk));

  // The request brings it forward with the card.
  auto izleyici = o.izleyici("izleyici");
  ASSERT_TRUE(::bekle([&] { return o.host.p->ilk("Zelvano").has_value() && o.host.p->gorunur(o.ana()); }, 30000));
  ASSERT_TRUE(o.izinVer()) << o.hostUyg->durum().dump();
  const std::optional<QRect> s = o.serit();
  ASSERT_TRUE(s.has_value());
  std::optional<SeritDugmeleri> d;
  ::bekle([&] { return (d = seritDugmeleri(o.host.x.goruntu(), *s)).has_value(); }, 5000);
  ASSERT_TRUE(d.has_value());
  o.host.p->tikla(d->kes);
  ASSERT_TRUE(o.hostUyg->bekle([](const Json& j) { return j.value("oturum", Json(1)).is_null(); }, 10000));
  // Hidden before the request: hidden again.
  EXPECT_TRUE(::bekle([&] { return !o.host.p->gorunur(o.ana()); }, 10000));
  izleyici.reset();

  // A refused request: the window comes forward for the card and goes back to hidden.
  auto ikinci = o.izleyici("izleyici2");
  ASSERT_TRUE(::bekle([&] { return o.host.p->ilk("Zelvano").has_value() && o.host.p->gorunur(o.ana()); }, 30000));
  ASSERT_TRUE(o.reddet());
  EXPECT_TRUE(ikinci->bekle([](const Json& j) { return j.value("goruntuleyici", "") == "hata"; }, 10000))
      << ikinci->durum().dump();
  EXPECT_TRUE(ikinci->alan("goruntuleyiciMesaj").contains(QString::fromUtf8("reddetti"))) << ikinci->durum().dump();
  EXPECT_TRUE(::bekle([&] { return !o.host.p->gorunur(o.ana()); }, 10000));
  EXPECT_TRUE(o.hostUyg->durum().value("oturum", Json(1)).is_null());
}

// At 150 % the strip keeps its logical size: 840 × 60 device pixels, and the
// viewer is told the device-pixel rectangle.
TEST(SeritUcaUc, YuzdeYuzElliOlcekteSerit) {
  Ortak o;
  o.otomatik = true;
  ASSERT_TRUE(o.baslat({"--otomatik-kabul"}, {"QT_SCALE_FACTOR=1.5"})) << (o.hostUyg ? o.hostUyg->durum().dump() : std::string());
  const QRect alan = o.host.p->calismaAlani();
  auto izleyici = o.izleyici("izleyici");
  ASSERT_TRUE(o.izinVer()) << o.hostUyg->durum().dump();
  std::optional<QRect> s;
  ASSERT_TRUE(::bekle(
      [&] {
        const QRect g = o.host.p->geometri(o.ana());
        if (g.size() != QSize(840, 60)) return false;
        s = g;
        return true;
      },
      10000))
      << o.host.p->geometri(o.ana()).width() << "x" << o.host.p->geometri(o.ana()).height();
  // Qt places windows in logical pixels: at 1.5 the centre can be one device pixel off.
  EXPECT_LE(std::abs(s->left() - (alan.left() + (alan.width() - 840) / 2)), 1) << s->left();
  EXPECT_EQ(s->top(), alan.top());
  std::optional<QRectF> f;
  ASSERT_TRUE(::bekle([&] { return (f = sonSerit(izleyici->iz())).has_value(); }, 10000)) << izleyici->iz().toStdString();
  EXPECT_NEAR(f->x(), double(s->x()) / 1280, 0.0002);
  EXPECT_NEAR(f->y(), 0, 0.0001);
  EXPECT_NEAR(f->width(), 840.0 / 1280, 0.0001);
  EXPECT_NEAR(f->height(), 60.0 / 720, 0.0001);
  o.host.x.goruntu().copy(*s).save(ekranKlasoru() + "/serit-150.png");
}

// Unattended setup: a system-mode process (as the service starts it) is online
// and serves the session channel; a normal start of the app on the same
// display becomes its interface. The viewer connects with the password the
// interface shows, the interface accepts, the system process shares the
// screen and injects; the interface's strip ends the session. Killing the
// interface leaves the session running; killing the system process turns the
// interface to the service warning.
TEST(SeritUcaUc, KanalKipiSistemSunarArayuzYonetir) {
  Ortak o;
  ASSERT_TRUE(o.host.kur() && o.izleyiciEkrani.hazir());
  // Where a normal start looks for the service's channel, and the channel both processes use.
  const QString kanal = o.ortam.yol("programdata/Zelvano/oturum");
  ASSERT_TRUE(QDir().mkpath(kanal));
  const QStringList kanalOrtami{"ZELVANO_KANAL=" + kanal};
  const QString sunucuArg = "--sunucu=" + o.sunucu.adres();

  auto sistem = std::make_unique<Uygulama>(
      "sistem", o.host.x.ad(), o.ortam.yol(),
      QStringList{sunucuArg, "--sistem", "--hizmet", "--tani-gunlugu=" + o.ortam.yol("sistem-tani.log")}, kanalOrtami);
  ASSERT_TRUE(sistem->bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 30000))
      << sistem->durum().dump();
  const QString no = sistem->alan("cihazNo");
  ASSERT_EQ(no.size(), 9);

  const auto arayuzBaslat = [&] {
    return std::make_unique<Uygulama>("arayuz", o.host.x.ad(), o.ortam.yol(),
                                      QStringList{sunucuArg, "--tani-gunlugu=" + o.ortam.yol("arayuz-tani.log")},
                                      kanalOrtami);
  };
  o.hostUyg = arayuzBaslat();
  ASSERT_TRUE(o.hostUyg->bekle(
      [&](const Json& d) {
        return d.value("durum", "") == "cevrimici" && d.value("cihazNo", "") == no.toStdString() &&
               d.value("parola", "") == sistem->alan("parola").toStdString();
      },
      30000))
      << o.hostUyg->durum().dump() << "\n" << sistem->durum().dump();
  ASSERT_TRUE(::bekle([&] { return o.host.p->ilk("Zelvano").has_value() && o.host.p->gorunur(o.ana()); }, 10000));
  QTest::qWait(800);
  o.host.x.goruntu().copy(o.host.p->geometri(o.ana())).save(ekranKlasoru() + "/kanal-arayuz.png");

  // The viewer (with no channel of its own) connects with the password the interface shows.
  o.no = no;
  o.parola = o.hostUyg->alan("parola");
  auto izleyici = std::make_unique<Uygulama>(
      "izleyici", o.izleyiciEkrani.ad(), o.ortam.yol(),
      QStringList{sunucuArg, "--uzak-baglan=" + no, "--uzak-parola=" + o.parola},
      QStringList{"ZELVANO_PROGRAMDATA=" + o.ortam.yol("izleyici-programdata")});
  // The card is in the interface process; "İzin ver" there starts the session the system process serves.
  ASSERT_TRUE(o.izinVer("kanal-istek-karti")) << o.hostUyg->durum().dump() << "\n" << sistem->durum().dump();
  ASSERT_TRUE(sistem->bekle([](const Json& d) { return d.value("bagli", false) == true; }, 10000));
  ASSERT_TRUE(izleyici->bekle([](const Json& d) { return d.value("goruntuleyici", Json()) == "bagli"; }, 30000))
      << izleyici->durum().dump();
  const std::string oturum = sistem->alan("oturum").toStdString();
  EXPECT_EQ(o.hostUyg->alan("oturum").toStdString(), oturum);
  const std::optional<QRect> s = o.serit();
  ASSERT_TRUE(s.has_value());
  // The strip's place reaches the viewer through the system process.
  std::optional<QRectF> f;
  EXPECT_TRUE(::bekle([&] { return (f = sonSerit(izleyici->iz())).has_value(); }, 10000)) << izleyici->iz().toStdString();
  if (f) {
    EXPECT_NEAR(f->width(), 560.0 / 1280, 0.0001);
  }

  {
    // The screen and the input: four coloured quadrants of an independent X
    // client cover the host's display (and the strip) for a moment.
    XGozlemci gozlemci(o.host.x.ad(),
                       {QRect(0, 0, 640, 360), QRect(640, 0, 640, 360), QRect(0, 360, 640, 360), QRect(640, 360, 640, 360)},
                       {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)});
    ASSERT_TRUE(gozlemci.hazir());
    QImage g;
    QRectF alan;
    const auto yakin = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) < 60 && std::abs(qGreen(a) - qGreen(b)) < 60 && std::abs(qBlue(a) - qBlue(b)) < 60;
    };
    const bool desen = ::bekle(
        [&] {
          const auto p = o.izleyiciEkrani.pencere(QString::fromUtf8("Zelvano — "));
          if (!p) return false;
          g = o.izleyiciEkrani.goruntu();
          const QRect r = p->adjusted(0, 36, 0, 0);
          const double k = std::min(r.width() / 1280.0, r.height() / 720.0);
          alan = QRectF(r.x() + (r.width() - 1280 * k) / 2, r.y() + (r.height() - 720 * k) / 2, 1280 * k, 720 * k);
          const auto renk = [&](double fx, double fy) {
            return g.pixel(int(alan.x() + fx * alan.width()), int(alan.y() + fy * alan.height()));
          };
          return yakin(renk(0.25, 0.25), qRgb(255, 0, 0)) && yakin(renk(0.75, 0.25), qRgb(0, 255, 0)) &&
                 yakin(renk(0.25, 0.75), qRgb(0, 0, 255)) && yakin(renk(0.75, 0.75), qRgb(255, 255, 0));
        },
        20000);
    g.save(ekranKlasoru() + "/kanal-izleyici.png");
    ASSERT_TRUE(desen);
    gozlemci.odaklan();
    gozlemci.topla();
    const QPoint orta = alan.center().toPoint();
    o.izleyiciEkrani.fareTasi(orta.x() - 40, orta.y() - 40);
    QTest::qWait(200);
    o.izleyiciEkrani.fareTasi(orta.x(), orta.y());
    o.izleyiciEkrani.tikla(1);
    QTest::qWait(200);
    o.izleyiciEkrani.yaz(QStringLiteral("k"));
    std::vector<XGozlemci::Olay> olaylar;
    bool fare = false, dugme = false, tus = false;
    EXPECT_TRUE(gozlemci.bekle(
        [&](const std::vector<XGozlemci::Olay>& l) {
          for (const auto& e : l) {
            if (e.tur == MotionNotify && std::abs(e.x - 640) <= 12 && std::abs(e.y - 360) <= 12) fare = true;
            if (e.tur == ButtonPress && e.kod == 1) dugme = true;
            if (e.tur == KeyPress && e.sembol == XK_k) tus = true;
          }
          return fare && dugme && tus;
        },
        olaylar, 10000))
        << "pointer " << fare << " button " << dugme << " key " << tus;
  }

  // The interface goes away: the session goes on. A new interface shows it again.
  o.hostUyg->oldur();
  QTest::qWait(3000);
  EXPECT_EQ(sistem->alan("oturum").toStdString(), oturum);
  EXPECT_EQ(izleyici->durum().value("goruntuleyici", Json()), "bagli");
  o.hostUyg = arayuzBaslat();
  ASSERT_TRUE(o.hostUyg->bekle([&](const Json& d) { return d.value("oturum", "") == oturum; }, 20000))
      << o.hostUyg->durum().dump();

  // "Kes" in the new interface's strip ends the session on both sides.
  const std::optional<QRect> s2 = o.serit();
  ASSERT_TRUE(s2.has_value());
  std::optional<SeritDugmeleri> d;
  ::bekle([&] { return (d = seritDugmeleri(o.host.x.goruntu(), *s2)).has_value(); }, 5000);
  ASSERT_TRUE(d.has_value());
  o.host.p->tikla(d->kes);
  ASSERT_TRUE(sistem->bekle([](const Json& j) { return j.value("oturum", Json(1)).is_null(); }, 10000))
      << sistem->durum().dump();
  EXPECT_TRUE(izleyici->bekle(
      [](const Json& j) {
        return j.value("goruntuleyici", Json()) == "bitti" &&
               j.value("goruntuleyiciMesaj", "") == std::string("Karşı taraf bağlantıyı kesti.");
      },
      10000))
      << izleyici->durum().dump();
  EXPECT_TRUE(o.hostUyg->bekle([](const Json& j) { return j.value("oturum", Json(1)).is_null(); }, 5000));

  // The system process dies: within the status's 8 s (and a read) the interface says the service is not running.
  sistem->oldur();
  QElapsedTimer sure;
  sure.start();
  ASSERT_TRUE(o.hostUyg->bekle(
      [](const Json& j) {
        return j.value("durum", "") == "baglantiYok" &&
               j.value("hata", "") == std::string("Onaysız erişim hizmeti çalışmıyor; Ayarlar → Onar.");
      },
      15000))
      << o.hostUyg->durum().dump();
  EXPECT_LT(sure.elapsed(), 11000);
  QTest::qWait(500);
  o.host.x.goruntu().copy(o.host.p->geometri(o.ana())).save(ekranKlasoru() + "/kanal-hizmet-yok.png");
}

}  // namespace
