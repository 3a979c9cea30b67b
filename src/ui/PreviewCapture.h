#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

class LauncherView;
class QWidget;
class SegmentedControl;

// The rendering probe: once the window shows, it puts a prepared screen into the model, checks the bundle's
// images and the language selector, writes a PNG of the window content and a JSON report beside it, prints one
// line and ends the application (status 0), or prints the failure on standard error (status 1).
namespace PreviewCapture {

// Whether the process was started for the probe: the argument and the output path both present.
bool isRequested();

// The probe task; LauncherView::capturePreviewIfRequested() starts it on the main thread.
QCoro::Task<> run(QPointer<LauncherView> view, QString imagePath);

// The language selector as the probe finds it: depth-first from view, a widget before its children and the
// children in their order; the first segmented control with exactly three segments (the card's pickers have
// two), or null.
SegmentedControl *languageControl(QWidget *view);

// Whether the selector found in content is shown (neither it nor an ancestor hidden), names the three languages
// in the catalogue's order and has locale's segment selected.
bool showsLanguage(QWidget *content, const QString &locale);

} // namespace PreviewCapture
