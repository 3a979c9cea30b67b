#pragma once

#include "publish/SiteLock.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class TerminalProgress;

// The "add" of one language: every file of the data folder stored as an object of the site, then the manifest
// of the language written last, in one rename, so a content host never serves a manifest whose objects are not
// all in place. The data folder is walked and the whole manifest judged by the launcher's rules before
// anything is written; the real manifest is judged again before it replaces the old one.
class Publisher
{
public:
    Publisher() = delete;

    struct Options
    {
        QString dataDirectory;
        QString siteDirectory;
        QString locale;
        QString localeVersion;
        // The host name the launcher downloads objects from, exactly as the launcher is built with it.
        QString contentHost;
        // More optional files besides ".mp3" (see OptionalFileRule).
        QStringList optionalPatterns;
        // Files hashed at once; 0: one per processor.
        int threads = 0;
        // Flush every object to disk before the manifest replaces the old one, so that not even a power cut
        // leaves a manifest naming an object the disk lost. Costs the time to write every new byte to disk.
        bool syncObjects = false;
        // Told before waiting for another run's lock on the site; may be empty.
        SiteLock::Waiting waiting;
        // Called once the site is locked, before the first file is opened for storing; may be empty. For tests
        // that change the data folder at that moment.
        std::function<void()> beforeStoring;
    };

    struct Summary
    {
        qint64 files = 0;
        qint64 bytes = 0;
        qint64 added = 0;          // objects stored by this run
        qint64 alreadyPresent = 0; // objects found in place with the right bytes
        QStringList repaired;      // objects found with wrong bytes and replaced
        QString manifest;          // where the manifest was written
    };

    // Throws PublishError with the reason (naming the file and the rule) or "interrupted" once stop is true; the
    // site's old manifest and every object it names are then untouched. progress may be null.
    static Summary add(const Options &options, TerminalProgress *progress, const std::atomic<bool> &stop);
};
