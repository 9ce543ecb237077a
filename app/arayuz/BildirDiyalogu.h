#pragma once
// The report-abuse dialog: the local user reports the remote person after
// refusing a request or ending a session.
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

class HostServisi;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class BildirDiyalogu : public QDialog {
  Q_OBJECT
 public:
  static constexpr int enFazlaKarakter = 1000;
  // Category values sent to the server, in the order shown.
  static std::vector<std::pair<int, QString>> kategoriler();

  BildirDiyalogu(const QString& ad, QWidget* ust = nullptr);

  int kategori() const;
  // The description as sent: trimmed, at most 1,000 characters.
  QString aciklama() const;

  QPlainTextEdit* aciklamaAlani() const { return _aciklama; }
  QLabel* sayac() const { return _sayac; }
  QList<QRadioButton*> secenekler() const { return _secenekler; }
  // The wrapping label beside each choice (a radio button's own text cannot wrap).
  QList<QLabel*> secenekEtiketleri() const { return _etiketler; }
  QPushButton* bildirDugmesi() const { return _bildir; }
  QPushButton* vazgecDugmesi() const { return _vazgec; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void _sinirla();
  QButtonGroup* _grup;
  QList<QRadioButton*> _secenekler;
  QList<QLabel*> _etiketler;
  QPlainTextEdit* _aciklama;
  QLabel* _sayac;
  QPushButton* _bildir;
  QPushButton* _vazgec;
};

// Shows the dialog for a session and a viewer name and, after "Bildir",
// sends the report; the answer is shown as a notice for 8 seconds while
// `baglam` still exists. The callers mark the report as running around it.
QCoro::Task<void> bildirDiyalogu(QPointer<QWidget> baglam, HostServisi* host, QString oturum, QString ad);

// "Kes ve bildir": end the session, then report its viewer.
QCoro::Task<void> kesVeBildir(HostServisi* host, QPointer<QWidget> baglam);
