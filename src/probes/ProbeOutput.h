#pragma once

#include <QString>

#include <cstdio>
#include <exception>

// What the two probes write for the people and scripts that check a build: one line on a standard stream, and
// the description of the failure that ended a probe.
namespace ProbeOutput {

// A launcher error's description (for a PlatformError or a ProbeError its message), a facility error's own text.
QString describe(const std::exception_ptr &failure);

// Writes line and a line feed in UTF-8 and flushes at once: the process may end right after.
void writeLine(FILE *stream, const QString &line);

} // namespace ProbeOutput
