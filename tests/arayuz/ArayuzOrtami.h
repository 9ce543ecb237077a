#pragma once
// Shared set-up of the screen tests: a private data folder, settings pointing
// at a closed loopback port (so a started host fails fast), Turkish texts and
// the light theme.
#include "EkranKlasoru.h"
#include "GeciciOrtam.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/KvkkDeposu.h"
#include "dil/Dil.h"
#include "UygulamaServisleri.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "hesap/HesapServisi.h"
#include "hesap/YerelFavoriler.h"
#include "host/HostServisi.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

inline void olaylariIsle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

inline void ekranKaydet(QWidget& w, const QString& ad) {
  w.grab().save(ekranKlasoru() + QStringLiteral("/%1.png").arg(ad));
}

inline KvkkMetni kvkkMetni(qint64 id, int tur, const QString& baslik = QStringLiteral("Başlık"),
                           const QString& icerik = QStringLiteral("Metin")) {
  KvkkMetni m;
  m.id = id;
  m.tur = tur;
  m.baslik = baslik;
  m.icerik = icerik;
  return m;
}

class ArayuzTesti : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  std::unique_ptr<Ayarlar> ayarlar;
  // The services as the application root wires them; `host` is theirs.
  std::unique_ptr<UygulamaServisleri> servisler;
  HostServisi* host = nullptr;

  void SetUp() override {
    ayarlar = bitir(Ayarlar::yukle({"--veri=" + ortam.yol("v"), "--sunucu=http://127.0.0.1:9"}));
    Dil::yukleHemen(QStringLiteral("tr"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    ZelvanoTema::uygula(*qApp);
    servisler = std::make_unique<UygulamaServisleri>(*ayarlar);
    host = &servisler->host;
  }
  void TearDown() override {
    olaylariIsle();
    host = nullptr;
    servisler.reset();
    olaylariIsle();
  }
  // Waits until a start that a test caused has failed against the closed port.
  bool baslatmaBasarisiz() {
    return bekle([&] { return host->durum == HostDurum::hata && host->hata.has_value(); }, 10000);
  }
  QString kvkkDosyasi() const { return ayarlar->veriKlasoru + QStringLiteral("/kvkk.json"); }
};
