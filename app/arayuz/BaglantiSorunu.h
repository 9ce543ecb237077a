#pragma once
// The banner shown while this device cannot reach the server: what went
// wrong in plain words (with the failure's code in small print when it has
// one) and a button that starts the host service again. In interface mode,
// when the system process is not there, it says so and the button repairs
// the service.
#include <QCoroTask>
#include <QFrame>
#include <QString>
#include <optional>

class HostServisi;
class QLabel;
class QPushButton;

class BaglantiSorunu : public QFrame {
  Q_OBJECT
 public:
  explicit BaglantiSorunu(HostServisi& host, QWidget* ust = nullptr);

  // Whether the host's state calls for the banner (failed, or no connection).
  static bool gerekli(const HostServisi& host);
  // The banner's rich text for the host's last error.
  static QString metinHtml(const HostServisi& host);

  QString metin() const;
  QLabel* metinEtiketi() const { return _metin; }
  QPushButton* dugme() const { return _dugme; }
  // Reads the host's error again (it also follows the host's notifications).
  void yenile();
  // Whether the banner stands for a missing service (interface mode) rather than the server.
  static bool hizmetSorunu(const HostServisi& host);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  HostServisi& _host;
  QLabel* _metin;
  QPushButton* _dugme;
  bool _onariliyor = false;
  std::optional<QString> _onarmaHatasi;
  QCoro::Task<void> _onar();
};
