#pragma once
// The card that asks the local user about an incoming connection request
// whose password proof has been checked.
#include "arayuz/Kutu.h"

#include <QCoroTask>
#include <functional>

class HostServisi;
class QPushButton;

class IstekKarti : public Kutu {
  Q_OBJECT
 public:
  // `kontrol`: whether this host can take remote input (its capability record).
  explicit IstekKarti(HostServisi& host, bool kontrol = true, QWidget* ust = nullptr);

  // Session id of the request the card was built for.
  QString oturumKimligi() const { return _oturum; }
  QPushButton* izinVerDugmesi() const { return _izinVer; }
  QPushButton* reddetDugmesi() const { return _reddet; }
  QPushButton* reddetVeBildirDugmesi() const { return _reddetVeBildir; }

  // Replaces the abuse report dialog (tests): opens it for a session and a
  // viewer name, finishing when it closes.
  using BildirimDiyalogu = std::function<QCoro::Task<void>(QWidget* pencere, QString oturum, QString ad)>;
  static BildirimDiyalogu bildirimDiyalogu;

 private:
  QWidget* _icerikKur(bool kontrol);
  HostServisi& _host;
  QString _oturum;
  QString _ad;
  QPushButton* _izinVer = nullptr;
  QPushButton* _reddet = nullptr;
  QPushButton* _reddetVeBildir = nullptr;
};
