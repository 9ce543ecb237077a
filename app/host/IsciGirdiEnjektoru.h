#pragma once
// Input injection on a thread of its own (system mode): the worker attaches itself to the
// current input desktop before each injection, which a thread with windows of its own cannot.
// The two sides share nothing but messages; the worker performs them in the order sent.
#include "platform/GirdiEnjektoru.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>

class QObject;
class QThread;

class ZELVANO_API IsciGirdiEnjektoru final : public GirdiEnjektoru {
 public:
  // Builds the worker's injector; runs on the worker's thread.
  using Olusturucu = std::function<std::unique_ptr<GirdiEnjektoru>()>;

  explicit IsciGirdiEnjektoru(const GirdiSecenekleri& secenekler = {});
  IsciGirdiEnjektoru(const GirdiSecenekleri& secenekler, Olusturucu olustur);
  ~IsciGirdiEnjektoru() override;
  IsciGirdiEnjektoru(const IsciGirdiEnjektoru&) = delete;
  IsciGirdiEnjektoru& operator=(const IsciGirdiEnjektoru&) = delete;

  static constexpr int bekleyenSiniri = 200;
  // The worker's receive side; none until the worker has announced it.
  QObject* isciPortu = nullptr;
  // Messages made before the worker was ready, at most bekleyenSiniri.
  std::deque<nlohmann::json> bekleyenler;

  void fareTasi(double x, double y) override;
  void dugme(int b, bool basili) override;
  void tekerlek(int dx, int dy) override;
  bool tus(const QString& kod, bool basili) override;
  void metinYaz(const QString& metin) override;
  // Also lets the worker's injector release what it keeps for itself (remapped keys).
  void hepsiniBirak() override;

  // The worker's side: performs one message on the worker's injector.
  static void _isciMesaji(GirdiEnjektoru& enjektor, const nlohmann::json& mesaj);

 protected:
  std::pair<int, int> _birincilEkranBoyutu() const override;

 private:
  void _gonder(nlohmann::json mesaj);
  void _portGeldi(QObject* port);
  static void _isciAna(const Olusturucu& olustur, QObject* anaUc, IsciGirdiEnjektoru* ana);

  GirdiSecenekleri _secenekler;
  std::unique_ptr<QObject> _anaUc;  // receives the worker's messages on the creating thread
  std::unique_ptr<QThread> _isci;
};
