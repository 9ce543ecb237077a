/*
 * Builds the card the host sees for an incoming connection request. It shows an avatar with
 * initials, the caller's name, a badge for whether the caller is verified, what the caller asks
 * for, whether file reception will be on, a warning for unverified callers, and three buttons. The
 * pending request is read from HostServisi once, while the card is built. Accept and reject hand
 * the service's coroutines to HataKancalari::arkaplanda. "Reject and report" also opens a report
 * dialog, and the static bildirimDiyalogu hook can stand in for that dialog.
 */
#include "arayuz/IstekKarti.h"

#include "goruntuleyici/SonBaglanilanlar.h"
#include "arayuz/BildirDiyalogu.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// When this hook is set, reddetVeBildir awaits it in place of bildirDiyalogu.
IstekKarti::BildirimDiyalogu IstekKarti::bildirimDiyalogu;

namespace {

// Round avatar with the viewer's initials.
class Avatar : public QWidget {
 public:
  Avatar(const QString& ad, int boyut, QWidget* ust) : QWidget(ust), _harfler(_basHarfler(ad)) {
    setObjectName(QStringLiteral("avatar"));
    setFixedSize(boyut, boyut);
    // The tooltip carries the full name behind the initials.
    setToolTip(ad);
  }
  QString harfler() const { return _harfler; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Theme colours are read on every paint, so a theme change shows at the next repaint. The
    // letters are 38% of the height: 17 pixels in a 44-pixel avatar.
    const TemaRenkleri r = temaRenkleri();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(r.markaKap);
    p.drawEllipse(QRectF(rect()));
    QFont f = font();
    f.setPixelSize(qRound(height() * 0.38));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(r.markaKapUstu);
    p.drawText(rect(), Qt::AlignCenter, _harfler);
  }

 private:
  QString _harfler;
};

QPushButton* dugme(const QString& metin, const QString& ad, const QString& stil, QWidget* ust) {
  auto* b = new QPushButton(metin, ust);
  b->setObjectName(ad);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(stil);
  return b;
}

// Rejecting and reporting: the mark keeps error reports quiet while the
// dialog is open; the dialog opens only while the window still exists.
QCoro::Task<void> reddetVeBildir(HostServisi* host, QPointer<QWidget> pencere, QString oturum, QString ad) {
  struct Isaret {
    // The mark calls bildirimBasladi when created and bildirimBitti in its destructor. The
    // destructor runs on every way out of the coroutine: the early co_return, the end, or an
    // exception from reddet.
    explicit Isaret(HostServisi* host) : h(host) { h->bildirimBasladi(); }
    ~Isaret() { h->bildirimBitti(); }
    HostServisi* h;
  };
  Isaret isaret(host);  // no braces: GCC 12 mishandles them in coroutines
  co_await host->reddet();
  // The QPointer turns null if the window was destroyed while reddet was awaited; then no dialog
  // is opened.
  if (!pencere) co_return;
  if (IstekKarti::bildirimDiyalogu)
    co_await IstekKarti::bildirimDiyalogu(pencere.data(), oturum, ad);
  else
    co_await bildirDiyalogu(pencere, host, oturum, ad);
}

QString rozetMetni(const BaglantiIstegi& i) {
  // Staff is checked before account, so a request that is both shows the staff text. A missing
  // device number shows as "?".
  if (i.personelMi) return t("{0} personeli · doğrulandı", {QStringLiteral("Zelvano")});
  if (i.hesapMi) return t("{0} hesabı · doğrulandı", {QStringLiteral("Zelvano")});
  // Grouped as everywhere else, so the user can check it against the caller's.
  return t("Cihaz {0} · doğrulanmamış", {i.istemciCihazNo ? numaraBicimi(*i.istemciCihazNo) : QStringLiteral("?")});
}

}  // namespace

IstekKarti::IstekKarti(HostServisi& host, bool kontrol, QWidget* ust)
    : Kutu(t("Gelen bağlantı isteği"), Simge::bildirim, nullptr, [] {
        Secenekler s;
        s.vurgu = QColor(ZelvanoTema::marka);
        return s;
      }(), ust),
      _host(host) {
  setObjectName(QStringLiteral("istekKarti"));
  // The session id and name are copied here, so the report step uses these copies rather than the
  // service's request. Without a request both stay empty.
  if (_host.istek) {
    _oturum = _host.istek->oturumKimligi;
    _ad = _host.istek->istemciAdi;
  }
  icerikAyarla(_icerikKur(kontrol));
}

QWidget* IstekKarti::_icerikKur(bool kontrol) {
  const TemaRenkleri r = temaRenkleri();
  // Without a pending request the card is built from a default BaglantiIstegi.
  const BaglantiIstegi istek = _host.istek.value_or(BaglantiIstegi());
  auto* w = new QWidget(this);
  auto* dikey = new QVBoxLayout(w);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(12);

  auto* kim = new QHBoxLayout;
  kim->setSpacing(12);
  kim->addWidget(new Avatar(istek.istemciAdi, 44, w), 0, Qt::AlignVCenter);
  auto* kimSutun = new QVBoxLayout;
  kimSutun->setSpacing(4);
  auto* ad = new QLabel(_yonlu(istek.istemciAdi), w);
  ad->setObjectName(QStringLiteral("istemciAdi"));
  // Plain text, so a name that contains markup is shown as typed, not rendered.
  ad->setTextFormat(Qt::PlainText);
  ad->setWordWrap(true);
  yaziStili(ad, 15, 700, r.baslik);
  kimSutun->addWidget(ad);
  // A verified caller gets a green check badge and no warning. Anyone else gets an amber warning
  // badge plus the warning box below.
  const bool dogrulandi = istek.personelMi || istek.hesapMi;
  kimSutun->addWidget(_rozet(rozetMetni(istek), dogrulandi ? QColor(ZelvanoTema::yesil) : QColor(ZelvanoTema::kehribar),
                            dogrulandi ? Simge::dogrulandi : Simge::uyari, w),
                      0, Qt::AlignLeading);
  kim->addLayout(kimSutun, 1);
  dikey->addLayout(kim);

  auto* ne = new QLabel(kontrol ? t("Ekranınızı görmek ve bilgisayarınızı kontrol etmek istiyor.")
                                : t("Ekranınızı görmek istiyor (dokunma ve yazma gönderemez)."),
                        w);
  ne->setObjectName(QStringLiteral("istekAciklamasi"));
  ne->setWordWrap(true);
  yaziStili(ne, 13, 400, r.govde);
  dikey->addWidget(ne);

  // Whether files from this viewer will be taken: accepting turns reception on
  // exactly when the request allows files (the user can switch it later).
  auto* dosya = new QHBoxLayout;
  dosya->setSpacing(6);
  const QColor dosyaRengi = istek.dosyaIzinli ? QColor(ZelvanoTema::yesil) : r.gri;
  dosya->addWidget(new SimgeGorunumu(Simge::dosya, 16, dosyaRengi, w), 0, Qt::AlignVCenter);
  auto* dosyaMetni = new QLabel(istek.dosyaIzinli ? t("Dosya alımı açık") : t("Dosya alımı kapalı"), w);
  dosyaMetni->setObjectName(QStringLiteral("dosyaAlimi"));
  dosyaMetni->setToolTip(istek.dosyaIzinli
                             ? t("Gönderilen dosyalar İndirilenler\\{0} klasörüne kaydedilir.", {QStringLiteral("Zelvano")})
                             : t("Bağlananın planı dosya göndermeyi içermiyor."));
  yaziStili(dosyaMetni, 12, 600, istek.dosyaIzinli ? r.govde : r.gri);
  dosya->addWidget(dosyaMetni, 1);
  dikey->addLayout(dosya);

  if (!dogrulandi) {
    auto* uyari = new Uyari(
        Simge::uyari, t("Bu kişiyi tanımıyorsanız ya da sizi telefonla arayıp bağlantı istediyse izin vermeyin.").toHtmlEscaped(),
        w);
    uyari->setObjectName(QStringLiteral("istekUyarisi"));
    dikey->addWidget(uyari);
  }

  const QString ortak = QStringLiteral(" min-height: 30px; border-radius: 4px; font-weight: 600; font-size: 13px;");
  auto* dugmeler = new QHBoxLayout;
  dugmeler->setSpacing(8);
  dugmeler->addStretch(1);
  {
    _reddetVeBildir =
        dugme(t("Reddet ve bildir"), QStringLiteral("reddetVeBildir"),
              QStringLiteral("QPushButton { background: transparent; border: none; color: #f1556c; padding: 0 8px;%1 }"
                             " QPushButton:hover { background: rgba(241,85,108,0.10); }")
                  .arg(ortak),
              w);
    connect(_reddetVeBildir, &QPushButton::clicked, this, [this] {
      // window() is taken when the button is clicked and wrapped in a QPointer, so the coroutine
      // can notice the window closing. The session and name are passed by value.
      HataKancalari::arkaplanda(reddetVeBildir(&_host, QPointer<QWidget>(window()), _oturum, _ad));
    });
    dugmeler->addWidget(_reddetVeBildir);
  }
  _reddet = dugme(t("Reddet"), QStringLiteral("reddet"),
                  QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; color: %2; padding: 0 12px;%3 }"
                                 " QPushButton:hover { background: %4; }")
                      .arg(r.cerceve.name(), r.baslik.name(), ortak, r.yuzeyDusuk.name()),
                  w);
  // Reject only refuses; unlike the report button it opens no dialog.
  connect(_reddet, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_host.reddet()); });
  dugmeler->addWidget(_reddet);
  _izinVer = dugme(t("İzin ver"), QStringLiteral("izinVer"),
                   QStringLiteral("QPushButton { background: #2a78d6; border: none; color: white; padding: 0 12px;%1 }"
                                  " QPushButton:hover { background: #2369bd; }")
                       .arg(ortak),
                   w);
  _izinVer->setIcon(Simgeler::ikon(Simge::onay, 16, Qt::white, layoutDirection(), Simgeler::Pasif::ayni));
  _izinVer->setIconSize(QSize(16, 16));
  connect(_izinVer, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_host.kabulEt()); });
  dugmeler->addWidget(_izinVer);
  dikey->addLayout(dugmeler);
  return w;
}
