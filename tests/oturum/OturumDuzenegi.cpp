#include "OturumDuzenegi.h"

#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"

#include <QDir>

OturumDuzenegi::OturumDuzenegi() {
  // Loaded before anything else is built, because the tests compare the Turkish texts the host and
  // viewer put into their mesaj fields.
  Dil::yukleHemen(QStringLiteral("tr"));
  qputenv("ZELVANO_ICE_ADRESLERI", "127.0.0.1");
  gozlemci = std::make_unique<XGozlemci>(xEkrani, monitorler(), renkler());
}

// The viewer is ended only while it is neither finished nor failed, and it is disposed either way.
// A session the host still has is ended, and the viewer is released before the host it talked to.
OturumDuzenegi::~OturumDuzenegi() {
  if (izleyici) {
    if (izleyici->durum != GoruntuleyiciDurum::bitti && izleyici->durum != GoruntuleyiciDurum::hata)
      bitir(izleyici->bitir(), 10000);
    izleyici->dispose();
  }
  if (host && host->aktifOturum) bitir(host->oturumuBitir(), 10000);
  izleyici.reset();
  host.reset();
}

// Each stage has its own limit: 20 s for the host, 45 s for the viewer, 10 s for the file channel
// and 15 s for the picture. The first stage that times out returns false with its reason, and
// whatever was already built is left for the destructor.
bool OturumDuzenegi::kur(QString* neden) {
  const auto hata = [&](const QString& s) {
    if (neden) *neden = s;
    return false;
  };
  if (!gozlemci->hazir()) return hata(QStringLiteral("X observer could not open the display"));
  ayarlar = bitir(Ayarlar::yukle(QStringList{QStringLiteral("--veri=") + ortam.yol(QStringLiteral("host")),
                                             QStringLiteral("--sunucu=") + sunucu.adres(),
                                             QStringLiteral("--otomatik-kabul"), QStringLiteral("--kvkk-otomatik")}));
  host = std::make_unique<HostServisi>(*ayarlar);
  HataKancalari::arkaplanda(host->baslat());
  if (!bekle([&] { return host->durum == HostDurum::cevrimici; }, 20000))
    return hata(QStringLiteral("host did not come online: ") + host->hata.value_or(QString()));

  QDir().mkpath(ortam.yol(QStringLiteral("izleyici")));
  const CihazKimligi k = bitir(CihazKimligi::hazirla(ortam.yol(QStringLiteral("izleyici")), sunucu.adres(), "1.0"));
  // Stays empty unless izleyiciBelirteci was set before kur(). The lambda captures a copy of the
  // token, so changing izleyiciBelirteci later does not reach this viewer.
  std::function<QCoro::Task<std::optional<QString>>()> belirtecAl;
  if (izleyiciBelirteci)
    belirtecAl = [b = *izleyiciBelirteci]() -> QCoro::Task<std::optional<QString>> { co_return b; };
  izleyici = std::make_unique<GoruntuleyiciServisi>(k, sunucu.adres(), QStringLiteral("1.0"),
                                                    [this](const QString& s) { izleyiciIzi << s; }, belirtecAl);
  izleyici->onizlemeKaydet = [this](const QString&, const QByteArray& png) { sonOnizleme = png; };
  // Only the channel labelled "dosya" is kept. Its text messages are parsed without exceptions,
  // and any that do not parse to a JSON object are dropped.
  izleyici->digerKanal = [this](webrtc::DataChannel* k) {
    if (k->label() != QLatin1String("dosya")) return;
    dosyaKanali = k;
    QObject::connect(k, &webrtc::DataChannel::textMessage, k, [this](const QString& metin) {
      const Json m = Json::parse(metin.toStdString(), nullptr, false);
      if (m.is_object()) _dosyaYanitlari.push_back(m);
    });
  };
  // Started in the background; the waits below poll the viewer's state while the event loop turns.
  HataKancalari::arkaplanda(izleyici->baglan(*host->cihazNo, host->parola));
  if (!bekle([&] { return izleyici->durum == GoruntuleyiciDurum::bagli && izleyici->kanalAcik; }, 45000))
    return hata(QStringLiteral("viewer not connected: ") + goruntuleyiciDurumAdi(izleyici->durum) + QLatin1Char(' ') +
                izleyici->mesaj.value_or(QString()));
  if (!bekle([&] { return dosyaKanali && dosyaKanali->state() == webrtc::DataChannel::State::Open; }, 10000))
    return hata(QStringLiteral("file channel did not open"));
  // Two screens are expected because the display is built from the two rectangles of monitorler().
  if (!bekle([&] { return !izleyici->sonKare.isNull() && izleyici->ekranlar.size() == 2; }, 15000))
    return hata(QStringLiteral("no picture or screen list (screens: %1)").arg(izleyici->ekranlar.size()));
  gozlemci->topla();
  return true;
}

// Returns an invalid QColor when no picture has arrived yet; otherwise it samples the pixel at the
// integer centre.
QColor OturumDuzenegi::ortaRenk() const {
  const QImage& k = izleyici->sonKare;
  if (k.isNull()) return {};
  return k.pixelColor(k.width() / 2, k.height() / 2);
}

// The clear() after the move leaves the queue empty no matter what state the move left it in.
QList<OturumDuzenegi::Json> OturumDuzenegi::dosyaYanitlari() {
  QList<Json> l = std::move(_dosyaYanitlari);
  _dosyaYanitlari.clear();
  return l;
}

// Scans from the oldest reply. The first match is copied out and dropped together with every reply
// before it: with [a, b, c] and a match on b, only c remains for the next wait. On timeout it
// returns false and bulunan is left untouched.
bool OturumDuzenegi::dosyaYanitiBekle(const std::function<bool(const Json&)>& kosul, Json& bulunan, int sureMs) {
  return bekle(
      [&] {
        for (qsizetype i = 0; i < _dosyaYanitlari.size(); ++i)
          if (kosul(_dosyaYanitlari[i])) {
            bulunan = _dosyaYanitlari[i];
            _dosyaYanitlari.remove(0, i + 1);
            return true;
          }
        return false;
      },
      sureMs);
}

// Every channel must differ by strictly less than tolerans. (220,30,30) against (200,60,40) passes
// at 50, since the gaps are 20, 30 and 10; a gap of exactly 50 fails.
bool renkYakin(const QColor& a, const QColor& b, int tolerans) {
  return std::abs(a.red() - b.red()) < tolerans && std::abs(a.green() - b.green()) < tolerans &&
         std::abs(a.blue() - b.blue()) < tolerans;
}

// The vector is captured by reference, so it must outlive the viewer's channels. Only channels
// labelled "kontrol" are connected, and only JSON objects are kept.
void OturumDuzenegi::kontrolDinle(std::vector<Json>& alinanlar) {
  for (webrtc::DataChannel* k : izleyici->esBaglantisi()->findChildren<webrtc::DataChannel*>()) {
    if (k->label() != QLatin1String("kontrol")) continue;
    QObject::connect(k, &webrtc::DataChannel::textMessage, k, [&alinanlar](const QString& metin) {
      const Json m = Json::parse(metin.toStdString(), nullptr, false);
      if (m.is_object()) alinanlar.push_back(m);
    });
  }
}
