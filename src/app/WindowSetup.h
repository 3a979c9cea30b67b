#pragma once

#include "support/LauncherSettings.h"
#include "ui/LauncherView.h"

// What the application sets up around the window: the view's settings and the look of the whole application.
namespace WindowSetup {

// The view's settings from the launcher's: the bundle, the development flag, the social links, and the version
// line of the bundle's information record.
LauncherViewSettings viewSettings(const LauncherSettings &settings);

// Gives the whole application the launcher's look (Fusion, the dark palette and the bundle's typeface) before the
// first window is made.
void installAppearance(const QString &bundleRoot);

} // namespace WindowSetup
