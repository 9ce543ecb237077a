#pragma once
#include "ZelvanoApi.h"
#include "arayuz/Servisler.h"

#include <QPointer>
#include <QWidget>

class QTranslator;

// Root of the user interface. Rebuilds its whole view whenever the language
// changes, so every screen below starts over in the new language.
class ZELVANO_API ZelvanoUygulamasi : public QWidget {
  Q_OBJECT
 public:
  explicit ZelvanoUygulamasi(Servisler servisler, QWidget* ust = nullptr);
  HostServisi& host() const { return _servisler.host; }
  // Language code the current view was built for.
  QString anahtar() const { return _anahtar; }
  QWidget* kok() const { return _kok; }

 private:
  void yenidenKur();
  Servisler _servisler;
  QPointer<QWidget> _kok;
  QString _anahtar;
  QTranslator* _qtCevirmeni = nullptr;
};
