#pragma once

#include "support/LauncherError.h"

// A probe's own failure. Its text is English and never translated: the probes report to the people and scripts
// that check a build, not to a player.
class ProbeError : public LauncherError
{
public:
    explicit ProbeError(const QString &message);

    QString message() const { return description(); }
};
