#pragma once
// The services the screens show, handed down by the application root. A
// container screen passes on only what each of its children shows.
class Ayarlar;
class HostServisi;
class GoruntuleyiciYoneticisi;
class HesapServisi;
class YerelFavoriler;

struct Servisler {
  Ayarlar& ayarlar;
  HostServisi& host;
  GoruntuleyiciYoneticisi& goruntuleyici;
  HesapServisi& hesap;
  YerelFavoriler& favoriler;
};
