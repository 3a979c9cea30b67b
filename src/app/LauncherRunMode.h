#pragma once

#include <QStringList>

// Whether the process runs under a probe or a test harness rather than for a player.
namespace LauncherRunMode {

// Called once by the entry, before anything reads isProbe().
void recordArguments(const QStringList &arguments);

// Evaluated on first read from the recorded arguments and kept for the life of the process.
bool isProbe();

} // namespace LauncherRunMode
