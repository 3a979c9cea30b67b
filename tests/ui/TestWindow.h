#pragma once

#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"
#include "ui/MorvaneLauncher.h"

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
class TestWindow : private WindowModel, public MorvaneLauncher
{
public:
    TestWindow(const LauncherViewSettings &viewSettings, const LauncherSettings &settings,
               LauncherModel::ApiFactory apiFactory = {})
        : WindowModel(settings, std::move(apiFactory)), MorvaneLauncher(WindowModel::model, viewSettings)
    {
    }
};
