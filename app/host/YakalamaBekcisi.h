#pragma once
#include <QtGlobal>
#include <optional>

// Tells when the capture has frozen: the encoder's frame counter stood still
// for `durgunlukUs`, and the last reopening is at least `enAzAralikUs` ago.
// Times are monotonic microseconds of the caller's clock.
class YakalamaBekcisi {
 public:
  explicit YakalamaBekcisi(qint64 durgunlukUs = 4'000'000, qint64 enAzAralikUs = 5'000'000)
      : _durgunluk(durgunlukUs), _enAzAralik(enAzAralikUs) {}

  // True when the capture should be reopened now.
  bool olcum(std::optional<qint64> sayac, qint64 simdiUs);
  // Forgets the counter (new capture); the last reopening is kept so that two
  // reopenings stay apart even across a screen switch.
  void sifirla();

  std::optional<qint64> sonSayac() const { return _sonSayac; }
  std::optional<qint64> sonYenileme() const { return _sonYenileme; }

 private:
  qint64 _durgunluk;
  qint64 _enAzAralik;
  std::optional<qint64> _sonSayac;
  std::optional<qint64> _sonDegisim;
  std::optional<qint64> _sonYenileme;
};
