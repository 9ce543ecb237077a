/*
 * Fills the session box shown during a connection: the header's elapsed time, who connected with
 * their badges, switches for control and file receiving when the host supports them, a progress
 * line for an incoming file, and two disconnect buttons. OturumKutusu::yenile rereads everything
 * from the host on each degisti signal and once a second from a timer. It keeps a start time per
 * session id so the count begins at connection. The same file also holds the unattended-access
 * request card, which likewise refreshes on degisti, and the account counter label.
 */
#include "arayuz/OturumKutusu.h"

#include "arayuz/BildirDiyalogu.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/Saat.h"
#include "dil/Dil.h"
#include "host/DosyaAlici.h"
#include "host/HostServisi.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The shared clock is read for both the start stamp and the displayed time; pointing it at another
// Saat changes both together.
Saat* OturumKutusu::saat = &Saat::sistem();

// No start gives "--:--" and a negative span counts as 0. Under an hour the format is mm:ss,
// otherwise h:mm:ss with unpadded hours: 59 s gives "00:59" and 3725 s gives "1:02:05".
QString _sureMetni(const std::optional<QDateTime>& baslangic, const QDateTime& simdi) {
  if (!baslangic) return QStringLiteral("--:--");
  const qint64 s = std::max<qint64>(0, baslangic->secsTo(simdi));
  const auto iki = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  if (s < 3600) return iki(s / 60) + QLatin1Char(':') + iki(s % 60);
  return QString::number(s / 3600) + QLatin1Char(':') + iki(s / 60 % 60) + QLatin1Char(':') + iki(s % 60);
}

// ---------------------------------------------------------------- switch

IzinAnahtari::IzinAnahtari(QWidget* ust) : QAbstractButton(ust) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(36, 20);
}

void IzinAnahtari::paintEvent(QPaintEvent*) {
  const TemaRenkleri r = temaRenkleri();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The track is brand-coloured when on, the field-outline colour when off, and 45 % opaque when
  // disabled.
  QColor iz = isChecked() ? QColor(ZelvanoTema::marka) : r.cerceve;
  if (!isEnabled()) iz.setAlphaF(0.45);
  p.setPen(Qt::NoPen);
  p.setBrush(iz);
  // Inset 2 px at top and bottom, the track is 16 px high, so a radius of 8 rounds its ends fully.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
  p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
  // The knob's centre sits 10 px in from the left when off and at width − 10 (26) when on, with
  // radius 7.
  const qreal x = isChecked() ? width() - 10 : 10;
  p.drawEllipse(QPointF(x, height() / 2.0), 7, 7);
}

namespace {

QPushButton* dugme(const QString& metin, const QString& ad, const QString& stil, QWidget* ust) {
  auto* b = new QPushButton(metin, ust);
  b->setObjectName(ad);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(stil);
  return b;
}

// Shared size and font rules, appended to each button's sheet through its last placeholder.
const char* kOrtak = " min-height: 30px; border-radius: 4px; font-weight: 600; font-size: 13px;";

// Filled primary button; when disabled it uses the same hue at 45 % opacity instead of a theme
// colour.
QString anaDugmeStili() {
  return QStringLiteral("QPushButton { background: #2a78d6; border: none; color: white; padding: 0 12px;%1 }"
                        " QPushButton:hover { background: #2369bd; }"
                        " QPushButton:disabled { background: rgba(42,120,214,0.45); }")
      .arg(QLatin1String(kOrtak));
}

// Outlined button whose colours are read from the theme at each call.
QString cizgiliDugmeStili() {
  const TemaRenkleri r = temaRenkleri();
  return QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; color: %2; padding: 0 12px;%3 }"
                        " QPushButton:hover { background: %4; }"
                        " QPushButton:disabled { color: %5; }")
      .arg(r.cerceve.name(), r.baslik.name(), QLatin1String(kOrtak), r.yuzeyDusuk.name(), r.gri.name());
}

// A switch with its title and explanation.
QWidget* anahtarSatiri(const QString& baslik, IzinAnahtari* anahtar, QLabel* aciklama, QWidget* ust) {
  // The caller creates aciklama (the file row keeps its own to change the text later); wrapping
  // and style are set here. The text block takes the stretch and the switch stays vertically
  // centred at the end.
  const TemaRenkleri r = temaRenkleri();
  auto* w = new QWidget(ust);
  auto* satir = new QHBoxLayout(w);
  satir->setContentsMargins(0, 0, 0, 0);
  satir->setSpacing(12);
  auto* metinler = new QVBoxLayout;
  metinler->setSpacing(2);
  auto* b = new QLabel(baslik, w);
  yaziStili(b, 13, 600, r.baslik);
  metinler->addWidget(b);
  aciklama->setWordWrap(true);
  yaziStili(aciklama, 12, 400, r.gri);
  metinler->addWidget(aciklama);
  satir->addLayout(metinler, 1);
  satir->addWidget(anahtar, 0, Qt::AlignVCenter);
  return w;
}

}  // namespace

// ---------------------------------------------------------------- session box

OturumKutusu::OturumKutusu(HostServisi& host, QWidget* ust)
    : Kutu(t("Bağlantı kuruluyor…"), Simge::ekranPaylasimi, nullptr,
           [this] {
             // Runs before Kutu is constructed, because Kutu's constructor needs the header's
             // trailing element. It builds the time label without a parent and hands it over as
             // sonda.
             Secenekler s;
             _sure = new QLabel(QStringLiteral("--:--"));
             _sure->setObjectName(QStringLiteral("oturumSuresi"));
             yaziStili(_sure, 13, 600, temaRenkleri().baslik);
             // Room for the longest time from the start, so that no change of
             // text waits on a new layout to show whole.
             _sure->setMinimumWidth(_sure->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 2);
             _sure->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
             s.sonda = _sure;
             return s;
           }(),
           ust),
      _host(host) {
  setObjectName(QStringLiteral("oturumKutusu"));
  const TemaRenkleri r = temaRenkleri();
  auto* w = new QWidget(this);
  auto* dikey = new QVBoxLayout(w);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(12);

  auto* kim = new QHBoxLayout;
  kim->setSpacing(8);
  auto* onEk = new QLabel(t("Bağlanan: "), w);
  yaziStili(onEk, 13, 400, r.govde);
  kim->addWidget(onEk);
  _ad = new QLabel(w);
  _ad->setObjectName(QStringLiteral("baglananAdi"));
  _ad->setTextFormat(Qt::PlainText);
  yaziStili(_ad, 13, 700, r.baslik);
  kim->addWidget(_ad);
  _personelRozeti = _rozet(t("{0} personeli", {QStringLiteral("Zelvano")}), QColor(ZelvanoTema::yesil), Simge::dogrulandi, w);
  _personelRozeti->setObjectName(QStringLiteral("personelRozeti"));
  kim->addWidget(_personelRozeti);
  _onaysizRozeti = _rozet(t("Onaysız erişim"), QColor(ZelvanoTema::kehribar), Simge::anahtar, w);
  _onaysizRozeti->setObjectName(QStringLiteral("onaysizRozeti"));
  _onaysizRozeti->setToolTip(t("Hesap sahibi onaysız erişim parolasıyla bağlandı; onay sorulmadı."));
  kim->addWidget(_onaysizRozeti);
  kim->addStretch(1);
  dikey->addLayout(kim);

  // The control switch exists only when the host reports the capability; otherwise _kontrol stays
  // unset, and yenile skips it.
  if (_host.yetenekler().kontrol) {
    _kontrol = new IzinAnahtari(w);
    _kontrol->setObjectName(QStringLiteral("kontrolAnahtari"));
    dikey->addWidget(anahtarSatiri(t("Fare ve klavye kontrolü"), _kontrol,
                                   new QLabel(t("Kapatırsanız karşı taraf yalnız izleyebilir. Pano paylaşımı da bu izne bağlıdır."), w),
                                   w));
    // Connected to clicked, not toggled: setChecked in yenile emits no clicked, so only the user's
    // own clicks reach the host.
    connect(_kontrol, &QAbstractButton::clicked, this, [this](bool acik) {
      _host.kontrolIzniDegistir(acik);
    });
  }
  if (_host.yetenekler().dosya) {
    _dosya = new IzinAnahtari(w);
    _dosya->setObjectName(QStringLiteral("dosyaAnahtari"));
    _dosyaAciklama = new QLabel(w);
    _dosyaAciklama->setObjectName(QStringLiteral("dosyaAciklamasi"));
    dikey->addWidget(anahtarSatiri(t("Dosya alımı"), _dosya, _dosyaAciklama, w));
    connect(_dosya, &QAbstractButton::clicked, this, [this](bool acik) {
      _host.dosyaIzniDegistir(acik);
    });
  }

  // Hidden by yenile except while a file is being received.
  _dosyaSatiri = new QWidget(w);
  auto* ds = new QVBoxLayout(_dosyaSatiri);
  ds->setContentsMargins(0, 0, 0, 0);
  ds->setSpacing(4);
  _dosyaAdi = new QLabel(_dosyaSatiri);
  _dosyaAdi->setObjectName(QStringLiteral("alinanDosya"));
  _dosyaAdi->setTextFormat(Qt::PlainText);
  yaziStili(_dosyaAdi, 12, 400, r.govde);
  ds->addWidget(_dosyaAdi);
  _ilerleme = new QProgressBar(_dosyaSatiri);
  // A range of 0..1000 keeps tenths of a percent: yenile sets int(oran * 1000), e.g. 0.4567
  // becomes 456.
  _ilerleme->setRange(0, 1000);
  _ilerleme->setTextVisible(false);
  _ilerleme->setFixedHeight(4);
  ds->addWidget(_ilerleme);
  dikey->addWidget(_dosyaSatiri);

  auto* dugmeler = new QHBoxLayout;
  dugmeler->setSpacing(8);
  dugmeler->addStretch(1);
  _kesVeBildir = dugme(t("Kes ve bildir"), QStringLiteral("kesVeBildir"),
                       QStringLiteral("QPushButton { background: transparent; border: none; color: #f1556c; padding: 0 8px;%1 }"
                                      " QPushButton:hover { background: rgba(241,85,108,0.10); }")
                           .arg(QLatin1String(kOrtak)),
                       w);
  connect(_kesVeBildir, &QPushButton::clicked, this, [this] {
    // The report dialog belongs to the window, not to this box, which goes with the session.
    HataKancalari::arkaplanda(kesVeBildir(&_host, QPointer<QWidget>(window())));
  });
  dugmeler->addWidget(_kesVeBildir);
  _kes = dugme(t("Bağlantıyı kes"), QStringLiteral("baglantiyiKes"),
               QStringLiteral("QPushButton { background: #f1556c; border: none; color: white; padding: 0 12px;%1 }"
                              " QPushButton:hover { background: #d94a60; }")
                   .arg(QLatin1String(kOrtak)),
               w);
  // Ending the session runs in the background; failures go to the failure hook.
  connect(_kes, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_host.oturumuBitir()); });
  dugmeler->addWidget(_kes);
  dikey->addLayout(dugmeler);
  icerikAyarla(w);

  // The one-second tick keeps the elapsed time moving when nothing on the host changes.
  _zaman = new QTimer(this);
  _zaman->setInterval(1000);
  connect(_zaman, &QTimer::timeout, this, &OturumKutusu::yenile);
  _zaman->start();
  connect(&_host, &HostServisi::degisti, this, &OturumKutusu::yenile);
  yenile();
}

void OturumKutusu::yenile() {
  // A default-constructed AktifOturum stands in when there is no active session.
  const AktifOturum o = _host.aktifOturum.value_or(AktifOturum());
  const GelenOturum* gelen = _host.oturum();
  // A different session id drops the old start, so a new session counts from zero.
  if (o.oturum != _oturum) {
    // A new session starts its own count.
    _oturum = o.oturum;
    _baslangic.reset();
  }
  // Stamped the first time a refresh sees the session connected, so the start is precise to the
  // one-second tick.
  if (o.bagli && !_baslangic) _baslangic = saat->simdi();
  baslikAyarla(o.bagli ? t("Ekranınız paylaşılıyor") : t("Bağlantı kuruluyor…"));
  _sure->setText(_sureMetni(_baslangic, saat->simdi()));
  _ad->setText(o.istemciAdi);
  _personelRozeti->setVisible(o.personelMi);
  _onaysizRozeti->setVisible(o.katilimsiz);
  // On only while there is an active session and control is permitted.
  if (_kontrol) _kontrol->setChecked(_host.aktifOturum && _host.kontrolIzni());
  if (_dosya) {
    _dosya->setChecked(_host.dosyaIzni());
    // Disabled when the connected party's plan does not include sending files; the explanation
    // text says which case applies.
    _dosya->setEnabled(o.dosyaIzinli);
    _dosyaAciklama->setText(o.dosyaIzinli
                                // The folder in the separator of this system ("\\" only on Windows).
                                ? t("Gönderilen dosyalar İndirilenler\\{0} klasörüne kaydedilir.", {QStringLiteral("Zelvano")})
                                      .replace(QLatin1Char('\\'), QDir::separator())
                                : t("Bağlananın planı dosya göndermeyi içermiyor."));
  }
  // No incoming session, no file receiver, or no progress value hides the file row.
  const DosyaAlici* alici = gelen ? gelen->dosyaAlicisi.data() : nullptr;
  const std::optional<double> oran = alici ? alici->ilerleme() : std::nullopt;
  _dosyaSatiri->setVisible(oran.has_value());
  if (oran) {
    // A file without a name shows an empty name after the prefix.
    _dosyaAdi->setText(t("Alınıyor: {0}", {alici->ad().value_or(QString())}));
    _ilerleme->setValue(int(*oran * 1000));
  }
}

// ---------------------------------------------------------------- unattended-access request

KisitsizIstekKarti::KisitsizIstekKarti(HostServisi& host, QWidget* ust)
    : Kutu(t("Erişim yetkisi isteği"), Simge::anahtar, nullptr, ust), _host(host) {
  setObjectName(QStringLiteral("kisitsizIstekKarti"));
  const TemaRenkleri r = temaRenkleri();
  auto* w = new QWidget(this);
  auto* dikey = new QVBoxLayout(w);
  dikey->setContentsMargins(0, 0, 0, 0);
  dikey->setSpacing(10);
  _metin = new QLabel(w);
  _metin->setObjectName(QStringLiteral("kisitsizMetni"));
  _metin->setWordWrap(true);
  // Rich text; yenile escapes both the requester's name and the sentence before putting them into
  // the bold markup.
  _metin->setTextFormat(Qt::RichText);
  yaziStili(_metin, 13, 400, r.govde);
  dikey->addWidget(_metin);
  auto* not_ = new QLabel(t("İzin verirseniz bu kişinin hesabı parola girmeden bağlanabilir ve {0} bilgisayar açılınca kendiliğinden "
                            "başlar (Windows yönetici onayı sorulur). Bağlantılar sırasında ekranın üstünde uyarı şeridi her zaman "
                            "görünür. Bu izni istediğiniz an Ayarlar'dan kaldırabilirsiniz.",
                            {QStringLiteral("Zelvano")}),
                          w);
  not_->setObjectName(QStringLiteral("kisitsizNotu"));
  not_->setWordWrap(true);
  yaziStili(not_, 12, 400, r.gri);
  dikey->addWidget(not_);
  auto* dugmeler = new QHBoxLayout;
  dugmeler->setSpacing(8);
  dugmeler->addStretch(1);
  _reddet = dugme(t("Reddet"), QStringLiteral("kisitsizReddet"), cizgiliDugmeStili(), w);
  _izinVer = dugme(t("İzin ver"), QStringLiteral("kisitsizIzinVer"), anaDugmeStili(), w);
  _izinVer->setIcon(Simgeler::ikon(Simge::onay, 16, Qt::white, layoutDirection(), Simgeler::Pasif::ayni));
  connect(_reddet, &QPushButton::clicked, this, [this] { _host.kisitsizReddet(); });
  // Rejecting is a direct call, while granting runs in the background through the failure hook.
  connect(_izinVer, &QPushButton::clicked, this, [this] { HataKancalari::arkaplanda(_host.kisitsizIzinVer()); });
  dugmeler->addWidget(_reddet);
  dugmeler->addWidget(_izinVer);
  dikey->addLayout(dugmeler);
  icerikAyarla(w);
  connect(&_host, &HostServisi::degisti, this, &KisitsizIstekKarti::yenile);
  yenile();
}

void KisitsizIstekKarti::yenile() {
  const QString ad = _host.kisitsizIsteyen().value_or(QString());
  // Both buttons stay disabled while the host is processing the request, so it cannot be answered
  // twice.
  _reddet->setEnabled(!_host.kisitsizIsleniyor);
  _izinVer->setEnabled(!_host.kisitsizIsleniyor);
  // Example: the name "A<B" is shown in bold as A&lt;B, followed by the escaped sentence.
  _metin->setText(QStringLiteral("<b>%1</b>%2").arg(ad.toHtmlEscaped(),
                                                    t(" bu bilgisayara bundan sonra parola ve onay sormadan bağlanabilmek istiyor.").toHtmlEscaped()));
}

// ---------------------------------------------------------------- account counter

Sayac::Sayac(int sayi, QWidget* ust) : QLabel(ust), _vurgulu(sayi >= 1) {
  setObjectName(QStringLiteral("sayac"));
  setText(t("{0} hesap", {sayi}));
  const TemaRenkleri r = temaRenkleri();
  const QColor renk = _vurgulu ? QColor(ZelvanoTema::marka) : r.gri;
  QColor arka = renk;
  arka.setAlphaF(_vurgulu ? 0.15 : 0.12);
  // alpha() gives 0..255, and the style sheet reads an integer alpha on that scale: 0.15 becomes
  // about 38, and 0.12 about 30.
  setStyleSheet(QStringLiteral("QLabel#sayac { background: rgba(%1,%2,%3,%4); color: %5; border-radius: 10px;"
                               " padding: 2px 9px; font-size: 11px; font-weight: 700; }")
                    .arg(arka.red())
                    .arg(arka.green())
                    .arg(arka.blue())
                    .arg(arka.alpha())
                    .arg(renk.name()));
}
