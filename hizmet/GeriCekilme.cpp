#include "GeriCekilme.h"

#include <algorithm>

GeriCekilme::GeriCekilme(ms ilk, ms enUzun, ms kararliSure)
    : _ilk(std::max(ilk, ms{1})), _enUzun(std::max(enUzun, _ilk)), _kararli(kararliSure) {}

GeriCekilme::ms GeriCekilme::sonraki(ms calismaSuresi) {
  if (calismaSuresi >= _kararli) _son = ms{0};
  // Doubling from the last wait; compared before multiplying so it cannot overflow.
  _son = _son == ms{0} ? _ilk : (_son >= _enUzun / 2 ? _enUzun : _son * 2);
  return _son;
}
