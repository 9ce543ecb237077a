#pragma once
// The full window of an ordinary process: the top bar with the remote number
// field, this device's card, the tabs of the pages and their content, and,
// while an outgoing connection exists, the window tab strip over the viewer.
#include "arayuz/CihazKarti.h"
#include "arayuz/Servisler.h"
#include "goruntuleyici/SonBaglanilanlar.h"
#include "hesap/SonOturum.h"
#include "hesap/HesapKayitlari.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

class Ayarlar;
class HostServisi;
class HesapServisi;
class GoruntuleyiciYoneticisi;
class YerelFavoriler;
class GoruntuleyiciServisi;
class GoruntuleyiciEkrani;
class QLineEdit;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class BuCihazKarti;
class SekmeSeridi;
class Sekmeler;
class HesapDugmesi;

class UygulamaKabugu : public QWidget {
  Q_OBJECT
 public:
  enum class Sayfa { giris, son, favori, cihaz, adres, ayarlar };

  // Form request for the address book: a number for a new entry, or an entry to edit.
  using AdresIstegi = std::pair<std::optional<QString>, std::optional<AdresKaydi>>;

  // One merged recent connection.
  struct SonOge {
    QString no;
    QString ad;
    int platform = 0;
    std::optional<QDateTime> zaman;
  };

  // Width arithmetic of the card grid.
  struct IzgaraOlcusu {
    int sutun;
    double kartGenisligi;
    double kartYuksekligi;
  };
  static IzgaraOlcusu izgaraOlcusu(double genislik);
  static constexpr int izgaraAraligi = 16;

  // `ustKartlar`: the cards the main screen wants above the content; the shell owns them.
  UygulamaKabugu(Servisler servisler, QList<QWidget*> ustKartlar, QWidget* ust = nullptr);
  ~UygulamaKabugu() override;

  // Replaces the cards above the content (the shell deletes the old ones it no
  // longer receives), so the main screen need not build a new shell for them.
  void ustKartlariAyarla(QList<QWidget*> ustKartlar);
  // Whether a shell exists in this process (the viewer then lives in it, not in a window of its own).
  static bool varMi();

  // --- interfaces used by the pages, the cards and the sign-in panel
  void _baglan(const QString& metin);
  void _girisYapildi();
  void _adresFormuAc(AdresIstegi istek);
  void _favoriDegistir(const QString& numara);
  CihazKarti* _kart(const QString& numara, const QString& ad = QString(), int platform = 0,
                    std::optional<QString> altBilgi = std::nullopt);
  void _mesaj(const QString& metin);

  // --- lookups and derived lists
  QString _ad(const QString& numara, const QString& varsayilan = QString()) const;
  int _platform(const QString& numara, int varsayilan = 0) const;
  std::optional<bool> _cevrimici(const QString& numara) const;
  bool _favoriMi(const QString& numara) const;
  QStringList _favoriler() const;
  QList<SonOge> _sonlar() const;
  static QList<SonOge> sonlariBirlestir(const QList<SonOturum>& oturumlarim, const QList<YerelBaglanti>& yereller);
  QList<KartEylemi> _kartEylemleri(const QString& numara);
  // Page after an account change; none for no change. Stores the new account state.
  std::optional<Sayfa> _yeniSayfa();
  Sayfa _gorunenSayfa() const;

  // --- state read by tests
  Sayfa sayfa() const { return _sayfa; }
  void sayfaSec(Sayfa sayfa);
  const std::optional<AdresIstegi>& adresIstegi() const { return _adresIstegi; }
  bool goruntuleyiciSecili() const { return _goruntuleyiciSecili; }
  void goruntuleyiciSec(bool secili);
  QLineEdit* numaraAlani() const { return _numaraAlani; }
  QWidget* sayfaIcerigi() const { return _icerik; }
  QWidget* anaGorunum() const { return _anaGorunum; }
  GoruntuleyiciEkrani* goruntuleyiciEkrani() const;
  SekmeSeridi* sekmeSeridi() const { return _sekmeSeridi; }
  Sekmeler* sekmeler() const { return _sekmeler; }
  BuCihazKarti* buCihazKarti() const { return _buCihaz; }
  QScrollArea* kaydirma() const { return _kaydirma; }
  void yerelSonlariAyarla(QList<YerelBaglanti> sonlar);
  // Rebuilds from the services at once (normally on their change notifications).
  void yenile();

 protected:
  void showEvent(QShowEvent*) override;
  // Closing the window while the remote screen is shown ends that connection instead.
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  HesapServisi& _hesap() const;
  bool _girisli() const;
  void _basla();
  void _hesapDegisti();
  void _yerelSonuYukle();
  void _pencereDuzeni();
  QWidget* _ustCubukKur();
  void _ustCubukYenile();
  void _sekmeleriYenile();
  void _icerikYenile();
  QWidget* _kartSayfasi(const QList<CihazKarti*>& kartlar, const QString& bosMetin);
  QWidget* _hizliDestekBilgisi();
  void _tamKurulumaGec();
  QString _icerikImzasi() const;

  Ayarlar& _ayarlar;
  HostServisi& _host;
  GoruntuleyiciYoneticisi& _goruntuleyici;
  YerelFavoriler& _yerelFavoriler;
  HesapServisi& _hesapServisi;
  QList<QWidget*> _ustKartlar;
  Sayfa _sayfa = Sayfa::son;
  std::optional<AdresIstegi> _adresIstegi;
  bool _goruntuleyiciSecili = false;
  QPointer<GoruntuleyiciServisi> _sonGoruntuleyici;
  bool _sonGoruntuleyiciVardi = false;
  QList<YerelBaglanti> _yerelSonlar;
  bool _hazirdi = false;
  bool _girisliydi = false;
  bool _basladi = false;
  int _sonSonlarSayaci = -1;
  QString _sonImza;

  QVBoxLayout* _kokDuzen = nullptr;
  SekmeSeridi* _sekmeSeridi = nullptr;
  QStackedWidget* _katmanlar = nullptr;
  QWidget* _anaGorunum = nullptr;
  QWidget* _goruntuleyiciKatmani = nullptr;
  QPointer<QWidget> _goruntuleyiciEkrani;
  QLineEdit* _numaraAlani = nullptr;
  QWidget* _dilYeri = nullptr;
  HesapDugmesi* _hesapDugmesi = nullptr;
  QScrollArea* _kaydirma = nullptr;
  QVBoxLayout* _govdeDuzen = nullptr;
  QWidget* _ustKartKutusu = nullptr;
  QVBoxLayout* _ustKartDuzeni = nullptr;
  BuCihazKarti* _buCihaz = nullptr;
  Sekmeler* _sekmeler = nullptr;
  QLabel* _hataEtiketi = nullptr;
  QPointer<QWidget> _icerik;
};
