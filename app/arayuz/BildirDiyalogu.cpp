/*
 * Builds the report-abuse dialog and the two coroutines that drive it. The dialog offers one radio
 * choice per category, a description that _sinirla holds to enFazlaKarakter, and accept and reject
 * buttons; kategori and aciklama read the answers. bildirDiyalogu opens it without blocking,
 * awaits finished, and copies the answers before scheduling deletion. Only on acceptance does it
 * send the report through the host and show the reply as a notice. kesVeBildir ends the active
 * session, waits for strip mode to end, then runs bildirDiyalogu, with the host's report marker
 * set for the whole sequence.
 */
#include "arayuz/BildirDiyalogu.h"

#include "arayuz/Bildirim.h"
#include "arayuz/Kutu.h"
#include "platform/PencereBoyutu.h"
#include "dil/Dil.h"
#include "host/HostServisi.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <qcorosignal.h>
#include <qcorotimer.h>

#include <chrono>

// The numbers are the values sent, not positions: 9 for the last choice leaves a gap after 3. They
// are also the QButtonGroup ids.
std::vector<std::pair<int, QString>> BildirDiyalogu::kategoriler() {
  return {{1, t("Dolandırıcılık (banka, polis, kargo vb. gibi davrandı; para/bilgi istedi)")},
          {2, t("İzin vermediğim işlem yaptı")},
          {3, t("Taciz, tehdit veya uygunsuz davranış")},
          {9, t("Diğer")}};
}

BildirDiyalogu::BildirDiyalogu(const QString& ad, QWidget* ust) : QDialog(ust) {
  setObjectName(QStringLiteral("bildirDiyalogu"));
  setWindowTitle(t("Kötüye kullanımı bildir"));
  setModal(true);
  setFixedWidth(440);
  const TemaRenkleri r = temaRenkleri();
  auto* dikey = new QVBoxLayout(this);
  dikey->setContentsMargins(22, 20, 22, 16);
  dikey->setSpacing(10);

  auto* baslik = new QLabel(t("Kötüye kullanımı bildir"), this);
  baslik->setObjectName(QStringLiteral("bildirBasligi"));
  yaziStili(baslik, 17, 700, r.baslik);
  dikey->addWidget(baslik);
  auto* satir = new QLabel(_yonlu(t("{0} hakkında {1} ekibine bildirim gönderilecek.", {ad, QStringLiteral("Zelvano")})), this);
  satir->setObjectName(QStringLiteral("bildirSatiri"));
  satir->setTextFormat(Qt::PlainText);
  satir->setWordWrap(true);
  yaziStili(satir, 13, 400, r.govde);
  dikey->addWidget(satir);

  _grup = new QButtonGroup(this);
  auto* secimler = new QVBoxLayout;
  secimler->setSpacing(2);
  for (const auto& [deger, etiket] : kategoriler()) {
    // The label wraps beside the button: the longest category does not fit one line in every language.
    auto* s = new QRadioButton(this);
    // The category value is stored on each button and also used as its group id, so checkedId
    // returns it directly.
    s->setProperty("kategori", deger);
    s->setAccessibleName(etiket);
    s->setStyleSheet(QStringLiteral("QRadioButton { padding: 2px 0; }"));
    auto* yazi = new QLabel(etiket, this);
    yazi->setTextFormat(Qt::PlainText);
    yazi->setWordWrap(true);
    yazi->setCursor(Qt::PointingHandCursor);
    yaziStili(yazi, 13, 400, r.govde);
    // The dialog filters each label's events, so eventFilter can turn a click on the text into a
    // click on its button.
    yazi->installEventFilter(this);
    auto* satir = new QHBoxLayout;
    satir->setSpacing(6);
    satir->addWidget(s, 0, Qt::AlignTop);
    satir->addWidget(yazi, 1);
    _grup->addButton(s, deger);
    _secenekler << s;
    _etiketler << yazi;
    secimler->addLayout(satir);
  }
  // Checking the first choice means kategori() has a checked id from the start.
  _secenekler.first()->setChecked(true);
  dikey->addLayout(secimler);

  _aciklama = new QPlainTextEdit(this);
  _aciklama->setObjectName(QStringLiteral("bildirAciklamasi"));
  _aciklama->setPlaceholderText(t("Ne oldu? (isteğe bağlı)"));
  // Four lines of the editor's own font plus 16 pixels for its frame and margins.
  const int satirYuksekligi = _aciklama->fontMetrics().lineSpacing();
  _aciklama->setFixedHeight(satirYuksekligi * 4 + 16);
  dikey->addWidget(_aciklama);
  _sayac = new QLabel(this);
  _sayac->setObjectName(QStringLiteral("bildirSayaci"));
  _sayac->setAlignment(Qt::AlignTrailing);
  yaziStili(_sayac, 11, 400, r.gri);
  dikey->addWidget(_sayac);
  connect(_aciklama, &QPlainTextEdit::textChanged, this, &BildirDiyalogu::_sinirla);
  // The first call makes the counter read 0 / 1000 before anything is typed.
  _sinirla();

  auto* tavsiye = new QLabel(
      t("Para gönderdiyseniz veya banka bilgilerinizi paylaştıysanız hemen bankanızı arayın ve en yakın emniyet birimine başvurun."),
      this);
  tavsiye->setObjectName(QStringLiteral("bildirTavsiyesi"));
  tavsiye->setWordWrap(true);
  yaziStili(tavsiye, 11, 400, r.gri);
  dikey->addWidget(tavsiye);

  auto* dugmeler = new QHBoxLayout;
  dugmeler->addStretch(1);
  _vazgec = new QPushButton(t("Vazgeç"), this);
  _vazgec->setObjectName(QStringLiteral("vazgec"));
  _bildir = new QPushButton(t("Bildir"), this);
  _bildir->setObjectName(QStringLiteral("bildir"));
  _bildir->setDefault(true);
  _bildir->setStyleSheet(QStringLiteral("QPushButton { background: #f1556c; color: white; border: none; border-radius: 4px;"
                                        " padding: 0 14px; min-height: 30px; font-weight: 600; }"
                                        " QPushButton:hover { background: #d94a60; }"));
  dugmeler->addWidget(_vazgec);
  dugmeler->addWidget(_bildir);
  dikey->addLayout(dugmeler);
  connect(_vazgec, &QPushButton::clicked, this, &QDialog::reject);
  connect(_bildir, &QPushButton::clicked, this, &QDialog::accept);
}

void BildirDiyalogu::_sinirla() {
  const QString metin = _aciklama->toPlainText();
  if (metin.size() > enFazlaKarakter) {
    // Typing or pasting past the limit keeps the first 1,000 characters.
    const QSignalBlocker engel(_aciklama);
    _aciklama->setPlainText(metin.left(enFazlaKarakter));
    // Replacing the whole text moves the caret, so it is put back at the end where typing
    // continues.
    _aciklama->moveCursor(QTextCursor::End);
  }
  _sayac->setText(QStringLiteral("%1 / %2").arg(_aciklama->toPlainText().size()).arg(enFazlaKarakter));
}

bool BildirDiyalogu::eventFilter(QObject* o, QEvent* e) {
  // A click on a choice's text chooses it, as it would on a radio button's own text.
  if (e->type() == QEvent::MouseButtonRelease) {
    // indexOf gives -1 for any object that is not one of the choice labels, including when the
    // cast yields null, so other events are ignored.
    const int i = _etiketler.indexOf(qobject_cast<QLabel*>(o));
    if (i >= 0) _secenekler[i]->click();
  }
  // The event is always passed on, so the label otherwise behaves normally.
  return QDialog::eventFilter(o, e);
}

// If nothing is checked, checkedId is -1 and the result falls back to category 1.
int BildirDiyalogu::kategori() const { return _grup->checkedId() > 0 ? _grup->checkedId() : 1; }

// Trimming happens before the cut, so surrounding whitespace uses none of the 1,000 characters.
QString BildirDiyalogu::aciklama() const { return _aciklama->toPlainText().trimmed().left(enFazlaKarakter); }

QCoro::Task<void> bildirDiyalogu(QPointer<QWidget> baglam, HostServisi* host, QString oturum, QString ad) {
  // The dialog is parented to the context's top-level window so it is modal over it; with no
  // context it opens with no parent.
  QPointer<BildirDiyalogu> d = new BildirDiyalogu(ad, baglam ? baglam->window() : nullptr);
  // The dialog must survive closing so its answers can still be read after finished. It is removed
  // explicitly with deleteLater once they are copied.
  d->setAttribute(Qt::WA_DeleteOnClose, false);
  d->open();
  d->raise();
  d->activateWindow();
  // open() returns at once, and the coroutine resumes with the result code when finished is
  // emitted.
  const int sonuc = co_await qCoro(d.data(), &QDialog::finished);
  // If the dialog was destroyed while waiting, for example together with its parent window,
  // nothing is read or sent.
  if (!d) co_return;
  const int kategori = d->kategori();
  const QString aciklama = d->aciklama();
  // The answers are copied first; deleteLater frees the dialog only after control returns to the
  // event loop.
  d->deleteLater();
  if (sonuc != QDialog::Accepted) co_return;
  const std::pair<bool, QString> yanit = co_await host->kotuyeKullanimBildir(oturum, kategori, aciklama);
  // The reply text is shown whether or not the report succeeded; the success flag is not read
  // here.
  if (baglam) Bildirim::goster(baglam, yanit.second, 8000);
}

QCoro::Task<void> kesVeBildir(HostServisi* host, QPointer<QWidget> baglam) {
  // Marker object: the constructor calls bildirimBasladi and the destructor calls bildirimBitti
  // when the coroutine frame ends, on every exit path.
  struct Isaret {
    explicit Isaret(HostServisi* h) : h(h) { h->bildirimBasladi(); }
    ~Isaret() { h->bildirimBitti(); }
    HostServisi* h;
  };
  Isaret isaret(host);  // no braces: GCC 12 mishandles them in coroutines
  // The session id and viewer name are read before oturumuBitir runs; with no active session both
  // are empty.
  const QString oturum = host->aktifOturum ? host->aktifOturum->oturum : QString();
  const QString ad = host->aktifOturum ? host->aktifOturum->istemciAdi : QString();
  co_await host->oturumuBitir();
  // Leaving the strip gives the main window a new native window a turn or two later; a dialog
  // opened before that would belong to the strip's old one, and the window manager would put the
  // returning main window over it.
  const auto adim = std::chrono::milliseconds(20);
  // Polls every 20 ms while strip mode is on, at most 100 times, so the wait is capped at about
  // two seconds.
  for (int i = 0; i < 100 && PencereBoyutu::seritKipi; ++i) co_await QCoro::sleepFor(adim);
  // The dialog is skipped if the context widget went away during the waits.
  if (baglam) co_await bildirDiyalogu(baglam, host, oturum, ad);
}
