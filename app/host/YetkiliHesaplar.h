#pragma once
// Portal accounts authorised on this device: a viewer signed in to one of them
// is admitted without the password and without asking. Kept as one protected
// item, so only this user (or the system) can read or change the list.
#include "ZelvanoApi.h"
#include "cekirdek/GuvenliDepo.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <set>

struct YetkiliHesap {
  qint64 id = 0;   // the account's customer number
  QString eposta;  // empty when unknown
  bool operator==(const YetkiliHesap&) const = default;
};

class ZELVANO_API YetkiliHesaplar {
 public:
  static constexpr const char* ogeAdi = "yetkili-hesaplar";

  // What cannot be read (unprotect, JSON, types) gives an empty list; the item stays on disk.
  static QCoro::Task<YetkiliHesaplar> yukle(std::shared_ptr<GuvenliDepo> depo);

  QCoro::Task<void> ekle(qint64 id, QString eposta);
  QCoro::Task<void> kaldir(qint64 id);
  bool iceriyor(std::optional<qint64> id) const;
  // Keeps only the accounts the server still links to this device; saves only on a change.
  QCoro::Task<bool> sunucuylaBudama(std::set<qint64> sunucudakiler);
  QList<YetkiliHesap> liste() const { return _liste; }

  // The stored form: [{"id": n, "eposta": "…"}]; none when the text is not that.
  static std::optional<QList<YetkiliHesap>> coz(const QByteArray& metin);
  static QByteArray yaz(const QList<YetkiliHesap>& liste);

 private:
  QCoro::Task<void> _kaydet();
  std::shared_ptr<GuvenliDepo> _depo;
  QList<YetkiliHesap> _liste;
};
