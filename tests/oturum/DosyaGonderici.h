#pragma once
// A file sender on the viewer's side of the "dosya" channel, doing what a
// sender must: announce, wait for "dosyaHazir", send the bytes in order while
// keeping the channel's buffer bounded, finish with the SHA-256, and wait for
// the host's answer.
#include "OturumDuzenegi.h"

#include <QByteArray>
#include <QString>
#include <functional>

class DosyaGonderici {
 public:
  using Json = nlohmann::ordered_json;
  struct Secenekler {
    qint64 fazlaBayt = 0;       // bytes beyond the announced size
    bool yanlisOzet = false;    // finish with a digest of other content
    qint64 araKonum = -1;       // after this many bytes run `araEylem`
    std::function<bool()> araEylem;  // returns false to stop sending and just wait for an answer
    int parcaBoyutu = 32 * 1024;
    int sureMs = 60000;
  };

  explicit DosyaGonderici(OturumDuzenegi& d) : _d(d) {}
  // The host's final answer ("dosyaAlindi" / "dosyaHata" with this id), or
  // null when none came in time. `ozet` gets the hex SHA-256 of what was sent.
  Json gonder(const QString& id, const QString& ad, qint64 boyut, const Secenekler& s, QByteArray* ozet = nullptr);
  // Deterministic content: byte i of every transfer.
  static QByteArray icerik(qint64 konum, qint64 uzunluk);

 private:
  OturumDuzenegi& _d;
  bool _bekle(const QString& id, const std::function<bool(const std::string&)>& tur, Json& yanit, int sureMs);
};
