#pragma once

#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"
#include "support/BundleLocation.h"
#include "ui/LauncherAppearance.h"
#include "ui/MorvaneLauncher.h"

// The look the application gives itself before it makes its window, from the bundle the window is made of.
struct WindowAppearance
{
    explicit WindowAppearance(const LauncherViewSettings &viewSettings)
    {
        LauncherAppearance::install(BundleLocation::resourcesDirectory(viewSettings.bundleRoot));
    }
};

// The preferences and the model a window observes: made before the window and dropped after it, as the
// application's main holds them.
struct WindowModel
{
    WindowModel(const LauncherSettings &settings, LauncherModel::ApiFactory apiFactory)
        : model(settings, preferences, std::move(apiFactory))
    {
    }

    MemoryPreferences preferences;
    LauncherModel model;
};

// A launcher window that owns the model it observes, so that a test can make and drop windows freely.
class TestWindow : private WindowAppearance, private WindowModel, public MorvaneLauncher
{
public:
    TestWindow(const LauncherViewSettings &viewSettings, const LauncherSettings &settings,
               LauncherModel::ApiFactory apiFactory = {})
        : WindowAppearance(viewSettings), WindowModel(settings, std::move(apiFactory)),
          MorvaneLauncher(WindowModel::model, viewSettings)
    {
    }
};
