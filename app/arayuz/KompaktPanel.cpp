/*
 * Builds the compact host panel. A fixed 48-pixel top bar holds the mark, a status badge and
 * action buttons. Below it sits a frameless scroll area with no scroll bars, holding a centered
 * column of boxes. yenile runs once on construction and again on every HostServisi::degisti; it
 * creates or destroys each box to match the host state, re-adds the live boxes to the column in a
 * fixed order, and two event-loop turns later asks the window for a height computed by
 * IcerikDuzeni. resizeEvent updates the padding and the wide flag passed to the identity box, and
 * keeps a laser overlay stretched over the whole panel.
 */
#include "arayuz/KompaktPanel.h"

#include "arayuz/BaglantiSorunu.h"
#include "arayuz/IstekKarti.h"
#include "arayuz/Kutu.h"
#include "arayuz/LazerKatmani.h"
#include "arayuz/OturumKutusu.h"
#include "platform/PencereBoyutu.h"
#include "arayuz/Rozet.h"
#include "arayuz/ZelvanoTema.h"
#include "arayuz/kabuk/KimlikKutusu.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace IcerikDuzeni {

bool genisMi(int w) { return w >= genisEsik; }
// At 560 and wider the padding is 18, below that it is 10; a 400-pixel-wide panel gets 10 on every
// side.
int dolgu(int w) { return genisMi(w) ? 18 : 10; }

// The space under the boxes is the total minus the boxes minus one spacing, clamped at 0. With a
// total of 600 and boxes of 450 it is 600-450-12 = 138, which reaches the 130 minimum, so it is
// drawn; boxes of 480 leave 108, which is not drawn.
ReklamYeri reklamYeri(int toplam, int kutular) {
  const int h = std::max(0, toplam - kutular - aralik);
  return {h, h >= reklamEnAz};
}

// Example: a bar of 48, padding of 10 and boxes of 400 give 48+20+400 = 468. With an ad whose
// natural height is 100 (below 130) it adds 12+230, giving 710.
double istenenYukseklik(int ustCubuk, int d, int kutular, bool reklamVar, std::optional<int> reklamDogal) {
  double h = ustCubuk + 2.0 * d + kutular;
  if (reklamVar) h += aralik + (reklamDogal && *reklamDogal >= reklamEnAz ? *reklamDogal : reklamVarsayilan);
  return h;
}

}  // namespace IcerikDuzeni

namespace {

// The parent is dereferenced for its layout direction, so it must not be null. Colors are taken
// from the theme once, when the stylesheet is built; hovering tints the background and disabled
// buttons use the border color for text.
QPushButton* cubukDugmesi(Simge simge, const QString& metin, const QString& ad, QWidget* ust) {
  const TemaRenkleri r = temaRenkleri();
  auto* b = new QPushButton(metin, ust);
  b->setObjectName(ad);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(Simgeler::ikon(simge, 16, r.gri, ust->layoutDirection(), Simgeler::Pasif::ayni));
  b->setIconSize(QSize(16, 16));
  b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 0 8px;"
                                  " min-height: 30px; border-radius: 4px; font-size: 13px; font-weight: 600; }"
                                  " QPushButton:hover { background: %2; } QPushButton:disabled { color: %3; }")
                       .arg(r.govde.name(), r.yuzeyDusuk.name(), r.cerceve.name()));
  return b;
}

// The product mark: a small filled square with the screen-share icon.
class Marka : public QWidget {
 public:
  // Fixed at 26×26, so the 16×16 icon drawn at offset 5,5 sits centered: (26-16)/2 = 5.
  explicit Marka(QWidget* ust) : QWidget(ust) { setFixedSize(26, 26); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(ZelvanoTema::marka));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    Simgeler::ciz(p, QRectF(5, 5, 16, 16), Simge::ekranPaylasimi, Qt::white, layoutDirection());
  }
};

}  // namespace

// The content widget starts without a parent; Kutu's constructor places it in its content wrapper.
// The box is returned to the caller, who owns its placement.
Kutu* Adimlar(QWidget* ust) {
  const TemaRenkleri r = temaRenkleri();
  auto* w = new QWidget;
  auto* dikey = new QVBoxLayout(w);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(10);
  const QString satirlar[] = {
      t("Cihaz numarasını ve parolayı destek aldığınız kişiye söyleyin."),
      t("Bağlanmak istediğinde burada onay isteği çıkar; siz izin vermeden bağlanamaz."),
      t("Oturumu istediğiniz an \"Bağlantıyı kes\" ile bitirebilirsiniz."),
  };
  // Step numbers are shown as labels counting up from 1, one per text line.
  int n = 1;
  for (const QString& metin : satirlar) {
    auto* satir = new QHBoxLayout;
    satir->setSpacing(10);
    auto* sayi = new QLabel(QString::number(n++), w);
    sayi->setObjectName(QStringLiteral("adimNumarasi"));
    sayi->setAlignment(Qt::AlignCenter);
    sayi->setFixedSize(22, 22);
    sayi->setStyleSheet(QStringLiteral("QLabel#adimNumarasi { background: %1; color: %2; border-radius: 5px;"
                                       " font-size: 12px; font-weight: 700; }")
                            .arg(r.markaKap.name(), r.markaKapUstu.name()));
    satir->addWidget(sayi, 0, Qt::AlignTop);
    auto* l = new QLabel(metin, w);
    l->setObjectName(QStringLiteral("adimMetni"));
    l->setWordWrap(true);
    yaziStili(l, 13, 400, r.govde);
    satir->addWidget(l, 1);
    dikey->addLayout(satir);
  }
  auto* k = new Kutu(t("Nasıl çalışır?"), Simge::yardim, w, ust);
  k->setObjectName(QStringLiteral("adimlar"));
  return k;
}

// Both the bold lead and the body are HTML-escaped before being put into the markup, because Uyari
// shows its text as rich text.
Uyari* GuvenlikUyarisi(QWidget* ust) {
  auto* u = new Uyari(Simge::kalkan,
                       QStringLiteral("<b>%1</b>%2").arg(t("Güvenliğiniz için: ").toHtmlEscaped(),
                                                         t("Banka, polis, savcılık veya kargo firmaları sizden uzaktan bağlantı "
                                                           "istemez. Tanımadığınız ya da sizi telefonla arayan kişilere numara ve "
                                                           "parola vermeyin.")
                                                             .toHtmlEscaped()),
                       ust);
  u->setObjectName(QStringLiteral("guvenlikUyarisi"));
  return u;
}

// ---------------------------------------------------------------- top bar

UstCubuk::UstCubuk(HostServisi& host, std::function<void()> destek, std::function<void()> ayarlar, QWidget* ust)
    : QWidget(ust), _host(host) {
  setObjectName(QStringLiteral("kompaktUstCubuk"));
  setFixedHeight(48);
  const TemaRenkleri r = temaRenkleri();
  auto* satir = new QHBoxLayout(this);
  satir->setContentsMargins(14, 0, 8, 1);
  satir->setSpacing(8);
  satir->addWidget(new Marka(this));
  auto* ad = new QLabel(QStringLiteral("Zelvano"), this);
  yaziStili(ad, 15, 700, r.baslik);
  satir->addWidget(ad);
  // The badge starts from the same status summary that yenile later reapplies.
  const DurumOzeti ozet = _durumOzeti(_host);
  _rozet = new Rozet(ozet.metin, ozet.renk, std::nullopt, this);
  _rozet->setObjectName(QStringLiteral("durumRozeti"));
  satir->addWidget(_rozet);
  satir->addStretch(1);
  // An elevated process shows only a green shield; otherwise the elevate button exists only when
  // the host reports the capability. When neither applies, both getters return null.
  if (_host.yukseltilmis) {
    _yonetici = new SimgeGorunumu(Simge::kalkan, 18, QColor(ZelvanoTema::yesil), this);
    _yonetici->setObjectName(QStringLiteral("yoneticiSimgesi"));
    _yonetici->setToolTip(t("Yönetici olarak çalışıyor"));
    satir->addWidget(_yonetici);
  } else if (_host.yetenekler().yukseltme) {
    _yukselt = cubukDugmesi(Simge::kalkan, QString(), QStringLiteral("yukseltDugmesi"), this);
    _yukselt->setToolTip(t("Yönetici olarak başlat (yönetici pencerelerinin kontrolü için)"));
    // The same restart the viewer can ask for: password handed over, this copy steps aside.
    connect(_yukselt, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_host.yukselt()); });
    satir->addWidget(_yukselt);
  }
  _destek = cubukDugmesi(Simge::yardim, t("Destek"), QStringLiteral("destekDugmesi"), this);
  // Empty callbacks are allowed: the click then does nothing.
  connect(_destek, &QPushButton::clicked, this, [f = std::move(destek)] {
    if (f) f();
  });
  satir->addWidget(_destek);
  _ayarlar = cubukDugmesi(Simge::ayarlar, t("Ayarlar"), QStringLiteral("ayarlarDugmesi"), this);
  connect(_ayarlar, &QPushButton::clicked, this, [f = std::move(ayarlar)] {
    if (f) f();
  });
  satir->addWidget(_ayarlar);
  yenile();
}

void UstCubuk::yenile() {
  const DurumOzeti ozet = _durumOzeti(_host);
  _rozet->ayarla(ozet.metin, ozet.renk);
}

// Draws the surface and a 1-pixel line along the bottom edge; the layout's bottom margin of 1
// keeps child widgets off that line.
void UstCubuk::paintEvent(QPaintEvent*) {
  const TemaRenkleri r = temaRenkleri();
  QPainter p(this);
  p.fillRect(rect(), r.yuzey);
  p.fillRect(QRect(0, height() - 1, width(), 1), r.cerceveAcik);
}

// ---------------------------------------------------------------- panel

KompaktPanel::KompaktPanel(Ayarlar& ayarlar, HostServisi& host, std::function<void()> destek,
                             std::function<void()> ayarlarAc, QWidget* ust)
    : QWidget(ust), _ayarlar(ayarlar), _host(host) {
  setObjectName(QStringLiteral("kompaktPanel"));
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(0);
  _ust = new UstCubuk(_host, std::move(destek), std::move(ayarlarAc), this);
  dikey->addWidget(_ust);

  // Scrolls vertically, without a scroll bar.
  _kaydirma = new QScrollArea(this);
  // A resizable widget makes the body follow the viewport width, so only vertical overflow could
  // scroll.
  _kaydirma->setWidgetResizable(true);
  _kaydirma->setFrameShape(QFrame::NoFrame);
  _kaydirma->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _kaydirma->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _kaydirma->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  _kaydirma->viewport()->setAutoFillBackground(false);
  _govde = new QWidget;
  _govde->setObjectName(QStringLiteral("kompaktGovde"));
  _govde->setStyleSheet(QStringLiteral("QWidget#kompaktGovde { background: transparent; }"));
  auto* govdeDuzen = new QVBoxLayout(_govde);
  govdeDuzen->setSpacing(0);
  _kutular = new QWidget(_govde);
  _kutular->setObjectName(QStringLiteral("kutular"));
  _kutular->setMaximumWidth(IcerikDuzeni::enFazlaGenislik);
  _kutuDuzeni = new QVBoxLayout(_kutular);
  _kutuDuzeni->setContentsMargins(0, 0, 0, 0);
  _kutuDuzeni->setSpacing(IcerikDuzeni::aralik);
  auto* satir = new QHBoxLayout;
  satir->setContentsMargins(0, 0, 0, 0);
  satir->addStretch(1);
  // Stretch 1000 against the two side stretches of 1 gives the column almost all of the width
  // until it hits its 620 maximum; past that, the side stretches center it.
  satir->addWidget(_kutular, 1000, Qt::AlignTop);
  satir->addStretch(1);
  govdeDuzen->addLayout(satir);
  // The trailing stretch keeps the column pinned to the top when the viewport is taller than the
  // boxes.
  govdeDuzen->addStretch(1);
  _kaydirma->setWidget(_govde);
  dikey->addWidget(_kaydirma, 1);

  // The security warning is made once and never removed, so it is always the last item in the
  // column.
  _guvenlik = GuvenlikUyarisi(_kutular);
  // Above the bar and the content: the remote side's laser dot, over the whole window.
  _lazer = new LazerKatmani(this);
  // The overlay gets the full panel rectangle and is raised above the bar and the scroll area.
  _lazer->setGeometry(rect());
  _lazer->raise();
  // Runs before the first yenile, while no identity box exists yet; the _genis value set here is
  // what yenile hands to the new KimlikKutusu.
  _genislikUygula();
  connect(&_host, &HostServisi::degisti, this, &KompaktPanel::yenile);
  yenile();
}

int KompaktPanel::dolgu() const { return IcerikDuzeni::dolgu(width()); }

// Padding is reapplied on every call. The identity box is told only when the width crosses the 560
// threshold.
void KompaktPanel::_genislikUygula() {
  const bool genis = IcerikDuzeni::genisMi(width());
  const int d = IcerikDuzeni::dolgu(width());
  _govde->layout()->setContentsMargins(d, d, d, d);
  if (genis != _genis) {
    _genis = genis;
    if (_kimlik) _kimlik->genisAyarla(genis);
  }
}

// Keeps the overlay covering the whole panel after every resize.
void KompaktPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _lazer->setGeometry(rect());
  _genislikUygula();
}

// Hidden widgets are skipped. A box removed by yenile is hidden at once, so it drops out of this
// list before its deferred deletion.
QList<QWidget*> KompaktPanel::siradakiKutular() const {
  QList<QWidget*> liste;
  for (int i = 0; i < _kutuDuzeni->count(); ++i)
    if (QWidget* w = _kutuDuzeni->itemAt(i)->widget(); w && !w->isHidden()) liste << w;
  return liste;
}

void KompaktPanel::yenile() {
  _ust->yenile();
  const GelenOturum* gelen = _host.oturum();
  // The laser position comes from the incoming session as a coordinate pair; with no session or no
  // position, the overlay gets nullopt.
  const auto l = gelen ? gelen->lazerKonumu : std::nullopt;
  _lazer->konumAyarla(l ? std::optional<QPointF>(QPointF(l->first, l->second)) : std::nullopt);
  _lazer->raise();
  // Each box lives as long as its condition holds, so the session box keeps its own start time.
  const auto sok = [](auto& p) {
    // The box is hidden right away and destroyed later by the event loop, and the QPointer is
    // reset at once, so a later condition check recreates the box instead of reusing the dying
    // one.
    if (!p) return;
    p->hide();
    p->deleteLater();
    p = nullptr;
  };
  const bool sorunVar = BaglantiSorunu::gerekli(_host);
  // Each box is created only when its condition turns true and it does not exist yet; an existing
  // box is kept as it is.
  if (sorunVar && !_sorun) _sorun = new BaglantiSorunu(_host, _kutular);
  if (!sorunVar) sok(_sorun);
  if (_host.aktifOturum && !_oturum) _oturum = new OturumKutusu(_host, _kutular);
  if (!_host.aktifOturum) sok(_oturum);
  const bool kisitsizVar = _host.kisitsizIsteyen().has_value();
  if (kisitsizVar && !_kisitsiz) _kisitsiz = new KisitsizIstekKarti(_host, _kutular);
  if (!kisitsizVar) sok(_kisitsiz);
  const bool istekVar = _host.istek && _host.istek->dogrulandi;
  // The request card is dropped when the request disappears, is no longer verified, or carries a
  // different session id. A new request with another id therefore replaces the old card in the
  // same pass.
  if (_istek && (!istekVar || _istek->oturumKimligi() != _host.istek->oturumKimligi)) sok(_istek);
  if (istekVar && !_istek) _istek = new IstekKarti(_host, _host.yetenekler().kontrol, _kutular);
  // The identity box exists only while no session is active, and it is refreshed on every pass.
  if (!_host.aktifOturum && !_kimlik) _kimlik = new KimlikKutusu(_host, _genis, _kutular);
  if (_host.aktifOturum) sok(_kimlik);
  if (_kimlik) _kimlik->yenile();
  // No ad card exists in this build, so only a request card hides the steps.
  const bool adimlarVar = !_host.aktifOturum && !_istek;
  if (adimlarVar && !_adimlar) _adimlar = Adimlar(_kutular);
  if (!adimlarVar) sok(_adimlar);

  while (_kutuDuzeni->count()) _kutuDuzeni->takeAt(0);
  for (QWidget* w : std::initializer_list<QWidget*>{_sorun, _oturum, _kisitsiz, _istek, _kimlik, _adimlar, _guvenlik}) {
    if (!w) continue;
    _kutuDuzeni->addWidget(w);
    w->show();
  }
  // After the frame, then at the next turn, when the column has its size.
  QTimer::singleShot(0, this, [p = QPointer<KompaktPanel>(this)] {
    if (!p) return;
    QTimer::singleShot(0, p, [p] {
      if (p) p->_pencereyiUydur();
    });
  });
}

void KompaktPanel::_pencereyiUydur() {
  // Nothing is measured while the bar or the column is hidden.
  if (!_ust->isVisible() || !_kutular->isVisible()) return;
  // activate forces any pending layout, so the height reflects the boxes that were just re-added.
  _kutular->layout()->activate();
  // heightForWidth accounts for wrapping labels at the column's current width; without it the size
  // hint is used.
  const int kutular = _kutular->hasHeightForWidth() ? _kutular->heightForWidth(_kutular->width())
                                                    : _kutular->layout()->sizeHint().height();
  if (kutular <= 0) return;
  // No ad is ever passed here, so the height is bar + 2 × padding + boxes. For example, 48 + 2×18
  // + 500 = 584.
  _sonIstenen = IcerikDuzeni::istenenYukseklik(_ust->height(), dolgu(), kutular, false, std::nullopt);
  PencereBoyutu::istemciYuksekligi(_sonIstenen);
}
