/*
 * Keeps secrets as one DPAPI-protected file per item. Reading decrypts the file, writing encrypts
 * the data and replaces the file, and deleting removes it.
 */
#include "cekirdek/DpapiDepo.h"

#include "platform/Dpapi.h"
#include "cekirdek/JsonDosya.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

// On this build the platform store is always the DPAPI one.
std::unique_ptr<GuvenliDepo> GuvenliDepo::platform(const QString& klasor) { return std::make_unique<DpapiDepo>(klasor); }

QString DpapiDepo::dosyaYolu(const QString& ad) const { return QDir(_klasor).filePath(ad + QStringLiteral(".bin")); }

QCoro::Task<std::optional<QByteArray>> DpapiDepo::oku(QString ad) {
  QFile f(dosyaYolu(ad));
  // A missing item gives none, not an error; an existing but unreadable file throws.
  if (!f.exists()) co_return std::nullopt;
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Dosya okunamadı: " + f.fileName() + " (" + f.errorString() + ")").toStdString());
  const QByteArray blob = f.readAll();
  co_return Dpapi::coz(blob);
}

QCoro::Task<void> DpapiDepo::yaz(QString ad, QByteArray veri) {
  // Atomic replace: a crash mid-write keeps the previous item intact.
  JsonDosya::baytYaz(dosyaYolu(ad), Dpapi::koru(veri));
  co_return;
}

QCoro::Task<void> DpapiDepo::sil(QString ad) {
  QFile f(dosyaYolu(ad));
  // Deleting an item that does not exist succeeds silently; a failed removal throws.
  if (f.exists() && !f.remove())
    throw std::runtime_error(("Dosya silinemedi: " + f.fileName() + " (" + f.errorString() + ")").toStdString());
  co_return;
}
