#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// "123 456 789" for a text of exactly nine characters; anything else unchanged.
QString numaraBicimi(const QString& no);

// One device this computer connected to.
struct YerelBaglanti {
  QString no;
  QString ad;
  int platform = 0;
  std::optional<QDateTime> zaman;
};

// The local list of recent connections, "son-baglanilanlar.json" in the data folder.
class SonBaglanilanlar {
 public:
  explicit SonBaglanilanlar(QString veriKlasoru);
  QCoro::Task<QList<YerelBaglanti>> oku() const;
  QList<YerelBaglanti> okuHemen() const;
  QCoro::Task<void> ekle(QString no, int platform);
  static constexpr int sinir = 20;

 private:
  QString _dosya;
};

// Wallpaper thumbnails of remote hosts, "onizleme/<number>.png".
class Onizlemeler : public QObject {
  Q_OBJECT
 public:
  explicit Onizlemeler(QString veriKlasoru, QObject* ust = nullptr);
  QCoro::Task<void> yaz(QString no, QByteArray png);
  bool yazHemen(const QString& no, const QByteArray& png);
  std::optional<QString> dosya(const QString& no) const;
  int degisti = 0;
  static constexpr qsizetype sinir = 524288;

 signals:
  void degistiSinyali(int sayac);

 private:
  QString _klasor;
};
