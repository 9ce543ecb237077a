/*
 * Shows the host's device number and one-time password inside a Kutu frame, each in a field with a
 * label above it and an action button beside it. _duzenKur builds the whole content, side by side
 * or stacked depending on _genis, and ends by calling yenile. yenile copies the current values
 * from HostServisi into the widgets. The box refreshes itself whenever the host emits degisti, and
 * genisAyarla rebuilds the layout only when the width class actually changes.
 */
#include "arayuz/kabuk/KimlikKutusu.h"

#include "arayuz/Bildirim.h"
#include "arayuz/SiganDeger.h"
#include "arayuz/ZelvanoTema.h"
#include "arayuz/Simgeler.h"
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

// Options with zero padding, so the content and its separators fill the frame edge to edge.
Kutu::Secenekler dolgusuz() {
  Kutu::Secenekler s;
  s.dolgu = QMargins(0, 0, 0, 0);
  return s;
}

// A one-pixel line in the theme's border colour: vertical when dikey is set, horizontal otherwise.
QFrame* ayrac(QWidget* ust, bool dikey) {
  auto* a = new QFrame(ust);
  a->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ZelvanoTema::renkler().cerceveVaryant.name()));
  if (dikey)
    a->setFixedWidth(1);
  else
    a->setFixedHeight(1);
  return a;
}

// Lays out one field: the small grey label stacked over the value, which takes the stretch, and
// the button centred vertically at the right.
QWidget* alan(const QString& etiket, SiganDeger* deger, QPushButton* d, QWidget* ust) {
  auto* w = new QWidget(ust);
  auto* satir = new QHBoxLayout(w);
  satir->setContentsMargins(16, 12, 10, 12);
  auto* sutun = new QVBoxLayout;
  sutun->setSpacing(2);
  auto* e = new QLabel(etiket, w);
  e->setStyleSheet(QStringLiteral("font-size: 12px; color: #8391a2;"));
  sutun->addWidget(e);
  sutun->addWidget(deger);
  satir->addLayout(sutun, 1);
  satir->addWidget(d, 0, Qt::AlignVCenter);
  return w;
}

}  // namespace

KimlikKutusu::KimlikKutusu(HostServisi& host, bool genis, QWidget* ust)
    : Kutu(t("Bağlantı bilgileri"), Simge::bilgi, nullptr, dolgusuz(), ust), _host(host), _genis(genis) {
  setObjectName(QStringLiteral("kimlikKutusu"));
  _duzenKur();
  connect(&_host, &HostServisi::degisti, this, &KimlikKutusu::yenile);
}

void KimlikKutusu::genisAyarla(bool genis) {
  // Same width class: skip, since each call rebuilds every widget.
  if (genis == _genis) return;
  _genis = genis;
  _duzenKur();
}

void KimlikKutusu::_duzenKur() {
  auto* icerik = new QWidget;
  auto* dikey = new QVBoxLayout(icerik);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(0);
  _numara = new SiganDeger(22, 700, 0.5, icerik);
  _numara->setObjectName(QStringLiteral("cihazNo"));
  _parola = new SiganDeger(22, 700, 2, icerik);
  _parola->setObjectName(QStringLiteral("parola"));
  _numaraKopyala = Simgeler::dugme(Simge::kopyala, t("Numarayı kopyala"), QStringLiteral("numaraKopyala"), icerik);
  _yeniParola = Simgeler::dugme(Simge::yenile, t("Yeni parola üret"), QStringLiteral("yeniParola"), icerik);
  connect(_numaraKopyala, &QPushButton::clicked, this, [this] {
    // Without a number there is nothing to copy; yenile also disables the button in that case.
    if (!_host.cihazNo) return;
    QGuiApplication::clipboard()->setText(*_host.cihazNo);
    // Any notice already shown is hidden first, so the confirmation replaces it; it lasts 2000 ms.
    Bildirim::gizle(this);
    Bildirim::goster(this, t("Cihaz numarası kopyalandı"), 2000);
  });
  connect(_yeniParola, &QPushButton::clicked, this, [this] { _host.parolaYenile(); });

  QWidget* a = alan(t("Cihaz numarası"), _numara, _numaraKopyala, icerik);
  QWidget* b = alan(t("Tek kullanımlık parola"), _parola, _yeniParola, icerik);
  if (_genis) {
    auto* satir = new QHBoxLayout;
    satir->setSpacing(0);
    satir->addWidget(a, 1);
    satir->addWidget(ayrac(icerik, true));
    satir->addWidget(b, 1);
    dikey->addLayout(satir);
  } else {
    dikey->addWidget(a);
    dikey->addWidget(ayrac(icerik, false));
    dikey->addWidget(b);
  }
  dikey->addWidget(ayrac(icerik, false));
  auto* not_ = new QLabel(t("Parola her oturumdan sonra değişir."), icerik);
  not_->setWordWrap(true);
  not_->setContentsMargins(16, 8, 16, 10);
  not_->setStyleSheet(QStringLiteral("font-size: 12px; color: #8391a2;"));
  dikey->addWidget(not_);
  icerikAyarla(icerik);
  // The new widgets start empty, so they are filled from the host right away.
  yenile();
}

void KimlikKutusu::yenile() {
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  const bool numaraVar = _host.cihazNo.has_value();
  // No number yet: a dash placeholder in the muted colour instead of the formatted number.
  _numara->degerAyarla(numaraVar ? numaraBicimi(*_host.cihazNo) : QStringLiteral("––– ––– –––"),
                       numaraVar ? r.birincil : r.yuzeyUstuVaryant);
  _numaraKopyala->setEnabled(numaraVar);
  const bool parolaVar = !_host.parola.isEmpty();
  _parola->degerAyarla(parolaVar ? _host.parola : QStringLiteral("––––––"), parolaVar ? r.yuzeyUstu : r.yuzeyUstuVaryant);
  // A new password can be requested only while no session is active.
  _yeniParola->setEnabled(!_host.aktifOturum.has_value());
}
