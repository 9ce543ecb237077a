#pragma once
#include "ZelvanoApi.h"

#include <QPointer>
#include <QWidget>

class Ayarlar;
class HostServisi;
class QTranslator;

// Root of the user interface. Rebuilds its whole view whenever the language
// changes, so every screen below starts over in the new language.
class ZELVANO_API ZelvanoUygulamasi : public QWidget {
  Q_OBJECT
 public:
  ZelvanoUygulamasi(Ayarlar& ayarlar, HostServisi& host, QWidget* ust = nullptr);
  HostServisi& host() const { return _host; }
  // Language code the current view was built for.
  QString anahtar() const { return _anahtar; }
  QWidget* kok() const { return _kok; }

 private:
  void yenidenKur();
  Ayarlar& _ayarlar;
  HostServisi& _host;
  QPointer<QWidget> _kok;
  QString _anahtar;
  QTranslator* _qtCevirmeni = nullptr;
};
