#pragma once
// A remote device as a picture card, the card actions, and the helpers that
// give a device number its colour and a past moment its short relative text.
#include "arayuz/Simgeler.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class Onizlemeler;
class QToolButton;
class QMenu;
class QVariantAnimation;
class QGraphicsDropShadowEffect;

// One entry of a card's menu.
struct KartEylemi {
  QString etiket;
  Simge simge;
  std::function<void()> eylem;
  bool tehlikeli = false;
};

// Hue 0..359 of a device number: h = (h * 31 + c) & 0x7FFFFFFF over the UTF-16 units.
int _ton(const QString& cihazNo);
QColor numaraRengi(const QString& cihazNo);
// Two colours of the card's background gradient.
std::pair<QColor, QColor> numaraRenkleri(const QString& cihazNo);
// "az önce", "{0} dk önce", "{0} sa önce", "{0} gün önce" or the date; "" for none.
QString gecenSure(const std::optional<QDateTime>& an, const QDateTime& simdi = QDateTime::currentDateTime());

class CihazKarti : public QWidget {
  Q_OBJECT
 public:
  struct Girdiler {
    QString cihazNo;
    QString ad;
    int platform = 0;
    std::optional<bool> cevrimici;
    bool favori = false;
    std::function<std::optional<QString>()> onizleme;
    Onizlemeler* onizlemeDegisti = nullptr;
    std::optional<QString> altBilgi;
    std::function<void()> dokunma;
    std::function<void()> favoriDegistir;
    QList<KartEylemi> eylemler;
  };
  explicit CihazKarti(Girdiler girdiler, QWidget* ust = nullptr);

  const Girdiler& girdiler() const { return _g; }
  // The title line: the trimmed name, else the grouped number.
  QString baslik() const;
  // The second line, empty when not shown.
  QString ikinciSatir() const;
  QToolButton* yildizDugmesi() const { return _yildiz; }
  QToolButton* menuDugmesi() const { return _menuDugmesi; }
  QWidget* durumNoktasi() const { return _nokta; }
  // The menu as built for the current actions (tests read it).
  QMenu* menu() const { return _menu; }
  bool uzerinde() const { return _uzerinde; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void _resimYukle();
  void _yerlestir();
  Girdiler _g;
  QPixmap _resim;
  bool _uzerinde = false;
  QToolButton* _yildiz = nullptr;
  QToolButton* _menuDugmesi = nullptr;
  QMenu* _menu = nullptr;
  QWidget* _nokta = nullptr;
  QGraphicsDropShadowEffect* _golge;
  QVariantAnimation* _animasyon;
};
