#include "platform/Yukseltme.h"

#include "platform/Dpapi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// A hand-over is a few dozen bytes; anything much larger was not written by us.
constexpr qint64 kEnBuyukDevir = 64 * 1024;

QString devirYolu(const QString& veriKlasoru) {
  return QDir(veriKlasoru).filePath(QString::fromLatin1(Yukseltme::devirDosyasi));
}

std::filesystem::path yerelYol(const QString& yol) { return std::filesystem::path(yol.toStdU16String()); }

// Written under a temporary name that only this user can read (QTemporaryFile
// creates it so), then moved over the final name: a reader never sees half a
// file, and a link of that name is replaced, not followed.
void korunanYaz(const QString& yol, const QByteArray& blob) {
  QTemporaryFile gecici(yol + QStringLiteral(".XXXXXX"));
  if (!gecici.open())
    throw std::runtime_error(("Dosya yazılamadı: " + yol + " (" + gecici.errorString() + ")").toStdString());
  if (gecici.write(blob) != blob.size() || !gecici.flush())
    throw std::runtime_error(("Dosya yazılamadı: " + yol + " (" + gecici.errorString() + ")").toStdString());
  gecici.close();
  std::error_code hata;
  std::filesystem::rename(yerelYol(gecici.fileName()), yerelYol(yol), hata);
  if (hata)
    throw std::runtime_error(("Dosya yazılamadı: " + yol + " (").toStdString() + hata.message() + ")");
  gecici.setAutoRemove(false);
}

// The claimed file's bytes: only a regular file (not a link, pipe or device) of a sane size.
std::optional<QByteArray> duzDosyaOku(const QString& yol) {
  const QFileInfo bilgi(yol);
  if (bilgi.isSymLink() || !bilgi.isFile() || bilgi.size() > kEnBuyukDevir) return std::nullopt;
  QFile f(yol);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray veri = f.read(kEnBuyukDevir + 1);
  if (veri.size() > kEnBuyukDevir) return std::nullopt;
  return veri;
}

std::optional<QString> parolaCoz(const QByteArray& blob, const QDateTime& simdi) {
  QByteArray acik;
  try {
    acik = Dpapi::coz(blob);
  } catch (const DpapiHatasi&) {
    return std::nullopt;  // damaged, or protected for another user
  }
  const auto j = nlohmann::json::parse(acik.toStdString(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  const auto parola = j.find("parola");
  const auto zaman = j.find("zaman");
  if (parola == j.end() || !parola->is_string() || zaman == j.end() || !zaman->is_string()) return std::nullopt;
  const QDateTime yazildi =
      QDateTime::fromString(QString::fromStdString(zaman->get<std::string>()), Qt::ISODateWithMs);
  if (!yazildi.isValid()) return std::nullopt;
  const qint64 gecen = yazildi.msecsTo(simdi);
  if (gecen > Yukseltme::devirGecerlilikMs || gecen < -Yukseltme::devirGecerlilikMs) return std::nullopt;
  return QString::fromStdString(parola->get<std::string>());
}

}  // namespace

QCoro::Task<void> Yukseltme::parolayiDevret(QString veriKlasoru, QString parola, QDateTime simdi) {
  nlohmann::ordered_json j;
  j["parola"] = parola.toStdString();
  j["zaman"] = simdi.toUTC().toString(Qt::ISODateWithMs).toStdString();
  korunanYaz(devirYolu(veriKlasoru), Dpapi::koru(QByteArray::fromStdString(j.dump())));
  co_return;
}

QCoro::Task<std::optional<QString>> Yukseltme::devredilenParola(QString veriKlasoru, QDateTime simdi) {
  const QString yol = devirYolu(veriKlasoru);
  const QFileInfo bilgi(yol);
  if (!bilgi.exists() && !bilgi.isSymLink()) co_return std::nullopt;
  // Claimed under a name of our own first: of two readers only one gets it,
  // and what was claimed is gone whatever it turns out to hold.
  const QString alinan =
      yol + QStringLiteral(".%1.alindi").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  std::error_code hata;
  std::filesystem::rename(yerelYol(yol), yerelYol(alinan), hata);
  if (hata) {
    QFile::remove(yol);
    co_return std::nullopt;
  }
  const std::optional<QByteArray> blob = duzDosyaOku(alinan);
  std::filesystem::remove(yerelYol(alinan), hata);  // a failure to delete is ignored
  if (!blob) co_return std::nullopt;
  co_return parolaCoz(*blob, simdi);
}

void Yukseltme::devriSil(const QString& veriKlasoru) { QFile::remove(devirYolu(veriKlasoru)); }
