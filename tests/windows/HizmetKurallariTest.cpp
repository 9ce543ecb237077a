// The decisions of ZelvanoService.exe: its command line, the ImagePath contract with the
// application, the application's command line, sessions, service controls, the restart
// policy, and the folders with their access rights (checked with Windows' own AccessCheck).
#include "Gozcu.h"
#include "hizmet_kurallari.h"
#include "hizmet_win.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace hizmet_kurallari;
using namespace std::chrono_literals;

std::wstring genis(const char* s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(size_t(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  return w;
}

std::vector<std::wstring> bol(const std::wstring& satir) {
  int n = 0;
  LPWSTR* v = CommandLineToArgvW(satir.c_str(), &n);
  std::vector<std::wstring> s(v, v + n);
  LocalFree(v);
  return s;
}

// ---------------------------------------------------------------- command lines

TEST(HizmetKurallari, KendiKomutSatiri) {
  struct Satir {
    std::vector<std::wstring> args;
    Kip kip;
    std::wstring host;
    std::wstring sunucu = L"";
  };
  const Satir tablo[] = {
      {{L"--kur", L"--host=C:\\a b\\ZelvanoApp.exe"}, Kip::kur, L"C:\\a b\\ZelvanoApp.exe"},
      {{L"--kur", L"--host=C:\\x.exe", L"--sunucu=http://127.0.0.1:8080", L"--sunucu=http://b"}, Kip::kur,
       L"C:\\x.exe", L"http://127.0.0.1:8080"},
      {{L"--Hizmet:HostYolu=C:\\x.exe", L"--Hizmet:Sunucu=http://127.0.0.1:8080"}, Kip::hizmet, L"C:\\x.exe",
       L"http://127.0.0.1:8080"},
      {{L"--host=C:\\x.exe", L"--kur", L"--host=C:\\y.exe"}, Kip::kur, L"C:\\x.exe"},  // the first wins
      {{L"--kur"}, Kip::hatali, L""},
      {{L"--kur", L"--host="}, Kip::hatali, L""},
      {{L"--kaldir"}, Kip::kaldir, L""},
      {{L"--kur", L"--kaldir", L"--host=C:\\x.exe"}, Kip::hatali, L""},
      {{L"--Hizmet:HostYolu=C:\\a b\\ZelvanoApp.exe"}, Kip::hizmet, L"C:\\a b\\ZelvanoApp.exe"},
      {{L"--Hizmet:HostYolu="}, Kip::hatali, L""},
      {{}, Kip::yardim, L""},
      {{L"--KUR", L"--host=C:\\x.exe"}, Kip::yardim, L""},
  };
  for (const Satir& s : tablo) {
    const Argumanlar a = argumanlariOku(s.args);
    EXPECT_EQ(int(a.kip), int(s.kip)) << testing::PrintToString(s.args);
    EXPECT_EQ(a.hostYolu, s.host) << testing::PrintToString(s.args);
    EXPECT_EQ(a.sunucu, s.sunucu) << testing::PrintToString(s.args);
    EXPECT_EQ(a.hata.empty(), s.kip != Kip::hatali) << testing::PrintToString(s.args);
  }
}

TEST(HizmetKurallari, ImagePathUygulamaninOkuduguBicimde) {
  const std::wstring hizmetExe = genis("C:\\Program Files\\Zelvano Ç\\ZelvanoService.exe");
  const std::wstring host = genis("C:\\Program Files\\Zelvano Ç\\ZelvanoApp.exe");
  const std::wstring imagePath = imagePathKur(hizmetExe, host);
  EXPECT_EQ(imagePath, L"\"" + hizmetExe + L"\" \"--Hizmet:HostYolu=" + host + L"\"");

  // The service manager starts exactly this program with exactly this argument ...
  const auto argv = bol(imagePath);
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(argv[0], hizmetExe);
  const Argumanlar a = argumanlariOku({argv.begin() + 1, argv.end()});
  EXPECT_EQ(int(a.kip), int(Kip::hizmet));
  EXPECT_EQ(a.hostYolu, host);

  // ... and the application's ownership check recognises it, but not for another copy.
  EXPECT_TRUE(hizmet_win::hizmetEslesir(imagePath, host));
  EXPECT_FALSE(hizmet_win::hizmetEslesir(imagePath, L"C:\\Zelvano\\ZelvanoApp.exe"));

  // With a server for the application: one more argument, the match is unchanged.
  const std::wstring sunuculu = imagePathKur(hizmetExe, host, L"http://127.0.0.1:8080/");
  const auto argv2 = bol(sunuculu);
  ASSERT_EQ(argv2.size(), 3u);
  const Argumanlar b = argumanlariOku({argv2.begin() + 1, argv2.end()});
  EXPECT_EQ(b.hostYolu, host);
  EXPECT_EQ(b.sunucu, L"http://127.0.0.1:8080/");
  EXPECT_TRUE(hizmet_win::hizmetEslesir(sunuculu, host));

  // A path without blanks is quoted too: an unquoted ImagePath is read up to its first blank.
  EXPECT_EQ(imagePathKur(L"C:\\z\\ZelvanoService.exe", L"C:\\z\\ZelvanoApp.exe"),
            L"\"C:\\z\\ZelvanoService.exe\" \"--Hizmet:HostYolu=C:\\z\\ZelvanoApp.exe\"");
}

TEST(HizmetKurallari, TirnakIcindeGeriAyniCikar) {
  const std::wstring ornekler[] = {L"C:\\z\\a.exe", L"C:\\a b\\", L"C:\\z\\", L"", L"a\\\\\"b", L"\\\\sunucu\\pay\\"};
  for (const std::wstring& o : ornekler) {
    const std::wstring t = tirnakIcinde(o);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t.front(), L'"');
    EXPECT_EQ(t.back(), L'"');
    const auto argv = bol(L"x.exe " + t);
    ASSERT_EQ(argv.size(), 2u) << testing::PrintToString(t);
    EXPECT_EQ(argv[1], o) << testing::PrintToString(t);
  }
}

TEST(HizmetKurallari, UygulamaSistemKipindeVeKendiVeriKlasoruyleBaslar) {
  const std::wstring host = genis("C:\\Program Files\\Zelvano Ç\\ZelvanoApp.exe");
  const auto veri = sistemVeriKlasoru(L"C:\\ProgramData");
  ASSERT_TRUE(veri.has_value());
  EXPECT_EQ(*veri, L"C:\\ProgramData\\Zelvano\\sistem");
  const auto argv = bol(uygulamaKomutSatiri(host, uygulamaArgumanlari(veri)));
  EXPECT_EQ(argv, (std::vector<std::wstring>{host, L"--sistem", L"--hizmet", L"--veri=C:\\ProgramData\\Zelvano\\sistem"}));

  EXPECT_EQ(uygulamaArgumanlari(veri, L"http://127.0.0.1:8080").back(), L"--sunucu=http://127.0.0.1:8080");
  EXPECT_FALSE(sistemVeriKlasoru(L"").has_value());
  EXPECT_EQ(bol(uygulamaKomutSatiri(L"C:\\z\\ZelvanoApp.exe", uygulamaArgumanlari(std::nullopt))),
            (std::vector<std::wstring>{L"C:\\z\\ZelvanoApp.exe", L"--sistem", L"--hizmet"}));
}

// ---------------------------------------------------------------- sessions and controls

TEST(HizmetKurallari, OturumVeKontroller) {
  EXPECT_FALSE(hedefOturum(0xFFFFFFFFul).has_value());
  EXPECT_EQ(hedefOturum(1), std::optional<unsigned long>(1));
  EXPECT_EQ(hedefOturum(0), std::optional<unsigned long>(0));

  struct Satir {
    DWORD kontrol;
    DWORD olay;
    KontrolKarari karar;
  };
  const Satir tablo[] = {
      {SERVICE_CONTROL_STOP, 0, KontrolKarari::durdur},
      {SERVICE_CONTROL_SHUTDOWN, 0, KontrolKarari::durdur},
      {SERVICE_CONTROL_INTERROGATE, 0, KontrolKarari::yanitla},
      {SERVICE_CONTROL_SESSIONCHANGE, WTS_CONSOLE_CONNECT, KontrolKarari::uyandir},
      {SERVICE_CONTROL_SESSIONCHANGE, WTS_CONSOLE_DISCONNECT, KontrolKarari::uyandir},
      {SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_LOGON, KontrolKarari::uyandir},
      {SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_LOGOFF, KontrolKarari::uyandir},
      {SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_LOCK, KontrolKarari::yanitla},
      {SERVICE_CONTROL_SESSIONCHANGE, WTS_REMOTE_CONNECT, KontrolKarari::yanitla},
      {SERVICE_CONTROL_PAUSE, 0, KontrolKarari::desteklenmez},
      {SERVICE_CONTROL_PRESHUTDOWN, 0, KontrolKarari::desteklenmez},
      {200, 0, KontrolKarari::desteklenmez},
  };
  for (const Satir& s : tablo)
    EXPECT_EQ(int(kontrolKarari(s.kontrol, s.olay)), int(s.karar)) << "control " << s.kontrol << " event " << s.olay;
  EXPECT_EQ(kabulEdilenKontroller(),
            DWORD(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_SESSIONCHANGE));

  for (int n : {1, 2, 3, 20, 40}) EXPECT_TRUE(gunlugeYazilir(n)) << n;
  for (int n : {4, 5, 19, 21}) EXPECT_FALSE(gunlugeYazilir(n)) << n;
}

// ---------------------------------------------------------------- restart policy

TEST(HizmetGozcu, GeriCekilmeTablosu) {
  const Gozcu::Ayarlar a;
  const Gozcu::Sure beklenen[] = {0ms, 1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s};
  for (int n = 0; n < int(std::size(beklenen)); ++n) EXPECT_EQ(Gozcu::gecikme(n, a), beklenen[n]) << n;
  EXPECT_EQ(Gozcu::gecikme(100000, a), 30s);
  EXPECT_EQ(Gozcu::gecikme(-1, a), 0ms);
}

TEST(HizmetGozcu, BaslatirCokerinceGeriCekilirKararliCalismadaSifirlar) {
  Gozcu g;
  Gozcu::Zaman t{};
  auto k = g.karar(t, 1);
  ASSERT_EQ(k.eylem, Gozcu::Eylem::baslat);  // at once, in the console session
  EXPECT_EQ(k.oturum, 1u);
  g.basladi(t, 1);

  k = g.karar(t + 1s, 1);
  EXPECT_EQ(k.eylem, Gozcu::Eylem::bekle);
  EXPECT_EQ(k.bekleme, 2s);  // checks the console session again while it runs

  // Dies after 5 s: back after 1 s, then 2 s, then 4 s.
  t += 5s;
  g.bitti(t);
  k = g.karar(t, 1);
  EXPECT_EQ(k.eylem, Gozcu::Eylem::bekle);
  EXPECT_EQ(k.bekleme, 1s);
  k = g.karar(t + 400ms, 1);
  EXPECT_EQ(k.bekleme, 600ms);
  t += 1s;
  EXPECT_EQ(g.karar(t, 1).eylem, Gozcu::Eylem::baslat);
  g.basladi(t, 1);
  t += 100ms;
  g.bitti(t);
  EXPECT_EQ(g.karar(t, 1).bekleme, 2s);
  t += 2s;
  g.basladi(t, 1);
  g.bitti(t);
  EXPECT_EQ(g.karar(t, 1).bekleme, 4s);
  EXPECT_EQ(g.ardisikKisaCalisma(), 3);

  // A start that fails counts like a run that ended at once.
  t += 4s;
  g.baslatilamadi(t);
  EXPECT_EQ(g.karar(t, 1).bekleme, 8s);

  // A run of a minute is healthy: the next end waits the first delay again.
  t += 8s;
  g.basladi(t, 1);
  t += 60s;
  g.bitti(t);
  EXPECT_EQ(g.ardisikKisaCalisma(), 1);
  EXPECT_EQ(g.karar(t, 1).bekleme, 1s);

  // An end reported twice counts once.
  g.bitti(t);
  EXPECT_EQ(g.ardisikKisaCalisma(), 1);
}

TEST(HizmetGozcu, KonsolOturumunuIzler) {
  Gozcu g;
  Gozcu::Zaman t{};
  // No session at the console (it is switching): wait, look again after a second.
  auto k = g.karar(t, std::nullopt);
  EXPECT_EQ(k.eylem, Gozcu::Eylem::bekle);
  EXPECT_EQ(k.bekleme, 1s);

  g.basladi(t, 1);
  // The console leaves for a while: the application stays where it is.
  EXPECT_EQ(g.karar(t + 1s, std::nullopt).eylem, Gozcu::Eylem::bekle);
  // Another user's session takes the console: move there at once, without a penalty.
  k = g.karar(t + 2s, 2);
  ASSERT_EQ(k.eylem, Gozcu::Eylem::durdur);
  EXPECT_EQ(k.oturum, 2u);
  g.durduruldu();
  k = g.karar(t + 2s, 2);
  ASSERT_EQ(k.eylem, Gozcu::Eylem::baslat);
  EXPECT_EQ(k.oturum, 2u);
  EXPECT_EQ(g.ardisikKisaCalisma(), 0);
  g.basladi(t + 2s, 2);
  EXPECT_TRUE(g.calisiyor());
  EXPECT_EQ(g.oturum(), 2u);

  // A back-off under way still starts in whatever session has the console by then.
  g.bitti(t + 3s);
  EXPECT_EQ(g.karar(t + 3s, 3).eylem, Gozcu::Eylem::bekle);
  k = g.karar(t + 4s, 3);
  EXPECT_EQ(k.eylem, Gozcu::Eylem::baslat);
  EXPECT_EQ(k.oturum, 3u);
}

// ---------------------------------------------------------------- folders

TEST(HizmetKurallari, KlasorPlani) {
  const auto plan = klasorPlani(L"C:\\ProgramData", L"");
  const std::vector<std::pair<std::wstring, KlasorTuru>> beklenen = {
      {L"C:\\ProgramData\\Zelvano", KlasorTuru::okunur},
      {L"C:\\ProgramData\\Zelvano\\oturum", KlasorTuru::yazilir},
      {L"C:\\ProgramData\\Zelvano\\oturum\\komut", KlasorTuru::yazilir},
      {L"C:\\ProgramData\\Zelvano\\oturum\\cagri", KlasorTuru::yazilir},
      {L"C:\\ProgramData\\Zelvano\\oturum\\yanit", KlasorTuru::alinir},
      {L"C:\\ProgramData\\Zelvano\\oturum\\indirilen", KlasorTuru::alinir},
      {L"C:\\ProgramData\\Zelvano\\guncelleme", KlasorTuru::okunur},
      {L"C:\\ProgramData\\Zelvano\\guncelleme\\gelen", KlasorTuru::yazilir},
      {L"C:\\ProgramData\\Zelvano\\sistem", KlasorTuru::ozel},
  };
  ASSERT_EQ(plan.size(), beklenen.size());
  for (size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(plan[i].yol, beklenen[i].first);
    EXPECT_EQ(int(plan[i].tur), int(beklenen[i].second)) << testing::PrintToString(plan[i].yol);
  }
  EXPECT_EQ(kaldirilacaklar(L"C:\\ProgramData\\", L""),
            (std::vector<std::wstring>{L"C:\\ProgramData\\Zelvano\\oturum", L"C:\\ProgramData\\Zelvano\\guncelleme"}));

  // ZELVANO_KANAL moves the channel; the update and data folders stay under ProgramData.
  const auto tasinmis = klasorPlani(L"C:\\ProgramData", L"D:\\kanal\\");
  ASSERT_EQ(tasinmis.size(), 9u);
  EXPECT_EQ(tasinmis[1].yol, L"D:\\kanal");
  EXPECT_EQ(tasinmis[5].yol, L"D:\\kanal\\indirilen");
  EXPECT_EQ(kaldirilacaklar(L"C:\\ProgramData", L"D:\\kanal"),
            (std::vector<std::wstring>{L"D:\\kanal", L"C:\\ProgramData\\Zelvano\\guncelleme"}));

  // Without ProgramData only a named channel remains; a refused name gives no channel.
  const auto yalnizKanal = klasorPlani(L"", L"\\\\sunucu\\pay\\kanal");
  ASSERT_EQ(yalnizKanal.size(), 5u);
  EXPECT_EQ(yalnizKanal[0].yol, L"\\\\sunucu\\pay\\kanal");
  EXPECT_TRUE(klasorPlani(L"", L"").empty());
  EXPECT_EQ(klasorPlani(L"C:\\ProgramData", L"C:\\").size(), 4u);
  EXPECT_FALSE(kanalKlasoru(L"C:\\ProgramData", L"kanal").has_value());
}

TEST(HizmetKurallari, KanalYoluKabulu) {
  for (const wchar_t* y : {L"C:\\kanal", L"c:/a/b/", L"D:\\Zelvano\\oturum", L"\\\\sunucu\\pay\\kanal"})
    EXPECT_TRUE(kanalYoluKabul(y)) << testing::PrintToString(std::wstring(y));
  for (const wchar_t* y : {L"C:\\", L"C:", L"kanal", L"\\kanal", L"C:kanal", L"C:\\a\\..\\Windows", L"C:\\a\\.\\b",
                           L"C:\\a\\\\b", L"\\\\sunucu\\pay", L"\\\\?\\C:\\kanal", L"\\\\.\\pipe\\x", L""})
    EXPECT_FALSE(kanalYoluKabul(y)) << testing::PrintToString(std::wstring(y));
}

// The access rights, checked by AccessCheck against two tokens: this process's (an
// administrator under Wine and in CI) and the same with Administrators made deny-only, which
// is what a signed-in standard user holds (Users, Everyone, INTERACTIVE, its own SID).
class Belirtec {
 public:
  explicit Belirtec(bool standartKullanici) {
    HANDLE kendi = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &kendi);
    HANDLE kaynak = kendi;
    HANDLE kisitli = nullptr;
    if (standartKullanici) {
      PSID yonetici = nullptr;
      ConvertStringSidToSidW(L"BA", &yonetici);
      SID_AND_ATTRIBUTES reddet[1] = {{yonetici, 0}};
      if (CreateRestrictedToken(kendi, 0, 1, reddet, 0, nullptr, 0, nullptr, &kisitli)) kaynak = kisitli;
      LocalFree(yonetici);
      _kisitlandi = kisitli != nullptr;
    }
    DuplicateToken(kaynak, SecurityImpersonation, &_h);
    if (kisitli) CloseHandle(kisitli);
    CloseHandle(kendi);
    DWORD n = 0;
    GetTokenInformation(_h, TokenUser, _kullanici, sizeof(_kullanici), &n);
  }
  ~Belirtec() {
    if (_h) CloseHandle(_h);
  }
  HANDLE h() const { return _h; }
  bool kisitlandi() const { return _kisitlandi; }
  PSID kullanici() const { return reinterpret_cast<const TOKEN_USER*>(_kullanici)->User.Sid; }

  // The rights this token gets from the descriptor (0 when none).
  DWORD haklar(PSECURITY_DESCRIPTOR sd) const {
    GENERIC_MAPPING esleme = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    PRIVILEGE_SET ayricalik{};
    DWORD uzunluk = sizeof(ayricalik), verilen = 0;
    BOOL durum = FALSE;
    if (!AccessCheck(sd, _h, MAXIMUM_ALLOWED, &esleme, &ayricalik, &uzunluk, &verilen, &durum)) return 0xFFFFFFFF;
    return durum ? verilen : 0;
  }

 private:
  HANDLE _h = nullptr;
  bool _kisitlandi = false;
  alignas(8) unsigned char _kullanici[256] = {};
};

struct Tanimlayici {
  PSECURITY_DESCRIPTOR sd = nullptr;
  std::vector<unsigned char> mutlak;  // a descriptor built here, not parsed
  explicit Tanimlayici(const wchar_t* sddl) {
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr);
  }
  Tanimlayici() = default;
  Tanimlayici(const Tanimlayici&) = delete;
  Tanimlayici& operator=(const Tanimlayici&) = delete;
  ~Tanimlayici() {
    if (sd && mutlak.empty()) LocalFree(sd);
  }
};

// The descriptor a new file in a folder with `klasor` gets when `yaratan` creates it: the
// folder's ACEs that files inherit (OI), CREATOR OWNER replaced by the creator, owned by it.
// (Wine does not compute inheritance itself, so the test does, by the documented rules.)
std::unique_ptr<Tanimlayici> dosyaMirasi(PSECURITY_DESCRIPTOR klasor, PSID yaratan) {
  BOOL var = FALSE, v = FALSE;
  PACL ust = nullptr;
  GetSecurityDescriptorDacl(klasor, &var, &ust, &v);
  auto t = std::make_unique<Tanimlayici>();
  t->mutlak.resize(sizeof(SECURITY_DESCRIPTOR) + 1024);
  auto* sd = reinterpret_cast<PSECURITY_DESCRIPTOR>(t->mutlak.data());
  auto* acl = reinterpret_cast<PACL>(t->mutlak.data() + sizeof(SECURITY_DESCRIPTOR));
  InitializeSecurityDescriptor(sd, SECURITY_DESCRIPTOR_REVISION);
  InitializeAcl(acl, 1024, ACL_REVISION);
  PSID yaraticiSahip = nullptr;
  ConvertStringSidToSidW(L"CO", &yaraticiSahip);
  ACL_SIZE_INFORMATION bilgi{};
  GetAclInformation(ust, &bilgi, sizeof(bilgi), AclSizeInformation);
  for (DWORD i = 0; i < bilgi.AceCount; ++i) {
    void* ace = nullptr;
    GetAce(ust, i, &ace);
    auto* a = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (a->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || !(a->Header.AceFlags & OBJECT_INHERIT_ACE)) continue;
    PSID sid = &a->SidStart;
    if (EqualSid(sid, yaraticiSahip)) sid = yaratan;
    AddAccessAllowedAceEx(acl, ACL_REVISION, INHERITED_ACE, a->Mask, sid);
  }
  LocalFree(yaraticiSahip);
  SetSecurityDescriptorDacl(sd, TRUE, acl, FALSE);
  SetSecurityDescriptorOwner(sd, yaratan, FALSE);
  SetSecurityDescriptorGroup(sd, yaratan, FALSE);
  t->sd = sd;
  return t;
}

bool hepsi(DWORD haklar, DWORD istenen) { return haklar != 0xFFFFFFFF && (haklar & istenen) == istenen; }
bool hicbiri(DWORD haklar, DWORD istenmeyen) { return haklar != 0xFFFFFFFF && (haklar & istenmeyen) == 0; }

TEST(HizmetKlasorHaklari, KullaniciKomutYazarDurumOkurAmaHizmetinDosyasiniDegistiremez) {
  const Belirtec yonetici(false), kullanici(true);
  ASSERT_TRUE(kullanici.kisitlandi());
  PSID sistem = nullptr;
  ConvertStringSidToSidW(L"SY", &sistem);
  const DWORD degistir = DELETE | WRITE_DAC | WRITE_OWNER | FILE_WRITE_DATA | FILE_APPEND_DATA;
  const DWORD listele = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

  for (KlasorTuru tur : {KlasorTuru::okunur, KlasorTuru::yazilir, KlasorTuru::alinir, KlasorTuru::ozel}) {
    const Tanimlayici k(sddl(tur));
    ASSERT_NE(k.sd, nullptr) << int(tur);
    SECURITY_DESCRIPTOR_CONTROL kontrol = 0;
    DWORD surum = 0;
    GetSecurityDescriptorControl(k.sd, &kontrol, &surum);
    EXPECT_TRUE(kontrol & SE_DACL_PROTECTED) << "nothing inherited from ProgramData: " << int(tur);
    // Administrators keep everything, on the folder and on any file in it.
    EXPECT_EQ(yonetici.haklar(k.sd), DWORD(FILE_ALL_ACCESS)) << int(tur);
    EXPECT_EQ(yonetici.haklar(dosyaMirasi(k.sd, sistem)->sd), DWORD(FILE_ALL_ACCESS)) << int(tur);
    // Nobody but the service replaces or re-permits a folder, nor deletes what is in it
    // through the folder.
    EXPECT_TRUE(hicbiri(kullanici.haklar(k.sd), DELETE | WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD)) << int(tur);
  }

  const Tanimlayici okunur(sddl(KlasorTuru::okunur)), yazilir(sddl(KlasorTuru::yazilir)),
      alinir(sddl(KlasorTuru::alinir)), ozel(sddl(KlasorTuru::ozel));

  // Zelvano, guncelleme: the user reads the service's status, writes nothing.
  EXPECT_TRUE(hepsi(kullanici.haklar(okunur.sd), listele));
  EXPECT_TRUE(hicbiri(kullanici.haklar(okunur.sd), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY));
  EXPECT_TRUE(hepsi(kullanici.haklar(dosyaMirasi(okunur.sd, sistem)->sd), FILE_READ_DATA));
  EXPECT_TRUE(hicbiri(kullanici.haklar(dosyaMirasi(okunur.sd, sistem)->sd), degistir));

  // oturum, komut, cagri, gelen: the user adds files and reads the service's, may replace its
  // own (temporary name, then rename), never the service's (durum.json).
  EXPECT_TRUE(hepsi(kullanici.haklar(yazilir.sd), listele | FILE_ADD_FILE));
  EXPECT_TRUE(hicbiri(kullanici.haklar(yazilir.sd), FILE_ADD_SUBDIRECTORY));
  EXPECT_TRUE(hepsi(kullanici.haklar(dosyaMirasi(yazilir.sd, kullanici.kullanici())->sd),
                    FILE_READ_DATA | FILE_WRITE_DATA | DELETE));
  EXPECT_TRUE(hepsi(kullanici.haklar(dosyaMirasi(yazilir.sd, sistem)->sd), FILE_READ_DATA));
  EXPECT_TRUE(hicbiri(kullanici.haklar(dosyaMirasi(yazilir.sd, sistem)->sd), degistir));

  // yanit, indirilen: the service writes, the user reads and takes (deletes, moves away),
  // adds nothing.
  EXPECT_TRUE(hepsi(kullanici.haklar(alinir.sd), listele));
  EXPECT_TRUE(hicbiri(kullanici.haklar(alinir.sd), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY));
  EXPECT_TRUE(hepsi(kullanici.haklar(dosyaMirasi(alinir.sd, sistem)->sd), FILE_READ_DATA | DELETE));
  EXPECT_TRUE(hicbiri(kullanici.haklar(dosyaMirasi(alinir.sd, sistem)->sd), FILE_WRITE_DATA | WRITE_DAC));

  // sistem: the system-mode process's data (its device key): not even listed by the user.
  EXPECT_EQ(kullanici.haklar(ozel.sd), 0u);
  EXPECT_EQ(kullanici.haklar(dosyaMirasi(ozel.sd, sistem)->sd), 0u);
  LocalFree(sistem);
}

}  // namespace
