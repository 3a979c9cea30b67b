#pragma once

#include "support/UniqueFd.h"

#include <QString>

#include <atomic>
#include <functional>

// Keeps two runs of the tool from working on one site at once: a prune while an add is under way would remove
// the objects the add has stored but not yet named in a manifest. An advisory lock on the file ".publish-lock"
// at the top of the site (outside "objects/" and "manifests/", so a web server never serves it), released
// when the holder ends, however it ends. The exclusive holder writes its process id into the file, so that a run
// waiting for it can say for whom.
class SiteLock
{
public:
    enum class Mode {
        Shared,    // reading the site (check): needs no write access where the lock file exists
        Exclusive, // changing it (add, prune)
    };

    // Told once, before waiting for another run: the holder ("process 1234"), or empty when it is not known.
    using Waiting = std::function<void(const QString &holder)>;

    // Takes the lock, creating the site folder and the lock file when missing for an exclusive lock. A shared lock
    // on a site where no lock file exists and none can be created (a read-only site) locks the site folder itself.
    // Waits while another run holds the lock, until stop becomes true. Throws PublishError ("interrupted" once
    // stop is true).
    SiteLock(const QString &siteDirectory, Mode mode, const std::atomic<bool> &stop, const Waiting &waiting);
    ~SiteLock();
    SiteLock(const SiteLock &) = delete;
    SiteLock &operator=(const SiteLock &) = delete;

private:
    QString m_location;
    UniqueFd m_file;
    bool m_exclusive;
};
