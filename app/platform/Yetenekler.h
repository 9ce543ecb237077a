#pragma once
#include <QString>
#include <nlohmann/json.hpp>

// What this host can do; sent to the viewer in "hostDurum".
struct Yetenekler {
  int platform = 0;
  QString platformAdi;
  bool kontrol = true;
  bool lazer = false;
  bool dosya = true;
  bool yukseltme = false;
  bool kisitsizDestegi = true;
  bool guncellemeDestegi = true;

  // This platform's record (one implementation per OS).
  static Yetenekler platformKaydi();
  Yetenekler sistemModu() const {
    Yetenekler y = *this;
    y.dosya = false;
    y.yukseltme = false;
    y.guncellemeDestegi = false;
    return y;
  }
  Yetenekler dosyaIle() const {
    Yetenekler y = *this;
    y.dosya = true;
    return y;
  }
  nlohmann::ordered_json toJson() const {
    nlohmann::ordered_json j;
    j["kontrol"] = kontrol;
    j["lazer"] = lazer;
    j["dosya"] = dosya;
    j["yukseltme"] = yukseltme;
    j["metin"] = kontrol;
    return j;
  }
};
