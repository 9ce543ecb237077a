#include "arayuz/AnaEkran.h"

#include "arayuz/DilSecici.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AnaEkran::AnaEkran(Ayarlar& ayarlar, HostServisi& host, QWidget* ust)
    : QWidget(ust), _ayarlar(ayarlar), _host(host) {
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

  auto* kart = new QFrame(govde);
  kart->setProperty("rol", "kart");
  kart->setObjectName(QStringLiteral("buCihaz"));
  kart->setMaximumWidth(420);
  auto* kartDuzen = new QVBoxLayout(kart);
  kartDuzen->setContentsMargins(20, 16, 20, 16);
  kartDuzen->setSpacing(6);
  auto* baslik = new QLabel(t("Bu cihaz"), kart);
  baslik->setProperty("rol", "baslik");
  kartDuzen->addWidget(baslik);
  auto* numaraEtiketi = new QLabel(t("Cihaz numarası"), kart);
  numaraEtiketi->setProperty("rol", "altyazi");
  kartDuzen->addWidget(numaraEtiketi);
  _numara = new QLabel(kart);
  _numara->setObjectName(QStringLiteral("cihazNo"));
  _numara->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold; letter-spacing: 1px;"));
  _numara->setTextInteractionFlags(Qt::TextSelectableByMouse);
  kartDuzen->addWidget(_numara);
  auto* parolaEtiketi = new QLabel(t("Parola"), kart);
  parolaEtiketi->setProperty("rol", "altyazi");
  kartDuzen->addWidget(parolaEtiketi);
  _parola = new QLabel(kart);
  _parola->setObjectName(QStringLiteral("parola"));
  _parola->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600; letter-spacing: 3px;"));
  _parola->setTextInteractionFlags(Qt::TextSelectableByMouse);
  kartDuzen->addWidget(_parola);
  _durum = new QLabel(kart);
  _durum->setObjectName(QStringLiteral("durum"));
  _durum->setWordWrap(true);
  kartDuzen->addWidget(_durum);
  govdeDuzen->addWidget(kart, 0, Qt::AlignHCenter);
  govdeDuzen->addStretch(1);

  auto* surum = new QLabel(t("Sürüm {0}", {QStringLiteral(ZELVANO_SURUM)}), govde);
  surum->setProperty("rol", "altyazi");
  surum->setAlignment(Qt::AlignCenter);
  govdeDuzen->addWidget(surum);
  dikey->addWidget(govde, 1);

  connect(&_host, &HostServisi::degisti, this, &AnaEkran::yenile);
  yenile();
}

QString AnaEkran::numaraBicimi(const QString& no) {
  if (no.size() != 9) return no;
  return no.left(3) + QLatin1Char(' ') + no.mid(3, 3) + QLatin1Char(' ') + no.mid(6);
}

void AnaEkran::yenile() {
  _numara->setText(_host.cihazNo ? numaraBicimi(*_host.cihazNo) : QStringLiteral("— — —"));
  _parola->setText(_host.parola.isEmpty() ? QStringLiteral("——") : _host.parola);
  QString renk;
  QString metin;
  switch (_host.durum) {
    case HostDurum::baslatiliyor:
      renk = QStringLiteral("#e0a800");
      metin = t("Başlatılıyor…");
      break;
    case HostDurum::cevrimici:
      renk = QStringLiteral("#0acf97");
      metin = t("Bağlantılara hazır");
      break;
    case HostDurum::baglantiYok:
      renk = QStringLiteral("#e0a800");
      metin = _host.hata.value_or(t("Sunucuya bağlı değil"));
      break;
    case HostDurum::hata:
      renk = QStringLiteral("#f1556c");
      metin = _host.hata.value_or(t("Sunucuya bağlı değil"));
      break;
  }
  _durum->setText(QStringLiteral("<span style='color:%1'>●</span> %2").arg(renk, metin.toHtmlEscaped()));
}
