#pragma once

#include "model/PreviewState.h"

#include <QString>

class LauncherModel;

// The rendering probe's prepared screens, put into a model through its preview configuration.
namespace PreviewFixtures {

// The state of the screen of PreviewScreens with that name, from a freshly made model's: the account, the status
// line, the mode or tab and the enrollment or recovery codes the screen shows. An unknown name throws ProbeError.
PreviewState state(const QString &screen);

// Prepares model for the screen of PreviewScreens with that name. An unknown name throws ProbeError and changes
// nothing; so does a model that runs an operation or holds a native client. The preview account has no platform client
// behind it: nothing here creates one or a game, and the form fields stay as they are.
void prepare(LauncherModel &model, const QString &screen);

} // namespace PreviewFixtures
