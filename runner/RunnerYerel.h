#pragma once
// What the runner needs from the OS besides the single-copy objects.
// One implementation per OS (runner/linux, runner/windows).
#include <string>
#include <vector>

class QWidget;

namespace RunnerYerel {

// Before anything else (a console for diagnostics, COM on Windows).
void surecBaslangici();
// After the event loop, just before the process ends.
void surecSonu();

// The process's arguments without the program path, UTF-8, in order; read
// before the QApplication removes Qt's own options.
std::vector<std::string> argumanlar(int argc, char** argv);

// Ends the event loop normally on the OS's polite termination request, so a
// waiting successor takes over (needs the QApplication).
void sonlandirmaIstegiKur();

// Native details of the main window once it exists (title bar colours,
// system-menu rules).
void pencereyiHazirla(QWidget* pencere);

// The window carries the OS's own tool-window style (set by the strip mode
// behind Qt's back); the Qt::Tool flag is checked by the window itself.
bool aracPenceresiStiliVar(const QWidget* pencere);

}  // namespace RunnerYerel
