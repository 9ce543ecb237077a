#pragma once
#include <QCoroTask>
#include <QList>
#include <QString>
#include <map>
#include <vector>

// One personal-data notice published by the server.
struct KvkkMetni {
  qint64 id = 0;
  int tur = 0;  // 1: information notice to confirm; otherwise optional explicit consent
  QString baslik;
  QString icerik;
};

// Local answers to the notices, in kvkk.json of the data folder.
class KvkkDeposu {
 public:
  struct Yanit {
    bool kabul = false;
    bool gonderildi = false;
  };

  static KvkkDeposu yukle(const QString& veriKlasoru);
  // The current notices; throws on any failure (network, status, envelope).
  static QCoro::Task<QList<KvkkMetni>> guncelMetinler(QString sunucuKoku);

  QList<KvkkMetni> yanitlanmamislar(const QList<KvkkMetni>& metinler) const;
  void yanitla(const std::map<qint64, bool>& yanitlar);
  // Unsent answers in the store's order.
  std::vector<std::pair<qint64, bool>> gonderilmemisler() const;
  void gonderildi(qint64 id);
  bool yanitlandi(qint64 id) const { return _yanitlar.count(id) > 0; }
  const std::map<qint64, Yanit>& yanitlar() const { return _yanitlar; }

 private:
  void kaydet() const;
  QString _dosya;
  // Keyed by id; the file keeps the keys in the order they were first answered.
  std::map<qint64, Yanit> _yanitlar;
  std::vector<qint64> _sira;
};
