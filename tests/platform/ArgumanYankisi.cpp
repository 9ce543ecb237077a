// Test helper: writes its working folder and its arguments, each followed by a
// NUL, to the file named by its first argument (under a temporary name first,
// so a reader never sees half of it).
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string icerik;
  char dizin[4096];
  if (!::getcwd(dizin, sizeof dizin)) return 3;
  icerik.append(dizin).push_back('\0');
  for (int i = 2; i < argc; ++i) icerik.append(argv[i]).push_back('\0');
  const std::string gecici = std::string(argv[1]) + ".yaziliyor";
  std::FILE* f = std::fopen(gecici.c_str(), "wb");
  if (!f) return 4;
  const bool tamam = std::fwrite(icerik.data(), 1, icerik.size(), f) == icerik.size();
  if (std::fclose(f) != 0 || !tamam) return 5;
  return std::rename(gecici.c_str(), argv[1]) == 0 ? 0 : 6;
}
