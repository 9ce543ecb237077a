#pragma once
// "zelvano-sunucu yonet <komut> --veri <klasör> …": the admin command.

#include <QStringList>

namespace YonetimKomutu {
// Arguments after "yonet". Returns the process exit code.
int calistir(const QStringList& argumanlar);
}  // namespace YonetimKomutu
