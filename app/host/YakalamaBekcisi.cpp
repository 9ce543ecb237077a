/*
 * Watches the frame counter across calls and asks for a reopening when it stands still long
 * enough.
 */
#include "host/YakalamaBekcisi.h"

bool YakalamaBekcisi::olcum(std::optional<qint64> sayac, qint64 simdiUs) {
  if (!sayac) return false;
  if (_sonSayac && *_sonSayac == *sayac) {
    // With the defaults and an unchanged counter first seen at 0 s, this returns true at 4 s, then
    // not again before 9 s.
    if (_sonDegisim && simdiUs - *_sonDegisim < _durgunluk) return false;
    if (_sonYenileme && simdiUs - *_sonYenileme < _enAzAralik) return false;
    _sonYenileme = simdiUs;
    _sonDegisim = simdiUs;
    return true;
  }
  _sonSayac = sayac;
  _sonDegisim = simdiUs;
  return false;
}

void YakalamaBekcisi::sifirla() {
  _sonSayac.reset();
  _sonDegisim.reset();
}
