// The viewer's file sender against the host's real file receiver, joined by a
// stand-in channel that delivers in order through the event loop and counts
// what waits in it: queue order, digests, base names, progress, the bound on
// the channel's buffer, cancelling, the host's refusals in the viewer's words,
// time-outs and a channel that goes away.
#include "GeciciOrtam.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/DosyaGonderimi.h"
#include "host/DosyaAlici.h"
#include "protokol/DosyaMesaji.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace {

using Durum = DosyaGonderimi::Durum;

QByteArray icerik(qint64 n, quint32 tohum) {
  QByteArray b(n, Qt::Uninitialized);
  quint32 x = tohum * 2654435761u + 1;
  for (char& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  return b;
}

QByteArray ozet(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

// The channel between the two: messages wait in order until the event loop
// hands them over, unless the test holds them back.
class Hat : public QObject {
 public:
  explicit Hat(DosyaGonderimi& g, const QString& klasor) : _g(g), _klasor(klasor) { yeniAlici(); }

  bool izin = true;         // the host's file reception switch
  bool akiyor = true;       // false: nothing reaches the host (a stalled channel)
  bool yanitsiz = false;    // the host never answers
  quint64 bekleyen = 0;     // binary bytes waiting in the channel
  quint64 enCok = 0;
  QStringList metinler;     // text messages the sender sent

  // A new session on the host side: a new receiver.
  void yeniAlici() {
    _alici = std::make_unique<DosyaAlici>(
        _klasor,
        [this](const nlohmann::ordered_json& m) {
          if (yanitsiz) return;
          const QString metin = QString::fromStdString(m.dump());
          QTimer::singleShot(0, this, [this, metin] { _g.yanitAl(metin); });
        },
        [](const QString&) {});
  }
  DosyaGonderimi::Tasiyici tasiyici() {
    DosyaGonderimi::Tasiyici t;
    t.metin = [this](const QString& m) {
      metinler << m;
      _yol.push_back(Oge{m, {}, true});
      _pompala();
      return true;
    };
    t.ikili = [this](const QByteArray& b) {
      bekleyen += b.size();
      enCok = std::max(enCok, bekleyen);
      _yol.push_back(Oge{{}, QByteArray(b.constData(), b.size()), false});
      _pompala();
      return true;
    };
    t.tampon = [this] { return bekleyen; };
    return t;
  }
  void ak() {
    akiyor = true;
    _pompala();
  }
  // The kinds ("t") of what the sender said, in order.
  QStringList turler() const {
    QStringList l;
    for (const QString& m : metinler) {
      const auto j = nlohmann::ordered_json::parse(m.toStdString(), nullptr, false);
      l << QString::fromStdString(j.value("t", ""));
    }
    return l;
  }

 private:
  struct Oge {
    QString metin;
    QByteArray veri;
    bool metinMi;
  };
  void _pompala() {
    if (_planli) return;
    _planli = true;
    QTimer::singleShot(0, this, [this] {
      _planli = false;
      while (akiyor && !_yol.empty()) {
        Oge o = std::move(_yol.front());
        _yol.pop_front();
        if (o.metinMi) {
          // As the host's channel handler does: each text message a task of its own, in arrival order.
          HataKancalari::arkaplanda(_alici->kanalMetni(o.metin, izin));
        } else {
          const quint64 once = bekleyen;
          bekleyen -= o.veri.size();
          _alici->ikili(o.veri);
          if (once > DosyaGonderimi::tamponAltSiniri && bekleyen <= DosyaGonderimi::tamponAltSiniri) _g.tamponAzaldi();
        }
      }
    });
  }
  DosyaGonderimi& _g;
  QString _klasor;
  std::unique_ptr<DosyaAlici> _alici;
  std::deque<Oge> _yol;
  bool _planli = false;
};

class DosyaGonderimiTesti : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  QString kaynak, hedef;
  std::unique_ptr<DosyaGonderimi> g;
  std::unique_ptr<Hat> hat;
  std::vector<DosyaGonderimi::Dosya> sonuclar;
  QStringList bildirimler;

  void SetUp() override {
    Dil::yukleHemen(QStringLiteral("tr"));
    kaynak = ortam.yol("kaynak");
    hedef = ortam.yol("indirilen");
    QDir().mkpath(kaynak);
    QDir().mkpath(hedef);
    g = std::make_unique<DosyaGonderimi>();
    hat = std::make_unique<Hat>(*g, hedef);
    QObject::connect(g.get(), &DosyaGonderimi::sonuclandi, [this](const DosyaGonderimi::Dosya& d) { sonuclar.push_back(d); });
    QObject::connect(g.get(), &DosyaGonderimi::bildirim, [this](const QString& m) { bildirimler << m; });
  }
  void TearDown() override {
    g.reset();
    hat.reset();
    Dil::yukleHemen(QStringLiteral("tr"));
  }
  QString dosya(const QString& ad, const QByteArray& veri) {
    const QString yol = kaynak + QLatin1Char('/') + ad;
    QDir().mkpath(QFileInfo(yol).path());
    QFile f(yol);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(veri);
    return yol;
  }
  void bagla() { g->tasiyiciAyarla(hat->tasiyici()); }
  bool bitsin(int ms = 20000) {
    return bekle([&] { return g->bosta() && !g->suanki(); }, ms);
  }
  // Everything in the host's folder (hidden partial files included).
  QStringList hedeftekiler() const {
    QStringList l;
    QDirIterator it(hedef, QDir::Files | QDir::Hidden);
    while (it.hasNext()) l << QFileInfo(it.next()).fileName();
    l.sort();
    return l;
  }
  QByteArray hedefOzeti(const QString& ad) const {
    QFile f(hedef + QLatin1Char('/') + ad);
    return f.open(QIODevice::ReadOnly) ? ozet(f.readAll()) : QByteArray();
  }
};

TEST_F(DosyaGonderimiTesti, KuyrukSirayla_OzetiVeTabanAdiyla) {
  const QByteArray a, b = icerik((1 << 20) + 123, 2), c = icerik(9 * (1 << 20) + 7, 3);
  const QString yolA = dosya("bos.txt", a), yolB = dosya("alt/klasor/iç içe.bin", b), yolC = dosya("c.bin", c);
  // Progress: the batch's bytes only grow, never past the total.
  qint64 oncekiGonderilen = 0;
  bool ilerlemeTutarli = true;
  QObject::connect(g.get(), &DosyaGonderimi::degisti, [&] {
    if (g->bosta()) return;
    if (g->gonderilenBayt() < oncekiGonderilen || g->gonderilenBayt() > g->toplamBayt()) ilerlemeTutarli = false;
    if (g->suanki() && g->suanki()->gonderilen > g->suanki()->boyut) ilerlemeTutarli = false;
    oncekiGonderilen = g->gonderilenBayt();
  });
  EXPECT_EQ(g->ekle({yolA, yolB, yolC}), 3);
  // Queued before the channel opens: nothing goes yet.
  EXPECT_EQ(g->sirada().size(), 3u);
  EXPECT_EQ(g->toplamBayt(), a.size() + b.size() + c.size());
  bagla();
  ASSERT_TRUE(bitsin());

  ASSERT_EQ(sonuclar.size(), 3u);
  EXPECT_EQ(sonuclar[0].ad, "bos.txt");
  EXPECT_EQ(sonuclar[1].ad, QString::fromUtf8("iç içe.bin"));
  EXPECT_EQ(sonuclar[2].ad, "c.bin");
  for (const auto& s : sonuclar) {
    EXPECT_EQ(s.durum, Durum::gonderildi) << s.ad.toStdString() << ": " << s.mesaj.toStdString();
    EXPECT_EQ(s.gonderilen, s.boyut);
    EXPECT_EQ(s.mesaj, s.ad);  // the name the host stored it under
  }
  EXPECT_TRUE(ilerlemeTutarli);
  EXPECT_EQ(g->gonderilenBayt(), g->toplamBayt());
  EXPECT_EQ(hedeftekiler(), QStringList({"bos.txt", "c.bin", QString::fromUtf8("iç içe.bin")}));
  EXPECT_EQ(hedefOzeti("bos.txt"), ozet(a));
  EXPECT_EQ(hedefOzeti(QString::fromUtf8("iç içe.bin")), ozet(b));
  EXPECT_EQ(hedefOzeti("c.bin"), ozet(c));
  // Only the base name crosses; the digest is the content's.
  QStringList adlar;
  for (const QString& m : hat->metinler) {
    const auto j = DosyaKanali::coz(m);
    ASSERT_TRUE(j.has_value());
    if (const auto* b = std::get_if<DosyaKanali::Basla>(&*j)) adlar << b->ad;
    if (const auto* b = std::get_if<DosyaKanali::Bitti>(&*j); b && b->sha256 && *b->sha256 == ozet(c))
      adlar << QStringLiteral("c özeti");
  }
  EXPECT_EQ(adlar, QStringList({"bos.txt", QString::fromUtf8("iç içe.bin"), "c.bin", QString::fromUtf8("c özeti")}));
  // What waited in the channel stayed bounded.
  EXPECT_GT(hat->enCok, 0u);
  EXPECT_LE(hat->enCok, DosyaGonderimi::tamponSiniri + DosyaGonderimi::parcaBoyutu);
  EXPECT_TRUE(bildirimler.isEmpty());
}

TEST_F(DosyaGonderimiTesti, KlasorVeOlmayanDosyaAlinmaz) {
  QDir().mkpath(kaynak + "/klasor");
  const QString var = dosya("var.txt", "x");
  EXPECT_EQ(g->ekle({kaynak + "/klasor", kaynak + "/yok.txt", var}), 1);
  ASSERT_EQ(g->sirada().size(), 1u);
  EXPECT_EQ(g->sirada().front().ad, "var.txt");
  EXPECT_EQ(g->sirada().front().boyut, 1);
}

TEST_F(DosyaGonderimiTesti, IptalSuankiniBirakirSiradakiGider) {
  const QString buyuk = dosya("buyuk.bin", icerik(24 * (1 << 20), 4));
  const QString kucuk = dosya("kucuk.bin", icerik(5000, 5));
  // Half-way through the big one the channel stalls and the user cancels.
  bool iptalEdildi = false;
  QObject::connect(g.get(), &DosyaGonderimi::degisti, [&] {
    if (!iptalEdildi && g->suanki() && g->suanki()->ad == "buyuk.bin" && g->suanki()->gonderilen >= 6 * (1 << 20)) {
      iptalEdildi = true;
      hat->akiyor = false;
      g->iptalEt();
      QTimer::singleShot(50, [this] { hat->ak(); });
    }
  });
  g->sureler.iptalMs = 60000;  // the host's confirmation, not the time limit, ends the wait
  bagla();
  QElapsedTimer sure;
  sure.start();
  g->ekle({buyuk, kucuk});
  ASSERT_TRUE(bitsin(30000));
  EXPECT_LT(sure.elapsed(), 30000);
  ASSERT_TRUE(iptalEdildi);
  ASSERT_EQ(sonuclar.size(), 2u);
  EXPECT_EQ(sonuclar[0].durum, Durum::iptal);
  EXPECT_LT(sonuclar[0].gonderilen, sonuclar[0].boyut);
  EXPECT_EQ(sonuclar[1].durum, Durum::gonderildi);
  EXPECT_TRUE(hat->turler().contains("dosyaIptal"));
  // No partial file of the cancelled one is left on the host.
  EXPECT_EQ(hedeftekiler(), QStringList({"kucuk.bin"}));
  // A cancel of one's own is no failure notice.
  EXPECT_TRUE(bildirimler.isEmpty());
  // The batch counts only what went.
  EXPECT_EQ(g->toplamBayt(), 5000);
  EXPECT_EQ(g->gonderilenBayt(), 5000);
}

TEST_F(DosyaGonderimiTesti, HepsiniIptalKuyruguBosaltir) {
  hat->akiyor = false;  // the host never gets the announcement
  g->sureler.iptalMs = 200;
  bagla();
  const QStringList yollar = {dosya("1.bin", "1"), dosya("2.bin", "22"), dosya("3.bin", "333")};
  ASSERT_EQ(g->ekle(yollar), 3);
  // Cancelled once the first file is announced (it is opened off the UI thread first).
  ASSERT_TRUE(bekle([&] { return g->suanki().has_value() && hat->turler().contains("dosyaBasla"); }));
  EXPECT_EQ(g->sirada().size(), 2u);
  g->hepsiniIptalEt();
  EXPECT_TRUE(g->sirada().empty());
  ASSERT_TRUE(bitsin(5000));
  ASSERT_EQ(sonuclar.size(), 3u);
  for (const auto& s : sonuclar) EXPECT_EQ(s.durum, Durum::iptal);
  EXPECT_EQ(hat->turler(), QStringList({"dosyaBasla", "dosyaIptal"}));
  EXPECT_TRUE(bildirimler.isEmpty());
}

TEST_F(DosyaGonderimiTesti, AlimKapaliysaRetVeKalanKuyrukTekBildirimle) {
  hat->izin = false;
  bagla();
  ASSERT_EQ(g->ekle({dosya("a.bin", "a"), dosya("b.bin", "b"), dosya("c.bin", "c")}), 3);
  ASSERT_TRUE(bitsin());
  ASSERT_EQ(sonuclar.size(), 3u);
  const QString ret = QString::fromUtf8("Karşı taraf dosya alımına izin vermiyor.");
  for (const auto& s : sonuclar) {
    EXPECT_EQ(s.durum, Durum::basarisiz);
    EXPECT_EQ(s.mesaj, ret);
  }
  // One announcement: the rest would be refused alike.
  EXPECT_EQ(hat->turler(), QStringList({"dosyaBasla"}));
  // Reception counts as off from now on, until the host says otherwise.
  EXPECT_FALSE(g->alimAcik());
  EXPECT_EQ(bildirimler, QStringList({QString::fromUtf8("3 dosya gönderilemedi: ") + ret}));

  // A single file names itself.
  g->alimDurumu(true);
  sonuclar.clear();
  bildirimler.clear();
  ASSERT_EQ(g->ekle({dosya("tek.bin", "t")}), 1);
  ASSERT_TRUE(bitsin());
  EXPECT_EQ(bildirimler, QStringList({QString::fromUtf8("tek.bin gönderilemedi: ") + ret}));
  EXPECT_TRUE(hedeftekiler().isEmpty());
}

TEST_F(DosyaGonderimiTesti, HostunMetniIzleyicininDilinde) {
  const auto tr = [](const char* s) { return QString::fromUtf8(s); };
  // The host in English, German, Russian or Arabic; the viewer in Turkish.
  EXPECT_EQ(DosyaGonderimi::hostMetni("The remote side does not allow receiving files.", false),
            tr("Karşı taraf dosya alımına izin vermiyor."));
  const QString de = Dil::dosyaOku(Dil::varlikKoku + "/de.json").value(tr("Başka bir aktarım sürüyor."));
  ASSERT_FALSE(de.isEmpty());
  EXPECT_EQ(DosyaGonderimi::hostMetni(de, false), tr("Karşı tarafta başka bir dosya aktarımı sürüyor."));
  const QString ru = Dil::dosyaOku(Dil::varlikKoku + "/ru.json").value(tr("Dosya kaydedilemedi: {0}"));
  ASSERT_TRUE(ru.contains("{0}"));
  EXPECT_EQ(DosyaGonderimi::hostMetni(QString(ru).replace("{0}", "No space left on device"), false),
            tr("Karşı taraf dosyayı kaydedemedi: No space left on device"));
  const QString ar = Dil::dosyaOku(Dil::varlikKoku + "/ar.json").value(tr("Dosya bütünlük doğrulamasından geçmedi."));
  EXPECT_EQ(DosyaGonderimi::hostMetni(ar, false), tr("Dosya bütünlük doğrulamasından geçmedi."));
  EXPECT_EQ(DosyaGonderimi::hostMetni(tr("Gönderen aktarımı iptal etti."), false), tr("Gönderim iptal edildi."));
  // The host ends a running transfer with "session closed" when its user turns reception off.
  EXPECT_EQ(DosyaGonderimi::hostMetni("The session has ended.", true), tr("Karşı taraf dosya alımını kapattı."));
  EXPECT_EQ(DosyaGonderimi::hostMetni("The session has ended.", false), tr("Oturum kapandı."));
  // Anything else is passed on as the host wrote it.
  EXPECT_EQ(DosyaGonderimi::hostMetni("Disk quota", false), tr("Karşı taraf dosyayı almadı: Disk quota"));

  // The viewer in English.
  Dil::yukleHemen(QStringLiteral("en"));
  EXPECT_EQ(DosyaGonderimi::hostMetni(tr("Karşı taraf dosya alımına izin vermiyor."), false),
            "The remote side does not allow receiving files.");
}

TEST_F(DosyaGonderimiTesti, YanitGelmezseZamanAsimi) {
  hat->yanitsiz = true;
  g->sureler.hazirMs = 300;
  bagla();
  ASSERT_EQ(g->ekle({dosya("a.bin", "abc")}), 1);
  ASSERT_TRUE(bitsin(5000));
  ASSERT_EQ(sonuclar.size(), 1u);
  EXPECT_EQ(sonuclar[0].durum, Durum::basarisiz);
  EXPECT_EQ(sonuclar[0].mesaj, QString::fromUtf8("Karşı taraf yanıt vermedi."));
  // The host, should it still be busy, is told to drop the file.
  EXPECT_EQ(hat->turler(), QStringList({"dosyaBasla", "dosyaIptal"}));
}

TEST_F(DosyaGonderimiTesti, KanalGidinceSuankiDuserSiradakiYeniKanaliBekler) {
  const QString buyuk = dosya("buyuk.bin", icerik(12 * (1 << 20), 6));
  const QByteArray kucukIcerik = icerik(70000, 7);
  const QString kucuk = dosya("kucuk.bin", kucukIcerik);
  bool koptu = false;
  QObject::connect(g.get(), &DosyaGonderimi::degisti, [&] {
    if (!koptu && g->suanki() && g->suanki()->gonderilen >= 2 * (1 << 20)) {
      koptu = true;
      QTimer::singleShot(0, [this] { g->tasiyiciAyarla(std::nullopt); });
    }
  });
  bagla();
  g->ekle({buyuk, kucuk});
  ASSERT_TRUE(bekle([&] { return sonuclar.size() == 1; }));
  EXPECT_EQ(sonuclar[0].durum, Durum::basarisiz);
  EXPECT_EQ(sonuclar[0].mesaj, QString::fromUtf8("Bağlantı koptu."));
  EXPECT_EQ(bildirimler, QStringList({QString::fromUtf8("buyuk.bin gönderilemedi: Bağlantı koptu.")}));
  // The next one waits for a channel.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(g->sirada().size(), 1u);
  EXPECT_FALSE(g->suanki().has_value());
  // Reconnected: a new session on the host, a new channel.
  hat = std::make_unique<Hat>(*g, hedef);
  bagla();
  ASSERT_TRUE(bitsin());
  ASSERT_EQ(sonuclar.size(), 2u);
  EXPECT_EQ(sonuclar[1].durum, Durum::gonderildi);
  EXPECT_EQ(hedefOzeti("kucuk.bin"), ozet(kucukIcerik));
}

TEST_F(DosyaGonderimiTesti, OturumBitinceHerSeyDuserVeYeniDosyaAlinmaz) {
  hat->akiyor = false;
  bagla();
  ASSERT_EQ(g->ekle({dosya("a.bin", "a"), dosya("b.bin", "b")}), 2);
  ASSERT_TRUE(bekle([&] { return g->suanki().has_value(); }));
  g->sonlandir(QString::fromUtf8("Oturum kapandı."));
  ASSERT_TRUE(bitsin(5000));
  ASSERT_EQ(sonuclar.size(), 2u);
  for (const auto& s : sonuclar) {
    EXPECT_EQ(s.durum, Durum::basarisiz);
    EXPECT_EQ(s.mesaj, QString::fromUtf8("Oturum kapandı."));
  }
  EXPECT_EQ(g->ekle({dosya("c.bin", "c")}), 0);
  EXPECT_TRUE(bildirimler.isEmpty());
}

TEST_F(DosyaGonderimiTesti, DortGibUstuDuyurulmaz) {
  const QString yol = kaynak + "/cok-buyuk.bin";
  QFile f(yol);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(f.resize(DosyaGonderimi::enBuyukBoyut + 1));  // sparse: no disk used
  f.close();
  bagla();
  ASSERT_EQ(g->ekle({yol}), 1);
  ASSERT_TRUE(bitsin());
  ASSERT_EQ(sonuclar.size(), 1u);
  EXPECT_EQ(sonuclar[0].durum, Durum::basarisiz);
  EXPECT_EQ(sonuclar[0].mesaj, QString::fromUtf8("Dosya boyutu geçersiz veya 4 GB üstü."));
  EXPECT_TRUE(hat->metinler.isEmpty());
}

}  // namespace
