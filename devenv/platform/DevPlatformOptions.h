#pragma once

#include <QString>
#include <QStringList>

// The command line of morvane-devplatform.
struct DevPlatformOptions
{
    QString stateDirectory;
    QString caDirectory;   // where ca.pem and ca-key.pem live; the state folder unless given
    QString dataDirectory; // one folder per language; <state>/gamedata unless given
    QString siteDirectory; // a site published beforehand, served as it is; empty: <state>/site, published at start
    QString localesDirectory;
    QString localeVersion; // overrides the versions read from the language packs
    QString platformHost;
    QString contentHost;
    quint16 proxyPort = 0;
    QString proxyPortFile;
    quint16 platformPort = 0;
    quint16 contentPort = 0;
    quint16 contentServerPort = 0; // an outside content host on loopback that the proxy routes to; 0: our own
    QString demoUser;
    QString demoEmail;
    QString demoPassword;
    QString clientVersion;
    // Misbehaviour on purpose, for testing launchers.
    QString reportedState;
    bool logoutKeepsGameSessions = false;

    // Parses `arguments` (with the program name first); prints help or an error and exits when asked to.
    static DevPlatformOptions parse(const QStringList &arguments);
};
