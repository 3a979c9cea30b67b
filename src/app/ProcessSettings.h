#pragma once

#include "model/Preferences.h"
#include "probes/PreviewRequest.h"
#include "support/LauncherSettings.h"

#include <QStringList>

#include <memory>
#include <optional>

// The one place that reads the process: build constants, environment variables and standard paths become the
// values the layers are built with.
namespace ProcessSettings {

// MORVANE_CLIENT and MORVANE_DATA_DIRECTORY replace the bundle's client and the per-user data directory when set
// (an empty value counts as set); a relative path is taken relative to the current directory, never the
// child's, nor a search of PATH.
LauncherSettings launcherSettings();

// A player's window remembers choices in the preferences store. A process started for a probe or a test
// harness ("--probe", "--launcher-ui-probe", "--launcher-tests") starts from the stored choices but keeps its
// own in memory.
std::unique_ptr<Preferences> preferences(const QStringList &arguments);

// The rendering probe's request: the probe's argument and MORVANE_LAUNCHER_UI_PROBE (the image path) both
// present; the screen from MORVANE_LAUNCHER_SCREEN ("login" when not set), the language from
// MORVANE_DISPLAY_LANGUAGE.
std::optional<PreviewRequest> previewRequest(const QStringList &arguments);

} // namespace ProcessSettings
