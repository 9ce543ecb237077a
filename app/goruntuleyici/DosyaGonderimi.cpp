/*
 * Sends queued files one at a time to a host over a data channel. ekle fills the queue, and
 * _baslat starts the _calis coroutine once a carrier (Tasiyici) exists. _aktar runs each transfer:
 * it opens the file on a worker thread, announces it, waits for the host's ready reply, streams
 * blocks in chunks under a buffer bound, then sends the SHA-256 digest and waits for the verdict.
 * Replies, buffer-low signals, cancels and channel changes only set state and call _uyandir, which
 * wakes the pending _bekle so the coroutine rechecks. The generation counter _kanalNesli and the
 * shared _canli flag end a transfer when its channel changes or the object is destroyed.
 */
#include "goruntuleyici/DosyaGonderimi.h"

#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "protokol/DosyaMesaji.h"
#include "signalr/OneShot.h"
#include "webrtc/DataChannel.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// No braced initialiser lists inside coroutine bodies here: GCC 12
// miscompiles them. The helpers below build messages, results and texts.
namespace {

// The open file and the digest of what was read from it. Used by one worker
// job at a time, in order; the event loop only holds it.
struct Okuyucu {
  QFile dosya;
  // The digest covers exactly the bytes read, in read order, which is the order they are sent.
  QCryptographicHash ozet{QCryptographicHash::Sha256};
};
struct Acilis {
  // Stays -1 when opening fails; in that case hata holds the reason.
  qint64 boyut = -1;
  QString hata;
};
struct Blok {
  QByteArray veri;
  QString hata;
};

// Runs on a worker thread; on failure only hata is filled.
Acilis ac(const std::shared_ptr<Okuyucu>& o, const QString& yol) {
  Acilis a;
  o->dosya.setFileName(yol);
  if (!o->dosya.open(QIODevice::ReadOnly)) {
    a.hata = o->dosya.errorString();
    return a;
  }
  a.boyut = o->dosya.size();
  return a;
}

Blok oku(const std::shared_ptr<Okuyucu>& o, qint64 n) {
  Blok b;
  // Reads up to n bytes and truncates a short read, so a read at end of file yields an empty
  // block, which the sender treats as the file having changed.
  b.veri.resize(n);
  const qint64 okunan = o->dosya.read(b.veri.data(), n);
  if (okunan < 0) {
    b.hata = o->dosya.errorString();
    b.veri.clear();
    return b;
  }
  b.veri.truncate(okunan);
  // Only bytes actually read enter the digest.
  o->ozet.addData(b.veri);
  return b;
}

QFuture<Acilis> acmaBaslat(std::shared_ptr<Okuyucu> o, QString yol) {
  // The lambda holds its own shared_ptr copy, so the reader stays alive while the worker job runs
  // even if the coroutine has already ended.
  return QtConcurrent::run([o, yol] { return ac(o, yol); });
}
QFuture<Blok> okumaBaslat(std::shared_ptr<Okuyucu> o, qint64 n) {
  return QtConcurrent::run([o, n] { return oku(o, n); });
}
QFuture<QString> ozetBaslat(std::shared_ptr<Okuyucu> o) {
  return QtConcurrent::run([o] {
    // Called only after the last block has been read, so the digest covers the whole file.
    o->dosya.close();
    return QString::fromLatin1(o->ozet.result().toHex());
  });
}

QString baslaMetni(const QString& id, const QString& ad, qint64 boyut) {
  return DosyaKanali::kodla(DosyaKanali::Basla{id, ad, boyut});
}
QString bittiMetni(const QString& id, const QString& ozet) {
  return DosyaKanali::kodla(DosyaKanali::Bitti{id, ozet});
}
QString iptalMetni(const QString& id) { return DosyaKanali::kodla(DosyaKanali::Iptal{id}); }

QString okunamadi(const QString& hata) { return t("Dosya okunamadı: {0}", {hata}); }

// What the host's texts mean, whatever its language.
enum class HostNedeni { bilinmiyor, izinYok, mesgul, boyut, asildi, butunluk, kaydedilemedi, iptal, kapandi };

struct Kalip {
  HostNedeni neden;
  QRegularExpression ifade;  // the host's text in one language; the capture is its {0}
};

// Every language's form of the host's reasons, read once from the translation
// files (Turkish is the key itself).
const std::vector<Kalip>& kaliplar() {
  static const std::vector<Kalip> liste = [] {
    const std::pair<HostNedeni, QString> anahtarlar[] = {
        {HostNedeni::izinYok, QStringLiteral("Karşı taraf dosya alımına izin vermiyor.")},
        {HostNedeni::mesgul, QStringLiteral("Başka bir aktarım sürüyor.")},
        {HostNedeni::boyut, QStringLiteral("Dosya boyutu geçersiz veya 4 GB üstü.")},
        {HostNedeni::asildi, QStringLiteral("Bildirilen boyut aşıldı.")},
        {HostNedeni::butunluk, QStringLiteral("Dosya bütünlük doğrulamasından geçmedi.")},
        {HostNedeni::kaydedilemedi, QStringLiteral("Dosya kaydedilemedi: {0}")},
        {HostNedeni::iptal, QStringLiteral("Gönderen aktarımı iptal etti.")},
        {HostNedeni::kapandi, QStringLiteral("Oturum kapandı.")},
    };
    std::vector<QHash<QString, QString>> sozlukler;
    // Read from varlikKoku once, on the first call; later changes to varlikKoku do not affect the
    // patterns.
    for (const Dil::Kayit& k : Dil::diller())
      if (k.kod != QLatin1String("tr"))
        sozlukler.push_back(Dil::dosyaOku(Dil::varlikKoku + QLatin1Char('/') + k.kod + QStringLiteral(".json")));
    std::vector<Kalip> l;
    const auto ekle = [&l](HostNedeni n, const QString& metin) {
      QString ifade = QRegularExpression::escape(metin.trimmed());
      // Example: "Dosya kaydedilemedi: {0}" is escaped into a literal pattern and its escaped
      // "{0}" becomes a capture, so "Dosya kaydedilemedi: disk full" matches with capture "disk
      // full".
      ifade.replace(QRegularExpression::escape(QStringLiteral("{0}")), QStringLiteral("(.*)"));
      // Anchored at both ends so only the whole text matches. DotMatchesEverythingOption lets the
      // capture span line breaks.
      l.push_back(Kalip{n, QRegularExpression(QLatin1Char('^') + ifade + QLatin1Char('$'),
                                              QRegularExpression::DotMatchesEverythingOption)});
    };
    for (const auto& [neden, anahtar] : anahtarlar) {
      ekle(neden, anahtar);
      for (const auto& s : sozlukler)
        if (const QString c = s.value(anahtar); !c.isEmpty() && c != anahtar) ekle(neden, c);
    }
    return l;
  }();
  return liste;
}

std::pair<HostNedeni, QString> hostNedeni(const QString& metin) {
  const QString m = metin.trimmed();
  for (const Kalip& k : kaliplar()) {
    const QRegularExpressionMatch e = k.ifade.match(m);
    // The first matching pattern wins; the capture is returned only for patterns that had {0}.
    if (e.hasMatch()) return {k.neden, e.lastCapturedIndex() >= 1 ? e.captured(1) : QString()};
  }
  // Unrecognised text is returned trimmed as the extra text, for the generic message.
  return {HostNedeni::bilinmiyor, m};
}

}  // namespace

// Holds the one-shot event a single _bekle waits on. It is shared, so the waiting coroutine keeps
// it alive after _uyandir drops it from _bekleyici.
struct DosyaGonderimi::Bekleyici {
  signalr::OneShot olay;
};

DosyaGonderimi::DosyaGonderimi(QObject* ust) : QObject(ust) {}

// Clears the liveness flag before waking, so the woken coroutine sees it and returns without
// touching this object.
DosyaGonderimi::~DosyaGonderimi() {
  *_canli = false;
  _uyandir();
}

// Maps the host's text, in any known language, to its meaning and rewrites it in this side's
// language.
QString DosyaGonderimi::hostMetni(const QString& metin, bool alimKapali) {
  const auto [neden, ek] = hostNedeni(metin);
  switch (neden) {
    case HostNedeni::izinYok: return t("Karşı taraf dosya alımına izin vermiyor.");
    case HostNedeni::mesgul: return t("Karşı tarafta başka bir dosya aktarımı sürüyor.");
    case HostNedeni::boyut: return t("Dosya boyutu geçersiz veya 4 GB üstü.");
    case HostNedeni::asildi: return t("Bildirilen boyut aşıldı.");
    case HostNedeni::butunluk: return t("Dosya bütünlük doğrulamasından geçmedi.");
    case HostNedeni::kaydedilemedi: return t("Karşı taraf dosyayı kaydedemedi: {0}", {ek});
    case HostNedeni::iptal: return t("Gönderim iptal edildi.");
    case HostNedeni::kapandi:
      // The host closes a running transfer this way when its user turns reception off.
      return alimKapali ? t("Karşı taraf dosya alımını kapattı.") : t("Oturum kapandı.");
    case HostNedeni::bilinmiyor: break;
  }
  // Unknown text is shown inside a generic message, with "?" when it is empty.
  return t("Karşı taraf dosyayı almadı: {0}", {ek.isEmpty() ? QStringLiteral("?") : ek});
}

// ---------------------------------------------------------------- channel

void DosyaGonderimi::kanalBagla(webrtc::DataChannel* kanal) {
  // Rebinding the same channel does nothing; a null channel always clears the carrier.
  if (kanal && kanal == _kanal.data()) return;
  // Drops every connection from the previous channel so its late signals cannot reach this object.
  if (_kanal) disconnect(_kanal.data(), nullptr, this, nullptr);
  _kanal = kanal;
  // guncelle ignores signals once another channel is bound, and acts only when the channel's open
  // state differs from having a carrier.
  const auto guncelle = [this, kanal] {
    if (_kanal.data() != kanal) return;
    const bool acik = kanal->state() == webrtc::DataChannel::State::Open;
    if (acik == kanalVar()) return;
    if (!acik) {
      tasiyiciAyarla(std::nullopt);
      return;
    }
    // The carrier holds a QPointer, so after the channel is destroyed its sends return false and
    // its buffer reads 0.
    QPointer<webrtc::DataChannel> k = kanal;
    Tasiyici t;
    t.metin = [k](const QString& m) { return k && k->send(m); };
    t.ikili = [k](const QByteArray& b) { return k && k->send(b); };
    t.tampon = [k]() -> quint64 { return k ? k->bufferedAmount() : 0; };
    tasiyiciAyarla(std::move(t));
  };
  if (!kanal) {
    tasiyiciAyarla(std::nullopt);
    return;
  }
  // Makes bufferedAmountLow fire when the buffer drains below tamponAltSiniri, which wakes a
  // sender waiting on backpressure.
  kanal->setBufferedAmountLowThreshold(tamponAltSiniri);
  connect(kanal, &webrtc::DataChannel::textMessage, this, &DosyaGonderimi::yanitAl);
  connect(kanal, &webrtc::DataChannel::bufferedAmountLow, this, &DosyaGonderimi::tamponAzaldi);
  connect(kanal, &webrtc::DataChannel::opened, this, guncelle);
  connect(kanal, &webrtc::DataChannel::closed, this, guncelle);
  connect(kanal, &QObject::destroyed, this, [this] { tasiyiciAyarla(std::nullopt); });
  // A channel replaced while it was open is a new channel: what ran on the old one is over.
  if (kanalVar()) tasiyiciAyarla(std::nullopt);
  guncelle();
}

// Every carrier change, including setting a new one, increments _kanalNesli. A transfer started on
// the previous carrier then sees a different generation in _durdu and ends with the
// connection-lost text. The call also wakes the waiting coroutine and tries to start the queue.
void DosyaGonderimi::tasiyiciAyarla(std::optional<Tasiyici> tasiyici) {
  _tasiyici = std::move(tasiyici);
  ++_kanalNesli;
  _uyandir();
  emit degisti();
  _baslat();
}

void DosyaGonderimi::yanitAl(const QString& metin) {
  // Replies are ignored when nothing is in flight, and each kind is accepted only when its id
  // equals the current transfer id.
  if (!_suanki || _id.isEmpty()) return;
  const std::optional<DosyaKanali::Mesaj> m = DosyaKanali::coz(metin);
  if (!m) return;
  if (const auto* h = std::get_if<DosyaKanali::Hazir>(&*m)) {
    if (h->id == _id) _hazir = h->id;
  } else if (const auto* a = std::get_if<DosyaKanali::Alindi>(&*m)) {
    if (a->id == _id) _alindi = a->ad;
  } else if (const auto* e = std::get_if<DosyaKanali::Hata>(&*m)) {
    // The error's id is raw JSON and may not be a string; such errors are ignored.
    if (e->id.is_string() && QString::fromStdString(e->id.get<std::string>()) == _id) _hata = e->mesaj;
  } else {
    // Other message kinds do not wake the sender.
    return;
  }
  _uyandir();
}

void DosyaGonderimi::tamponAzaldi() { _uyandir(); }

void DosyaGonderimi::alimDurumu(bool acik) {
  if (_alimAcik == acik) return;
  _alimAcik = acik;
  emit degisti();
}

// ---------------------------------------------------------------- queue

int DosyaGonderimi::ekle(const QStringList& yollar) {
  if (_sonlandi) return 0;
  // Finished entries are dropped only when bosta() reports idle, so files added during sending
  // keep earlier results in the totals.
  if (bosta()) _bitenler.clear();  // a new batch
  int n = 0;
  for (const QString& yol : yollar) {
    const QFileInfo bilgi(yol);
    // Missing paths and folders are skipped silently; the return value counts only queued files.
    if (!bilgi.exists() || bilgi.isDir()) continue;
    Dosya d;
    // Numbers keep increasing across batches, so every entry gets a distinct number.
    d.no = ++_sonNo;
    d.yol = bilgi.absoluteFilePath();
    d.ad = bilgi.fileName();
    // This is the size at queue time; _aktar replaces it with the size seen when the file is
    // opened.
    d.boyut = bilgi.size();
    _sira.push_back(std::move(d));
    ++n;
  }
  if (n > 0) {
    emit degisti();
    _baslat();
  }
  return n;
}

void DosyaGonderimi::iptalEt() {
  // Applies only to the running transfer, and repeated calls do nothing. The coroutine acts on the
  // flag at its next check.
  if (!_suanki || _iptalIstendi) return;
  _iptalIstendi = true;
  _uyandir();
}

void DosyaGonderimi::hepsiniIptalEt() {
  // Queued files are marked cancelled at once, then the running transfer is asked to cancel.
  std::deque<Dosya> sira = std::exchange(_sira, {});
  for (Dosya& d : sira) {
    d.durum = Durum::iptal;
    _bitenler.push_back(d);
    emit sonuclandi(d);
  }
  iptalEt();
  emit degisti();
}

// One-way: afterwards ekle refuses files and every check in _durdu fails the transfer with neden
// as its text.
void DosyaGonderimi::sonlandir(const QString& neden) {
  if (_sonlandi) return;
  _sonlandi = true;
  _sonNeden = neden;
  std::deque<Dosya> sira = std::exchange(_sira, {});
  for (Dosya& d : sira) {
    d.durum = Durum::basarisiz;
    d.mesaj = neden;
    _bitenler.push_back(d);
    emit sonuclandi(d);
  }
  _uyandir();
  emit degisti();
}

// Only successfully sent finished files count, so failed and cancelled ones drop out of both
// totals alike.
qint64 DosyaGonderimi::toplamBayt() const {
  qint64 n = 0;
  for (const Dosya& d : _bitenler)
    if (d.durum == Durum::gonderildi) n += d.boyut;
  if (_suanki) n += _suanki->boyut;
  for (const Dosya& d : _sira) n += d.boyut;
  return n;
}

qint64 DosyaGonderimi::gonderilenBayt() const {
  qint64 n = 0;
  for (const Dosya& d : _bitenler)
    if (d.durum == Durum::gonderildi) n += d.boyut;
  if (_suanki) n += _suanki->gonderilen;
  return n;
}

void DosyaGonderimi::_baslat() {
  // _calisiyor prevents a second coroutine. When the carrier returns, tasiyiciAyarla calls this
  // again and sending resumes.
  if (_calisiyor || _sonlandi || !_tasiyici || _sira.empty()) return;
  _calisiyor = true;
  HataKancalari::arkaplanda(_calis());
}

QCoro::Task<void> DosyaGonderimi::_calis() {
  // Copied before the first suspension, so the flag outlives this object; after destruction the
  // loop returns at once.
  const std::shared_ptr<bool> canli = _canli;
  while (!_sonlandi && _tasiyici && !_sira.empty()) {
    _suanki = std::move(_sira.front());
    _sira.pop_front();
    _suanki->durum = Durum::gonderiliyor;
    // -1 makes _ilerleme emit the first value, even 0.
    _binde = -1;
    emit degisti();
    const Sonuc sonuc = co_await _aktar();
    // After destruction nothing of this object may be touched, so the result is dropped.
    if (!*canli) co_return;
    Dosya d = std::move(*_suanki);
    _suanki.reset();
    // Clearing the id makes yanitAl drop late replies to the finished transfer.
    _id.clear();
    _bitir(std::move(d), sonuc);
  }
  // The loop also ends when the carrier goes; any files still queued wait for the next carrier.
  _calisiyor = false;
  emit degisti();
}

void DosyaGonderimi::_bitir(Dosya d, Sonuc s) {
  d.durum = s.durum;
  d.mesaj = s.mesaj;
  if (s.durum == Durum::gonderildi) d.gonderilen = d.boyut;
  if (gunluk) {
    switch (s.durum) {
      case Durum::gonderildi: gunluk(QStringLiteral("dosya gönderildi: ") + d.ad + QStringLiteral(" -> ") + s.mesaj); break;
      case Durum::iptal: gunluk(QStringLiteral("dosya iptal edildi: ") + d.ad); break;
      default: gunluk(QStringLiteral("dosya gönderilemedi: ") + d.ad + QStringLiteral(": ") + s.mesaj); break;
    }
  }
  // Refused for reception being off: so it is until the host says otherwise.
  if (s.alimKapali) _alimAcik = false;
  _bitenler.push_back(d);
  emit sonuclandi(d);
  // Sent and cancelled files, and any failure after sonlandir, raise no notice.
  if (s.durum != Durum::basarisiz || _sonlandi) return;
  // Reception off refuses every file alike: the rest of the queue goes with one notice.
  if (s.alimKapali && !_sira.empty()) {
    // Example: one refused file with two still queued gives adet 3 and a single notice instead of
    // three.
    const int adet = int(_sira.size()) + 1;
    std::deque<Dosya> sira = std::exchange(_sira, {});
    for (Dosya& o : sira) {
      o.durum = Durum::basarisiz;
      o.mesaj = s.mesaj;
      _bitenler.push_back(o);
      emit sonuclandi(o);
    }
    emit bildirim(t("{0} dosya gönderilemedi: {1}", {adet, s.mesaj}));
    return;
  }
  emit bildirim(t("{0} gönderilemedi: {1}", {d.ad, s.mesaj}));
}

// ---------------------------------------------------------------- one transfer

std::optional<DosyaGonderimi::Sonuc> DosyaGonderimi::_durdu(quint64 nesil) const {
  // Checks the stop reasons in a fixed order: session ended, carrier lost or replaced, then a host
  // error.
  Sonuc s;
  s.durum = Durum::basarisiz;
  if (_sonlandi) {
    s.mesaj = _sonNeden;
    return s;
  }
  if (!_tasiyici || _kanalNesli != nesil) {
    s.mesaj = t("Bağlantı koptu.");
    return s;
  }
  if (_hata) {
    const HostNedeni neden = hostNedeni(*_hata).first;
    s.mesaj = hostMetni(*_hata, !_alimAcik);
    // Only a refusal, or a session close while reception is known to be off, counts as reception
    // off; _bitir then fails the rest of the queue.
    s.alimKapali = neden == HostNedeni::izinYok || (neden == HostNedeni::kapandi && !_alimAcik);
    return s;
  }
  return std::nullopt;
}

DosyaGonderimi::Sonuc DosyaGonderimi::_sonuc(Durum d, const QString& mesaj) {
  Sonuc s;
  s.durum = d;
  s.mesaj = mesaj;
  return s;
}

bool DosyaGonderimi::_gonderMetin(const QString& metin) { return _tasiyici && _tasiyici->metin(metin); }

void DosyaGonderimi::_ilerleme() {
  if (!_suanki) return;
  // Progress in thousandths, with an empty file counted as complete. Example: 250 of 1000 bytes
  // gives 250. Emitting only on change caps the signals at 1001 per file.
  const int binde = _suanki->boyut > 0 ? int(_suanki->gonderilen * 1000 / _suanki->boyut) : 1000;
  if (binde == _binde) return;
  _binde = binde;
  emit degisti();
}

QCoro::Task<DosyaGonderimi::Sonuc> DosyaGonderimi::_aktar() {
  const std::shared_ptr<bool> canli = _canli;
  // The generation at start; any carrier change after this ends the transfer.
  const quint64 nesil = _kanalNesli;
  // A fresh id per transfer keeps replies and cancels for an older transfer apart from this one.
  _id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  _iptalIstendi = false;
  _hazir.reset();
  _alindi.reset();
  _hata.reset();

  auto okuyucu = std::make_shared<Okuyucu>();
  const Acilis acilis = co_await acmaBaslat(okuyucu, _suanki->yol);
  // Destroyed: an empty result is returned, which _calis never reads.
  if (!*canli) co_return Sonuc();
  if (!acilis.hata.isEmpty()) co_return _sonuc(Durum::basarisiz, okunamadi(acilis.hata));
  // Cancelled before the announce, so no message to the host is needed.
  if (_iptalIstendi) co_return _sonuc(Durum::iptal, QString());
  if (const auto d = _durdu(nesil)) co_return *d;
  const qint64 boyut = acilis.boyut;
  // The size the file has now replaces the queued size, and it is what the host is told.
  _suanki->boyut = boyut;
  if (boyut > enBuyukBoyut) co_return _sonuc(Durum::basarisiz, t("Dosya boyutu geçersiz veya 4 GB üstü."));

  // Announce, and wait for the host to be ready.
  if (!_gonderMetin(baslaMetni(_id, _suanki->ad, boyut))) co_return _sonuc(Durum::basarisiz, t("Bağlantı koptu."));
  {
    const QDeadlineTimer son(sureler.hazirMs);
    // Each wake-up, whether from a reply, a carrier change or the timer, rechecks in this order:
    // stop reasons, cancel, deadline.
    while (!_hazir) {
      if (const auto d = _durdu(nesil)) co_return *d;
      if (_iptalIstendi) co_return co_await _iptalAkisi(nesil);
      if (son.hasExpired()) {
        // On timeout the host is told to cancel so it stops waiting for content.
        _gonderMetin(iptalMetni(_id));
        co_return _sonuc(Durum::basarisiz, t("Karşı taraf yanıt vermedi."));
      }
      // Waits at most the time left, and at least 1 ms, so the deadline is checked again after the
      // sleep.
      co_await _bekle(int(std::max<qint64>(1, son.remainingTime())));
      if (!*canli) co_return Sonuc();
    }
  }

  // The content, in order, never more than the buffer bound ahead of the channel.
  qint64 gonderilen = 0;
  QFuture<Blok> sonraki;
  // At most one read is pending at a time; an empty file skips the content loop.
  if (boyut > 0) sonraki = okumaBaslat(okuyucu, std::min<qint64>(okumaBoyutu, boyut));
  while (gonderilen < boyut) {
    const Blok blok = co_await sonraki;
    if (!*canli) co_return Sonuc();
    if (const auto d = _durdu(nesil)) co_return *d;
    if (_iptalIstendi) co_return co_await _iptalAkisi(nesil);
    // An empty block before the announced size means the file shrank; a read error is reported
    // with its text.
    if (!blok.hata.isEmpty() || blok.veri.isEmpty()) {
      _gonderMetin(iptalMetni(_id));
      co_return _sonuc(Durum::basarisiz, blok.hata.isEmpty() ? t("Dosya gönderilirken değişti.") : okunamadi(blok.hata));
    }
    // Example: size 10, nothing sent, a 4-byte block leaves 6, so the next read asks for
    // min(okumaBoyutu, 6).
    const qint64 kalan = boyut - gonderilen - blok.veri.size();
    // The next read runs on the worker while this block goes out.
    if (kalan > 0) sonraki = okumaBaslat(okuyucu, std::min<qint64>(okumaBoyutu, kalan));
    for (qsizetype i = 0; i < blok.veri.size(); i += parcaBoyutu) {
      // Backpressure: while the channel holds more than tamponSiniri, this waits for
      // bufferedAmountLow or the poll interval. It stops early on cancel, host error, session end
      // or carrier change, which the checks below then handle.
      while (_tasiyici && _kanalNesli == nesil && _tasiyici->tampon() > tamponSiniri && !_iptalIstendi && !_hata &&
             !_sonlandi) {
        co_await _bekle(sureler.tamponYoklamaMs);
        if (!*canli) co_return Sonuc();
      }
      if (const auto d = _durdu(nesil)) co_return *d;
      if (_iptalIstendi) co_return co_await _iptalAkisi(nesil);
      const qsizetype n = std::min<qsizetype>(parcaBoyutu, blok.veri.size() - i);
      // fromRawData shares blok.veri's bytes without copying; blok lives until the block loop
      // ends.
      if (!_tasiyici->ikili(QByteArray::fromRawData(blok.veri.constData() + i, n)))
        co_return _sonuc(Durum::basarisiz, t("Bağlantı koptu."));
      gonderilen += n;
      _suanki->gonderilen = gonderilen;
      _ilerleme();
    }
  }
  // An empty file reports full progress here, because the content loop never ran.
  if (boyut == 0) _ilerleme();

  // The digest, then the host's verdict.
  const QString ozet = co_await ozetBaslat(okuyucu);
  if (!*canli) co_return Sonuc();
  if (const auto d = _durdu(nesil)) co_return *d;
  if (_iptalIstendi) co_return co_await _iptalAkisi(nesil);
  if (!_gonderMetin(bittiMetni(_id, ozet))) co_return _sonuc(Durum::basarisiz, t("Bağlantı koptu."));
  const QDeadlineTimer son(sureler.sonucMs);
  while (!_alindi) {
    if (const auto d = _durdu(nesil)) co_return *d;
    if (_iptalIstendi) co_return co_await _iptalAkisi(nesil);
    if (son.hasExpired()) {
      _gonderMetin(iptalMetni(_id));
      co_return _sonuc(Durum::basarisiz, t("Karşı taraf yanıt vermedi."));
    }
    co_await _bekle(int(std::max<qint64>(1, son.remainingTime())));
    if (!*canli) co_return Sonuc();
  }
  // The host's reply text becomes the result message, which _bitir logs.
  co_return _sonuc(Durum::gonderildi, *_alindi);
}

QCoro::Task<DosyaGonderimi::Sonuc> DosyaGonderimi::_iptalAkisi(quint64 nesil) {
  const std::shared_ptr<bool> canli = _canli;
  // Cancel is sent only on the carrier this transfer started on; on another it would refer to no
  // transfer.
  if (_tasiyici && _kanalNesli == nesil) _gonderMetin(iptalMetni(_id));
  // The host confirms with "dosyaHata"; only then is it free for the next file.
  const QDeadlineTimer son(sureler.iptalMs);
  // Waits for the host's error confirmation or receipt, the deadline, a carrier change or session
  // end; every outcome except a receipt gives cancelled.
  while (!_hata && !_alindi && !son.hasExpired() && _tasiyici && _kanalNesli == nesil && !_sonlandi) {
    co_await _bekle(int(std::max<qint64>(1, son.remainingTime())));
    if (!*canli) co_return Sonuc();
  }
  // Finished before the cancel reached it: the file is there.
  if (_alindi) co_return _sonuc(Durum::gonderildi, *_alindi);
  co_return _sonuc(Durum::iptal, QString());
}

QCoro::Task<bool> DosyaGonderimi::_bekle(int ms) {
  // Only one waiter is kept at a time: each call replaces _bekleyici with a new event.
  auto b = std::make_shared<Bekleyici>();
  _bekleyici = b;
  const bool geldi = co_await b->olay.wait(std::chrono::milliseconds(ms));
  co_return geldi;
}

void DosyaGonderimi::_uyandir() {
  if (!_bekleyici) return;
  // Moved out before firing, so each stored event is fired at most once through here, and a later
  // _bekle creates a new one.
  const std::shared_ptr<Bekleyici> b = std::move(_bekleyici);
  _bekleyici.reset();
  b->olay.fire();
}
