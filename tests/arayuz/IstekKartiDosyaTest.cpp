// The request card tells whether file reception will be on for the session:
// accepting turns it on exactly when the request allows files (the accepted
// session's reception starts from the request's permission).
#include "ArayuzOrtami.h"
#include "arayuz/IstekKarti.h"

#include <QLabel>

namespace {

class IstekKartiDosya : public ArayuzTesti {
 protected:
  void istek(bool dosyaIzinli) {
    BaglantiIstegi i;
    i.oturumKimligi = QStringLiteral("oturum-1");
    i.istemciAdi = QStringLiteral("Deniz Kaya");
    i.hesapMi = true;
    i.istemciCihazNo = QStringLiteral("123456789");
    i.dogrulandi = true;
    i.dosyaIzinli = dosyaIzinli;
    host->istek = i;
  }
};

TEST_F(IstekKartiDosya, AcikVeKapaliSatiri) {
  struct Durum {
    bool izinli;
    const char* metin;
    const char* ipucu;
    const char* ekran;
  };
  const Durum durumlar[] = {
      {true, "Dosya alımı açık", "Gönderilen dosyalar İndirilenler\\Zelvano klasörüne kaydedilir.", "istek-karti-dosya-acik"},
      {false, "Dosya alımı kapalı", "Bağlananın planı dosya göndermeyi içermiyor.", "istek-karti-dosya-kapali"},
  };
  for (const Durum& d : durumlar) {
    istek(d.izinli);
    IstekKarti k(*host, true);
    k.setFixedWidth(520);
    k.adjustSize();
    k.show();
    olaylariIsle();
    auto* satir = k.findChild<QLabel*>(QStringLiteral("dosyaAlimi"));
    ASSERT_TRUE(satir) << d.metin;
    EXPECT_EQ(satir->text(), QString::fromUtf8(d.metin));
    EXPECT_EQ(satir->toolTip(), QString::fromUtf8(d.ipucu));
    EXPECT_TRUE(satir->isVisible());
    ekranKaydet(k, QString::fromLatin1(d.ekran));
  }
}

}  // namespace
