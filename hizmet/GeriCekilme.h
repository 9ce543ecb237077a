#pragma once
// How long to wait before starting the application again after it ended:
// the first wait, doubled after each further end, never more than the
// longest; a run that lasted `kararliSure` or longer counts as healthy and
// starts the waits over.
#include <chrono>

class GeriCekilme {
 public:
  using ms = std::chrono::milliseconds;

  GeriCekilme(ms ilk, ms enUzun, ms kararliSure);

  // The wait before the next start, given how long the run that just ended lasted.
  ms sonraki(ms calismaSuresi);
  // Forgets the earlier ends.
  void sifirla() { _son = ms{0}; }

 private:
  ms _ilk;
  ms _enUzun;
  ms _kararli;
  ms _son{0};
};
