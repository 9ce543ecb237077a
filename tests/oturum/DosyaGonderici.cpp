/*
 * Drives one file transfer over the harness's "dosya" channel and returns the host's final JSON
 * answer, or null Json on timeout. It announces, waits for "dosyaHazir", streams bytes from a
 * fixed pseudo-random pattern, and finishes with a SHA-256 digest. Options can inject faults along
 * the way: extra bytes, a wrong digest, or a callback fired at a chosen byte offset. The chunk cut
 * at that offset lands exactly on it, so the callback sees an exact count of bytes sent.
 */
#include "DosyaGonderici.h"

#include "protokol/DosyaMesaji.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>

namespace {
// A 1 MiB pattern that does not repeat within a chunk; the transfer walks through it.
const QByteArray& desen() {
  // Built once, on first use, from a shift-and-xor step on a 32-bit state; the low byte of each
  // state becomes one pattern byte, so sender and checker see identical content.
  static const QByteArray d = [] {
    QByteArray b(1 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char& c : b) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x & 0xff);
    }
    return b;
  }();
  return d;
}
}  // namespace

// Byte i of a transfer is pattern[i % 1 MiB], copied in runs that stop at the pattern's end; e.g.
// konum 1048570, uzunluk 10 copies 6 bytes from offset 1048570, then 4 from offset 0.
QByteArray DosyaGonderici::icerik(qint64 konum, qint64 uzunluk) {
  QByteArray sonuc;
  sonuc.reserve(uzunluk);
  const QByteArray& d = desen();
  while (uzunluk > 0) {
    const qint64 i = konum % d.size();
    const qint64 n = std::min(uzunluk, qint64(d.size()) - i);
    sonuc.append(d.constData() + i, n);
    konum += n;
    uzunluk -= n;
  }
  return sonuc;
}

// Accepts only messages whose "id" equals this transfer's and whose "t" is a string that `tur`
// accepts, so answers to other transfers are left alone.
bool DosyaGonderici::_bekle(const QString& id, const std::function<bool(const std::string&)>& tur, Json& yanit,
                            int sureMs) {
  const std::string kimlik = id.toStdString();
  return _d.dosyaYanitiBekle(
      [&](const Json& m) {
        return m.value("id", "") == kimlik && m.contains("t") && m["t"].is_string() && tur(m["t"].get<std::string>());
      },
      yanit, sureMs);
}

DosyaGonderici::Json DosyaGonderici::gonder(const QString& id, const QString& ad, qint64 boyut, const Secenekler& s,
                                            QByteArray* ozet) {
  webrtc::DataChannel* k = _d.dosyaKanali;
  // No channel: null Json, the same as "no answer".
  if (!k) return {};
  k->send(DosyaKanali::kodla(DosyaKanali::Basla{id, ad, boyut}));
  Json yanit;
  // Null if neither readiness nor refusal arrives within 10 s; a refusal is returned as the final
  // answer.
  if (!_bekle(id, [](const std::string& t) { return t == "dosyaHazir" || t == "dosyaHata"; }, yanit, 10000)) return {};
  if (yanit["t"] == "dosyaHata") return yanit;

  const auto sonYanit = [&](int ms) {
    Json y;
    _bekle(id, [](const std::string& t) { return t == "dosyaAlindi" || t == "dosyaHata"; }, y, ms);
    return y;
  };
  QCryptographicHash sha(QCryptographicHash::Sha256);
  const qint64 toplam = boyut + s.fazlaBayt;
  qint64 gonderilen = 0;
  bool eylemYapildi = false;
  while (gonderilen < toplam) {
    // Runs the mid-way callback once, after exactly araKonum bytes; a false result stops sending
    // and only waits for the answer.
    if (!eylemYapildi && s.araKonum >= 0 && gonderilen >= s.araKonum) {
      eylemYapildi = true;
      if (s.araEylem && !s.araEylem()) return sonYanit(s.sureMs);
    }
    // Keep what waits in the channel bounded, as a sender must for a large file.
    QElapsedTimer t;
    t.start();
    // Above 8 MiB buffered, events are pumped in 5 ms slices; if the buffer stays high for longer
    // than sureMs, null is returned.
    while (_d.dosyaKanali && _d.dosyaKanali->bufferedAmount() > (8u << 20)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (t.elapsed() > s.sureMs) return {};
    }
    if (!_d.dosyaKanali) return sonYanit(2000);
    qint64 n = std::min<qint64>(s.parcaBoyutu, toplam - gonderilen);
    // Trims the chunk so gonderilen lands on araKonum; with 32 KiB chunks and araKonum 3 MiB, the
    // 96th chunk ends on it.
    if (s.araKonum > gonderilen) n = std::min(n, s.araKonum - gonderilen);
    const QByteArray parca = icerik(gonderilen, n);
    if (!_d.dosyaKanali->send(parca)) return sonYanit(2000);
    if (gonderilen < boyut) sha.addData(parca.left(std::min<qint64>(n, boyut - gonderilen)));
    gonderilen += n;
    // A hostile answer may come mid-way (size exceeded): stop there.
    if ((gonderilen & ((4 << 20) - 1)) < n) {
      QCoreApplication::processEvents();
      Json y;
      // Zero wait: only takes an error answer that is already in.
      if (_bekle(id, [](const std::string& t) { return t == "dosyaHata"; }, y, 0)) return y;
    }
  }
  // Covers an offset reached only at the end, such as araKonum 0 with an empty file, where the
  // loop never runs.
  if (!eylemYapildi && s.araKonum >= 0 && gonderilen >= s.araKonum && s.araEylem && !s.araEylem())
    return sonYanit(s.sureMs);
  QByteArray hex = sha.result().toHex();
  if (ozet) *ozet = hex;
  // Applied after `ozet` is filled, so the caller still holds the true digest.
  if (s.yanlisOzet) hex = QCryptographicHash::hash("baska", QCryptographicHash::Sha256).toHex();
  // Upper case on purpose: the host compares without regard to case.
  const QString ozetMetni = QString::fromLatin1(hex.toUpper());
  if (_d.dosyaKanali) _d.dosyaKanali->send(DosyaKanali::kodla(DosyaKanali::Bitti{id, ozetMetni}));
  return sonYanit(s.sureMs);
}
