#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

class TerminalProgress;

// The check of a published site as a content host and the launchers will use it: every object's bytes match
// its name; every manifest is one the launcher accepts, and each of its entries names a present object of its
// length. Then, on request, the prune of what no manifest names.
class SiteCheck
{
public:
    SiteCheck() = delete;

    struct Report
    {
        // What is wrong, one line each, naming the object or the manifest and entry.
        QStringList problems;
        int manifests = 0;
        qint64 objects = 0;
        // Objects that no manifest names, and temporary files an interrupted run left behind.
        QStringList unnamed;
        QStringList leftovers;
    };

    // Reads the whole site. Throws PublishError ("interrupted") once stop is true. progress may be null.
    static Report run(const QString &siteDirectory, TerminalProgress *progress, const std::atomic<bool> &stop);

    // Removes the unnamed objects and the leftovers of a report without problems; returns how many. Throws
    // PublishError when the report has problems (then nothing is removed) or a removal fails.
    static qint64 prune(const QString &siteDirectory, const Report &report);
};
