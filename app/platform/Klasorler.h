#pragma once
#include <QString>
#include <optional>

// Well-known folders of the platform. One implementation per OS.
namespace Klasorler {

// Per-user application-support folder of the application (created by the caller).
QString destekKlasoru();

// Root of the machine-wide program data (ProgramData on Windows). None when
// the platform does not name one.
std::optional<QString> paylasilanVeriKoku();

// The user's Downloads folder.
QString indirilenler();

}  // namespace Klasorler
