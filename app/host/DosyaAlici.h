#pragma once
// Receives one file at a time on the session's "dosya" channel: the content goes to a
// temporary file in the target folder while its SHA-256 runs along; when the sender says
// it is complete and size and digest match, the file gets a safe, unique name there.
//
// Disk work and hashing run on a worker thread of the receiver, in arrival order; the
// event loop only counts bytes and hands chunks over. At most kuyrukSiniri bytes wait for
// the disk: beyond that the caller of ikili() waits until the disk catches up, so memory
// stays bounded whatever the size of the file.
#include "ZelvanoApi.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class ZELVANO_API DosyaAlici : public QObject {
  Q_OBJECT
 public:
  // Sends a map as one JSON text message on the file channel.
  using Gonderici = std::function<void(const nlohmann::ordered_json&)>;
  // Shows a notice to the host's user.
  using Bildirici = std::function<void(const QString&)>;

  static constexpr qint64 enBuyukBoyut = 4294967296;  // 4 GiB, inclusive
  static constexpr int adSiniri = 150;
  static constexpr qint64 kuyrukSiniri = 16 * 1024 * 1024;

  // hedefKlasor none: the default downloads folder. boyutSiniri lowers the largest
  // accepted announcement (never above enBuyukBoyut).
  DosyaAlici(std::optional<QString> hedefKlasor, Gonderici gonder, Bildirici bildir,
             qint64 boyutSiniri = enBuyukBoyut, QObject* ust = nullptr);
  ~DosyaAlici() override;
  DosyaAlici(const DosyaAlici&) = delete;
  DosyaAlici& operator=(const DosyaAlici&) = delete;

  // The channel's text message as it arrived. A "dosyaBasla" while file reception is
  // off is refused at once; anything else goes to metin().
  QCoro::Task<void> kanalMetni(QString ham, bool dosyaIzni);
  // One parsed text message; completes when its handling is done.
  QCoro::Task<void> metin(nlohmann::ordered_json mesaj);
  // One binary message: the next bytes of the running transfer.
  void ikili(const QByteArray& veri);
  // Cancels a running transfer without a notice; completes once its partial data is gone.
  QCoro::Task<void> kapat();

  // The reply to a "dosyaBasla" while file reception is off.
  static nlohmann::ordered_json izinYokYaniti(const nlohmann::ordered_json& id);
  // The default downloads folder, created.
  static QCoro::Task<QString> indirilenlerKlasoru();
  // A free path for the safe form of `ad` in `klasor`.
  static QCoro::Task<QString> benzersizYol(QString klasor, QString ad);

  static QString _guvenliAd(const QString& ad);
  // `yol` itself when nothing is there (a dangling link counts as something), else the
  // first free "base (n).ext" in the same folder.
  static QString _benzersiz(const QString& yol);
  // Same blocking work as indirilenlerKlasoru(); throws when the folder cannot be made.
  static QString _varsayilanKlasor();

  // Running transfer; none while idle.
  const std::optional<QString>& id() const { return _id; }
  const std::optional<QString>& ad() const { return _ad; }
  qint64 boyut() const { return _boyut; }
  qint64 alinan() const { return _alinan; }
  // received ÷ announced size while a transfer with a non-zero size runs.
  std::optional<double> ilerleme() const;
  // Bytes handed over that the disk has not taken yet.
  qint64 bekleyenBayt() const;

 signals:
  // A transfer started or ended, or its progress moved by a whole percent.
  void degisti();

 private:
  enum class Asama { bos, aciliyor, aliniyor, bitiriliyor };
  struct Isci;

  QCoro::Task<void> _basla(QString id, QString ad, qint64 boyut);
  QCoro::Task<void> _bitir(std::optional<QString> id, std::optional<QString> ozet);
  // Ends the running transfer: partial data removed, "dosyaHata" sent, the user told
  // unless bildirimli is false. The future ends when the partial data is gone.
  QFuture<void> _iptal(const QString& mesaj, bool bildirimli = true);
  void _yazmaHatasi(quint64 nesil, const QString& hata);
  void _bosalt();
  Isci& _isciyiAl();

  std::optional<QString> _hedefKlasor;
  Gonderici _gonder;
  Bildirici _bildir;
  qint64 _boyutSiniri;

  std::optional<QString> _id;
  std::optional<QString> _ad;
  qint64 _boyut = 0;
  qint64 _alinan = 0;
  int _yuzde = -1;
  Asama _asama = Asama::bos;
  quint64 _nesil = 0;  // numbers the transfers, so late results of an ended one are dropped
  std::unique_ptr<Isci> _isci;
};
