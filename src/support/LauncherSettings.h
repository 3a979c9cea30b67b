#pragma once

#include <QString>
#include <QUrl>

// What the process gives the launcher: the build constants, the environment's overrides and the standard paths,
// read once by the application and handed to each layer as the values it needs. No layer below the application
// reads the process itself.
struct LauncherSettings
{
    // The absolute HTTPS origin of the web platform: scheme and host only, no trailing "/".
    QString origin;
    // The only host game data objects are downloaded from.
    QString contentHost;
    bool isDevelopment = false;
    // A PEM file of root certificates trusted besides the system store; empty for none.
    QString extraCaFile;
    // The directory that holds the bundle's "Contents".
    QString bundleRoot;
    // Where the game data and the client's working directories live.
    QString dataDirectory;
    // The native client's executable.
    QString clientExecutable;
    QUrl twitterUrl;
    QUrl instagramUrl;
    QUrl discordUrl;
};
