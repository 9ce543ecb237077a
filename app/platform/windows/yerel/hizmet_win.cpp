#include "hizmet_win.h"

#include "kabuk_win.h"
#include "tirnak_win.h"

#include <windows.h>

#include <thread>

namespace hizmet_win {

namespace {

constexpr std::wstring_view bosluklar = L" \t\r\n\v\f";

std::wstring_view kirp(std::wstring_view s) {
  const auto bas = s.find_first_not_of(bosluklar);
  if (bas == std::wstring_view::npos) return {};
  const auto son = s.find_last_not_of(bosluklar);
  return s.substr(bas, son - bas + 1);
}

std::wstring kucukHarf(std::wstring_view s) {
  if (s.empty()) return {};
  // The invariant locale: a path's letters must not depend on the user's language
  // (a Turkish locale would turn "I" into a dotless i).
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, s.data(), int(s.size()), nullptr, 0,
                              nullptr, nullptr, 0);
  if (n <= 0) return std::wstring(s);
  std::wstring k(size_t(n), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, s.data(), int(s.size()), k.data(), n, nullptr, nullptr, 0);
  return k;
}

bool dosyaMevcut(const std::wstring& yol) {
  const DWORD a = GetFileAttributesW(yol.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring sistemKlasoru() {
  wchar_t tampon[MAX_PATH];
  const UINT n = GetSystemDirectoryW(tampon, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"C:\\Windows\\System32";
  return std::wstring(tampon, n);
}

struct Tutamak {
  HANDLE h = nullptr;
  Tutamak() = default;
  explicit Tutamak(HANDLE x) : h(x == INVALID_HANDLE_VALUE ? nullptr : x) {}
  Tutamak(const Tutamak&) = delete;
  Tutamak& operator=(const Tutamak&) = delete;
  ~Tutamak() { kapat(); }
  void kapat() {
    if (h) CloseHandle(h);
    h = nullptr;
  }
};

}  // namespace

// ---------------------------------------------------------------- pure rules

HizmetDurumu durumCoz(std::optional<unsigned long> cikisKodu, std::wstring_view cikti) {
  if (!cikisKodu) return HizmetDurumu::bilinmiyor;
  if (*cikisKodu == hizmetYokKodu) return HizmetDurumu::yok;
  if (cikti.find(L"RUNNING") != std::wstring_view::npos) return HizmetDurumu::calisiyor;
  if (cikti.find(L"STOPPED") != std::wstring_view::npos || cikti.find(L"PENDING") != std::wstring_view::npos)
    return HizmetDurumu::durdu;
  return HizmetDurumu::bilinmiyor;
}

std::wstring yolNormallestir(std::wstring_view yol) {
  std::wstring s = kucukHarf(yol);
  for (wchar_t& c : s)
    if (c == L'/') c = L'\\';
  while (!s.empty() && s.back() == L'\\') s.pop_back();
  return s;
}

bool hizmetEslesir(std::wstring_view imagePath, std::wstring_view exe) {
  const std::wstring_view onek = hostYoluOneki;
  const auto p = imagePath.find(onek);
  if (p == std::wstring_view::npos) return false;
  const auto bas = p + onek.size();
  const auto son = imagePath.find(L'"', bas);
  const std::wstring_view yakalanan = imagePath.substr(bas, son == std::wstring_view::npos ? son : son - bas);
  if (yakalanan.empty()) return false;
  const std::wstring beklenen = yolNormallestir(exe);
  return !beklenen.empty() && yolNormallestir(kirp(yakalanan)) == beklenen;
}

std::wstring exeYolu(std::wstring_view uygulamaExe) {
  const auto ayrac = uygulamaExe.find_last_of(L"\\/");
  if (ayrac == std::wstring_view::npos) return hizmetProgrami;
  return std::wstring(uygulamaExe.substr(0, ayrac)) + L"\\" + hizmetProgrami;
}

std::vector<std::wstring> kurulumArgumanlari(std::wstring_view uygulamaExe, std::wstring_view sunucu) {
  std::vector<std::wstring> a{L"--kur", L"--host=" + std::wstring(uygulamaExe)};
  if (!sunucu.empty()) a.push_back(L"--sunucu=" + std::wstring(sunucu));
  return a;
}

std::wstring ciktiCoz(std::string_view bayt) {
  if (bayt.empty()) return {};
  const int n = int(bayt.size());
  int uzunluk = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bayt.data(), n, nullptr, 0);
  UINT kod = CP_UTF8;
  DWORD bayrak = MB_ERR_INVALID_CHARS;
  if (uzunluk <= 0) {
    kod = CP_OEMCP;
    bayrak = 0;
    uzunluk = MultiByteToWideChar(kod, bayrak, bayt.data(), n, nullptr, 0);
    if (uzunluk <= 0) return {};
  }
  std::wstring s(size_t(uzunluk), L'\0');
  MultiByteToWideChar(kod, bayrak, bayt.data(), n, s.data(), uzunluk);
  return s;
}

// ---------------------------------------------------------------- the system

AracSonucu aracCalistir(const std::wstring& aracAdi, const std::vector<std::wstring>& argumanlar,
                        std::chrono::milliseconds sinir) {
  AracSonucu sonuc;
  const std::wstring klasor = sistemKlasoru();
  const std::wstring program = klasor + L"\\" + aracAdi;
  std::wstring satir = tirnak_win::tirnakla(program);
  if (!argumanlar.empty()) satir += L" " + tirnak_win::parametreMetni(argumanlar);

  SECURITY_ATTRIBUTES miras{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE okuH = nullptr, yazH = nullptr;
  if (!CreatePipe(&okuH, &yazH, &miras, 0)) return sonuc;
  Tutamak oku(okuH), yaz(yazH);
  SetHandleInformation(oku.h, HANDLE_FLAG_INHERIT, 0);
  Tutamak bos(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &miras,
                          OPEN_EXISTING, 0, nullptr));
  if (!bos.h) return sonuc;

  // Only the two handles meant for the tool are inherited, not whatever else of this
  // process happens to be inheritable at that moment.
  HANDLE miraslar[2] = {yaz.h, bos.h};
  SIZE_T boyut = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &boyut);
  std::vector<unsigned char> listeBellek(boyut);
  auto* liste = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listeBellek.data());
  if (!InitializeProcThreadAttributeList(liste, 1, 0, &boyut)) return sonuc;
  const bool listeTamam =
      UpdateProcThreadAttribute(liste, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, miraslar, sizeof(miraslar), nullptr, nullptr);

  STARTUPINFOEXW bilgi{};
  bilgi.StartupInfo.cb = sizeof(bilgi);
  bilgi.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  bilgi.StartupInfo.wShowWindow = SW_HIDE;
  bilgi.StartupInfo.hStdInput = bos.h;
  bilgi.StartupInfo.hStdOutput = yaz.h;
  bilgi.StartupInfo.hStdError = bos.h;
  if (listeTamam) bilgi.lpAttributeList = liste;

  PROCESS_INFORMATION pi{};
  const BOOL basladi = CreateProcessW(program.c_str(), satir.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW | (listeTamam ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
                                      klasor.c_str(), &bilgi.StartupInfo, &pi);
  DeleteProcThreadAttributeList(liste);
  yaz.kapat();  // the tool holds the only writing end: reading ends when it exits
  bos.kapat();
  if (!basladi) return sonuc;
  Tutamak surec(pi.hProcess), is(pi.hThread);

  std::string bayt;
  std::thread okuyucu([&] {
    char tampon[4096];
    DWORD okunan = 0;
    while (ReadFile(oku.h, tampon, sizeof(tampon), &okunan, nullptr) && okunan > 0) bayt.append(tampon, okunan);
  });
  const DWORD bekleme = WaitForSingleObject(surec.h, DWORD(sinir.count()));
  if (bekleme != WAIT_OBJECT_0) {
    TerminateProcess(surec.h, 1);
    WaitForSingleObject(surec.h, 5000);
  }
  // The tool held the only writing end: once it is gone, reading ends.
  okuyucu.join();

  DWORD kod = 0;
  if (bekleme == WAIT_OBJECT_0 && GetExitCodeProcess(surec.h, &kod)) {
    sonuc.calisti = true;
    sonuc.cikisKodu = kod;
    sonuc.cikti = ciktiCoz(bayt);
  }
  return sonuc;
}

std::wstring buProgram() {
  std::wstring yol(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, yol.data(), DWORD(yol.size()));
    if (n == 0) return {};
    if (n < yol.size()) {
      yol.resize(n);
      break;
    }
    yol.resize(yol.size() * 2);
  }
  // Resolved: links and short names give way to the file's real path.
  Tutamak dosya(CreateFileW(yol.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!dosya.h) return yol;
  std::wstring son(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(dosya.h, son.data(), DWORD(son.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= son.size()) {
    son.resize(n + 1);
    n = GetFinalPathNameByHandleW(dosya.h, son.data(), DWORD(son.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= son.size()) return yol;
  son.resize(n);
  if (son.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + son.substr(8);
  if (son.rfind(L"\\\\?\\", 0) == 0) return son.substr(4);
  return son;
}

bool paketteVar(std::wstring_view uygulamaExe) { return dosyaMevcut(exeYolu(uygulamaExe)); }

HizmetDurumu durum() {
  const AracSonucu s = aracCalistir(L"sc.exe", {L"query", hizmetAdi});
  return durumCoz(s.calisti ? std::optional<unsigned long>(s.cikisKodu) : std::nullopt, s.cikti);
}

std::optional<std::wstring> kayitCiktisi() {
  AracSonucu s = aracCalistir(L"reg.exe", {L"query", kayitAnahtari, L"/v", kayitDegeri});
  if (!s.calisti || s.cikisKodu != 0) return std::nullopt;
  return std::move(s.cikti);
}

bool buKurulumun(std::wstring_view uygulamaExe) {
  const auto cikti = kayitCiktisi();
  return cikti && hizmetEslesir(*cikti, uygulamaExe);
}

OnarAraclari gercekAraclar() {
  OnarAraclari a;
  a.yoneticiBaslat = [](const std::wstring& dosya, const std::vector<std::wstring>& argumanlar) {
    return kabuk_win::ayriIsteBaslat(dosya, argumanlar, true);
  };
  a.durumSor = [] { return durum(); };
  a.bekle = [](std::chrono::milliseconds sure) { Sleep(DWORD(sure.count())); };
  a.dosyaVar = dosyaMevcut;
  return a;
}

std::optional<OnarSonucu> onarBaslat(const std::wstring& uygulamaExe, const OnarAraclari& araclar,
                                     std::wstring_view sunucu) {
  const std::wstring hizmetExe = exeYolu(uygulamaExe);
  if (!araclar.dosyaVar(hizmetExe)) return OnarSonucu::dosyaYok;
  if (!araclar.yoneticiBaslat(hizmetExe, kurulumArgumanlari(uygulamaExe, sunucu))) return OnarSonucu::izinYok;
  return std::nullopt;
}

OnarSonucu onar(const std::wstring& uygulamaExe, const OnarAraclari& araclar, std::wstring_view sunucu) {
  if (const auto sonuc = onarBaslat(uygulamaExe, araclar, sunucu)) return *sonuc;
  for (int i = 0; i < onarDenemeSayisi; ++i) {
    if (araclar.durumSor() == HizmetDurumu::calisiyor) return OnarSonucu::tamam;
    araclar.bekle(onarAraligi);
  }
  return OnarSonucu::kurulamadi;
}

}  // namespace hizmet_win
