#pragma once
// Shows one viewer service: a status card until the session is connected,
// then the remote picture, turning local mouse, wheel and keys into control
// messages for the host.
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <optional>

class HostServisi;
class GoruntuleyiciServisi;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class GoruntuleyiciEkrani : public QWidget {
  Q_OBJECT
 public:
  GoruntuleyiciEkrani(HostServisi& host, GoruntuleyiciServisi& servis, QWidget* ust = nullptr);
  ~GoruntuleyiciEkrani() override;
  // Where the remote picture lies in this widget ("contain"); empty without video.
  QRectF resimAlani() const;
  // Normalized remote position of a local point, or none outside the picture.
  std::optional<QPointF> normalize(const QPointF& nokta) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab goes to the remote side

 private:
  void yenile();
  void dugmeGuncelle(const QMouseEvent* olay);
  void tusGonder(QKeyEvent* olay, bool basili);
  void tuslariBirak();
  HostServisi& _host;
  QPointer<GoruntuleyiciServisi> _servis;
  QFrame* _kart;
  QLabel* _baslik;
  QLabel* _numara;
  QLabel* _metin;
  QLineEdit* _parola;
  QPushButton* _birinci;
  QPushButton* _ikinci;
  Qt::MouseButtons _dugmeler;
  QSet<QString> _basiliTuslar;
  std::optional<QPointF> _bekleyenHareket;
  QTimer _hareketZamanlayici;
  QString _numaraMetni;
};
