#pragma once
// Turns the viewer's pointer, wheel, key and text messages into real input on this computer.
// The base class reads the messages, maps normalized coordinates to pixels, remembers what the
// remote side holds and counts failing injections; each OS backend performs the injections.
#include "ZelvanoApi.h"
#include "platform/Ekran.h"
#include "protokol/KontrolMesaji.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

struct GirdiSecenekleri {
  // Attach to the current input desktop before each injection (the worker of system mode).
  bool masaustuIzle = false;
  // X display to inject into; empty: the DISPLAY environment variable. Unused on Windows.
  QString xSunucusu;
};

class ZELVANO_API GirdiEnjektoru {
 public:
  virtual ~GirdiEnjektoru();

  std::set<QString> basiliTuslar;
  std::set<int> basiliDugmeler;
  std::optional<Ekran> hedefEkran;
  std::function<void()> engelBildirimi;
  int ardisikHata = 0;
  bool engelBildirildi = false;

  // The input messages of the control channel.
  void uygula(const Kontrol::Fare& m);
  void uygula(const Kontrol::Dugme& m);
  void uygula(const Kontrol::Tekerlek& m);
  void uygula(const Kontrol::Tus& m);
  void uygula(const Kontrol::Metin& m);
  // Any control message: the input kinds above are applied, others ignored.
  void uygula(const Kontrol::Mesaj& m);
  // Whether a message is one of the input kinds.
  static bool girdiMi(const Kontrol::Mesaj& m);
  // Pixel of normalized coordinates on the target screen (primary screen without one).
  std::pair<double, double> hedefPiksel(double x, double y) const;
  // Releases every key and button the remote side holds.
  virtual void hepsiniBirak();
  void sonucBildir(bool basarili);

  // The injections each backend provides.
  virtual void fareTasi(double x, double y) = 0;
  virtual void dugme(int b, bool basili) = 0;
  virtual void tekerlek(int dx, int dy) = 0;
  // Returns whether the key name is known; unknown names send nothing.
  virtual bool tus(const QString& kod, bool basili) = 0;
  virtual void metinYaz(const QString& metin) = 0;

  // Dry run (--girdi-kuru): the message as it was received, with the target pixel ("px", "py")
  // added to "fare".
  nlohmann::ordered_json kuruKayit(const Kontrol::Mesaj& mesaj, nlohmann::ordered_json alinan) const;
  // Appends a recorded message and keeps only the last 20.
  static void kuruKayitEkle(QList<nlohmann::ordered_json>& girdiler, nlohmann::ordered_json kayit);
  static constexpr int kuruKayitSiniri = 20;
  static constexpr int metinSiniri = 256;

  // Defined once per OS.
  static std::unique_ptr<GirdiEnjektoru> platform(const GirdiSecenekleri& secenekler = {});
  // The key name has an entry in this OS's key table.
  static bool tusTaninir(const QString& kod);
  // Width and height of the primary screen.
  static std::pair<int, int> birincilEkranBoyutu(const GirdiSecenekleri& secenekler);

 protected:
  // Primary screen size used by hedefPiksel when there is no target screen.
  virtual std::pair<int, int> _birincilEkranBoyutu() const = 0;
};
