#pragma once
// The "Oturum aç" page: Google sign-in through the browser, e-mail and
// password sign-in, remember-me, links to the portal, and a waiting view
// while the browser sign-in runs.
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class HesapServisi;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

class GirisPaneli : public QFrame {
  Q_OBJECT
 public:
  GirisPaneli(HesapServisi& hesap, std::function<void()> girisYapildi, QWidget* ust = nullptr);
  ~GirisPaneli() override;

  static constexpr int genisEsik = 720;
  bool genis() const { return _genis; }
  bool mesgul() const { return _mesgul; }
  bool tarayiciBekleniyor() const { return _tarayiciBekleniyor; }
  std::optional<QString> hataMetni() const { return _hata; }
  QLineEdit* epostaAlani() const { return _eposta; }
  QLineEdit* sifreAlani() const { return _sifre; }
  QCheckBox* beniHatirla() const { return _hatirla; }
  QPushButton* girisDugmesi() const { return _giris; }
  QPushButton* googleDugmesi() const { return _google; }
  QWidget* tanitim() const { return _tanitim; }
  // Opens a portal page in the browser; tests replace it.
  std::function<void(const QString&)> _webAc;

  void _gir();
  void _googleIle();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void _kur();
  QWidget* _bekleme();
  HesapServisi& _hesap;
  std::function<void()> _girisYapildi;
  bool _genis = false;
  bool _kuruldu = false;
  bool _mesgul = false;
  bool _tarayiciBekleniyor = false;
  bool _sifreGizli = true;
  std::optional<QString> _hata;
  QString _epostaMetni;
  QString _sifreMetni;
  bool _hatirlaDegeri = true;
  QWidget* _icerik = nullptr;
  QWidget* _tanitim = nullptr;
  QLineEdit* _eposta = nullptr;
  QLineEdit* _sifre = nullptr;
  QCheckBox* _hatirla = nullptr;
  QPushButton* _giris = nullptr;
  QPushButton* _google = nullptr;
  QLabel* _hataKutusu = nullptr;
};
