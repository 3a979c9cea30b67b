#pragma once

#include "platform/PlatformAccount.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <optional>

// The checks that turn the platform's answers into the launch configuration of the native client, and the
// writing of that configuration. Pure functions of their arguments, so that they can be exercised on their own.
namespace LaunchConfiguration {

// What the launch configuration takes from the desktop connection configuration.
struct DesktopConnection
{
    QString transportUrl;
    QString transportKey;
    QString clientVersion;
};

// What the launch configuration takes from the client and the game session.
struct GameSession
{
    QString origin;
    QString cookie;
    QString locale;
    QString gameDirectory;
    QString id;
    QString csrf;
};

// The text of key in object, when it is a text.
std::optional<QString> textOf(const QJsonObject &object, QLatin1String key);

// The checks of the desktop connection configuration on its own, in the order they are made.
std::optional<DesktopConnection> desktopConnection(const QJsonObject &configuration, const QString &gameSessionId,
                                                   const QString &locale);

// The "macroSync" object of the launch configuration, when the platform offers a usable one.
std::optional<QJsonObject> macroSync(const QJsonObject &configuration, const PlatformAccount &account,
                                     const QString &csrf);

// The "cookie" value: the two platform session cookies in the store's order, or nothing unless exactly one web
// session cookie and one game cookie are stored.
std::optional<QString> sessionCookies(const QList<QNetworkCookie> &cookies);

// The launch configuration as compact JSON; "macroSync" only when the configuration offers a usable one.
// Throws JsonWriteError only for a value JSON cannot represent, which none of these texts is.
QByteArray write(const GameSession &session, const DesktopConnection &connection, const PlatformAccount &account,
                 const QJsonObject &configuration);

} // namespace LaunchConfiguration
