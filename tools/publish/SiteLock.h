#pragma once

#include "support/UniqueFd.h"

#include <QString>

// Keeps two runs of the tool from working on one site at once: a prune while an add is under way would remove
// the objects the add has stored but not yet named in a manifest. An advisory lock on the file ".publish-lock"
// at the top of the site (outside "objects/" and "manifests/", so a web server never serves it), released
// when the holder ends, however it ends.
class SiteLock
{
public:
    enum class Mode {
        Shared,    // reading the site (check)
        Exclusive, // changing it (add, prune)
    };

    // Creates the site folder when missing and takes the lock, waiting for a holder of the other kind. Throws
    // PublishError.
    SiteLock(const QString &siteDirectory, Mode mode);

private:
    UniqueFd m_file;
};
