#pragma once
// --kur and --kaldir: the service in the service manager, its event source and its folders.
#include <string>

namespace kurulum_win {

// Exit codes of the two modes.
inline constexpr int tamam = 0;
inline constexpr int uygulamaYok = 3;     // --host= names no file
inline constexpr int yoneticiYok = 4;     // the service manager refused (not elevated)
inline constexpr int kayitOlmadi = 5;     // creating or changing the service failed
inline constexpr int baslamadi = 6;       // installed, but not RUNNING in time

// Installs the service for the application at `hostYolu` (or points an installed one at it),
// with `sunucu` for the application when not empty, creates its folders, starts it and waits
// until it runs.
int kur(const std::wstring& hostYolu, const std::wstring& sunucu);

// Stops and removes the service, its event source, the channel and the update folder.
int kaldir();

// Creates the service's folders with their rights (the environment's ProgramData and
// ZELVANO_KANAL); failures go to the event log.
void klasorleriHazirla();

// Full path of this program.
std::wstring buProgram();

}  // namespace kurulum_win
