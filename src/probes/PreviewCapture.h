#pragma once

#include "probes/PreviewRequest.h"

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

// Starts the probe from the event loop, for a view that is being shown; bundleRoot is the bundle whose images
// are checked.
void start(LauncherView *view, const PreviewRequest &request, const QString &bundleRoot);

// The probe task that start() runs on the main thread.
QCoro::Task<> run(QPointer<LauncherView> view, PreviewRequest request, QString bundleRoot);

// The language selector as the probe finds it: the widget below view whose identifier is "display-language"
// (the first one Qt's search meets), when it is a segmented control; otherwise null.
SegmentedControl *languageControl(QWidget *view);

// Whether the selector found in content is shown (neither it nor an ancestor hidden), names the three languages
// in the catalogue's order and has locale's segment selected.
bool showsLanguage(QWidget *content, const QString &locale);

} // namespace PreviewCapture
