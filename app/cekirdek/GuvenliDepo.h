/*
 * Abstract store of secret items keyed by name; platform() returns this build's implementation for
 * a folder.
 */
#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// Small key-value store for secrets.
class GuvenliDepo {
 public:
  virtual ~GuvenliDepo() = default;
  virtual QCoro::Task<std::optional<QByteArray>> oku(QString ad) = 0;
  virtual QCoro::Task<void> yaz(QString ad, QByteArray veri) = 0;
  virtual QCoro::Task<void> sil(QString ad) = 0;

  static std::unique_ptr<GuvenliDepo> platform(const QString& klasor);
};
