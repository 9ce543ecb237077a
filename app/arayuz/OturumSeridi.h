#pragma once
// What the main window shows while someone is connected: a 40-pixel strip
// with who is watching and for how long, the permission toggles and the
// buttons that end the session; below it, a pending request of the viewer.
#include <QWidget>

class HostServisi;
class QLabel;
class QProgressBar;
class QPushButton;
class QVariantAnimation;
class QTimer;
class SimgeGorunumu;

// The pulsing dot: opacity between 0.45 and 1.0, 1,200 ms each way.
class NabizNoktasi : public QWidget {
  Q_OBJECT
 public:
  explicit NabizNoktasi(QWidget* ust = nullptr);
  qreal opaklik() const { return _opaklik; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  qreal _opaklik = 1.0;
};

// A pending unattended-access or elevation request under the bar.
class SeritIstekSatiri : public QWidget {
  Q_OBJECT
 public:
  explicit SeritIstekSatiri(HostServisi& host, QWidget* ust = nullptr);
  void yenile();
  QLabel* baslikEtiketi() const { return _baslik; }
  QLabel* metinEtiketi() const { return _metin; }
  QPushButton* reddetDugmesi() const { return _reddet; }
  QPushButton* izinVerDugmesi() const { return _izinVer; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  HostServisi& _host;
  QLabel* _baslik;
  QLabel* _metin;
  QPushButton* _reddet;
  QPushButton* _izinVer;
};

class OturumSeridi : public QWidget {
  Q_OBJECT
 public:
  static constexpr int genislik = 560;
  static constexpr int cubukYuksekligi = 40;
  static constexpr int istekYuksekligi = 140;

  explicit OturumSeridi(HostServisi& host, QWidget* ust = nullptr);

  void yenile();
  // Height the strip wants now: the bar plus a pending request.
  int istenenYukseklik() const;

  QLabel* durumEtiketi() const { return _durum; }
  QLabel* sureEtiketi() const { return _sure; }
  QPushButton* kontrolDugmesi() const { return _kontrol; }
  QPushButton* dosyaDugmesi() const { return _dosya; }
  QPushButton* kesVeBildirDugmesi() const { return _kesVeBildir; }
  QPushButton* kesDugmesi() const { return _kes; }
  QProgressBar* ilerleme() const { return _ilerleme; }
  SeritIstekSatiri* istekSatiri() const { return _istek; }
  QWidget* anahtarSimgesi() const { return _anahtar; }

  // The bar's text for `genislik` pixels: status and the viewer's name; the
  // name always shows whole when it fits alone, the status is cut first.
  static QString durumMetni(const QString& durum, const QString& ad, const QFontMetrics& fm, int genislik);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* nesne, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void _boyutUygula();
  void _durumYaz();
  HostServisi& _host;
  QWidget* _cubuk;
  QLabel* _durum;
  QWidget* _anahtar;
  QLabel* _sure;
  QPushButton* _kontrol = nullptr;
  QPushButton* _dosya = nullptr;
  QPushButton* _kesVeBildir = nullptr;
  QString _kesVeBildirMetni;
  int _kesVeBildirGenisligi = 0;  // with its words
  QPushButton* _kes;
  QProgressBar* _ilerleme;
  SeritIstekSatiri* _istek;
  QTimer* _zaman;

 signals:
  // "Kes ve bildir": ends the session and asks for the report (the holder does it).
  void kesVeBildirIstendi();
};
