#pragma once
#include <QString>

// Opens an address in the user's web browser. When the environment variable
// ZELVANO_TARAYICI names a program, that program is started with the address
// as its one argument (never through a shell); otherwise the desktop's default
// handler opens it.
class TarayiciAcici {
 public:
  static bool ac(const QString& adres);
};
