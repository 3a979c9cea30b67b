#pragma once

#include <QStringList>

// What the command line asks of the process; this is only the reading of the arguments.
enum class RunMode {
    BuildInformation,
    DesktopProbe,
    Windowed,
};

// Arguments are matched whole and case-sensitively; the program's own path is searched like the rest.
RunMode chooseRunMode(const QStringList &arguments);

// True when the arguments hold "--probe", "--launcher-ui-probe" or "--launcher-tests": the process then keeps
// the player's choices in memory instead of storing them.
bool isProbe(const QStringList &arguments);

// True when the arguments hold "--launcher-ui-probe", the rendering probe's argument.
bool argumentsAskForUiPreview(const QStringList &arguments);
