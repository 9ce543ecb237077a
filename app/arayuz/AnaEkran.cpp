/*
 * The host's change signal drives yenile, which picks the content kind with icerikSecimi and
 * rebuilds only when the kind differs. It then hands on the host's pending message and, in the
 * shell, refreshes the cards above it. The content widgets are held in QPointers that are cleared
 * on every rebuild, so the getters report only what is on screen. The settings dialog and the
 * consent screen's language picker both save the choice before loading the language.
 */
#include "arayuz/AnaEkran.h"

#include "arayuz/BaglantiSorunu.h"
#include "arayuz/BildirDiyalogu.h"
#include "arayuz/Bildirim.h"
#include "arayuz/DilSecici.h"
#include "arayuz/IstekKarti.h"
#include "arayuz/KompaktPanel.h"
#include "arayuz/Kutu.h"
#include "arayuz/KvkkEkrani.h"
#include "arayuz/OturumSeridi.h"
#include "platform/PencereBoyutu.h"
#include "arayuz/SeritDenetcisi.h"
#include "arayuz/kabuk/UygulamaKabugu.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <qcorosignal.h>

// Default length of a notice, 6 seconds.
int AnaEkran::bildirimSuresiMs = 6000;
QString AnaEkran::destekAdresi = QStringLiteral("https://zelvano.com/destek");

AnaEkran::AnaEkran(Servisler servisler, QWidget* ust)
    : QWidget(ust), _servisler(servisler), _ayarlarNesnesi(servisler.ayarlar), _host(servisler.host) {
  setObjectName(QStringLiteral("anaEkran"));
  _duzen = new QVBoxLayout(this);
  _duzen->setContentsMargins(0, 0, 0, 0);
  _duzen->setSpacing(0);
  connect(&_host, &HostServisi::degisti, this, &AnaEkran::yenile);
  // Called once here so the window has content before the host's first change.
  yenile();
  // The strip controller lives as long as the host; the window code takes over bringing the window forward.
  SeritDenetcisi::baslat(_host);
}

QWidget* AnaEkran::_dilSeciciKur() {
  // The choice is written into the settings at once; saving and loading then run in the
  // background, save first.
  return new DilSecici(_ayarlarNesnesi.dil, [this](std::optional<QString> secim) {
    _ayarlarNesnesi.dil = secim;
    // Settings and choice are passed as parameters, not captures, so they live in the coroutine's
    // frame after this temporary lambda is gone.
    HataKancalari::arkaplanda([](Ayarlar& a, std::optional<QString> s) -> QCoro::Task<void> {
      // A failed write is not caught here: the failure hook reports it.
      co_await a.kaydet();
      co_await Dil::yukle(s);
    }(_ayarlarNesnesi, secim));
  });
}

KvkkEkrani* AnaEkran::kvkkEkrani() const { return _kvkk; }
OturumSeridi* AnaEkran::serit() const { return _serit; }
KompaktPanel* AnaEkran::kompaktPanel() const { return _kompakt; }
BaglantiSorunu* AnaEkran::baglantiSorunu() const { return _sorun; }
// While the compact panel shows, its own card is the request card.
IstekKarti* AnaEkran::istekKarti() const {
  if (_kompakt) return _kompakt->istekKarti();
  return _istek;
}
// const_cast only because Bildirim::gorunen takes a non-const widget.
QLabel* AnaEkran::bildirim() const { return Bildirim::gorunen(const_cast<AnaEkran*>(this)); }

void AnaEkran::bildirimGoster(QWidget* baglam, const QString& metin, int sureMs) { Bildirim::goster(baglam, metin, sureMs); }

AnaEkran::Icerik AnaEkran::icerikSecimi(const HostServisi& host) {
  // The order decides ties: pending notices beat everything, and a session in system mode still
  // gives the compact panel, because the strip needs system mode off.
  if (!host.kvkkBekleyenler.isEmpty()) return Icerik::kvkk;
  if (!host.ayarlar.sistem && host.aktifOturum) return Icerik::serit;
  if (host.ayarlar.sistem) return Icerik::kompakt;
  return Icerik::kabuk;
}

void AnaEkran::yenile() {
  const Icerik yeni = icerikSecimi(_host);
  // Rebuilt only on the first call or a change of kind; otherwise the current widgets keep their
  // state.
  if (!_icerikVar || yeni != _icerik) _icerikKur(yeni);
  switch (yeni) {
    case Icerik::kvkk:
      // Nothing else may show until consent is answered; a message waits.
      return;
    case Icerik::serit:
      // The strip drops the message, and notices go once it is drawn.
      _host.mesaj.reset();
      // Deferred to the event loop so the notice is hidden after the strip has been put up.
      QTimer::singleShot(0, this, [this] { Bildirim::gizle(this); });
      return;
    default: break;
  }
  // A message is shown once: taken now, shown when this change has been drawn.
  if (_host.mesaj) {
    // Copied and cleared before showing, so a later refresh does not show the same message twice.
    const QString metin = *_host.mesaj;
    _host.mesaj.reset();
    QTimer::singleShot(0, this, [this, metin] { bildirimGoster(this, metin, bildirimSuresiMs); });
  }
  // Cards exist only inside the shell.
  if (yeni == Icerik::kabuk) _kartlariYenile();
}

void AnaEkran::_icerikKur(Icerik yeni) {
  if (_gecerli) {
    // Possibly inside the old content's own button handler: it goes at the next turn.
    _gecerli->hide();
    _duzen->removeWidget(_gecerli);
    _gecerli->deleteLater();
  }
  // Cleared at once, so the getters report nothing of the old content even before its deferred
  // deletion runs.
  _kvkk = nullptr;
  _serit = nullptr;
  _kompakt = nullptr;
  _kabuk = nullptr;
  _sorun = nullptr;
  _istek = nullptr;
  switch (yeni) {
    case Icerik::kvkk:
      _gecerli = _kvkk = new KvkkEkrani(_host, _dilSeciciKur(), this);
      break;
    case Icerik::serit:
      _gecerli = _serit = new OturumSeridi(_host, this);
      connect(_serit, &OturumSeridi::kesVeBildirIstendi, this,
              [this] { HataKancalari::arkaplanda(kesVeBildir(&_host, QPointer<QWidget>(this))); });
      break;
    case Icerik::kompakt:
      _gecerli = _kompakt = new KompaktPanel(
          _ayarlarNesnesi, _host, [this] { destegeGit(); },
          [this] { HataKancalari::arkaplanda(_ayarlar(QPointer<QWidget>(this), &_ayarlarNesnesi)); }, this);
      break;
    case Icerik::kabuk:
      _gecerli = _kabuk = new UygulamaKabugu(_servisler, {}, this);
      PencereBoyutu::kabukKipi = true;
      break;
  }
  _duzen->addWidget(_gecerli, 1);
  _gecerli->show();
  _icerik = yeni;
  _icerikVar = true;
}

void AnaEkran::_kartlariYenile() {
  auto* kabuk = qobject_cast<UygulamaKabugu*>(_kabuk.data());
  if (!kabuk) return;
  bool degisti = false;
  // Each card is created or dropped only on a change of its condition, and degisti records whether
  // the shell needs the new list.
  const bool sorunVar = BaglantiSorunu::gerekli(_host);
  if (sorunVar && !_sorun) {
    // Made without a parent; it becomes part of the shell through ustKartlariAyarla.
    _sorun = new BaglantiSorunu(_host);  // reads the host's error on each change by itself
    degisti = true;
  } else if (!sorunVar && _sorun) {
    _sorun = nullptr;  // the shell deletes the cards it no longer receives
    degisti = true;
  }
  // Only a request that has proven the password gets a card.
  const bool istekVar = _host.istek && _host.istek->dogrulandi;
  // A request with a different session id replaces the card: the old one is dropped here and a new
  // one made just below in the same call.
  if (_istek && (!istekVar || _istek->oturumKimligi() != _host.istek->oturumKimligi)) {
    // May be the card whose button caused this change: the shell removes it at the next turn.
    _istek = nullptr;
    degisti = true;
  }
  if (istekVar && !_istek) {
    _istek = new IstekKarti(_host, _host.yetenekler().kontrol);
    degisti = true;
  }
  // With no change the shell is left alone, so an unchanged host does not reposition the cards.
  if (!degisti) return;
  // In order: the connection problem, then the request.
  QList<QWidget*> kartlar;
  if (_sorun) kartlar << _sorun.data();
  if (_istek) kartlar << _istek.data();
  kabuk->ustKartlariAyarla(kartlar);
}

void AnaEkran::destegeGit() {
  // Strict parsing plus a required scheme and host: a malformed address opens nothing and shows no
  // error.
  const QUrl adres(destekAdresi, QUrl::StrictMode);
  if (!adres.isValid() || adres.scheme().isEmpty() || adres.host().isEmpty()) return;
  QDesktopServices::openUrl(adres);
}

QCoro::Task<void> AnaEkran::_ayarlar(QPointer<QWidget> ust, Ayarlar* ayarlar) {
  // The window is held at least 600 wide while the dialog is open and released after it closes.
  PencereBoyutu::enAz(600);
  // With the calling widget gone, the dialog has no parent window.
  QPointer<QDialog> d = new QDialog(ust ? ust->window() : nullptr);
  d->setObjectName(QStringLiteral("ayarlarDiyalogu"));
  d->setWindowTitle(t("Ayarlar"));
  d->setFixedWidth(380);
  auto* dikey = new QVBoxLayout(d);
  dikey->setContentsMargins(20, 18, 20, 14);
  dikey->setSpacing(10);
  auto* baslik = new QLabel(t("Ayarlar"), d);
  yaziStili(baslik, 17, 700, temaRenkleri().baslik);
  dikey->addWidget(baslik);
  auto* etiket = new QLabel(t("Dil"), d);
  yaziStili(etiket, 12, 600, temaRenkleri().gri);
  dikey->addWidget(etiket);
  auto* secici = new QComboBox(d);
  secici->setObjectName(QStringLiteral("dilSecimi"));
  secici->addItem(t("Sistem dili ({0})", {Dil::adi(Dil::cihazDili())}), QString());
  for (const auto& k : Dil::diller()) secici->addItem(k.ad, k.kod);
  secici->setCurrentIndex(std::max(0, secici->findData(ayarlar->dil.value_or(QString()))));
  etiket->setBuddy(secici);
  dikey->addWidget(secici);
  auto* kapat = new QPushButton(t("Kapat"), d);
  kapat->setObjectName(QStringLiteral("kapat"));
  auto* satir = new QHBoxLayout;
  satir->addStretch(1);
  satir->addWidget(kapat);
  dikey->addLayout(satir);

  // Three states: empty means nothing chosen, an inner empty value means the system language,
  // otherwise a language code.
  auto secim = std::make_shared<std::optional<std::optional<QString>>>();
  QObject::connect(kapat, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(secici, &QComboBox::currentIndexChanged, d, [d, secici, ayarlar, secim](int i) {
    const QString kod = secici->itemData(i).toString();
    const std::optional<QString> yeni = kod.isEmpty() ? std::nullopt : std::optional<QString>(kod);
    // Choosing the language already in effect neither records nor closes.
    if (yeni == ayarlar->dil) return;
    // A different language is recorded and closes the dialog at once.
    *secim = yeni;
    d->accept();
  });
  // open does not block; the coroutine waits for the dialog's finished signal instead.
  d->open();
  co_await qCoro(d.data(), &QDialog::finished);
  // The QPointer is checked because the dialog can be gone already, for instance with its parent.
  if (d) d->deleteLater();
  PencereBoyutu::enAz(0);
  // Closed without a new choice: nothing is saved or loaded.
  if (!secim->has_value()) co_return;
  ayarlar->dil = **secim;
  // Saved before loading, the same order as the consent screen's picker.
  co_await ayarlar->kaydet();
  const std::optional<QString> dil = **secim;
  co_await Dil::yukle(dil);
}
