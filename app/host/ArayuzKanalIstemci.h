#pragma once
// The interface-mode side of the session channel: mirrors the status the
// system-mode process publishes, writes the user's decisions as commands,
// relays hub calls and moves received files into the user's downloads.
#include "ZelvanoApi.h"
#include "cekirdek/OturumKanali.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTimer;

class ZELVANO_API ArayuzKanalIstemci : public QObject {
  Q_OBJECT
 public:
  // Called with the path of each received file after it left the channel.
  using DosyaGeri = std::function<void(const QString& yol)>;

  ArayuzKanalIstemci(OturumKanali kanal, DosyaGeri dosyaAlindi, Saat& saat = Saat::sistem(),
                     OturumKanali::Bekleyici bekleyici = {}, QObject* ust = nullptr);
  ~ArayuzKanalIstemci() override;

  // Starts the read and liveness timers (once), leaves the liveness mark and reads now.
  void baslat();

  // Commands. A write that fails (the channel folder gone, a full disk)
  // throws std::filesystem::filesystem_error.
  void kabul(const QString& istek);
  void ret(const QString& istek);
  void bitir(const QString& oturum);
  void kisitsizVer(const QString& oturum);
  void kisitsizRed(const QString& oturum);
  void kontrol(bool acik);
  void dosyaIzni(bool acik);
  void parolaYenile();
  void ayarDegisti();
  void kotuyeKullanim(const QString& oturum, int kategori, const QString& aciklama);

  // A hub call carried out by the system-mode process: its result, or
  // KanalHatasi with the reply's error or "Hizmet yanıt vermedi." after
  // `OturumKanali::yanitSuresi`.
  QCoro::Task<nlohmann::ordered_json> hubCagir(QString metod, nlohmann::ordered_json args);

  // The status last read; none while the system side is not running.
  const std::optional<OturumDurumu>& durum() const { return _durum; }
  OturumKanali& kanal() { return _kanal; }

  // One read now (the timer does this every 250 ms).
  QCoro::Task<void> oku();
  // Moves the finished files of "indirilen" to the downloads folder.
  QCoro::Task<void> inenleriTasi();
  // The downloads folder received files go to; tests point it elsewhere.
  std::function<QCoro::Task<QString>()> indirilenlerKlasoru;

 signals:
  // The mirrored status changed (also to or from none).
  void durumDegisti();

 private:
  void _yolla(KanalKomutu komut);

  OturumKanali _kanal;
  DosyaGeri _dosyaAlindi;
  Saat& _saat;
  OturumKanali::Bekleyici _bekleyici;
  std::optional<OturumDurumu> _durum;
  bool _okunuyor = false;
  bool _tasiniyor = false;
  qint64 _cagriSayaci = 0;
  QTimer* _okumaZamanlayici = nullptr;
  QTimer* _canlilikZamanlayici = nullptr;
};
