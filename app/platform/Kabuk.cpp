/*
 * Converts through UTF-16 and lets tirnak_win do the Windows quoting.
 */
#include "platform/Kabuk.h"

#include "platform/windows/yerel/tirnak_win.h"

QString Kabuk::tirnakla(const QString& arguman) {
  return QString::fromStdU16String(tirnak_win::tirnakla(arguman.toStdU16String()));
}
