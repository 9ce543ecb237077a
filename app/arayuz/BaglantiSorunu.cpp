/*
 * Builds the connection-problem banner and keeps it in step with HostServisi. The constructor lays
 * out an icon, a wrapping rich-text label and one button, connects the host's degisti signal to
 * yenile, and calls yenile once so the text is there before any notification. yenile picks the
 * button caption, takes the label HTML from metinHtml and, while hizmetSorunu holds, appends the
 * last repair error. The button either runs _onar or asks the host to start again. _onar keeps
 * _onariliyor set across the platform repair so that yenile shows the busy caption and disables
 * the button.
 */
#include "arayuz/BaglantiSorunu.h"

#include "arayuz/Kutu.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "host/ArayuzKanalIstemci.h"
#include "host/HostServisi.h"
#include "platform/Hizmet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {
// Fully opaque colours become #rrggbb. Others become an rgba() string, because the HexRgb name
// drops alpha, and the hover background relies on its 0.10 alpha.
QString renkAdi(const QColor& c) {
  return c.alpha() == 255 ? c.name(QColor::HexRgb)
                          : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
}  // namespace

BaglantiSorunu::BaglantiSorunu(HostServisi& host, QWidget* ust) : QFrame(ust), _host(host) {
  setObjectName(QStringLiteral("baglantiSorunu"));
  const ZelvanoTema::Uyari renk = ZelvanoTema::uyari(ZelvanoTema::etkinKoyuMu());
  auto* satir = new QHBoxLayout(this);
  satir->setContentsMargins(12, 9, 12, 9);
  satir->setSpacing(10);
  satir->addWidget(new SimgeGorunumu(Simge::bulutYok, 18, renk.on, this), 0, Qt::AlignTop);
  _metin = new QLabel(this);
  _metin->setObjectName(QStringLiteral("uyariMetni"));
  _metin->setTextFormat(Qt::RichText);
  _metin->setWordWrap(true);
  _metin->setMinimumHeight(18);
  yaziStili(_metin, 13, 400, renk.on);
  satir->addWidget(_metin, 1, Qt::AlignVCenter);
  _dugme = new QPushButton(t("Yeniden dene"), this);
  _dugme->setObjectName(QStringLiteral("uyariDugmesi"));
  _dugme->setCursor(Qt::PointingHandCursor);
  QColor hafif = renk.on;
  hafif.setAlphaF(0.10);
  _dugme->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: transparent;"
                                       " padding: 0 12px; min-height: 30px; border-radius: 4px; font-weight: 600; }"
                                       " QPushButton:hover { background: %2; }")
                            .arg(renkAdi(renk.on), renkAdi(hafif)));
  // The choice is made at click time, not at construction: when the interface client reports no
  // live service the button repairs it, otherwise it restarts the host. Either task is handed to
  // HataKancalari::arkaplanda instead of being awaited here.
  connect(_dugme, &QPushButton::clicked, this, [this] {
    HataKancalari::arkaplanda(hizmetSorunu(_host) ? _onar() : _host.baslat());
  });
  satir->addWidget(_dugme, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  connect(&host, &HostServisi::degisti, this, &BaglantiSorunu::yenile);
  yenile();
}

// Only the failed and no-connection states call for the banner; any other state, cevrimici
// included, returns false.
bool BaglantiSorunu::gerekli(const HostServisi& host) {
  return host.durum == HostDurum::hata || host.durum == HostDurum::baglantiYok;
}

// True only when an interface client exists and its durum() is false. With no client at all, the
// banner speaks about the server.
bool BaglantiSorunu::hizmetSorunu(const HostServisi& host) {
  return host.arayuzIstemci() && !host.arayuzIstemci()->durum();
}

QString BaglantiSorunu::metinHtml(const HostServisi& host) {
  // The server is not the problem: the service behind this window is gone.
  if (hizmetSorunu(host)) return QStringLiteral("<b>%1</b>").arg(host.hata.value_or(QString()).toHtmlEscaped());
  // The fixed lead sentence always comes first. With no recorded error, or an empty one, nothing
  // follows it.
  QString html = QStringLiteral("<b>%1</b>").arg(t("Sunucuya bağlanılamıyor. ").toHtmlEscaped());
  if (!host.hata || host.hata->isEmpty()) return html;
  // The failure in plain words; its code, when it was recognised, in small print.
  const BaglantiHatasi h = baglantiHatasiCoz(*host.hata, sunucuAdi(host.ayarlar.sunucuKoku()));
  html += h.metin.toHtmlEscaped();
  if (h.kod && !h.kod->isEmpty())
    html += QStringLiteral("<small>&nbsp;&nbsp;(%1)</small>").arg(h.kod->toHtmlEscaped());
  return html;
}

QString BaglantiSorunu::metin() const { return _metin->text(); }

void BaglantiSorunu::yenile() {
  const bool hizmet = hizmetSorunu(_host);
  // A repair error matters only while the service is missing. Clearing it here keeps an old error
  // from reappearing if the service goes missing again later.
  if (!hizmet) _onarmaHatasi.reset();
  _dugme->setText(hizmet ? (_onariliyor ? t("Onarılıyor…") : t("Onar")) : t("Yeniden dene"));
  // The button stays disabled while a repair runs, so a second click cannot start another; _onar
  // also returns at once if one is already running.
  _dugme->setEnabled(!_onariliyor);
  QString html = metinHtml(_host);
  if (hizmet && _onarmaHatasi) html += QStringLiteral("<br>") + _onarmaHatasi->toHtmlEscaped();
  // The text is set only when it differs, so repeated host notifications with the same state leave
  // the label untouched.
  if (_metin->text() != html) _metin->setText(html);
}

QCoro::Task<void> BaglantiSorunu::_onar() {
  if (_onariliyor) co_return;
  _onariliyor = true;
  // The refresh happens before the await, so the busy caption and the disabled button are visible
  // for the whole repair.
  yenile();
  // The await can outlive the banner. The QPointer lets the code after it see that the widget was
  // destroyed and stop before touching any member.
  const QPointer<BaglantiSorunu> ben(this);
  // Installs or restarts the service with administrator rights; once it runs,
  // its status arrives and the banner goes by itself.
  const std::unique_ptr<Hizmet> hizmet = Hizmet::platform();
  // onar yields a message on failure or no value on success. That value becomes _onarmaHatasi,
  // which yenile shows on a second line.
  const std::optional<QString> hata = co_await hizmet->onar();
  if (!ben) co_return;
  _onariliyor = false;
  _onarmaHatasi = hata;
  yenile();
}

void BaglantiSorunu::paintEvent(QPaintEvent*) {
  const ZelvanoTema::Uyari renk = ZelvanoTema::uyari(ZelvanoTema::etkinKoyuMu());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(renk.kenar, 1));
  p.setBrush(renk.arka);
  // The rectangle is inset by half a pixel so the one-pixel border lands on whole pixels inside
  // the widget. The theme is read on every paint, so a light/dark change shows on the next
  // repaint.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
