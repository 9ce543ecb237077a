#pragma once
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Whole-file JSON and byte I/O for the program's own files.
namespace JsonDosya {

// Parsed content, or none when the file is missing, unreadable or not JSON.
std::optional<nlohmann::ordered_json> oku(const QString& yol);

// Writes compact JSON under a temporary name in the same folder, then renames it,
// so no reader ever sees half a file. Throws std::runtime_error on failure.
void yaz(const QString& yol, const nlohmann::ordered_json& deger);

// Same atomic write for raw bytes.
void baytYaz(const QString& yol, const QByteArray& veri);

// JSON booleans count as true only when they are the JSON value true.
inline bool dogruMu(const nlohmann::ordered_json& j) { return j.is_boolean() && j.get<bool>(); }

}  // namespace JsonDosya
