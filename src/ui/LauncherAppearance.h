#pragma once

#include <QPalette>
#include <QString>

// The launcher's look, the same on every desktop: Fusion, a dark palette with the gold accent, and the
// bundled typeface.
namespace LauncherAppearance {

QPalette darkPalette();

// Applies the look to the whole application; the window is its only interface. Safe to call again.
void install(const QString &resourcesDirectory);

} // namespace LauncherAppearance
