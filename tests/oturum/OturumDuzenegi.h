#pragma once
// One host and one viewer in this process, connected through the real
// reference server, on the private two-monitor display the test main set up.
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "XGozlemci.h"
#include "cekirdek/Ayarlar.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "host/HostServisi.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <memory>

class OturumDuzenegi {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr int genislik = 2560;
  static constexpr int yukseklik = 720;
  static std::vector<QRect> monitorler() { return {QRect(0, 0, 1280, 720), QRect(1280, 0, 1280, 720)}; }
  static std::vector<QColor> renkler() { return {QColor(220, 30, 30), QColor(30, 60, 220)}; }
  static inline QString xEkrani;

  OturumDuzenegi();
  ~OturumDuzenegi();
  // Host online, viewer connected with its control channel and file channel
  // open and the first picture in; false with a reason otherwise.
  bool kur(QString* neden = nullptr);

  void gonder(const Json& mesaj) { izleyici->gonderMetin(QString::fromStdString(mesaj.dump())); }
  // Collects what the host sends on the control channel, as the viewer receives it.
  void kontrolDinle(std::vector<Json>& alinanlar);
  // Colour in the middle of the viewer's last picture.
  QColor ortaRenk() const;
  // Messages the host sent on the file channel since the last call.
  QList<Json> dosyaYanitlari();
  bool dosyaYanitiBekle(const std::function<bool(const Json&)>& kosul, Json& bulunan, int sureMs);

  // The viewer's account access token, when it is to be signed in (set before kur()).
  std::optional<QString> izleyiciBelirteci;

  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  std::unique_ptr<Ayarlar> ayarlar;
  std::unique_ptr<HostServisi> host;
  std::unique_ptr<GoruntuleyiciServisi> izleyici;
  std::unique_ptr<XGozlemci> gozlemci;
  QPointer<webrtc::DataChannel> dosyaKanali;
  QStringList izleyiciIzi;
  QByteArray sonOnizleme;  // the last wallpaper picture the viewer stored

 private:
  QList<Json> _dosyaYanitlari;
};

// Renk benzerliği: encoded video shifts colours a little.
bool renkYakin(const QColor& a, const QColor& b, int tolerans = 50);
