#pragma once
// The application's services and the wiring between them: the host, the one
// outgoing viewer, the account and the local favourites. None of them knows
// the others; what one needs of another is connected here.
#include "ZelvanoApi.h"
#include "arayuz/Servisler.h"

#include <QObject>
#include <memory>

class ZELVANO_API UygulamaServisleri : public QObject {
  Q_OBJECT
 public:
  explicit UygulamaServisleri(Ayarlar& ayarlar, QObject* ust = nullptr);
  ~UygulamaServisleri() override;

  Ayarlar& ayarlar;
  HostServisi& host;
  GoruntuleyiciYoneticisi& goruntuleyici;
  HesapServisi& hesap;
  YerelFavoriler& favoriler;

  Servisler servisler() { return {ayarlar, host, goruntuleyici, hesap, favoriler}; }

 private:
  UygulamaServisleri(Ayarlar& ayarlar, HostServisi* host, GoruntuleyiciYoneticisi* goruntuleyici, HesapServisi* hesap,
                     YerelFavoriler* favoriler, QObject* ust);
};
