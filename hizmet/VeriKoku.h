#pragma once
// The service's data root and the session channel folder in it.
//
//   DIR            owned by the service user, not writable by anybody else (0755 when created)
//   DIR/oturum     the session channel: owner the service user, group the desktop users'
//                  group, mode 02770 — both sides create, rename and delete files in it,
//                  nobody else even lists it; the set-group-id bit gives every file and
//                  folder made inside the same group
//   DIR/sistem     data folder of the system-mode process (0700)
//
// A data root that others may write to, or a channel name taken by a link or a
// file, is refused rather than repaired: somebody else could swap it under us.
#include <QString>

#include <optional>

#include <sys/types.h>

namespace VeriKoku {

inline constexpr mode_t kokKipi = 0755;
inline constexpr mode_t kanalKipi = 02770;
inline constexpr mode_t sistemKipi = 0700;

struct Sonuc {
  // Error text; empty on success.
  QString hata;
  // What happened, for the log (e.g. the group fallback).
  QString bilgi;
  gid_t grup = 0;
};

// Creates what is missing and corrects the owner, group and mode of the channel
// folder. `grupAdi` names the desktop users' group; when there is no such group
// the data root's group is used (only its members then reach the channel).
Sonuc hazirla(const QString& kok, const QString& kanalAdi, const QString& sistemAdi, const QString& grupAdi);

}  // namespace VeriKoku
