#include "arayuz/AnaEkran.h"

#include "arayuz/DilSecici.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AnaEkran::AnaEkran(Ayarlar& ayarlar, QWidget* ust) : QWidget(ust), _ayarlar(ayarlar) {
  setObjectName(QStringLiteral("anaEkran"));
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(0);

  auto* ustCubuk = new QFrame(this);
  ustCubuk->setProperty("rol", "ustCubuk");
  ustCubuk->setFixedHeight(52);
  auto* yatay = new QHBoxLayout(ustCubuk);
  yatay->setContentsMargins(16, 0, 12, 0);
  auto* marka = new QLabel(QStringLiteral("Zelvano"), ustCubuk);
  marka->setProperty("rol", "baslik");
  marka->setStyleSheet(QStringLiteral("color: #2a78d6;"));
  yatay->addWidget(marka);
  yatay->addStretch(1);
  auto* secici = new _DilSecici(_ayarlar.dil, [this](std::optional<QString> secim) {
    _ayarlar.dil = secim;
    HataKancalari::arkaplanda([](Ayarlar& a, std::optional<QString> s) -> QCoro::Task<void> {
      // A failed write is not caught here: the failure hook reports it.
      co_await a.kaydet();
      co_await Dil::yukle(s);
    }(_ayarlar, secim));
  }, ustCubuk);
  yatay->addWidget(secici);
  dikey->addWidget(ustCubuk);

  auto* govde = new QWidget(this);
  auto* govdeDuzen = new QVBoxLayout(govde);
  govdeDuzen->setContentsMargins(24, 24, 24, 24);
  govdeDuzen->addStretch(1);
  auto* surum = new QLabel(t("Sürüm {0}", {QStringLiteral(ZELVANO_SURUM)}), govde);
  surum->setProperty("rol", "altyazi");
  surum->setAlignment(Qt::AlignCenter);
  govdeDuzen->addWidget(surum);
  dikey->addWidget(govde, 1);
}
