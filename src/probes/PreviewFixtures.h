#pragma once

#include <QString>

class LauncherModel;

// The rendering probe's prepared screens, put into a model through its public setters.
namespace PreviewFixtures {

// Prepares model for the screen of PreviewScreens with that name. An unknown name throws ProbeError and changes
// nothing. The preview account has no platform client behind it: nothing here creates one or a game, and the
// form fields stay as they are.
void prepare(LauncherModel &model, const QString &screen);

} // namespace PreviewFixtures
