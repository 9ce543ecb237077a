/*
 * Implements the per-window notice as one lazily created QLabel, found by object name among the
 * window's direct children. etiketi finds or creates it along with a Yerlestirici child that owns
 * its hide timer and follows window resizes. goster, gizle and gorunen all reach it through the
 * given widget's window, so every widget of that window shares the same notice.
 */
#include "arayuz/Bildirim.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const char* const ad = "kabukBildirimi";

// Keeps the notice at the bottom centre when the window is resized.
class Yerlestirici : public QObject {
 public:
  // The helper is parented to the label, so it is destroyed with it. It filters events of the
  // label's parent, which is the window.
  Yerlestirici(QLabel* etiket) : QObject(etiket), _etiket(etiket) { etiket->parentWidget()->installEventFilter(this); }
  void yerlestir() {
    QWidget* p = _etiket->parentWidget();
    // The width is at most 340, less on narrow windows to keep 12 pixels free on each side: a
    // 300-wide window gives 276.
    const int genislik = qMin(340, p->width() - 24);
    const int yukseklik = _etiket->heightForWidth(genislik);
    // Centred horizontally, 24 pixels above the bottom edge, with the height the wrapped text
    // needs at that width.
    _etiket->setGeometry((p->width() - genislik) / 2, p->height() - yukseklik - 24, genislik, yukseklik);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    // Hidden notices are not moved, since goster positions the label again before showing it.
    if (e->type() == QEvent::Resize && _etiket->isVisible()) yerlestir();
    return QObject::eventFilter(o, e);
  }
  QTimer zaman;

 private:
  QLabel* _etiket;
};

QLabel* etiketi(QWidget* kaynak, bool olustur) {
  if (!kaynak) return nullptr;
  QWidget* pencere = kaynak->window();
  auto* etiket = pencere->findChild<QLabel*>(QString::fromLatin1(ad), Qt::FindDirectChildrenOnly);
  // With olustur false a missing label is not created, so gizle and gorunen never add widgets.
  if (etiket || !olustur) return etiket;
  etiket = new QLabel(pencere);
  etiket->setObjectName(QString::fromLatin1(ad));
  etiket->setWordWrap(true);
  etiket->setTextFormat(Qt::PlainText);
  etiket->setStyleSheet(QStringLiteral("QLabel#kabukBildirimi { background: #313a46; color: white; font-size: 13px;"
                                       " border-radius: 4px; padding: 12px 16px; }"));
  etiket->hide();
  auto* y = new Yerlestirici(etiket);
  y->setObjectName(QStringLiteral("yerlestirici"));
  y->zaman.setSingleShot(true);
  // The timer is single-shot and each goster restarts it, so only the latest notice's duration
  // counts.
  QObject::connect(&y->zaman, &QTimer::timeout, etiket, &QWidget::hide);
  return etiket;
}

}  // namespace

namespace Bildirim {

void goster(QWidget* kaynak, const QString& metin, int ms) {
  QLabel* etiket = etiketi(kaynak, true);
  if (!etiket) return;
  auto* y = static_cast<Yerlestirici*>(etiket->findChild<QObject*>(QStringLiteral("yerlestirici")));
  // Hiding and then showing again replaces any notice already on screen.
  etiket->hide();
  etiket->setText(metin);
  y->yerlestir();
  etiket->show();
  etiket->raise();
  // A negative ms selects varsayilanSureMs, read at call time, so a changed value applies to later
  // calls.
  y->zaman.start(ms < 0 ? varsayilanSureMs : ms);
}

void gizle(QWidget* kaynak) {
  if (QLabel* etiket = etiketi(kaynak, false)) etiket->hide();
}

QLabel* gorunen(QWidget* kaynak) {
  QLabel* etiket = etiketi(kaynak, false);
  return etiket && !etiket->isHidden() ? etiket : nullptr;
}

}  // namespace Bildirim
