#pragma once
// Hand-moved time for the account service: a clock and the timers that follow it.
#include "GeciciOrtam.h"
#include "cekirdek/Saat.h"
#include "hesap/HesapServisi.h"
#include "hesap/Zamanlayici.h"

#include <QByteArray>
#include <QDateTime>
#include <algorithm>
#include <memory>
#include <vector>

class ElleSaat : public Saat {
 public:
  QDateTime baslangic = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
  qint64 ms = 0;
  qint64 simdiUs() const override { return ms * 1000; }
  QDateTime simdi() const override { return baslangic.addMSecs(ms); }
  void ayarla(const QDateTime& z) { ms = baslangic.msecsTo(z); }
};

class ElleZamanlayici : public Zamanlayici {
 public:
  explicit ElleZamanlayici(ElleSaat& s) : saat(s) {}
  struct Is {
    qint64 zamanMs;
    std::function<void()> is;
    std::shared_ptr<bool> iptal;
  };
  class ElleKayit : public Kayit {
   public:
    explicit ElleKayit(std::shared_ptr<bool> i) : iptal(std::move(i)) {}
    ~ElleKayit() override { *iptal = true; }
    std::shared_ptr<bool> iptal;
  };

  std::unique_ptr<Kayit> sonra(qint64 ms, std::function<void()> is) override {
    auto iptal = std::make_shared<bool>(false);
    isler.push_back({saat.ms + std::max<qint64>(ms, 0), std::move(is), iptal});
    return std::make_unique<ElleKayit>(iptal);
  }
  // Milliseconds until the next pending call, or none.
  std::optional<qint64> sonraki() const {
    std::optional<qint64> en;
    for (const Is& i : isler)
      if (!*i.iptal && (!en || i.zamanMs - saat.ms < *en)) en = i.zamanMs - saat.ms;
    return en;
  }
  int bekleyen() const {
    return int(std::count_if(isler.begin(), isler.end(), [](const Is& i) { return !*i.iptal; }));
  }
  // Moves the clock and runs every call that became due, in time order.
  void ilerle(qint64 ms) {
    const qint64 hedef = saat.ms + ms;
    for (;;) {
      auto en = isler.end();
      for (auto it = isler.begin(); it != isler.end(); ++it)
        if (!*it->iptal && it->zamanMs <= hedef && (en == isler.end() || it->zamanMs < en->zamanMs)) en = it;
      if (en == isler.end()) break;
      saat.ms = std::max(saat.ms, en->zamanMs);
      *en->iptal = true;
      auto is = en->is;
      is();
    }
    saat.ms = hedef;
  }
  ElleSaat& saat;
  std::vector<Is> isler;
};

// A JWT whose payload is the given JSON (the signature is not checked by the app).
inline QString testJwt(const QByteArray& yukJson) {
  const auto b64 = [](const QByteArray& b) {
    return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  };
  return QString::fromLatin1(b64("{\"alg\":\"HS256\",\"typ\":\"JWT\"}") + '.' + b64(yukJson) + '.' + b64("imza"));
}
inline QString testJwt(const QDateTime& bitis) {
  return testJwt("{\"sub\":\"1\",\"exp\":" + QByteArray::number(bitis.toSecsSinceEpoch()) + "}");
}

// A portal session object as JSON text.
inline QByteArray oturumJson(const QString& token, const QString& email = QStringLiteral("ayse@ornek.com"),
                             std::optional<QString> yenileme = std::nullopt) {
  nlohmann::ordered_json j;
  j["token"] = token.toStdString();
  j["expiration"] = "2026-12-14T10:15:00";
  j["adSoyad"] = "Ayşe Yılmaz";
  j["email"] = email.toStdString();
  if (yenileme) j["yenilemeBelirteci"] = yenileme->toStdString();
  return QByteArray::fromStdString(j.dump());
}

// Runs the event loop for a short while so that started work settles.
inline void dinlen(int ms = 50) {
  QEventLoop d;
  QTimer::singleShot(ms, &d, &QEventLoop::quit);
  d.exec();
}

inline QByteArray dosyaBaytlari(const QString& yol) {
  QFile f(yol);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
