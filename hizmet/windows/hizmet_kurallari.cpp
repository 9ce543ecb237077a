/*
 * Decisions of the service program, kept free of system calls. These cover parsing its arguments,
 * building quoted command lines and ImagePath, mapping service controls, choosing access rights,
 * and checking and laying out folders. Paths are joined with a backslash after trailing separators
 * are dropped. klasorPlani and kaldirilacaklar both get the channel from kanalKlasoru, so install
 * and removal name the same folder for the same inputs.
 */
#include "hizmet_kurallari.h"

#include "tirnak_win.h"

#include <windows.h>

namespace hizmet_kurallari {

namespace {

// substr clamps to the string's length, so a string shorter than the prefix compares unequal.
bool baslar(std::wstring_view s, std::wstring_view onek) { return s.substr(0, onek.size()) == onek; }

// At least one character stays, so "\" remains "\". "C:\x\\" becomes "C:\x".
std::wstring sondakiAyraclarsiz(std::wstring_view yol) {
  while (yol.size() > 1 && (yol.back() == L'\\' || yol.back() == L'/')) yol.remove_suffix(1);
  return std::wstring(yol);
}

// altKlasor("C:\ProgramData\", "Zelvano") gives "C:\ProgramData\Zelvano".
std::wstring altKlasor(std::wstring_view ust, std::wstring_view ad) {
  return sondakiAyraclarsiz(ust) + L"\\" + std::wstring(ad);
}

// Splits on either separator and keeps empty parts: "\\srv\sh\a" gives "", "", "srv", "sh", "a",
// and "C:\a\" gives "C:", "a", "". The parts are views into `yol`, which must outlive them.
std::vector<std::wstring_view> parcalar(std::wstring_view yol) {
  std::vector<std::wstring_view> p;
  size_t bas = 0;
  while (bas <= yol.size()) {
    const size_t son = yol.find_first_of(L"\\/", bas);
    const size_t bitis = son == std::wstring_view::npos ? yol.size() : son;
    p.push_back(yol.substr(bas, bitis - bas));
    if (son == std::wstring_view::npos) break;
    bas = son + 1;
  }
  return p;
}

}  // namespace

// The first occurrence of each valued option wins, and unknown arguments are ignored. The mode is
// chosen in the order kur, kaldir, hizmet. No arguments, or only options, leave yardim. With
// --kaldir, any --host is ignored.
Argumanlar argumanlariOku(const std::vector<std::wstring>& argumanlar) {
  Argumanlar a;
  bool kur = false, kaldir = false;
  std::optional<std::wstring> host, hizmetHost, sunucu, hizmetSunucu;
  for (const std::wstring& s : argumanlar) {
    if (s == L"--kur") {
      kur = true;
    } else if (s == L"--kaldir") {
      kaldir = true;
    } else if (baslar(s, L"--host=")) {
      // 7 and 9 are the lengths of "--host=" and "--sunucu=".
      if (!host) host = s.substr(7);
    } else if (baslar(s, L"--sunucu=")) {
      if (!sunucu) sunucu = s.substr(9);
    } else if (baslar(s, hostYoluOneki)) {
      if (!hizmetHost) hizmetHost = s.substr(std::wstring_view(hostYoluOneki).size());
    } else if (baslar(s, sunucuOneki)) {
      if (!hizmetSunucu) hizmetSunucu = s.substr(std::wstring_view(sunucuOneki).size());
    }
  }
  if (kur && kaldir) {
    a.kip = Kip::hatali;
    a.hata = L"--kur and --kaldir exclude each other";
  } else if (kur) {
    a.kip = host && !host->empty() ? Kip::kur : Kip::hatali;
    if (a.kip == Kip::kur) {
      a.hostYolu = *host;
      a.sunucu = sunucu.value_or(L"");
    } else {
      a.hata = L"--kur needs --host=<path of ZelvanoApp.exe>";
    }
  } else if (kaldir) {
    a.kip = Kip::kaldir;
  } else if (hizmetHost) {
    // Service mode is chosen only when neither --kur nor --kaldir was given, and an empty path is
    // refused.
    a.kip = hizmetHost->empty() ? Kip::hatali : Kip::hizmet;
    if (a.kip == Kip::hizmet) {
      a.hostYolu = *hizmetHost;
      a.sunucu = hizmetSunucu.value_or(L"");
    } else {
      a.hata = L"the application path after --Hizmet:HostYolu= is empty";
    }
  }
  return a;
}

std::wstring tirnakIcinde(std::wstring_view arguman) {
  std::wstring t = tirnak_win::tirnakla(std::wstring(arguman));
  if (!t.empty() && t.front() == L'"') return t;
  // No blank, tab or quote inside: only backslashes before the closing quote need doubling.
  size_t tersBolu = 0;
  while (tersBolu < t.size() && t[t.size() - 1 - tersBolu] == L'\\') ++tersBolu;
  return L"\"" + t + std::wstring(tersBolu, L'\\') + L"\"";
}

std::wstring imagePathKur(std::wstring_view hizmetExe, std::wstring_view hostYolu, std::wstring_view sunucu) {
  // Each prefix is quoted together with its value, so argumanlariOku later sees one argument even
  // when the path has blanks: "C:\s.exe" "--Hizmet:HostYolu=C:\a b\h.exe".
  std::wstring s = tirnakIcinde(hizmetExe) + L" " + tirnakIcinde(std::wstring(hostYoluOneki) + std::wstring(hostYolu));
  if (!sunucu.empty()) s += L" " + tirnakIcinde(std::wstring(sunucuOneki) + std::wstring(sunucu));
  return s;
}

std::vector<std::wstring> uygulamaArgumanlari(const std::optional<std::wstring>& sistemVeriKlasoru,
                                              std::wstring_view sunucu) {
  // An empty data folder counts as absent, like an empty server.
  std::vector<std::wstring> a{L"--sistem", L"--hizmet"};
  if (sistemVeriKlasoru && !sistemVeriKlasoru->empty()) a.push_back(L"--veri=" + *sistemVeriKlasoru);
  if (!sunucu.empty()) a.push_back(L"--sunucu=" + std::wstring(sunucu));
  return a;
}

std::wstring uygulamaKomutSatiri(std::wstring_view hostYolu, const std::vector<std::wstring>& argumanlar) {
  // The program path is always quoted, whatever the arguments need.
  std::wstring satir = tirnakIcinde(hostYolu);
  if (!argumanlar.empty()) satir += L" " + tirnak_win::parametreMetni(argumanlar);
  return satir;
}

std::optional<unsigned long> hedefOturum(unsigned long aktifKonsolOturumu) {
  // Only the no-session value gives none. Every other id, 0 included, is returned as it is.
  if (aktifKonsolOturumu == 0xFFFFFFFFul) return std::nullopt;
  return aktifKonsolOturumu;
}

// For 1, 2 and 3 it returns true, for 4 to 19 false, then true for 20, 40, 60 and so on. Zero and
// negative counts also give true.
bool gunlugeYazilir(int ardisik) { return ardisik <= 3 || ardisik % 20 == 0; }

// Stop and shutdown are handled alike. Of the session changes, only the four events that can
// change the console session wake the loop. Any other control is refused.
KontrolKarari kontrolKarari(unsigned long kontrol, unsigned long olayTuru) {
  switch (kontrol) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      return KontrolKarari::durdur;
    case SERVICE_CONTROL_INTERROGATE:
      return KontrolKarari::yanitla;
    case SERVICE_CONTROL_SESSIONCHANGE:
      switch (olayTuru) {
        case WTS_CONSOLE_CONNECT:
        case WTS_CONSOLE_DISCONNECT:
        case WTS_SESSION_LOGON:
        case WTS_SESSION_LOGOFF:
          return KontrolKarari::uyandir;
        default:  // lock, unlock, remote connections: the console session stays the same
          return KontrolKarari::yanitla;
      }
    default:
      return KontrolKarari::desteklenmez;
  }
}

unsigned long kabulEdilenKontroller() {
  return SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_SESSIONCHANGE;
}

// Access masks: 0x1200a9 read and execute (list, traverse); 0x1200ab the same plus "create
// files" on the folder itself, but neither DELETE nor FILE_DELETE_CHILD, so nobody but the
// service replaces the folder or another account's file; 0x1300a9 read and DELETE.
const wchar_t* sddl(KlasorTuru tur) {
  // Every enumerator has a case. A value outside the enum falls through to the same descriptor as
  // ozel, the most closed one.
  switch (tur) {
    case KlasorTuru::okunur:
      return L"O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
    case KlasorTuru::yazilir:
      return L"O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200ab;;;BU)(A;OIIO;0x1200a9;;;BU)"
             L"(A;OICIIO;FA;;;CO)";
    case KlasorTuru::alinir:
      return L"O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;0x1300a9;;;BU)";
    case KlasorTuru::ozel:
      return L"O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  }
  return L"O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

// "C:\x\y" gives the parts "C:", "x", "y", two names, so it is accepted. "C:\" leaves only a
// trailing empty part and no name, so it is refused. "\\srv\share" needs at least one name after
// the share. Relative paths, "C:x" and empty parts in the middle ("C:\a\\b") are refused.
bool kanalYoluKabul(std::wstring_view yol) {
  const auto p = parcalar(yol);
  size_t ilkAd = 0;
  if (yol.size() >= 3 && ((yol[0] >= L'A' && yol[0] <= L'Z') || (yol[0] >= L'a' && yol[0] <= L'z')) &&
      yol[1] == L':' && (yol[2] == L'\\' || yol[2] == L'/')) {
    ilkAd = 1;  // "C:" then the names
  } else if (baslar(yol, L"\\\\") || baslar(yol, L"//")) {
    // "", "", server, share, then the names; "\\?\" and "\\.\" are device paths.
    if (p.size() < 4 || p[2].empty() || p[3].empty() || p[2] == L"?" || p[2] == L".") return false;
    ilkAd = 4;
  } else {
    return false;
  }
  size_t adlar = 0;
  for (size_t i = ilkAd; i < p.size(); ++i) {
    if (p[i].empty()) {
      if (i + 1 == p.size()) continue;  // a trailing separator
      return false;
    }
    if (p[i] == L"." || p[i] == L"..") return false;
    ++adlar;
  }
  return adlar > 0;
}

// When ZELVANO_KANAL is set, ProgramData is not used for the channel. A refused channel gives none
// rather than falling back to the default.
std::optional<std::wstring> kanalKlasoru(std::wstring_view programData, std::wstring_view zelvanoKanal) {
  if (!zelvanoKanal.empty()) {
    if (!kanalYoluKabul(zelvanoKanal)) return std::nullopt;
    return sondakiAyraclarsiz(zelvanoKanal);
  }
  if (programData.empty()) return std::nullopt;
  return altKlasor(altKlasor(programData, L"Zelvano"), L"oturum");
}

// Without a usable channel, only the channel entries drop out and the ProgramData folders are
// still planned. sistemVeriKlasoru always has a value when programData is non-empty, so it is
// dereferenced only under `pd`.
std::vector<Klasor> klasorPlani(std::wstring_view programData, std::wstring_view zelvanoKanal) {
  std::vector<Klasor> plan;
  const bool pd = !programData.empty();
  const std::wstring kok = pd ? altKlasor(programData, L"Zelvano") : std::wstring();
  if (pd) plan.push_back({kok, KlasorTuru::okunur});

  if (const auto kanal = kanalKlasoru(programData, zelvanoKanal)) {
    plan.push_back({*kanal, KlasorTuru::yazilir});
    plan.push_back({altKlasor(*kanal, L"komut"), KlasorTuru::yazilir});
    plan.push_back({altKlasor(*kanal, L"cagri"), KlasorTuru::yazilir});
    plan.push_back({altKlasor(*kanal, L"yanit"), KlasorTuru::alinir});
    plan.push_back({altKlasor(*kanal, L"indirilen"), KlasorTuru::alinir});
  }
  if (pd) {
    const std::wstring guncelleme = altKlasor(kok, L"guncelleme");
    plan.push_back({guncelleme, KlasorTuru::okunur});
    plan.push_back({altKlasor(guncelleme, L"gelen"), KlasorTuru::yazilir});
    plan.push_back({*sistemVeriKlasoru(programData), KlasorTuru::ozel});
  }
  return plan;
}

std::optional<std::wstring> sistemVeriKlasoru(std::wstring_view programData) {
  if (programData.empty()) return std::nullopt;
  return altKlasor(altKlasor(programData, L"Zelvano"), L"sistem");
}

// The channel is listed first, then the update hand-off folder. The sistem folder is never listed.
std::vector<std::wstring> kaldirilacaklar(std::wstring_view programData, std::wstring_view zelvanoKanal) {
  std::vector<std::wstring> k;
  if (auto kanal = kanalKlasoru(programData, zelvanoKanal)) k.push_back(*kanal);
  if (!programData.empty()) k.push_back(altKlasor(altKlasor(programData, L"Zelvano"), L"guncelleme"));
  return k;
}

}  // namespace hizmet_kurallari
