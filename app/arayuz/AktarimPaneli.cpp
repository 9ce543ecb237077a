/*
 * Each change of the bound sender reaches _yenile, which reads the sender afresh. It refills the
 * labels and stores the two progress fractions and the many-files flag that paintEvent reads. It
 * then fixes the panel's own height to its laid-out content and emits yerlesimDegisti only when
 * visibility or height moved. The outcome view is entered only on the step from running to idle.
 * It is tracked with _calisiyordu and cleared by the single-shot timer or the close button through
 * sonucuKapat.
 */
#include "arayuz/AktarimPaneli.h"

#include "arayuz/GoruntuleyiciParcalari.h"
#include "arayuz/ZelvanoTema.h"
#include "dil/Dil.h"
#include "goruntuleyici/DosyaGonderimi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Sizes follow the current language's locale with one decimal and 1024-based units, so labels
// change format when the language does.
QString boyutMetni(qint64 bayt) {
  return Dil::locale().formattedDataSize(bayt, 1, QLocale::DataSizeTraditionalFormat);
}

// Plain text keeps file names from being read as markup; colour, size and weight come from one
// stylesheet string.
QLabel* etiket(int piksel, int kalinlik, const QColor& renk, QWidget* ust) {
  auto* l = new QLabel(ust);
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,%4); font-size: %5px; font-weight: %6; background: transparent;")
                       .arg(renk.red())
                       .arg(renk.green())
                       .arg(renk.blue())
                       .arg(renk.alpha())
                       .arg(piksel)
                       .arg(kalinlik));
  return l;
}

}  // namespace

AktarimPaneli::AktarimPaneli(QWidget* ust) : QFrame(ust) {
  setObjectName(QStringLiteral("aktarimPaneli"));
  setFixedWidth(genislik);
  // A click between its pieces would otherwise fall through to the remote computer.
  setAttribute(Qt::WA_NoMousePropagation, true);
  // With tracking on, plain hover moves also reach mouseMoveEvent, which accepts them.
  setMouseTracking(true);

  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(12, 10, 10, 10);
  dikey->setSpacing(6);

  auto* ust_ = new QHBoxLayout;
  ust_->setSpacing(8);
  _simge = new SimgeAlani(28, this);
  _ad = etiket(13, 600, KoyuKatman::yazi, this);
  _ad->setObjectName(QStringLiteral("aktarimAdi"));
  _iptal = new CubukDugmesi(Simge::kapat, QString(), t("Gönderimi iptal et"), this);
  _iptal->setObjectName(QStringLiteral("aktarimIptal"));
  ust_->addWidget(_simge, 0, Qt::AlignVCenter);
  ust_->addWidget(_ad, 1, Qt::AlignVCenter);
  ust_->addWidget(_iptal, 0, Qt::AlignVCenter);
  dikey->addLayout(ust_);

  _cubuk = new QWidget(this);
  _cubuk->setObjectName(QStringLiteral("aktarimCubugu"));
  _cubuk->setFixedHeight(10);
  // The bars are painted by the panel itself over this child's rectangle, so the child only
  // reserves room and lets clicks pass to the panel.
  _cubuk->setAttribute(Qt::WA_TransparentForMouseEvents);
  dikey->addWidget(_cubuk);

  auto* alt = new QHBoxLayout;
  alt->setSpacing(8);
  _ayrinti = etiket(12, 400, KoyuKatman::soluk, this);
  _ayrinti->setObjectName(QStringLiteral("aktarimAyrintisi"));
  _ayrinti->setWordWrap(true);
  _toplam = etiket(12, 400, KoyuKatman::soluk, this);
  _toplam->setObjectName(QStringLiteral("aktarimToplami"));
  _toplam->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  alt->addWidget(_ayrinti, 1);
  alt->addWidget(_toplam);
  dikey->addLayout(alt);

  auto* sira = new QHBoxLayout;
  _sira = etiket(12, 600, KoyuKatman::yazi, this);
  _sira->setObjectName(QStringLiteral("aktarimSirasi"));
  auto* hepsi = new QPushButton(t("Tümünü iptal et"), this);
  hepsi->setObjectName(QStringLiteral("aktarimHepsiniIptal"));
  hepsi->setCursor(Qt::PointingHandCursor);
  hepsi->setFocusPolicy(Qt::NoFocus);
  hepsi->setFlat(true);
  hepsi->setStyleSheet(QStringLiteral("QPushButton { color: #f1556c; background: transparent; border: none;"
                                      " font-size: 12px; font-weight: 600; padding: 2px 4px; }"
                                      " QPushButton:hover { text-decoration: underline; }"));
  _hepsiniIptal = hepsi;
  sira->addWidget(_sira, 1);
  sira->addWidget(_hepsiniIptal);
  dikey->addLayout(sira);

  // One button does two jobs: while files go it cancels the current one, and once idle it
  // dismisses the outcome.
  connect(_iptal, &QAbstractButton::clicked, this, [this] {
    if (_gonderim && !_gonderim->bosta())
      _gonderim->iptalEt();
    else
      sonucuKapat();
  });
  connect(_hepsiniIptal, &QAbstractButton::clicked, this, [this] {
    if (_gonderim) _gonderim->hepsiniIptalEt();
  });
  // One shot per outcome; _yenile restarts it each time a new outcome appears.
  _sonucZamanlayici.setSingleShot(true);
  connect(&_sonucZamanlayici, &QTimer::timeout, this, &AktarimPaneli::sonucuKapat);
  _yenile();
}

// Signals of the previous sender are cut first, so its later changes no longer refresh this panel.
// Resetting _calisiyordu means an idle new sender shows no outcome it did not produce here.
void AktarimPaneli::bagla(DosyaGonderimi* gonderim) {
  if (_gonderim) disconnect(_gonderim.data(), nullptr, this, nullptr);
  _gonderim = gonderim;
  _calisiyordu = false;
  _sonucGorunur = false;
  if (gonderim) connect(gonderim, &DosyaGonderimi::degisti, this, &AktarimPaneli::_yenile);
  _yenile();
}

// _gonderim is a QPointer, so a deleted sender reads as null and nothing is shown.
bool AktarimPaneli::gosterilmeli() const { return _gonderim && (!_gonderim->bosta() || _sonucGorunur); }

// The timer stops even when no outcome shows, so a close by hand is not followed by a second close
// from an old timeout.
void AktarimPaneli::sonucuKapat() {
  _sonucZamanlayici.stop();
  if (!_sonucGorunur) return;
  _sonucGorunur = false;
  _yenile();
}

void AktarimPaneli::_yenile() {
  const int onceYukseklik = height();
  DosyaGonderimi* g = _gonderim;
  const bool calisiyor = g && !g->bosta();
  if (calisiyor) {
    _sonucGorunur = false;
    _sonucZamanlayici.stop();
    // Between two files the next one waiting is the one shown.
    const DosyaGonderimi::Dosya& d = g->suanki() ? *g->suanki() : g->sirada().front();
    _simge->simgeAyarla(Simge::dosyaGonder, QColor(ZelvanoTema::marka));
    // 100 pixels of the fixed width are left for the icon and the cancel button; the full name
    // stays in the tooltip.
    _ad->setText(_ad->fontMetrics().elidedText(d.ad, Qt::ElideMiddle, genislik - 100));
    _ad->setToolTip(d.ad);
    // Example: 3 MB sent of 12 MB gives 0.25; a zero-byte file shows 0 instead of dividing by
    // zero.
    _ilerleme = d.boyut > 0 ? std::clamp(double(d.gonderilen) / double(d.boyut), 0.0, 1.0) : 0.0;
    _ayrinti->setText(boyutMetni(d.gonderilen) + QStringLiteral(" / ") + boyutMetni(d.boyut));
    // Finished, current and waiting together make the batch; more than one file brings in the
    // total line and the second bar.
    const size_t adet = g->bitenler().size() + (g->suanki() ? 1 : 0) + g->sirada().size();
    _cokDosya = adet > 1;
    const qint64 toplam = g->toplamBayt();
    _toplamIlerleme = toplam > 0 ? std::clamp(double(g->gonderilenBayt()) / double(toplam), 0.0, 1.0) : 0.0;
    _toplam->setText(t("Toplam {0} / {1}", {boyutMetni(g->gonderilenBayt()), boyutMetni(toplam)}));
    _toplam->setVisible(_cokDosya);
    // When no file is current, the queue's front is already the one shown, so it is not counted:
    // no current file and 3 waiting reads as 2 in the queue.
    const int bekleyen = int(g->sirada().size()) - (g->suanki() ? 0 : 1);
    _sira->setText(t("{0} dosya sırada", {bekleyen}));
    _sira->setVisible(bekleyen > 0);
    _hepsiniIptal->setVisible(bekleyen > 0);
    _iptal->setToolTip(t("Gönderimi iptal et"));
    _cubuk->setVisible(true);
  } else if (_calisiyordu && g) {
    // The queue is done: what came of it stays for a moment.
    int gonderilen = 0, basarisiz = 0;
    // Only the last sent and the last failed file are kept; cancelled files count toward neither.
    const DosyaGonderimi::Dosya* sonGiden = nullptr;
    const DosyaGonderimi::Dosya* sonHata = nullptr;
    for (const DosyaGonderimi::Dosya& d : g->bitenler()) {
      if (d.durum == DosyaGonderimi::Durum::gonderildi) {
        ++gonderilen;
        sonGiden = &d;
      } else if (d.durum == DosyaGonderimi::Durum::basarisiz) {
        ++basarisiz;
        sonHata = &d;
      }
    }
    _sonucGorunur = gonderilen + basarisiz > 0;  // all cancelled: nothing to tell
    // Any failure outranks successes: the last failed file is shown with its message even if
    // others went through.
    if (sonHata) {
      _simge->simgeAyarla(Simge::uyariCizgi, QColor(ZelvanoTema::kehribar));
      _ad->setText(_ad->fontMetrics().elidedText(sonHata->ad, Qt::ElideMiddle, genislik - 100));
      _ad->setToolTip(sonHata->ad);
      _ayrinti->setText(sonHata->mesaj);
    } else if (sonGiden) {
      _simge->simgeAyarla(Simge::onayDairesiCizgi, QColor(ZelvanoTema::yesil));
      // A single sent file is named; several are counted instead.
      const QString ad = gonderilen == 1 ? sonGiden->ad : t("{0} dosya gönderildi", {gonderilen});
      _ad->setText(_ad->fontMetrics().elidedText(ad, Qt::ElideMiddle, genislik - 100));
      _ad->setToolTip(ad);
      _ayrinti->setText(t("Gönderildi") + QStringLiteral(" · ") + boyutMetni(g->gonderilenBayt()));
    }
    _iptal->setToolTip(t("Kapat"));
    _cubuk->setVisible(false);
    _toplam->setVisible(false);
    _sira->setVisible(false);
    _hepsiniIptal->setVisible(false);
    // The outcome stays sonucMs, then the timer calls sonucuKapat, which clears it and refreshes
    // again.
    if (_sonucGorunur) _sonucZamanlayici.start(sonucMs);
  }
  // Recorded after both branches, so the outcome branch runs only on the call where the queue
  // stops; later idle calls leave the labels as they are.
  _calisiyordu = calisiyor;
  // Activated now so the new texts and hidden rows count in the height measured next.
  layout()->activate();
  // The word-wrapped detail label makes height depend on width, so it is asked at the fixed width;
  // without that the size hint is used.
  const int yukseklik = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(genislik) : -1;
  setFixedHeight(yukseklik > 0 ? yukseklik : layout()->sizeHint().height());
  const bool goster = gosterilmeli();
  // Only a change of visibility or height makes the screen lay the panel out again.
  if (goster != _gosteriyordu || height() != onceYukseklik) {
    _gosteriyordu = goster;
    emit yerlesimDegisti();
  }
  update();
}

// _cubuk is a direct child, so its geometry is already in the panel's coordinates.
QRectF AktarimPaneli::_cubukAlani() const { return QRectF(_cubuk->geometry()); }

void AktarimPaneli::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(KoyuKatman::kenar, 1));
  p.setBrush(KoyuKatman::arka);
  // The half-pixel inset puts the 1-pixel border on whole pixels so it is drawn sharp.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  if (_cubuk->isHidden()) return;
  // The file's bar, and under it a thinner one for the whole batch.
  const QRectF alan = _cubukAlani();
  // The track is drawn first, then the fill. A fill is never narrower than its height, so small
  // progress still shows as a round dot: with a 298-pixel track, 1% would be about 3 pixels and
  // becomes 5 on the 5-pixel bar.
  const auto cubuk = [&](QRectF r, double oran, const QColor& renk) {
    p.setPen(Qt::NoPen);
    p.setBrush(KoyuKatman::arkaVurgu);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (oran <= 0) return;
    QRectF dolu = r;
    dolu.setWidth(std::max(r.height(), r.width() * oran));
    // In right-to-left layouts the fill grows from the right edge.
    if (layoutDirection() == Qt::RightToLeft) dolu.moveRight(r.right());
    p.setBrush(renk);
    p.drawRoundedRect(dolu, r.height() / 2, r.height() / 2);
  };
  // Both bars fit the 10-pixel strip: the file bar in the top 5 pixels and the batch bar in the
  // bottom 3. A single file gets one 6-pixel bar 2 pixels down.
  if (_cokDosya) {
    cubuk(QRectF(alan.left(), alan.top(), alan.width(), 5), _ilerleme, QColor(ZelvanoTema::marka));
    cubuk(QRectF(alan.left(), alan.top() + 7, alan.width(), 3), _toplamIlerleme, QColor(255, 255, 255, 150));
  } else {
    cubuk(QRectF(alan.left(), alan.top() + 2, alan.width(), 6), _ilerleme, QColor(ZelvanoTema::marka));
  }
}

// Every pointer event ends here: none goes on to the picture beneath.
void AktarimPaneli::mousePressEvent(QMouseEvent* e) { e->accept(); }
void AktarimPaneli::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void AktarimPaneli::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
// Moves are accepted too, so hovering over the panel does not reach the picture.
void AktarimPaneli::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void AktarimPaneli::wheelEvent(QWheelEvent* e) { e->accept(); }
