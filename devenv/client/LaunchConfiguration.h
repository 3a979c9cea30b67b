#pragma once

#include <QByteArray>
#include <QString>

// The launch configuration the launcher writes to the client's standard input.
struct LaunchConfiguration
{
    QString origin;
    QString transportUrl;
    QString transportKey;
    QString cookie;
    QString locale;
    QString uoDirectory;
    QString clientVersion;
    QString gameSessionId;
    QString gameAccount;
    bool hasMacroSync = false;
    QString macroSyncShardId;

    // Parses and checks the document; on failure returns false and sets `error` to a message naming the
    // first field at fault (never its value: several fields are secrets).
    static bool parse(const QByteArray &document, LaunchConfiguration &configuration, QString &error);
};
