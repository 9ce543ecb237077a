#pragma once
// The service's log: one line per event, with the time, on standard error
// (which systemd puts into the journal) or appended to a file.
#include <QString>

#include <optional>

class Gunluk {
 public:
  explicit Gunluk(std::optional<QString> dosya = std::nullopt) : _dosya(std::move(dosya)) {}
  void yaz(const QString& satir) const;

 private:
  std::optional<QString> _dosya;
};
