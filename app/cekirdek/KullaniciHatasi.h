#pragma once
#include <QString>
#include <stdexcept>

// A failure whose text is meant for the user as it stands (already translated).
class KullaniciHatasi : public std::runtime_error {
 public:
  explicit KullaniciHatasi(QString mesaj) : std::runtime_error(mesaj.toStdString()), _mesaj(std::move(mesaj)) {}
  const QString& mesaj() const { return _mesaj; }

 private:
  QString _mesaj;
};
