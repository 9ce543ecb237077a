#pragma once
// Sends local files to the host on the session's "dosya" channel, one at a
// time from a queue: announce, wait for the host's "dosyaHazir", stream the
// content from disk in order while the channel's buffer stays bounded, finish
// with the SHA-256 and wait for the host's verdict. Disk reads and hashing run
// on a worker thread; the rest runs on the event loop and never blocks it.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>

namespace webrtc {
class DataChannel;
}

class DosyaGonderimi : public QObject {
  Q_OBJECT
 public:
  enum class Durum { sirada, gonderiliyor, gonderildi, basarisiz, iptal };
  struct Dosya {
    quint64 no = 0;         // unique within this sender
    QString yol;            // the local file
    QString ad;             // its base name: all the host learns of the path
    qint64 boyut = 0;       // as it was when queued; announced as read when it starts
    qint64 gonderilen = 0;  // bytes handed to the channel
    Durum durum = Durum::sirada;
    QString mesaj;          // failed: why (translated); sent: the name the host stored it under
  };
  // How long the host may take; tests shorten them.
  struct Sureler {
    int hazirMs = 30000;          // to accept an announcement
    int sonucMs = 300000;         // to verify and store after the last byte
    int iptalMs = 5000;           // to confirm a cancel
    int tamponYoklamaMs = 250;    // re-check of the buffer when no low signal comes
  };
  // What the sender needs of a channel. kanalBagla() makes one from a data
  // channel; tests may give their own.
  struct Tasiyici {
    std::function<bool(const QString&)> metin;
    std::function<bool(const QByteArray&)> ikili;
    std::function<quint64()> tampon;  // bytes waiting in the channel
  };

  static constexpr qint64 enBuyukBoyut = 4294967296;        // what a host accepts (4 GiB)
  static constexpr int parcaBoyutu = 32 * 1024;              // one message, below what any peer takes
  static constexpr int okumaBoyutu = 1024 * 1024;            // one disk read
  static constexpr quint64 tamponSiniri = 4 * 1024 * 1024;   // no more bytes while this much waits
  static constexpr quint64 tamponAltSiniri = 1024 * 1024;    // ... until it drains to this

  explicit DosyaGonderimi(QObject* ust = nullptr);
  ~DosyaGonderimi() override;

  Sureler sureler;
  // A line for the viewer's trace on each file's outcome.
  std::function<void(const QString&)> gunluk;

  // The host's "dosya" channel; none when there is none (closed, reconnecting).
  void kanalBagla(webrtc::DataChannel* kanal);
  void tasiyiciAyarla(std::optional<Tasiyici> tasiyici);
  bool kanalVar() const { return _tasiyici.has_value(); }
  // A text message from the host on the channel.
  void yanitAl(const QString& metin);
  // The channel's buffer drained to the low threshold.
  void tamponAzaldi();
  // Whether the host takes files now (its "hostDurum"); shapes the texts of
  // refusals. A refusal for reception being off turns it off here too.
  void alimDurumu(bool acik);
  bool alimAcik() const { return _alimAcik; }

  // Queues local files in order; returns how many were taken (a folder or a
  // file that cannot be found is not).
  int ekle(const QStringList& yollar);
  // Cancels the file being sent; the queue goes on.
  void iptalEt();
  // Cancels the file being sent and everything queued.
  void hepsiniIptalEt();
  // The session is over: nothing more goes out, everything left fails with `neden`.
  void sonlandir(const QString& neden);

  // --- state
  const std::optional<Dosya>& suanki() const { return _suanki; }
  const std::deque<Dosya>& sirada() const { return _sira; }
  // Files of the current batch that are done (any outcome), in order. A batch
  // is what was queued since the sender was last idle.
  const std::vector<Dosya>& bitenler() const { return _bitenler; }
  // Bytes of the batch: all its files except those that failed or were cancelled.
  qint64 toplamBayt() const;
  // Bytes of the batch handed over: files sent plus the running one.
  qint64 gonderilenBayt() const;
  bool bosta() const { return !_suanki && _sira.empty(); }

  // The viewer's own text for a refusal or failure the host sent in its language.
  // `alimKapali`: the host's file reception is off now.
  static QString hostMetni(const QString& metin, bool alimKapali);

 signals:
  // Progress or state moved (at most once per thousandth of the running file).
  void degisti();
  // One file is done: sent, failed or cancelled.
  void sonuclandi(const DosyaGonderimi::Dosya& dosya);
  // A text for the user: a file could not be sent, and why.
  void bildirim(const QString& metin);

 private:
  struct Sonuc {
    Durum durum = Durum::gonderildi;
    QString mesaj;
    bool alimKapali = false;  // refused because the host takes no files now
  };
  struct Bekleyici;

  void _baslat();
  QCoro::Task<void> _calis();
  QCoro::Task<Sonuc> _aktar();
  // Cancels the running transfer and waits for the host to confirm.
  QCoro::Task<Sonuc> _iptalAkisi(quint64 nesil);
  // Why the running transfer must stop now: the session ended, its channel
  // went, or the host refused or aborted it.
  std::optional<Sonuc> _durdu(quint64 nesil) const;
  static Sonuc _sonuc(Durum d, const QString& mesaj);
  // Waits until something happens for the running transfer or `ms` pass.
  QCoro::Task<bool> _bekle(int ms);
  void _uyandir();
  void _ilerleme();
  void _bitir(Dosya d, Sonuc s);
  bool _gonderMetin(const QString& metin);

  std::optional<Tasiyici> _tasiyici;
  QPointer<webrtc::DataChannel> _kanal;
  quint64 _kanalNesli = 0;  // counts channel changes, so a transfer sees its channel go
  bool _alimAcik = true;
  bool _sonlandi = false;
  QString _sonNeden;

  std::optional<Dosya> _suanki;
  std::deque<Dosya> _sira;
  std::vector<Dosya> _bitenler;
  quint64 _sonNo = 0;
  int _binde = -1;

  // Running transfer.
  bool _calisiyor = false;
  QString _id;
  bool _iptalIstendi = false;
  std::optional<QString> _hazir;          // "dosyaHazir" came
  std::optional<QString> _alindi;         // "dosyaAlindi": the stored name
  std::optional<QString> _hata;           // "dosyaHata": the host's text
  std::shared_ptr<Bekleyici> _bekleyici;
  std::shared_ptr<bool> _canli = std::make_shared<bool>(true);
};
