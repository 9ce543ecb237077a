#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>

// Raised when protecting or unprotecting fails; the text names the operation
// and the system's error code.
class DpapiHatasi : public std::runtime_error {
 public:
  DpapiHatasi(bool sifreleme, unsigned long kod);
  unsigned long kod() const { return _kod; }
  const QString& metin() const { return _metin; }

 private:
  unsigned long _kod;
  QString _metin;
};

// Protection of secrets under the current OS user. One implementation per OS.
class Dpapi {
 public:
  static QByteArray koru(const QByteArray& veri);
  static QByteArray coz(const QByteArray& blob);
  // Optional entropy passed to every call; data protected with other bytes do not open.
  static QByteArray entropi();
};
