#include "arayuz/AnaEkran.h"

#include "goruntuleyici/SonBaglanilanlar.h"

#include "arayuz/DilSecici.h"
#include "arayuz/IstekKarti.h"
#include "arayuz/Kutu.h"
#include "arayuz/KvkkEkrani.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

int AnaEkran::bildirimSuresiMs = 6000;

namespace {

// Centres `w` in a row, at most its maximum width wide.
QHBoxLayout* ortala(QWidget* w) {
  auto* satir = new QHBoxLayout;
  satir->setContentsMargins(0, 0, 0, 0);
  satir->addStretch(1);
  satir->addWidget(w, 1000);
  satir->addStretch(1);
  return satir;
}

QString sorunMetni(const std::optional<QString>& hata) {
  QString html = QStringLiteral("<b>%1</b>").arg(t("Sunucuya bağlanılamıyor. ").toHtmlEscaped());
  if (hata && !hata->isEmpty()) html += hata->toHtmlEscaped();
  return html;
}

}  // namespace

AnaEkran::AnaEkran(Ayarlar& ayarlar, HostServisi& host, QWidget* ust)
    : QWidget(ust), _ayarlar(ayarlar), _host(host) {
  setObjectName(QStringLiteral("anaEkran"));
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(0);

  _ustCubuk = new QFrame(this);
  _ustCubuk->setProperty("rol", "ustCubuk");
  _ustCubuk->setFixedHeight(52);
  auto* yatay = new QHBoxLayout(_ustCubuk);
  yatay->setContentsMargins(16, 0, 12, 0);
  auto* marka = new QLabel(QStringLiteral("Zelvano"), _ustCubuk);
  marka->setProperty("rol", "baslik");
  marka->setStyleSheet(QStringLiteral("color: #2a78d6;"));
  yatay->addWidget(marka);
  yatay->addStretch(1);
  yatay->addWidget(_dilSeciciKur());
  dikey->addWidget(_ustCubuk);

  // Home content; it scrolls when a request card and warnings do not fit.
  auto* kaydirma = new QScrollArea(this);
  kaydirma->setWidgetResizable(true);
  kaydirma->setFrameShape(QFrame::NoFrame);
  kaydirma->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  kaydirma->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }") +
                          kaydirmaCubuguStili());
  kaydirma->viewport()->setAutoFillBackground(false);
  _ev = kaydirma;
  auto* govde = new QWidget;
  govde->setObjectName(QStringLiteral("evGovdesi"));
  govde->setStyleSheet(QStringLiteral("QWidget#evGovdesi { background: transparent; }"));
  auto* govdeDuzen = new QVBoxLayout(govde);
  govdeDuzen->setContentsMargins(24, 24, 24, 16);
  govdeDuzen->setSpacing(16);
  govdeDuzen->addStretch(1);

  _ustKartlar = new QWidget(govde);
  _ustKartlar->setMaximumWidth(520);
  _ustKartDuzeni = new QVBoxLayout(_ustKartlar);
  _ustKartDuzeni->setContentsMargins(0, 0, 0, 0);
  _ustKartDuzeni->setSpacing(12);
  _ustKartlar->hide();
  govdeDuzen->addLayout(ortala(_ustKartlar));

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
  auto* kartSatiri = new QHBoxLayout;
  kartSatiri->addStretch(1);
  kartSatiri->addWidget(kart, 1000);
  kartSatiri->addStretch(1);
  govdeDuzen->addLayout(kartSatiri);
  govdeDuzen->addStretch(1);

  auto* surum = new QLabel(t("Sürüm {0}", {QStringLiteral(ZELVANO_SURUM)}), govde);
  surum->setProperty("rol", "altyazi");
  surum->setAlignment(Qt::AlignCenter);
  govdeDuzen->addWidget(surum);
  kaydirma->setWidget(govde);
  dikey->addWidget(_ev, 1);

  // The notice floats over the content at the bottom.
  _bildirim = new QLabel(this);
  _bildirim->setObjectName(QStringLiteral("bildirim"));
  _bildirim->setWordWrap(true);
  _bildirim->setTextFormat(Qt::PlainText);
  _bildirim->setStyleSheet(QStringLiteral("QLabel#bildirim { background: #313a46; color: white; font-size: 13px;"
                                          " border-radius: 4px; padding: 12px 16px; }"));
  _bildirim->hide();
  _bildirimZamani = new QTimer(this);
  _bildirimZamani->setSingleShot(true);
  connect(_bildirimZamani, &QTimer::timeout, _bildirim, &QWidget::hide);

  connect(&_host, &HostServisi::degisti, this, &AnaEkran::yenile);
  yenile();
}

QWidget* AnaEkran::_dilSeciciKur() {
  return new _DilSecici(_ayarlar.dil, [this](std::optional<QString> secim) {
    _ayarlar.dil = secim;
    HataKancalari::arkaplanda([](Ayarlar& a, std::optional<QString> s) -> QCoro::Task<void> {
      // A failed write is not caught here: the failure hook reports it.
      co_await a.kaydet();
      co_await Dil::yukle(s);
    }(_ayarlar, secim));
  });
}

KvkkEkrani* AnaEkran::kvkkEkrani() const { return _kvkk; }
_Uyari* AnaEkran::baglantiSorunu() const { return _sorun; }
_IstekKarti* AnaEkran::istekKarti() const { return _istek; }


void AnaEkran::yenile() {
  // Consent comes before everything: nothing else may show until it is answered.
  if (!_host.kvkkBekleyenler.isEmpty()) {
    if (!_kvkk) {
      _kvkk = new KvkkEkrani(_host, _dilSeciciKur(), this);
      static_cast<QVBoxLayout*>(layout())->addWidget(_kvkk, 1);
    }
    _ustCubuk->hide();
    _ev->hide();
    _kvkk->show();
    return;
  }
  if (_kvkk) {
    // Possibly inside the screen's own button handler: it goes at the next turn.
    _kvkk->hide();
    layout()->removeWidget(_kvkk);
    _kvkk->deleteLater();
    _kvkk = nullptr;
  }
  _ustCubuk->show();
  _ev->show();

  // A message is shown once: taken now, shown when this change has been drawn.
  if (_host.mesaj) {
    const QString metin = *_host.mesaj;
    _host.mesaj.reset();
    QTimer::singleShot(0, this, [this, metin] { _bildirimGoster(metin); });
  }
  _evYenile();
}

void AnaEkran::_evYenile() {
  _numara->setText(_host.cihazNo ? numaraBicimi(*_host.cihazNo) : QStringLiteral("— — —"));
  _parola->setText(_host.parola.isEmpty() ? QStringLiteral("——") : _host.parola);
  const DurumOzeti ozet = _durumOzeti(_host);
  _durum->setText(QStringLiteral("<span style='color:%1'>●</span> %2").arg(ozet.renk.name(), ozet.metin.toHtmlEscaped()));

  const bool sorunVar = _host.durum == HostDurum::hata || _host.durum == HostDurum::baglantiYok;
  if (sorunVar && !_sorun) {
    _sorun = new _Uyari(Simge::bulutYok, sorunMetni(_host.hata), t("Yeniden dene"),
                        [this] { HataKancalari::arkaplanda(_host.baslat()); }, _ustKartlar);
    _sorun->setObjectName(QStringLiteral("baglantiSorunu"));
    _ustKartDuzeni->insertWidget(0, _sorun);
  } else if (sorunVar) {
    _sorun->metinAyarla(sorunMetni(_host.hata));
  } else if (_sorun) {
    _sorun->hide();
    _sorun->deleteLater();
    _sorun = nullptr;
  }

  const bool istekVar = _host.istek && _host.istek->dogrulandi;
  if (_istek && (!istekVar || _istek->oturumKimligi() != _host.istek->oturumKimligi)) {
    // May be the card whose button caused this change: removed at the next turn.
    _istek->hide();
    _istek->deleteLater();
    _istek = nullptr;
  }
  if (istekVar && !_istek) {
    _istek = new _IstekKarti(_host, true, _ustKartlar);
    _ustKartDuzeni->addWidget(_istek);
  }
  _ustKartlar->setVisible(_sorun || _istek);
}

void AnaEkran::_bildirimGoster(const QString& metin) {
  _bildirim->setText(metin);
  _bildirimYerlestir();
  _bildirim->show();
  _bildirim->raise();
  _bildirimZamani->start(bildirimSuresiMs);
}

void AnaEkran::_bildirimYerlestir() {
  const int genislik = qMin(340, width() - 32);
  const int yukseklik = _bildirim->heightForWidth(genislik);
  _bildirim->setGeometry((width() - genislik) / 2, height() - yukseklik - 40, genislik, yukseklik);
}

void AnaEkran::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (_bildirim->isVisible()) _bildirimYerlestir();
}
