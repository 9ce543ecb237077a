/*
 * Test helpers for DosyaAlici. Alici wraps one receiver, records the messages it sends back in
 * giden and its user notices in bildirimler, and builds the sender-side dosyaBasla and dosyaBitti
 * messages. The free functions make repeatable test bytes (icerik), a SHA-256 hex digest (sha),
 * read files back (oku), list a folder tree (agac) and put hand-written JSON into the compact form
 * that son() returns (js).
 */
#pragma once
// A file receiver with its two callbacks recorded, and the sender's side of the protocol.
#include "GeciciOrtam.h"
#include "host/DosyaAlici.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

using nlohmann::ordered_json;

struct Alici {
  // The callbacks capture this and append to giden and bildirimler; a is declared after them, so
  // it is destroyed first and never calls back into destroyed members.
  explicit Alici(std::optional<QString> klasor, qint64 sinir = DosyaAlici::enBuyukBoyut)
      : a(std::make_unique<DosyaAlici>(
            std::move(klasor), [this](const ordered_json& m) { giden.push_back(m); },
            [this](const QString& s) { bildirimler << s; }, sinir)) {}

  void mesaj(const ordered_json& m) { bitir(a->metin(m)); }
  void basla(const QString& id, const QString& ad, const ordered_json& boyut) {
    ordered_json m = ordered_json::object();
    m["t"] = "dosyaBasla";
    m["id"] = id.toStdString();
    m["ad"] = ad.toStdString();
    // boyut is raw JSON, so tests can also send negative, huge, text or null sizes.
    m["boyut"] = boyut;
    mesaj(m);
  }
  void bitti(const QString& id, const std::optional<QString>& sha) {
    ordered_json m = ordered_json::object();
    m["t"] = "dosyaBitti";
    m["id"] = id.toStdString();
    // With no sha the message has no sha256 field at all.
    if (sha) m["sha256"] = sha->toStdString();
    mesaj(m);
  }
  // Announces, sends in `parca`-byte pieces and finishes with the right digest.
  void gonder(const QString& id, const QString& ad, const QByteArray& icerik, int parca = 65536) {
    basla(id, ad, icerik.size());
    // mid clamps the last piece: 300001 bytes at 65536 go as four full pieces and one of 37857,
    // and an empty icerik sends no binary message.
    for (qsizetype i = 0; i < icerik.size(); i += parca) a->ikili(icerik.mid(i, parca));
    bitti(id, QString::fromLatin1(QCryptographicHash::hash(icerik, QCryptographicHash::Sha256).toHex()));
  }
  // The last message sent, as compact JSON.
  std::string son() const { return giden.empty() ? std::string() : giden.back().dump(); }

  std::vector<ordered_json> giden;
  QStringList bildirimler;
  std::unique_ptr<DosyaAlici> a;
};

inline QByteArray icerik(qsizetype n, quint32 tohum = 1) {
  QByteArray b(n, Qt::Uninitialized);
  // A shift-xor generator seeded from tohum: the same n and tohum always give the same bytes, so a
  // test can rebuild the expected content instead of storing it.
  quint32 x = tohum * 2654435761u + 1;
  for (qsizetype i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b[i] = char(x);
  }
  return b;
}

inline QString sha(const QByteArray& b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

inline QByteArray oku(const QString& yol) {
  QFile f(yol);
  // A missing or unreadable file gives an empty array, which looks the same as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry under `kok`, hidden ones and links included, relative and sorted.
inline QStringList agac(const QString& kok) {
  QStringList l;
  QDirIterator it(kok, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) l << QDir(kok).relativeFilePath(it.next());
  // Sorted so that comparisons don't depend on the order the directory lists entries in.
  l.sort();
  return l;
}

// Parse and dump give the same compact text as son(), so expected messages can be written with any
// spacing; ordered_json keeps key order, so that still has to match.
inline std::string js(const char* metin) { return ordered_json::parse(metin).dump(); }
