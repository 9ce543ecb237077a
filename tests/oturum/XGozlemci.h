#pragma once
// An independent X client on the host's display: the recording window of
// XKayitPenceresi (one colour per monitor, so the shared picture tells which
// monitor it shows), plus what the session tests ask the display: the
// pointer, the keys held down and the clipboard.
#include "XKayitPenceresi.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class XGozlemci : public XKayitPenceresi {
 public:
  // `bolgeler`: one rectangle per monitor, painted with the matching colour.
  XGozlemci(const QString& ekran, const std::vector<QRect>& bolgeler, const std::vector<QColor>& renkler)
      : XKayitPenceresi(ekran, bolgeler, renkler) {}

  std::pair<int, int> imlec();
  // Keycodes the server holds down now.
  std::vector<unsigned> basiliTuslar();
  // The CLIPBOARD's text as its owner hands it out; none when there is no owner or no text.
  std::optional<QString> pano(int sureMs = 3000);
  unsigned tusKodu(unsigned long sembol);
};
