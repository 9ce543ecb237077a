#pragma once
#include <QString>

// One monitor of the host. Position and size are device pixels on the virtual desktop.
struct Ekran {
  QString id;  // id of the capture source
  QString ad;  // display name, "Ekran 1 (ana)"
  int x = 0;   // left
  int y = 0;   // top
  int w = 0;
  int h = 0;
  bool birincil = false;
};
