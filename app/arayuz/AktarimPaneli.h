#pragma once
// The compact panel of files going to the host, floating over the remote
// picture: the file being sent with its progress, the batch's total, how many
// wait, and buttons to cancel it or everything; when the queue is done, its
// outcome for a few seconds. Like the toolbar it keeps every mouse event to
// itself, so nothing done on it reaches the remote computer.
#include <QFrame>
#include <QPointer>
#include <QTimer>

class DosyaGonderimi;
class CubukDugmesi;
class QAbstractButton;
class QLabel;
class SimgeAlani;

class AktarimPaneli : public QFrame {
  Q_OBJECT
 public:
  static constexpr int genislik = 320;
  static constexpr int sonucMs = 5000;  // how long the outcome of a finished queue stays

  explicit AktarimPaneli(QWidget* ust = nullptr);
  // The sender it shows; none: nothing to show.
  void bagla(DosyaGonderimi* gonderim);

  // There is something to show: files are going, or a finished queue's outcome.
  bool gosterilmeli() const;
  // Progress of the file shown, 0 to 1.
  double ilerleme() const { return _ilerleme; }
  // Progress of the whole batch, 0 to 1.
  double toplamIlerleme() const { return _toplamIlerleme; }
  // The outcome's time is up (its timer calls this).
  void sonucuKapat();

  SimgeAlani* simge() const { return _simge; }
  QLabel* adEtiketi() const { return _ad; }
  QLabel* ayrintiEtiketi() const { return _ayrinti; }
  QLabel* toplamEtiketi() const { return _toplam; }
  QLabel* siraEtiketi() const { return _sira; }
  CubukDugmesi* iptalDugmesi() const { return _iptal; }
  QAbstractButton* hepsiniIptalDugmesi() const { return _hepsiniIptal; }

 signals:
  // gosterilmeli() or the panel's height changed: the screen lays it out again.
  void yerlesimDegisti();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void _yenile();
  QRectF _cubukAlani() const;

  QPointer<DosyaGonderimi> _gonderim;
  SimgeAlani* _simge;
  QLabel* _ad;
  CubukDugmesi* _iptal;
  QWidget* _cubuk;  // where the progress bars are painted
  QLabel* _ayrinti;
  QLabel* _toplam;
  QLabel* _sira;
  QAbstractButton* _hepsiniIptal;
  double _ilerleme = 0;
  double _toplamIlerleme = 0;
  bool _cokDosya = false;
  bool _calisiyordu = false;
  bool _sonucGorunur = false;
  bool _gosteriyordu = false;
  QTimer _sonucZamanlayici;
};
