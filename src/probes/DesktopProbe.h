#pragma once

#include "support/LauncherSettings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class Preferences;

// The end-to-end desktop probe. input is what the probe read on standard input, marker the value of
// CLASSICUO_PLATFORM_PROBE when set. Its model uses settings and preferences, which must outlive the probe. Writes
// one output line and ends the event loop with the exit status.
QCoro::Task<> runDesktopProbe(LauncherSettings settings, Preferences &preferences, QByteArray input,
                              std::optional<QString> marker);
