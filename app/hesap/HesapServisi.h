#pragma once
// The application's client of the account portal: e-mail and browser sign-in,
// the stored session and its token refresh, the account's lists and the few
// portal operations the screens need. Signing in is optional.
#include "ZelvanoApi.h"
#include "cekirdek/DpapiDepo.h"
#include "hesap/SonOturum.h"
#include "hesap/HesapKayitlari.h"
#include "hesap/Zamanlayici.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Saat;
class GirisDinleyici;
class Bekleme;

class ZELVANO_API HesapServisi : public QObject {
  Q_OBJECT
 public:
  using Json = nlohmann::ordered_json;

  // `sunucu`: server base URL (trailing "/" are removed).
  HesapServisi(QString sunucu, DpapiDepo depo, QObject* ust = nullptr);
  ~HesapServisi() override;

  // --- state read by the screens
  QString sunucu;
  DpapiDepo depo;
  std::optional<HesapOturumu> oturum;  // none = signed out
  std::optional<QString> planAd;
  QList<HesapCihazi> cihazlar;
  QList<AdresKaydi> adresDefteri;
  QList<SonOturum> oturumlarim;
  bool yukleniyor = false;
  std::optional<QString> hata;  // text of the last failed tazele
  bool hazir = false;
  std::optional<QString> sonEposta;
  bool beniHatirla = true;

  // --- account session
  QCoro::Task<void> baslat();
  QCoro::Task<void> tazele();
  // A valid access token, refreshed when needed; none when signed out.
  QCoro::Task<std::optional<QString>> belirtec();
  // None on success, else a user text.
  QCoro::Task<std::optional<QString>> girisYap(QString eposta, QString sifre, bool beniHatirla);
  QCoro::Task<void> cikisYap();

  struct EslemeKodu {
    std::optional<QString> hata;
    std::optional<QString> kod;
  };
  QCoro::Task<EslemeKodu> eslemeKoduAl();

  // --- browser sign-in
  // None on success or when the wait ended (cancel, time-out); else a user text.
  QCoro::Task<std::optional<QString>> tarayicilaGiris(bool beniHatirla);
  QCoro::Task<bool> tarayiciyiYenidenAc();
  void tarayiciGirisiniIptal();
  // A browser sign-in waits for the browser to come back.
  bool tarayiciBekliyor() const;
  // The address opened in the browser while a browser sign-in runs.
  std::optional<QString> tarayiciAdresi() const { return _tarayiciAdresi; }
  // Port of the loopback listener while a browser sign-in runs.
  std::optional<quint16> dinleyiciPortu() const;

  // --- address book
  std::optional<AdresKaydi> adresKaydi(const QString& numara) const;
  QCoro::Task<std::optional<QString>> adresKaydet(QString cihazNo, bool favori, qint64 id = 0,
                                                 std::optional<QString> takmaAd = std::nullopt,
                                                 std::optional<QString> grup = std::nullopt,
                                                 std::optional<QString> not_ = std::nullopt);
  QCoro::Task<std::optional<QString>> adresSil(qint64 id);
  QCoro::Task<std::optional<QString>> favoriAyarla(QString numara, bool favori);

  // --- wiring that tests provide
  // Opens an address in the browser; TarayiciAcici unless replaced.
  std::function<bool(const QString&)> tarayiciAc;
  void saatAyarla(Saat* saat) { _saat = saat; }
  void zamanlayiciAyarla(Zamanlayici* z) { _zamanlayiciKaynagi = z; }
  // Longest wait for the browser to come back, in milliseconds.
  qint64 tarayiciBeklemeMs = 300000;

  void notifyListeners();
  QString _hataMetni(const std::exception& e) const;
  static QString _donusSayfasi();

 signals:
  // The change notification every screen listens to.
  void degisti();

 private:
  struct Yanit {
    int durum = 0;
    QByteArray govde;
    Json zarf;
  };
  QCoro::Task<Yanit> _istek(QByteArray yontem, QString yol, QByteArray govde, std::optional<QString> belirtec);
  QCoro::Task<Json> _gonder(QByteArray yontem, QString yol, std::optional<Json> govde);
  QCoro::Task<Json> _getir(QString yol);
  QCoro::Task<Yanit> _yetkisizGonder(QString yol, Json govde);
  QCoro::Task<bool> _yenile();
  QCoro::Task<void> _yenilemeyiYurut(std::shared_ptr<Bekleme> b);
  QCoro::Task<void> _oturumAc(HesapOturumu o);
  // Posts a sign-in to `yol`; on success opens the session. The error text, or none.
  QCoro::Task<std::optional<QString>> _oturumIste(QString yol, Json govde, bool hatirla);
  QCoro::Task<void> _girisTamam(HesapOturumu o, bool beniHatirla);
  QCoro::Task<void> _baslat();
  QCoro::Task<std::optional<QString>> _tarayicilaGiris(bool beniHatirla, std::shared_ptr<Bekleme> kod);
  void _zamanla();
  void _dinleyiciyiKapat();

  Saat* _saat;
  Zamanlayici* _zamanlayiciKaynagi;
  std::unique_ptr<Zamanlayici::Kayit> _zamanlayici;  // next token refresh
  std::shared_ptr<Bekleme> _yenileme;  // the refresh every caller shares
  // Counts sign-ins and sign-outs: a refresh answered after either belongs to a session that is gone.
  quint64 _oturumNesli = 0;
  std::shared_ptr<Bekleme> _baslangic;  // the one run of baslat
  // Browser sign-in of the current run.
  std::unique_ptr<GirisDinleyici> _dinleyici;
  std::shared_ptr<Bekleme> _bekleyenKod;
  std::optional<QString> _tarayiciAdresi;
  std::shared_ptr<bool> _canli = std::make_shared<bool>(true);
};
