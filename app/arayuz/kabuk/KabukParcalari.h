#pragma once
// Building blocks of the shell: the window tab strip, the page tabs, the
// account button, the card grid, the empty state, the remote number field's
// filter and the centring in the remaining height.
#include "arayuz/Simgeler.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QLabel;

// Keeps the digits only, at most nine, and shows them in groups of three
// ("123 456 789"); anything else typed or pasted is dropped instead of
// refusing the whole input. The caret stays after the digit it followed.
class NumaraSuzgeci : public QValidator {
 public:
  using QValidator::QValidator;
  static constexpr int enFazlaRakam = 9;
  State validate(QString& girdi, int& konum) const override;
  void fixup(QString& girdi) const override;
  // "1234" → "123 4".
  static QString gruplu(const QString& rakamlar);
};

// The remote number field: Backspace and Delete step over a group's blank
// and take the digit beyond it, as if the blank were not there.
class NumaraAlani : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumaraAlani(QWidget* ust = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// The text between an FSI and a PDI, for a label that is a name or a device
// number: a name runs in the direction of its first letter and a bare number
// left to right, so a number's groups keep their order in a right-to-left line.
QString kendiYonundeYalit(const QString& metin);

// Window tab strip: "Zelvano" and the remote device, 36 high.
class SekmeSeridi : public QWidget {
  Q_OBJECT
 public:
  SekmeSeridi(std::function<void(bool)> sec, std::function<void()> kapat, QWidget* ust = nullptr);
  void ayarla(const QString& uzakAd, bool goruntuleyiciSecili);
  QAbstractButton* evSekmesi() const { return _ev; }
  QAbstractButton* uzakSekmesi() const { return _uzak; }
  QToolButton* kapatDugmesi() const { return _kapat; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QAbstractButton* _ev;
  QAbstractButton* _uzak;
  QToolButton* _kapat;
};

// One tab of the page bar: icon, label, count badge, underline when chosen.
class Sekme : public QAbstractButton {
  Q_OBJECT
 public:
  Sekme(Simge simge, const QString& etiket, int sayi, bool secili, QWidget* ust = nullptr);
  int sayi() const { return _sayi; }
  bool secili() const { return _secili; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont _yazi() const;
  Simge _simge;
  int _sayi;
  bool _secili;
};

// The page tabs: a scrolling row, then refresh and "Ayarlar".
class Sekmeler : public QWidget {
  Q_OBJECT
 public:
  struct Tanim {
    int sayfa;
    Simge simge;
    QString etiket;
    int sayi;
  };
  Sekmeler(QList<Tanim> kayanlar, std::optional<std::function<void()>> yenile, Tanim ayarlar, int secili,
            std::function<void(int)> sec, QWidget* ust = nullptr);
  QList<Sekme*> sekmeler() const { return _sekmeler; }
  // The tab of a page, or none.
  Sekme* sekme(int sayfa) const;
  QToolButton* yenileDugmesi() const { return _yenile; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QList<Sekme*> _sekmeler;
  QList<int> _sayfalar;
  QToolButton* _yenile = nullptr;
};

// Account button: avatar, name and plan, drop-down arrow.
class HesapDugmesi : public QToolButton {
  Q_OBJECT
 public:
  HesapDugmesi(QWidget* ust = nullptr);
  void ayarla(const QString& gorunenAd, const std::optional<QString>& planAd);
  static QString basHarf(const QString& ad);
  // A plan's name from the server as the UI language shows it.
  static QString planEtiketi(const QString& ad);
  // The plan line as drawn; empty without a plan.
  QString gorunenPlan() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int _metinGenisligi() const;
  QString _ad;
  std::optional<QString> _plan;
};

// Cards wrapped in columns by the available width.
class Izgara : public QWidget {
  Q_OBJECT
 public:
  explicit Izgara(QList<QWidget*> kartlar, QWidget* ust = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {100, 0}; }
  const QList<QWidget*>& kartlar() const { return _kartlar; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QList<QWidget*> _kartlar;
};

// Empty page: a large devices icon over a text, centred.
class Bos : public QWidget {
  Q_OBJECT
 public:
  Bos(const QString& metin, QWidget* ust = nullptr);
  QString metin() const;

 private:
  QLabel* _metin;
};

// Fills the rest of the scroll area's visible height and centres its child there.
class KalanAlandaOrtala : public QWidget {
  Q_OBJECT
 public:
  KalanAlandaOrtala(QScrollArea* kaydirma, QWidget* cocuk, QWidget* ust = nullptr);
  void olc();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void showEvent(QShowEvent*) override;
  // Content above may grow or shrink: measured again after every move.
  void moveEvent(QMoveEvent*) override;

 private:
  QPointer<QScrollArea> _kaydirma;
};
