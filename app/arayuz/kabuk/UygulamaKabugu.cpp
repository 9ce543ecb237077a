/*
 * Builds the main window content: a top bar with the number field, the current device card, a row
 * of tabs and a page of device cards, plus a second layer that holds the remote viewer. Almost
 * every change funnels into yenile, which syncs the viewer layer, the top bar, the tabs, the error
 * line and the page. The page itself is rebuilt only when a text signature of what it would show
 * differs from the last one. Which page is shown follows rules that react to the account becoming
 * ready or to logging in or out. Setup that needs the window happens once, on the first show, in
 * _basla.
 */
#include "arayuz/kabuk/UygulamaKabugu.h"

#include "arayuz/Bildirim.h"
#include "arayuz/BuCihazKarti.h"
#include "arayuz/DilSecici.h"
#include "arayuz/GoruntuleyiciEkrani.h"
#include "arayuz/SimgeGorunumu.h"
#include "arayuz/ZelvanoTema.h"
#include "arayuz/kabuk/GirisPaneli.h"
#include "arayuz/kabuk/KabukParcalari.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "hesap/SonOturum.h"
#include "hesap/HesapServisi.h"
#include "hesap/YerelFavoriler.h"
#include "host/HostServisi.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Counts live shells: the constructor increments it, the destructor decrements it, and varMi reads
// it.
int& kabukSayisi() {
  static int n = 0;
  return n;
}

// What is typed into the number field outlives the view that shows it: a
// language change builds a new shell. It belongs to the services it was typed
// for, so another set of services (a test, a later run) starts empty.
struct NumaraTaslagi {
  // Guarded pointer: once the services it names are destroyed it reads null, so the draft no
  // longer matches any shell.
  QPointer<QObject> sahip;
  QString metin;
};
NumaraTaslagi& numaraTaslagi() {
  static NumaraTaslagi t;
  return t;
}

// Keeps only the ASCII digits 0–9, so "123 456 789" becomes "123456789"; digits from other scripts
// are dropped too.
QString sadeceRakam(const QString& metin) {
  QString s;
  for (const QChar c : metin)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) s += c;
  return s;
}

// One-pixel horizontal line in the theme's border colour.
QFrame* ayrac(QWidget* ust) {
  auto* a = new QFrame(ust);
  a->setFixedHeight(1);
  a->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ZelvanoTema::renkler().cerceveVaryant.name()));
  return a;
}

// Product mark: a rounded square in the primary colour with a signal icon.
class UrunIsareti : public QWidget {
 public:
  explicit UrunIsareti(QWidget* ust) : QWidget(ust) { setFixedSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath yol;
    yol.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(yol, QColor(ZelvanoTema::marka));
    // The 20 px icon starts 6 px in, leaving 6 px on each side of the 32 px square.
    Simgeler::ciz(p, QRectF(6, 6, 20, 20), Simge::sinyal, Qt::white);
  }
};

}  // namespace

// --- grid arithmetic

UygulamaKabugu::IzgaraOlcusu UygulamaKabugu::izgaraOlcusu(double w) {
  // Adding one gap to w accounts for n columns having only n−1 gaps, so each column counts as 226
  // including its gap. The count is clamped to 1–6, so even a very narrow width yields one column.
  const int sutun = std::clamp(int(std::floor((w + izgaraAraligi) / 226.0)), 1, 6);
  // The width left after the gaps is split evenly, and the cell height below is 0.64 of that
  // width.
  const double gen = (w - (sutun - 1) * izgaraAraligi) / sutun;
  return {sutun, gen, 0.64 * gen};
}

// --- construction

UygulamaKabugu::UygulamaKabugu(Servisler s, QList<QWidget*> ustKartlar, QWidget* ust)
    : QWidget(ust),
      _ayarlar(s.ayarlar),
      _host(s.host),
      _goruntuleyici(s.goruntuleyici),
      _yerelFavoriler(s.favoriler),
      _hesapServisi(s.hesap) {
  // Counted first, matched by the decrement in the destructor.
  ++kabukSayisi();
  setObjectName(QStringLiteral("uygulamaKabugu"));
  _kokDuzen = new QVBoxLayout(this);
  _kokDuzen->setContentsMargins(0, 0, 0, 0);
  _kokDuzen->setSpacing(0);

  // The strip's first callback selects or deselects the viewer layer; the second closes the viewer
  // in the background.
  _sekmeSeridi = new SekmeSeridi([this](bool secili) { goruntuleyiciSec(secili); },
                                  [this] { HataKancalari::arkaplanda(_goruntuleyici.kapat()); }, this);
  // Hidden until a viewer exists; _pencereDuzeni decides its visibility from then on.
  _sekmeSeridi->hide();
  _kokDuzen->addWidget(_sekmeSeridi);
  // Two layers, the main view and the viewer layer, switched by _pencereDuzeni.
  _katmanlar = new QStackedWidget(this);
  _kokDuzen->addWidget(_katmanlar, 1);

  // Main view: top bar, divider, the scrolling list.
  _anaGorunum = new QWidget(_katmanlar);
  _anaGorunum->setObjectName(QStringLiteral("anaGorunum"));
  auto* ana = new QVBoxLayout(_anaGorunum);
  ana->setContentsMargins(0, 0, 0, 0);
  ana->setSpacing(0);
  ana->addWidget(_ustCubukKur());
  ana->addWidget(ayrac(_anaGorunum));
  _kaydirma = new QScrollArea(_anaGorunum);
  _kaydirma->setObjectName(QStringLiteral("kabukKaydirma"));
  _kaydirma->setWidgetResizable(true);
  _kaydirma->setFrameShape(QFrame::NoFrame);
  _kaydirma->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _kaydirma->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  _kaydirma->viewport()->setAutoFillBackground(false);
  auto* govde = new QWidget;
  govde->setObjectName(QStringLiteral("kabukGovdesi"));
  govde->setStyleSheet(QStringLiteral("QWidget#kabukGovdesi { background: transparent; }"));
  _govdeDuzen = new QVBoxLayout(govde);
  _govdeDuzen->setContentsMargins(28, 22, 28, 22);
  _govdeDuzen->setSpacing(0);

  // Holder for the cards passed in by the caller; ustKartlariAyarla fills it and hides it when the
  // list is empty.
  _ustKartKutusu = new QWidget(govde);
  _ustKartDuzeni = new QVBoxLayout(_ustKartKutusu);
  _ustKartDuzeni->setContentsMargins(0, 0, 0, 0);
  _ustKartDuzeni->setSpacing(0);
  _govdeDuzen->addWidget(_ustKartKutusu);
  _buCihaz = new BuCihazKarti(_host, govde);
  _govdeDuzen->addWidget(_buCihaz);
  // The quick-support notice appears only when hizliDestek is set and arayuz is not.
  if (_ayarlar.hizliDestek && !_ayarlar.arayuz) {
    _govdeDuzen->addSpacing(14);
    _govdeDuzen->addWidget(_hizliDestekBilgisi());
  }
  _govdeDuzen->addSpacing(26);
  // The tab bar is rebuilt in place: a holder keeps its position.
  auto* sekmeYeri = new QWidget(govde);
  sekmeYeri->setObjectName(QStringLiteral("sekmeYeri"));
  auto* sekmeDuzen = new QVBoxLayout(sekmeYeri);
  sekmeDuzen->setContentsMargins(0, 0, 0, 0);
  _govdeDuzen->addWidget(sekmeYeri);
  _govdeDuzen->addSpacing(16);
  // Shows the account error; yenile sets its text and visibility.
  _hataEtiketi = new QLabel(govde);
  _hataEtiketi->setObjectName(QStringLiteral("hesapHatasi"));
  _hataEtiketi->setWordWrap(true);
  _hataEtiketi->setStyleSheet(QStringLiteral("color: #f1556c; font-size: 13px; padding-bottom: 10px;"));
  _hataEtiketi->hide();
  _govdeDuzen->addWidget(_hataEtiketi);
  // Holder for the current page; _icerikYenile swaps its single child.
  auto* icerikYeri = new QWidget(govde);
  icerikYeri->setObjectName(QStringLiteral("icerikYeri"));
  auto* icerikDuzen = new QVBoxLayout(icerikYeri);
  icerikDuzen->setContentsMargins(0, 0, 0, 0);
  _govdeDuzen->addWidget(icerikYeri);
  _govdeDuzen->addStretch(1);
  _kaydirma->setWidget(govde);
  ana->addWidget(_kaydirma, 1);
  _katmanlar->addWidget(_anaGorunum);

  _goruntuleyiciKatmani = new QWidget(_katmanlar);
  _goruntuleyiciKatmani->setObjectName(QStringLiteral("goruntuleyiciKatmani"));
  auto* gDuzen = new QVBoxLayout(_goruntuleyiciKatmani);
  gDuzen->setContentsMargins(0, 0, 0, 0);
  _katmanlar->addWidget(_goruntuleyiciKatmani);

  // Runs after the holder exists, since it reparents the cards into it.
  ustKartlariAyarla(std::move(ustKartlar));

  connect(&_host, &HostServisi::degisti, this, &UygulamaKabugu::yenile);
  // Preview images are not part of the content signature, so clearing it forces the cards to be
  // rebuilt with the new pictures.
  connect(&_goruntuleyici.onizlemeler(), &Onizlemeler::degistiSinyali, this, [this] { _sonImza.clear(); yenile(); });
  connect(&_yerelFavoriler, &YerelFavoriler::degisti, this, &UygulamaKabugu::yenile);
  // Fills everything once before the first show; _basla runs on that show.
  yenile();
}

UygulamaKabugu::~UygulamaKabugu() {
  --kabukSayisi();
  // A title still naming a remote device goes back to the plain name, since this shell no longer
  // shows that device.
  if (QWidget* w = window(); w && w != this && w->windowTitle().startsWith(QStringLiteral("Zelvano — ")))
    w->setWindowTitle(QStringLiteral("Zelvano"));
}

GoruntuleyiciEkrani* UygulamaKabugu::goruntuleyiciEkrani() const {
  // Returns the viewer screen created in _pencereDuzeni, or null when none exists.
  return static_cast<GoruntuleyiciEkrani*>(_goruntuleyiciEkrani.data());
}

bool UygulamaKabugu::varMi() { return kabukSayisi() > 0; }

void UygulamaKabugu::ustKartlariAyarla(QList<QWidget*> ustKartlar) {
  // Gaps are layout items: rebuild the column from the new list.
  while (QLayoutItem* o = _ustKartDuzeni->takeAt(0)) delete o;
  // Cards missing from the new list are hidden and deleted at the next event-loop turn; cards that
  // stay are re-added below.
  for (QWidget* eski : std::as_const(_ustKartlar))
    if (eski && !ustKartlar.contains(eski)) {
      eski->hide();
      eski->deleteLater();
    }
  _ustKartlar = std::move(ustKartlar);
  // Each card is reparented into the holder and followed by a 12 px gap.
  for (QWidget* k : std::as_const(_ustKartlar)) {
    k->setParent(_ustKartKutusu);
    _ustKartDuzeni->addWidget(k);
    _ustKartDuzeni->addSpacing(12);
    k->show();
  }
  _ustKartKutusu->setVisible(!_ustKartlar.isEmpty());
}

HesapServisi& UygulamaKabugu::_hesap() const { return _hesapServisi; }
// Logged in means the account currently holds a session.
bool UygulamaKabugu::_girisli() const { return _hesap().oturum.has_value(); }

void UygulamaKabugu::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // _basla runs only on the first show; later shows do nothing extra.
  if (!_basladi) _basla();
}

bool UygulamaKabugu::eventFilter(QObject* o, QEvent* e) {
  // Closing the window while the viewer layer is shown and a viewer exists is refused: the event
  // is ignored and the viewer is closed instead. Once the main view is shown again, a close goes
  // through.
  if (e->type() == QEvent::Close && o == window() && _goruntuleyici.goruntuleyici &&
      _katmanlar->currentWidget() == _goruntuleyiciKatmani) {
    e->ignore();
    HataKancalari::arkaplanda(_goruntuleyici.kapat());
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void UygulamaKabugu::_basla() {
  _basladi = true;
  // The filter goes on the top-level window so its close can be intercepted; when the shell is
  // itself the window, none is installed.
  if (window() != this) window()->installEventFilter(this);
  // Settles the starting page from the account's current readiness and login state.
  if (const auto s = _yeniSayfa()) _sayfa = *s;
  HesapServisi& hesap = _hesap();
  connect(&hesap, &HesapServisi::degisti, this, &UygulamaKabugu::_hesapDegisti);
  // Account start and favourites loading run in the background, so their results come later.
  HataKancalari::arkaplanda(hesap.baslat());
  HataKancalari::arkaplanda(_yerelFavoriler.yukle());
  // Records the current recents counter, so yenile reloads the file only after it moves.
  _sonSonlarSayaci = _goruntuleyici.sonlarDegisti;
  _yerelSonuYukle();
  yenile();
  // The number of the device to reach is what one types first.
  _numaraAlani->setFocus(Qt::OtherFocusReason);
}

void UygulamaKabugu::_hesapDegisti() {
  // Changes the page only when the account rules produce one.
  if (const auto s = _yeniSayfa()) _sayfa = *s;
  yenile();
}

void UygulamaKabugu::_yerelSonuYukle() {
  // The read is asynchronous; the guarded pointer lets the result be dropped if the shell was
  // destroyed meanwhile.
  QPointer<UygulamaKabugu> ben(this);
  HataKancalari::arkaplanda([](QPointer<UygulamaKabugu> ben, QString klasor) -> QCoro::Task<void> {
    SonBaglanilanlar dosya(klasor);
    QList<YerelBaglanti> liste = co_await dosya.oku();
    if (ben) ben->yerelSonlariAyarla(std::move(liste));
  }(ben, _ayarlar.veriKlasoru));
}

void UygulamaKabugu::yerelSonlariAyarla(QList<YerelBaglanti> sonlar) {
  _yerelSonlar = std::move(sonlar);
  yenile();
}

// --- account page rules

std::optional<UygulamaKabugu::Sayfa> UygulamaKabugu::_yeniSayfa() {
  const HesapServisi& h = _hesap();
  const bool hazir = h.hazir;
  const bool girisli = h.oturum.has_value();
  // Nothing to do unless readiness or login state changed since the last call; both new values are
  // then recorded.
  if (hazir == _hazirdi && girisli == _girisliydi) return std::nullopt;
  const bool yeniHazir = hazir && !_hazirdi;
  const bool yeniCikti = _girisliydi && !girisli;
  _hazirdi = hazir;
  _girisliydi = girisli;
  // Logged out and either just became ready or just logged out: go to the login page. Example:
  // ready false→true while logged out gives giris.
  if (!girisli && (yeniHazir || yeniCikti)) return Sayfa::giris;
  // Just logged in while on the login page: go to recents. Any other change keeps the current
  // page.
  if (girisli && _sayfa == Sayfa::giris) return Sayfa::son;
  return std::nullopt;
}

UygulamaKabugu::Sayfa UygulamaKabugu::_gorunenSayfa() const {
  const bool girisli = _girisli();
  // Account-only pages fall back to login while logged out, and the login page becomes recents
  // once logged in. _sayfa is left untouched, so the chosen page returns when the state allows it.
  if (!girisli && (_sayfa == Sayfa::cihaz || _sayfa == Sayfa::adres)) return Sayfa::giris;
  if (girisli && _sayfa == Sayfa::giris) return Sayfa::son;
  return _sayfa;
}

void UygulamaKabugu::sayfaSec(Sayfa sayfa) {
  _sayfa = sayfa;
  // A pending address form request is dropped when a page is picked.
  _adresIstegi.reset();
  yenile();
}

void UygulamaKabugu::_girisYapildi() {
  // Callers hold the shell weakly: being called means it is still shown.
  _sayfa = Sayfa::cihaz;
  yenile();
}

void UygulamaKabugu::_adresFormuAc(AdresIstegi istek) {
  _sayfa = Sayfa::adres;
  _adresIstegi = std::move(istek);
  // Cleared so the page is rebuilt even if its signature is unchanged.
  _sonImza.clear();
  yenile();
}

// --- connecting

void UygulamaKabugu::_baglan(const QString& metin) {
  // Non-digits are stripped first, so spaces in a pasted number are accepted; exactly 9 digits
  // must remain.
  const QString no = sadeceRakam(metin);
  if (no.size() != 9) return _mesaj(t("Cihaz numarası 9 haneli olmalı."));
  if (_host.cihazNo && no == *_host.cihazNo) return _mesaj(t("Bu cihazın kendisine bağlanılamaz."));
  // An ended or failed viewer never blocks: the new connection replaces it.
  if (_goruntuleyici.acikMi()) return _mesaj(t("Şu an başka bir bağlantı açık; önce onu bitirin."));
  const bool gelenVar = _host.aktifOturum.has_value() || _host.istek.has_value();
  // A direct connect needs sistem off, a host identity, an online host and no incoming session or
  // request. Every other case ends with a message instead.
  if (!_ayarlar.sistem && _host.kimlik && _host.durum == HostDurum::cevrimici && !gelenVar) {
    const QString parola;
    HataKancalari::arkaplanda(_goruntuleyici.uzakBaglan(no, parola));
    return;
  }
  if (gelenVar) return _mesaj(t("Bu cihaza bağlı bir oturum varken başka cihaza bağlanılamaz."));
  _mesaj(t("Sunucuya bağlanılmadan bağlantı başlatılamaz."));
}

void UygulamaKabugu::_mesaj(const QString& metin) {
  // Hides any notice already shown, so the new one replaces it.
  Bildirim::gizle(this);
  Bildirim::goster(this, metin);
}

// --- lookups

QString UygulamaKabugu::_ad(const QString& numara, const QString& varsayilan) const {
  const HesapServisi& h = _hesap();
  // The address book display name wins, then the account's device name, then the caller's default.
  if (const auto kayit = h.adresKaydi(numara); kayit && !kayit->gorunenAd().isEmpty()) return kayit->gorunenAd();
  for (const HesapCihazi& c : h.cihazlar)
    if (c.cihazNo == numara && !c.ad.isEmpty()) return c.ad;
  return varsayilan;
}

int UygulamaKabugu::_platform(const QString& numara, int varsayilan) const {
  const HesapServisi& h = _hesap();
  // Unlike _ad, the account's device list is checked before the address book; a platform of 0 or
  // less counts as unknown.
  for (const HesapCihazi& c : h.cihazlar)
    if (c.cihazNo == numara && c.platform > 0) return c.platform;
  if (const auto kayit = h.adresKaydi(numara); kayit && kayit->platform > 0) return kayit->platform;
  return varsayilan;
}

std::optional<bool> UygulamaKabugu::_cevrimici(const QString& numara) const {
  const HesapServisi& h = _hesap();
  // Online state comes from the first source that knows the number: devices, then the address
  // book, then own sessions. nullopt means unknown.
  for (const HesapCihazi& c : h.cihazlar)
    if (c.cihazNo == numara) return c.cevrimici;
  if (const auto kayit = h.adresKaydi(numara)) return kayit->cevrimici;
  for (const SonOturum& o : h.oturumlarim)
    if (o.hostCihazNo == numara) return o.cevrimici;
  return std::nullopt;
}

bool UygulamaKabugu::_favoriMi(const QString& numara) const {
  // Logged out, favourites are the local list; logged in, they are the address book entries marked
  // favourite.
  if (!_girisli()) return _yerelFavoriler.iceriyor(numara);
  const auto kayit = _hesap().adresKaydi(numara);
  return kayit && kayit->favori;
}

QStringList UygulamaKabugu::_favoriler() const {
  if (!_girisli()) return _yerelFavoriler.numaralar();
  QStringList l;
  for (const AdresKaydi& k : _hesap().adresDefteri)
    if (k.favori) l << k.cihazNo;
  return l;
}

void UygulamaKabugu::_favoriDegistir(const QString& numara) {
  // Flips the current state; the local store or the account is updated in the background.
  const bool yeni = !_favoriMi(numara);
  if (!_girisli()) {
    HataKancalari::arkaplanda(_yerelFavoriler.ayarla(numara, yeni));
    return;
  }
  QPointer<UygulamaKabugu> ben(this);
  HataKancalari::arkaplanda([](QPointer<UygulamaKabugu> ben, HesapServisi* h, QString no, bool f) -> QCoro::Task<void> {
    const std::optional<QString> hata = co_await h->favoriAyarla(no, f);
    // An error is shown only if the shell still exists.
    if (hata && ben) ben->_mesaj(*hata);
  }(ben, &_hesap(), numara, yeni));
}

QList<UygulamaKabugu::SonOge> UygulamaKabugu::sonlariBirlestir(const QList<SonOturum>& oturumlarim,
                                                                 const QList<YerelBaglanti>& yereller) {
  QList<SonOge> ogeler;
  // Account sessions come first, with an invalid request time stored as no time; local connections
  // follow.
  for (const SonOturum& o : oturumlarim)
    ogeler << SonOge{o.hostCihazNo, o.hostCihazAd, o.hostPlatform,
                     o.istekTarihi.isValid() ? std::optional<QDateTime>(o.istekTarihi) : std::nullopt};
  for (const YerelBaglanti& y : yereller) ogeler << SonOge{y.no, y.ad, y.platform, y.zaman};
  QList<SonOge> tek;
  // One entry per number: a later duplicate replaces the kept one only if it has a time and the
  // kept one has none or an earlier one, so on equal times the account entry stays.
  for (const SonOge& o : ogeler) {
    auto it = std::find_if(tek.begin(), tek.end(), [&](const SonOge& k) { return k.no == o.no; });
    if (it == tek.end()) {
      tek << o;
    } else if (o.zaman && (!it->zaman || *it->zaman < *o.zaman)) {
      *it = o;
    }
  }
  // Entries without a time sort as this fixed base time, so they come after every later-timed
  // entry.
  const QDateTime taban(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
  // Newest first; the stable sort keeps account-before-local order among equal times. Example:
  // account A at 10:00, local A at 11:00 and local B with no time give A(11:00), then B.
  std::stable_sort(tek.begin(), tek.end(),
                   [&](const SonOge& a, const SonOge& b) { return a.zaman.value_or(taban) > b.zaman.value_or(taban); });
  // At most 30 entries are kept.
  if (tek.size() > 30) tek.resize(30);
  return tek;
}

QList<UygulamaKabugu::SonOge> UygulamaKabugu::_sonlar() const {
  return sonlariBirlestir(_hesap().oturumlarim, _yerelSonlar);
}

// --- cards

QList<KartEylemi> UygulamaKabugu::_kartEylemleri(const QString& numara) {
  // Actions hold a guarded pointer, so one fired after the shell is gone does nothing.
  QPointer<UygulamaKabugu> ben(this);
  QList<KartEylemi> l;
  l << KartEylemi{t("Bağlan"), Simge::ileri, [ben, numara] { if (ben) ben->_baglan(numara); }, false};
  l << KartEylemi{t("Numarayı kopyala"), Simge::kopyala, [numara] { QGuiApplication::clipboard()->setText(numara); }, false};
  // Address book actions exist only when logged in: add when the number has no entry, otherwise
  // edit and delete.
  if (_girisli()) {
    const auto kayit = _hesap().adresKaydi(numara);
    if (!kayit) {
      l << KartEylemi{t("Adres defterine ekle"), Simge::kisiEkle,
                      [ben, numara] { if (ben) ben->_adresFormuAc({numara, std::nullopt}); }, false};
    } else {
      // Copied, so the edit action keeps the entry as it was when the card was built.
      const AdresKaydi k = *kayit;
      l << KartEylemi{t("Düzenle"), Simge::kalem, [ben, k] { if (ben) ben->_adresFormuAc({std::nullopt, k}); }, false};
      HesapServisi* h = &_hesap();
      l << KartEylemi{t("Adres defterinden sil"), Simge::cop,
                      [ben, h, id = k.id] {
                        HataKancalari::arkaplanda([](QPointer<UygulamaKabugu> ben, HesapServisi* h, qint64 id) -> QCoro::Task<void> {
                          // Deletion errors are shown only if the shell still exists.
                          const std::optional<QString> hata = co_await h->adresSil(id);
                          if (hata && ben) ben->_mesaj(*hata);
                        }(ben, h, id));
                      },
                      true};
    }
  }
  return l;
}

CihazKarti* UygulamaKabugu::_kart(const QString& numara, const QString& ad, int platform, std::optional<QString> altBilgi) {
  QPointer<UygulamaKabugu> ben(this);
  CihazKarti::Girdiler g;
  g.cihazNo = numara;
  // Name and platform go through the lookups, so account data overrides the values passed in,
  // which serve only as defaults.
  g.ad = _ad(numara, ad);
  g.platform = _platform(numara, platform);
  g.cevrimici = _cevrimici(numara);
  g.favori = _favoriMi(numara);
  Onizlemeler* o = &_goruntuleyici.onizlemeler();
  // The preview file is fetched when the card asks for it, and the card can watch the previews
  // object for changes.
  g.onizleme = [o, numara] { return o->dosya(numara); };
  g.onizlemeDegisti = o;
  g.altBilgi = std::move(altBilgi);
  // Tapping the card connects to its number, through the guarded pointer.
  g.dokunma = [ben, numara] { if (ben) ben->_baglan(numara); };
  g.favoriDegistir = [ben, numara] { if (ben) ben->_favoriDegistir(numara); };
  g.eylemler = _kartEylemleri(numara);
  return new CihazKarti(std::move(g));
}

// --- building

QWidget* UygulamaKabugu::_ustCubukKur() {
  auto* cubuk = new QWidget(_anaGorunum);
  cubuk->setObjectName(QStringLiteral("ustCubuk"));
  cubuk->setAttribute(Qt::WA_StyledBackground, true);
  cubuk->setStyleSheet(QStringLiteral("QWidget#ustCubuk { background: %1; }").arg(ZelvanoTema::renkler().yuzey.name()));
  auto* satir = new QHBoxLayout(cubuk);
  satir->setContentsMargins(28, 12, 28, 12);
  satir->setSpacing(10);
  satir->addWidget(new UrunIsareti(cubuk));
  auto* ad = new QLabel(QStringLiteral("Zelvano"), cubuk);
  ad->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(ZelvanoTema::renkler().yuzeyUstu.name()));
  satir->addWidget(ad);
  satir->addSpacing(14);

  // Number field with the connect button at its end.
  auto* alan = new QWidget(cubuk);
  alan->setMaximumWidth(520);
  auto* alanSatiri = new QHBoxLayout(alan);
  alanSatiri->setContentsMargins(0, 0, 0, 0);
  alanSatiri->setSpacing(8);
  // The number field; the draft restore below keeps typed text across rebuilt shells.
  _numaraAlani = new NumaraAlani(alan);
  _numaraAlani->setObjectName(QStringLiteral("uzakNumara"));
  _numaraAlani->setPlaceholderText(t("Uzak cihaz numarası"));
  _numaraAlani->setValidator(new NumaraSuzgeci(_numaraAlani));
  _numaraAlani->addAction(Simgeler::ikon(Simge::ekranPaylasimiCizgi, 18, QColor(ZelvanoTema::gri)), QLineEdit::LeadingPosition);
  _numaraAlani->setFixedHeight(36);
  _numaraAlani->setStyleSheet(QStringLiteral("QLineEdit { font-size: 14px; }"));
  // Restores the draft only if it was typed for these same services.
  if (NumaraTaslagi& taslak = numaraTaslagi(); taslak.sahip == &_goruntuleyici) _numaraAlani->setText(taslak.metin);
  // Every edit updates the shared draft and marks it as belonging to these services.
  connect(_numaraAlani, &QLineEdit::textChanged, this, [this](const QString& metin) {
    NumaraTaslagi& taslak = numaraTaslagi();
    taslak.sahip = &_goruntuleyici;
    taslak.metin = metin;
  });
  connect(_numaraAlani, &QLineEdit::returnPressed, this, [this] { _baglan(_numaraAlani->text()); });
  alanSatiri->addWidget(_numaraAlani, 1);
  auto* baglan = new QPushButton(t("Bağlan"), alan);
  baglan->setObjectName(QStringLiteral("baglanDugmesi"));
  baglan->setProperty("rol", "dolu");
  baglan->setIcon(Simgeler::ikon(Simge::ileri, 16, Qt::white, layoutDirection()));
  // The reversed layout direction puts the arrow icon after the text.
  baglan->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
  baglan->setFixedHeight(36);
  baglan->setCursor(Qt::PointingHandCursor);
  connect(baglan, &QPushButton::clicked, this, [this] { _baglan(_numaraAlani->text()); });
  alanSatiri->addWidget(baglan);
  satir->addWidget(alan, 1);
  satir->addStretch(0);
  satir->addSpacing(6);

  // Picking a language stores it, saves the settings and only then loads the language, all in the
  // background.
  auto* dil = new DilSecici(_ayarlar.dil, [this](std::optional<QString> secim) {
    _ayarlar.dil = secim;
    HataKancalari::arkaplanda([](Ayarlar& a, std::optional<QString> s) -> QCoro::Task<void> {
      co_await a.kaydet();
      co_await Dil::yukle(s);
    }(_ayarlar, secim));
  }, cubuk);
  satir->addWidget(dil);
  _hesapDugmesi = new HesapDugmesi(cubuk);
  _hesapDugmesi->hide();
  auto* menu = new QMenu(_hesapDugmesi);
  _hesapDugmesi->setMenu(menu);
  // The menu is rebuilt each time it opens, so its header shows the current account name.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    const HesapServisi& h = _hesap();
    const QString ad = h.oturum ? h.oturum->gorunenAd() : QString();
    QAction* baslik = menu->addAction(ad);
    QFont f = baslik->font();
    f.setBold(true);
    baslik->setFont(f);
    // The header is a disabled bold entry, so it acts as a label rather than an action.
    baslik->setEnabled(false);
    menu->addSeparator();
    menu->addAction(Simgeler::ikon(Simge::yenile, 18, QColor(ZelvanoTema::gri)), t("Bilgileri yenile"), this,
                    [this] { HataKancalari::arkaplanda(_hesap().tazele()); });
    menu->addAction(Simgeler::ikon(Simge::disAc, 18, QColor(ZelvanoTema::gri)), t("Portalı aç"), this,
                    [this] { QDesktopServices::openUrl(QUrl(_hesap().sunucu + QStringLiteral("/portal"))); });
    menu->addAction(Simgeler::ikon(Simge::giris, 18, QColor(ZelvanoTema::gri), layoutDirection()), t("Çıkış yap"), this,
                    [this] { HataKancalari::arkaplanda(_hesap().cikisYap()); });
  });
  satir->addWidget(_hesapDugmesi);
  return cubuk;
}

void UygulamaKabugu::_ustCubukYenile() {
  const HesapServisi& h = _hesap();
  // The account button shows only while a session exists, with its display name and plan.
  if (h.oturum) {
    _hesapDugmesi->ayarla(h.oturum->gorunenAd(), h.planAd);
    _hesapDugmesi->show();
  } else {
    _hesapDugmesi->hide();
  }
}

QWidget* UygulamaKabugu::_hizliDestekBilgisi() {
  const ZelvanoTema::Renkler r = ZelvanoTema::renkler();
  auto* kart = new QFrame;
  kart->setObjectName(QStringLiteral("hizliDestek"));
  kart->setProperty("rol", "kart");
  auto* satir = new QHBoxLayout(kart);
  satir->setContentsMargins(16, 14, 16, 14);
  satir->setSpacing(12);
  satir->addWidget(new SimgeGorunumu(Simge::simsek, 22, QColor(0xFFE0A800), kart), 0, Qt::AlignTop);
  auto* sutun = new QVBoxLayout;
  sutun->setSpacing(4);
  auto* baslik = new QLabel(t("Yönetici gerektirmeyen sürüm"), kart);
  baslik->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(r.yuzeyUstu.name()));
  sutun->addWidget(baslik);
  auto* metin = new QLabel(t("Bu bilgisayara şimdi destek alabilirsiniz: numarayı ve parolayı paylaşın; bağlanan kişi, siz onayladıktan sonra ekranınızı görür. Bilgisayar başında kimse yokken (giriş/kilit ekranı) bağlanmak ve onaysız erişim için tam kurulum gerekir."), kart);
  metin->setWordWrap(true);
  sutun->addWidget(metin);
  satir->addLayout(sutun, 1);
  auto* dugme = new QPushButton(t("Tam kurulumu yap"), kart);
  dugme->setObjectName(QStringLiteral("tamKurulum"));
  dugme->setProperty("rol", "cerceveli");
  // The full-install button only posts a notice.
  connect(dugme, &QPushButton::clicked, this, &UygulamaKabugu::_tamKurulumaGec);
  satir->addWidget(dugme, 0, Qt::AlignVCenter);
  return kart;
}

void UygulamaKabugu::_tamKurulumaGec() {
  // The updater's full-install switch does not exist in this build yet: only the notice.
  _mesaj(t("Tam kurulum indiriliyor; Windows yönetici izni isteyecek…"));
}

void UygulamaKabugu::_sekmeleriYenile() {
  const bool girisli = _girisli();
  const HesapServisi& h = _hesap();
  const Sayfa gorunen = _gorunenSayfa();
  QList<Sekmeler::Tanim> kayanlar;
  // Logged out: a login tab, then recents and favourites. Logged in: recents, favourites, devices
  // and address book. Each tab carries its count.
  if (!girisli) kayanlar << Sekmeler::Tanim{int(Sayfa::giris), Simge::giris, t("Oturum aç"), 0};
  kayanlar << Sekmeler::Tanim{int(Sayfa::son), Simge::saat, t("Son oturumlar"), int(_sonlar().size())};
  kayanlar << Sekmeler::Tanim{int(Sayfa::favori), Simge::yildizBos, t("Favoriler"), int(_favoriler().size())};
  if (girisli) {
    kayanlar << Sekmeler::Tanim{int(Sayfa::cihaz), Simge::cihazlar, t("Cihazlarım"), int(h.cihazlar.size())};
    kayanlar << Sekmeler::Tanim{int(Sayfa::adres), Simge::kisiler, t("Adres defteri"), int(h.adresDefteri.size())};
  }
  std::optional<std::function<void()>> yenile;
  // A refresh action is offered only when logged in and not already loading.
  if (girisli && !h.yukleniyor) yenile = [this] { HataKancalari::arkaplanda(_hesap().tazele()); };
  // A fresh bar is built each time, with settings as its separate extra tab and the visible page
  // selected.
  auto* yeni = new Sekmeler(kayanlar, yenile, Sekmeler::Tanim{int(Sayfa::ayarlar), Simge::ayarlar, t("Ayarlar"), 0},
                             int(gorunen), [this](int s) { sayfaSec(Sayfa(s)); });
  // Found by the object name given in the constructor.
  auto* yer = _kaydirma->widget()->findChild<QWidget*>(QStringLiteral("sekmeYeri"));
  if (_sekmeler) {
    // May be the bar whose tab caused this change: it goes at the next turn.
    _sekmeler->hide();
    yer->layout()->removeWidget(_sekmeler);
    _sekmeler->deleteLater();
  }
  _sekmeler = yeni;
  yer->layout()->addWidget(yeni);
}

QWidget* UygulamaKabugu::_kartSayfasi(const QList<CihazKarti*>& kartlar, const QString& bosMetin) {
  // No cards: an empty-state message instead of a grid.
  if (kartlar.isEmpty()) return new Bos(bosMetin);
  QList<QWidget*> l;
  for (CihazKarti* k : kartlar) l << k;
  return new Izgara(l);
}

QString UygulamaKabugu::_icerikImzasi() const {
  // Everything a page shows; the page is rebuilt only when this changes, so a
  // form being filled in or a menu being open survives unrelated changes.
  const HesapServisi& h = _hesap();
  QStringList p;
  // Starts with the visible page and login state, so a change in either rebuilds the page.
  p << QString::number(int(_gorunenSayfa())) << QString::number(_girisli());
  switch (_gorunenSayfa()) {
    case Sayfa::giris:
    case Sayfa::ayarlar:
      // The login and settings pages depend on nothing else.
      return p.join(QLatin1Char('|'));
    default:
      break;
  }
  for (const SonOge& o : _sonlar())
    p << o.no << o.ad << QString::number(o.platform) << gecenSure(o.zaman);
  for (const QString& f : _favoriler()) p << f;
  for (const HesapCihazi& c : h.cihazlar) p << c.cihazNo << c.ad << QString::number(c.platform) << QString::number(c.cevrimici);
  for (const AdresKaydi& k : h.adresDefteri)
    p << QString::number(k.id) << k.cihazNo << k.gorunenAd() << QString::number(k.favori) << QString::number(k.cevrimici);
  for (const SonOturum& o : h.oturumlarim) p << QString::number(o.cevrimici);
  // The host's own number matters because the device page marks that card.
  if (_host.cihazNo) p << *_host.cihazNo;
  return p.join(QLatin1Char('|'));
}

void UygulamaKabugu::_icerikYenile() {
  const QString imza = _icerikImzasi();
  // Same signature and a page already present: keep it as it is.
  if (_icerik && imza == _sonImza) return;
  _sonImza = imza;
  const HesapServisi& h = _hesap();
  QWidget* yeni = nullptr;
  switch (_gorunenSayfa()) {
    case Sayfa::giris: {
      QPointer<UygulamaKabugu> ben(this);
      // The login panel reports success through a guarded pointer; _girisYapildi then switches to
      // devices.
      auto* panel = new GirisPaneli(_hesapServisi, [ben] { if (ben) ben->_girisYapildi(); });
      auto* sarmal = new QWidget;
      auto* d = new QVBoxLayout(sarmal);
      d->setContentsMargins(0, 8, 0, 8);
      auto* ortala = new QHBoxLayout;
      ortala->addStretch(1);
      // Stretch 1000 against 1 on each side gives the panel nearly all the width; the side
      // stretches get only what it leaves.
      ortala->addWidget(panel, 1000);
      ortala->addStretch(1);
      d->addLayout(ortala);
      yeni = new KalanAlandaOrtala(_kaydirma, sarmal);
      break;
    }
    case Sayfa::son: {
      QList<CihazKarti*> kartlar;
      for (const SonOge& o : _sonlar()) kartlar << _kart(o.no, o.ad, o.platform, gecenSure(o.zaman));
      yeni = _kartSayfasi(kartlar, t("Henüz bir cihaza bağlanmadınız. Üstteki alana karşı tarafın numarasını yazın."));
      break;
    }
    case Sayfa::favori: {
      QList<CihazKarti*> kartlar;
      for (const QString& no : _favoriler()) kartlar << _kart(no);
      yeni = _kartSayfasi(kartlar, t("Kartlardaki yıldıza basarak cihazları favorilere ekleyin."));
      break;
    }
    case Sayfa::cihaz: {
      QList<CihazKarti*> kartlar;
      for (const HesapCihazi& c : h.cihazlar) {
        // The host's own device gets a card built only from its own fields, with none of the
        // callbacks or actions the other cards get.
        if (_host.cihazNo && c.cihazNo == *_host.cihazNo) {
          CihazKarti::Girdiler g;
          g.cihazNo = c.cihazNo;
          g.ad = c.ad;
          g.platform = c.platform;
          g.cevrimici = c.cevrimici;
          g.altBilgi = t("Bu cihaz");
          kartlar << new CihazKarti(std::move(g));
        } else {
          kartlar << _kart(c.cihazNo, c.ad, c.platform);
        }
      }
      yeni = _kartSayfasi(kartlar, t("Hesabınıza bağlı cihaz yok. Portalda \"Cihaz ekle\" ile ekleyin."));
      break;
    }
    case Sayfa::adres: {
      // Until the address book screen exists: its entries as cards.
      QList<CihazKarti*> kartlar;
      for (const AdresKaydi& k : h.adresDefteri) kartlar << _kart(k.cihazNo, k.gorunenAd(), k.platform);
      yeni = _kartSayfasi(kartlar, t("Adres defteriniz boş"));
      break;
    }
    case Sayfa::ayarlar: {
      // Until the settings tab exists: the language and the version.
      auto* kart = new QFrame;
      kart->setProperty("rol", "kart");
      kart->setMaximumWidth(560);
      auto* d = new QVBoxLayout(kart);
      d->setContentsMargins(18, 14, 18, 14);
      d->setSpacing(10);
      auto* satir = new QHBoxLayout;
      auto* etiket = new QLabel(t("Dil"), kart);
      etiket->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(ZelvanoTema::renkler().yuzeyUstu.name()));
      satir->addWidget(etiket);
      satir->addStretch(1);
      satir->addWidget(new DilSecici(_ayarlar.dil, [this](std::optional<QString> secim) {
        _ayarlar.dil = secim;
        HataKancalari::arkaplanda([](Ayarlar& a, std::optional<QString> s) -> QCoro::Task<void> {
          co_await a.kaydet();
          co_await Dil::yukle(s);
        }(_ayarlar, secim));
      }, kart));
      d->addLayout(satir);
      // The version text comes from the ZELVANO_SURUM macro.
      auto* surum = new QLabel(t("Sürüm {0}", {QStringLiteral(ZELVANO_SURUM)}), kart);
      surum->setStyleSheet(QStringLiteral("font-size: 12px; color: #8391a2;"));
      d->addWidget(surum);
      yeni = kart;
      break;
    }
  }
  // Pages without an object name get a common one.
  yeni->setObjectName(yeni->objectName().isEmpty() ? QStringLiteral("sayfaIcerigi") : yeni->objectName());
  auto* yer = _kaydirma->widget()->findChild<QWidget*>(QStringLiteral("icerikYeri"));
  // The old page is hidden and detached now, and deleted at the next turn of the event loop.
  if (_icerik) {
    _icerik->hide();
    yer->layout()->removeWidget(_icerik);
    _icerik->deleteLater();
  }
  _icerik = yeni;
  yer->layout()->addWidget(yeni);
}

void UygulamaKabugu::yenile() {
  // A recents counter bump means the file changed: read it again.
  if (_basladi && _goruntuleyici.sonlarDegisti != _sonSonlarSayaci) {
    _sonSonlarSayaci = _goruntuleyici.sonlarDegisti;
    _yerelSonuYukle();
  }
  // Viewer layer and title first, then the top bar, the tabs, the error line and finally the page.
  _pencereDuzeni();
  _ustCubukYenile();
  _sekmeleriYenile();
  const HesapServisi& h = _hesap();
  // The account error is shown only while logged in and only when it is non-empty.
  const bool hataVar = _girisli() && h.hata && !h.hata->isEmpty();
  _hataEtiketi->setVisible(hataVar);
  if (hataVar) _hataEtiketi->setText(*h.hata);
  _icerikYenile();
}

// --- viewer layer

void UygulamaKabugu::goruntuleyiciSec(bool secili) {
  _goruntuleyiciSecili = secili;
  _pencereDuzeni();
}

void UygulamaKabugu::_pencereDuzeni() {
  GoruntuleyiciServisi* g = _goruntuleyici.goruntuleyici.get();
  // A different viewer, or the remembered one was destroyed. A destroyed viewer makes the guarded
  // pointer read null like g, so the flag catches that case.
  if (g != _sonGoruntuleyici.data() || (!g && _sonGoruntuleyiciVardi)) {
    _sonGoruntuleyici = g;
    _sonGoruntuleyiciVardi = g != nullptr;
    // A new viewer is selected by default; losing it deselects.
    _goruntuleyiciSecili = g != nullptr;
    // The old screen is removed and deleted later, before any new one is made.
    if (_goruntuleyiciEkrani) {
      _goruntuleyiciEkrani->hide();
      _goruntuleyiciKatmani->layout()->removeWidget(_goruntuleyiciEkrani);
      _goruntuleyiciEkrani->deleteLater();
      _goruntuleyiciEkrani = nullptr;
    }
    if (g) {
      _goruntuleyiciEkrani = new GoruntuleyiciEkrani(_goruntuleyici, *g, _goruntuleyiciKatmani);
      _goruntuleyiciKatmani->layout()->addWidget(_goruntuleyiciEkrani);
      // Later changes of the viewer, such as full screen, run this again.
      connect(g, &GoruntuleyiciServisi::degisti, this, &UygulamaKabugu::_pencereDuzeni);
    }
  }
  const bool tamEkran = g && g->tamEkran;
  // The tab strip shows while a viewer exists, except in full screen.
  _sekmeSeridi->setVisible(g && !tamEkran);
  // Full screen forces the viewer layer even when its tab is not selected.
  const bool goruntuleyici = g && (_goruntuleyiciSecili || tamEkran);
  if (g) {
    const QString ad = _ad(g->cihazNo);
    // The tab shows the looked-up name, or the formatted number when no name is known.
    _sekmeSeridi->ayarla(ad.isEmpty() ? numaraBicimi(g->cihazNo) : ad, goruntuleyici);
  }
  QWidget* katman = goruntuleyici ? _goruntuleyiciKatmani : _anaGorunum;
  // Focus moves only on an actual switch, so a refresh does not take it away.
  if (_katmanlar->currentWidget() != katman) {
    _katmanlar->setCurrentWidget(katman);
    // The shown layer takes the keyboard (the viewer's own fields may take it from there).
    if (goruntuleyici && _goruntuleyiciEkrani) _goruntuleyiciEkrani->setFocus(Qt::OtherFocusReason);
  }
  // The window's title names the remote device while its picture is shown.
  QWidget* w = window();
  // Only when the shell sits inside another window; the title is written only if it differs.
  if (w && w != this) {
    const QString baslik = goruntuleyici ? QStringLiteral("Zelvano — ") + numaraBicimi(g->cihazNo) : QStringLiteral("Zelvano");
    if (w->windowTitle() != baslik) w->setWindowTitle(baslik);
  }
}
