#pragma once

// Bridge to a mobile platform's own screen-sharing side. Desktop platforms have
// none: nothing is shown there and every call says so.
struct MobilKopru {
  // Whether the platform drew the laser pointer itself at (x, y) in [0, 1].
  static bool lazerGoster(double, double) { return false; }
  static bool paylasimBitti() { return false; }
};
