#pragma once
#include "cekirdek/GuvenliDepo.h"

// One protected file per item: "<name>.bin" in the given folder.
class DpapiDepo : public GuvenliDepo {
 public:
  explicit DpapiDepo(QString klasor) : _klasor(std::move(klasor)) {}
  QCoro::Task<std::optional<QByteArray>> oku(QString ad) override;
  QCoro::Task<void> yaz(QString ad, QByteArray veri) override;
  QCoro::Task<void> sil(QString ad) override;
  QString dosyaYolu(const QString& ad) const;

 private:
  QString _klasor;
};
