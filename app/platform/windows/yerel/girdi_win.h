#pragma once
// Qt-free core of input injection on Windows: SendInput records, the scan-code table and the
// input desktop. Kept free of Qt so that it is built with mingw-w64 and tested under Wine.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace girdi_win {

// PC/AT scan code set 1; `genisletilmis` is the E0 prefix.
struct Tarama {
  unsigned short kod = 0;
  bool genisletilmis = false;
};
struct TaramaGirdisi {
  const char* ad;
  Tarama tarama;
};

// The 104 key names (W3C "code" values) in scan-code order.
const std::vector<TaramaGirdisi>& taramaTablosu();
std::optional<Tarama> taramaKodu(std::string_view ad);
// Key name of a scan code as keyboard messages carry it (bits 0-7 the code, bit 8 the E0
// prefix). Num Lock comes with the prefix there and Pause as a bare 0x45.
std::optional<std::string_view> taramaAdi(unsigned yerelKod);

// One INPUT record, without the Windows headers.
struct Kayit {
  enum class Tur { fare, klavye };
  Tur tur = Tur::fare;
  long dx = 0;
  long dy = 0;
  unsigned long veri = 0;       // mouseData
  unsigned long bayraklar = 0;  // dwFlags
  unsigned short sanalTus = 0;  // wVk
  unsigned short tarama = 0;    // wScan
};

// The virtual screen: left, top, width, height.
struct SanalEkran {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
SanalEkran sanalEkran();
std::pair<int, int> birincilEkranBoyutu();

// Absolute move to a pixel of the virtual desktop.
Kayit fareKaydi(double x, double y, const SanalEkran& ekran);
// 1 middle, 2 right, any other number the left button.
Kayit dugmeKaydi(int b, bool basili);
// Vertical (positive dy: towards the user) then horizontal; nothing for zero amounts.
std::vector<Kayit> tekerlekKayitlari(int dx, int dy);
std::optional<Kayit> tusKaydi(std::string_view ad, bool basili);
// A press and a release per UTF-16 code unit.
std::vector<Kayit> metinKayitlari(std::u16string_view metin);

// Size of one record as SendInput is told (40 on x64).
int kayitBoyu();
// All records in one SendInput call; how many were injected.
unsigned gonder(const std::vector<Kayit>& kayitlar);

// Keeps the calling thread attached to the current input desktop (the sign-in desktop or the
// user's), so that injection reaches whatever desktop is in front.
class GirdiMasaustu {
 public:
  GirdiMasaustu() = default;
  ~GirdiMasaustu();
  GirdiMasaustu(const GirdiMasaustu&) = delete;
  GirdiMasaustu& operator=(const GirdiMasaustu&) = delete;

  // False when the input desktop cannot be opened or the thread not moved to it; the
  // injection then goes to the thread's current desktop.
  bool izle();
  void* masaustu() const { return _masaustu; }  // HDESK, null before the first success

 private:
  void* _masaustu = nullptr;
};

// Name of a desktop ("Default", "Winlogon").
std::optional<std::wstring> masaustuAdi(void* masaustu);

}  // namespace girdi_win
