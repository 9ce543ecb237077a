#pragma once
#include "cekirdek/KullaniciHatasi.h"

// A failure that came back through the session channel (a relayed hub call the
// system-mode process answered with an error, or that it did not answer). The
// text is shown as it stands.
class KanalHatasi : public KullaniciHatasi {
 public:
  using KullaniciHatasi::KullaniciHatasi;
};
