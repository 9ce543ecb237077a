#pragma once
// The consent screen: shown instead of everything else while personal-data
// notices wait for an answer; "Devam" stores the answers and starts the host again.
#include "cekirdek/KvkkDeposu.h"

#include <QList>
#include <QWidget>
#include <map>

class HostServisi;
class QCheckBox;
class QPushButton;
class QVBoxLayout;

class KvkkEkrani : public QWidget {
  Q_OBJECT
 public:
  // `sonda` goes to the trailing end of the title bar (the language picker).
  explicit KvkkEkrani(HostServisi& host, QWidget* sonda = nullptr, QWidget* ust = nullptr);

  bool gonderiliyor() const { return _gonderiliyor; }
  // One check box per shown notice, in order.
  QList<QCheckBox*> isaretKutulari() const;
  QPushButton* devamDugmesi() const { return _devam; }
  // Ids of the notices on screen, in order.
  QList<qint64> gosterilenler() const;
  // Whether every information notice is confirmed (the optional ones do not count).
  bool devamEdilebilir() const;

 private:
  void _hostDegisti();
  void _kartlariKur();
  void _durumuGuncelle();
  void _devamEt();

  HostServisi& _host;
  QList<KvkkMetni> _metinler;
  std::map<qint64, bool> _isaretli;
  bool _gonderiliyor = false;
  QVBoxLayout* _kartlar;
  QList<QCheckBox*> _kutular;
  QPushButton* _devam;
};
