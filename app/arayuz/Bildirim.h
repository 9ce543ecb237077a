#pragma once
// Floating notices (snack bars) at the bottom of a window: 340 wide, white
// 13 text, one at a time. Any widget of the window can show or hide one.
#include <QString>

class QWidget;
class QLabel;

namespace Bildirim {
// Default duration; tests shorten it.
inline int varsayilanSureMs = 4000;
// Hides the notice that is showing and shows `metin` for `ms` milliseconds (-1: the default).
void goster(QWidget* kaynak, const QString& metin, int ms = -1);
void gizle(QWidget* kaynak);
// The notice label of `kaynak`'s window while one is visible, else none (tests read it).
QLabel* gorunen(QWidget* kaynak);
}  // namespace Bildirim
