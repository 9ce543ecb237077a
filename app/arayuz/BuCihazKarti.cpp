/*
 * Builds the card that shows this device's number and one-time password from HostServisi and keeps
 * it current. The constructor lays out a header with a status dot and text, two value boxes with
 * copy and new-password buttons, and a hint line, then connects the host's degisti signal to
 * yenile. yenile recolours the status, fills each value or a dashed placeholder, and enables each
 * button only when its value exists. resizeEvent switches the two boxes between side by side and
 * stacked.
 */
#include "arayuz/BuCihazKarti.h"

#include "arayuz/Bildirim.h"
#include "arayuz/SiganDeger.h"
#include "arayuz/ZelvanoTema.h"
#include "arayuz/SimgeGorunumu.h"
#include "dil/Dil.h"
#include "goruntuleyici/SonBaglanilanlar.h"
#include "host/HostServisi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Label above, large value, buttons at the end.
QFrame* degerKutusu(const QString& etiket, SiganDeger* deger, QList<QPushButton*> dugmeler, QWidget* ust) {
  // Colours come from the theme at build time. The object name scopes the stylesheet to this frame
  // only, so the labels inside do not inherit its border.
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  auto* kutu = new QFrame(ust);
  kutu->setObjectName(QStringLiteral("degerKutusu"));
  kutu->setStyleSheet(QStringLiteral("QFrame#degerKutusu { background: %1; border: 1px solid %2; border-radius: 4px; }")
                          .arg(r.yuzeyKabDusuk.name(), r.cerceveVaryant.name()));
  auto* satir = new QHBoxLayout(kutu);
  satir->setContentsMargins(14, 10, 8, 10);
  satir->setSpacing(4);
  auto* sutun = new QVBoxLayout;
  sutun->setSpacing(2);
  auto* e = new QLabel(etiket, kutu);
  e->setStyleSheet(QStringLiteral("font-size: 12px; color: #8391a2; background: transparent;"));
  sutun->addWidget(e);
  sutun->addWidget(deger);
  satir->addLayout(sutun, 1);
  // Buttons follow the value column in the given order, centred vertically, while the column takes
  // all the stretch.
  for (QPushButton* d : dugmeler) satir->addWidget(d, 0, Qt::AlignVCenter);
  return kutu;
}

void kopyala(QWidget* kaynak, const QString& metin, const QString& onay) {
  // The confirmation shows for 2 seconds instead of the default notice duration.
  QGuiApplication::clipboard()->setText(metin);
  Bildirim::gizle(kaynak);
  Bildirim::goster(kaynak, onay, 2000);
}

}  // namespace

BuCihazKarti::BuCihazKarti(HostServisi& host, QWidget* ust) : QFrame(ust), _host(host) {
  setObjectName(QStringLiteral("buCihazKarti"));
  setProperty("rol", "kart");
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(18, 14, 18, 14);
  dikey->setSpacing(12);

  auto* baslik = new QHBoxLayout;
  baslik->setSpacing(8);
  baslik->addWidget(new SimgeGorunumu(Simge::ekran, 18, r.yuzeyUstu, this));
  auto* b = new QLabel(t("Bu bilgisayar"), this);
  b->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(r.yuzeyUstu.name()));
  baslik->addWidget(b);
  baslik->addStretch(1);
  _durumNokta = new QLabel(this);
  _durumMetni = new QLabel(this);
  _durumMetni->setObjectName(QStringLiteral("durumMetni"));
  baslik->addWidget(_durumNokta);
  baslik->addWidget(_durumMetni);
  dikey->addLayout(baslik);

  _numara = new SiganDeger(24, 800, 1, this);
  _numara->setObjectName(QStringLiteral("cihazNo"));
  _parola = new SiganDeger(24, 800, 3, this);
  _parola->setObjectName(QStringLiteral("parola"));
  _numaraKopyala = Simgeler::dugme(Simge::kopyala, t("Numarayı kopyala"), QStringLiteral("numaraKopyala"), this);
  _parolaKopyala = Simgeler::dugme(Simge::kopyala, t("Parolayı kopyala"), QStringLiteral("parolaKopyala"), this);
  _yeniParola = Simgeler::dugme(Simge::yenile, t("Yeni parola üret"), QStringLiteral("yeniParola"), this);
  // The copy also checks that the value exists, in addition to the button being disabled without
  // it.
  connect(_numaraKopyala, &QPushButton::clicked, this, [this] {
    if (_host.cihazNo) kopyala(this, *_host.cihazNo, t("Cihaz numarası kopyalandı"));
  });
  connect(_parolaKopyala, &QPushButton::clicked, this, [this] {
    if (!_host.parola.isEmpty()) kopyala(this, _host.parola, t("Parola kopyalandı"));
  });
  connect(_yeniParola, &QPushButton::clicked, this, [this] { _host.parolaYenile(); });

  auto* orta = new QWidget(this);
  // The boxes stop growing at 780 pixels. The side stretches of weight 1 against 1000 give the
  // middle nearly all the width up to that cap, and centre it beyond.
  orta->setMaximumWidth(780);
  _kutular = new QBoxLayout(QBoxLayout::LeftToRight, orta);
  _kutular->setContentsMargins(0, 0, 0, 0);
  _kutular->setSpacing(12);
  _kutular->addWidget(degerKutusu(t("Cihaz numarası"), _numara, {_numaraKopyala}, orta), 1);
  _kutular->addWidget(degerKutusu(t("Tek kullanımlık parola"), _parola, {_parolaKopyala, _yeniParola}, orta), 1);
  auto* ortaSatir = new QHBoxLayout;
  ortaSatir->addStretch(1);
  ortaSatir->addWidget(orta, 1000);
  ortaSatir->addStretch(1);
  dikey->addLayout(ortaSatir);

  auto* not_ = new QLabel(t("Destek alacağınız kişiye numarayı ve parolayı söyleyin. Parola her oturumdan sonra değişir."), this);
  not_->setWordWrap(true);
  not_->setAlignment(Qt::AlignCenter);
  not_->setStyleSheet(QStringLiteral("font-size: 12px; color: #8391a2;"));
  dikey->addWidget(not_);

  connect(&_host, &HostServisi::degisti, this, &BuCihazKarti::yenile);
  yenile();
}

// Either horizontal direction counts as side by side.
bool BuCihazKarti::yanYana() const { return _kutular->direction() == QBoxLayout::LeftToRight || _kutular->direction() == QBoxLayout::RightToLeft; }

void BuCihazKarti::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  // 36 is the card's 18-pixel left and right margins. A 600-wide card has 564 usable pixels and
  // stays horizontal; a 590-wide card has 554 and stacks.
  const int kullanilabilir = width() - 36;
  const auto yon = kullanilabilir >= 560 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  // The direction is set only when it changes, so ordinary resizes trigger no extra relayout.
  if (_kutular->direction() != yon) _kutular->setDirection(yon);
}

void BuCihazKarti::yenile() {
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  const bool oturum = _host.aktifOturum.has_value();
  QColor renk;
  QString metin;
  // An open session takes precedence over the host state, so it shows even while the host is
  // online.
  if (oturum) {
    renk = QColor(0xFFF1556C);
    metin = t("Oturum açık");
  } else if (_host.durum == HostDurum::cevrimici) {
    renk = QColor(0xFF0ACF97);
    metin = t("Bağlantıya hazır");
  } else {
    renk = QColor(0xFFF9BC0B);
    metin = t("Bağlanılıyor…");
  }
  _durumNokta->setText(QStringLiteral("●"));
  _durumNokta->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(renk.name()));
  _durumMetni->setText(metin);
  _durumMetni->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(renk.name()));

  // A missing value shows dashes in the variant colour, and its copy button is disabled.
  const bool numaraVar = _host.cihazNo.has_value();
  _numara->degerAyarla(numaraVar ? numaraBicimi(*_host.cihazNo) : QStringLiteral("––– ––– –––"),
                       numaraVar ? r.birincil : r.yuzeyUstuVaryant);
  _numaraKopyala->setEnabled(numaraVar);
  const bool parolaVar = !_host.parola.isEmpty();
  _parola->degerAyarla(parolaVar ? _host.parola : QStringLiteral("––––––"), parolaVar ? r.yuzeyUstu : r.yuzeyUstuVaryant);
  _parolaKopyala->setEnabled(parolaVar);
  // A new password cannot be requested while a session is open.
  _yeniParola->setEnabled(!oturum);
}
