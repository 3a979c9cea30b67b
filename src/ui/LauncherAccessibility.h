#pragma once

#include <QString>

class QWidget;

// How assistive technology (AT-SPI on Linux, through Qt's bridge) sees the window's own controls: the segmented
// selectors as page tab lists, the footer's links as links, the logo and the QR code as images, the status line as a
// status bar, and the window itself as a window that is busy while an action runs and whose description is the
// status line, so that a screen reader speaks each new status wherever the player's focus is.
namespace LauncherAccessibility {

// Installs the interfaces for the window's widgets; once per process, before the window is shown.
void install();

// The window is busy while an action runs; a change is signalled to assistive technology.
void setBusy(QWidget *window, bool busy);
// The status line's text, translated, becomes the window's description.
void setStatus(QWidget *window, const QString &text);

} // namespace LauncherAccessibility
