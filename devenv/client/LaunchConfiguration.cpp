#include "devenv/client/LaunchConfiguration.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

bool readText(const QJsonObject &object, const char *key, QString &target, QString &error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        error = QStringLiteral("launch configuration is missing \"%1\"").arg(QLatin1String(key));
        return false;
    }
    if (!value.isString() || value.toString().isEmpty()) {
        error = QStringLiteral("launch configuration field \"%1\" must be non-empty text").arg(QLatin1String(key));
        return false;
    }
    target = value.toString();
    return true;
}

bool hasTileData(const QString &directory)
{
    const QStringList files = QDir(directory).entryList(QDir::Files);
    return std::any_of(files.cbegin(), files.cend(), [](const QString &name) {
        return name.compare(QLatin1String("tiledata.mul"), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool LaunchConfiguration::parse(const QByteArray &document, LaunchConfiguration &configuration, QString &error)
{
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject()) {
        error = QStringLiteral("standard input is not a JSON object");
        return false;
    }
    const QJsonObject object = json.object();
    LaunchConfiguration c;
    if (!readText(object, "origin", c.origin, error) || !readText(object, "transportUrl", c.transportUrl, error) ||
        !readText(object, "transportKey", c.transportKey, error) || !readText(object, "cookie", c.cookie, error) ||
        !readText(object, "locale", c.locale, error) || !readText(object, "uoDirectory", c.uoDirectory, error) ||
        !readText(object, "clientVersion", c.clientVersion, error) ||
        !readText(object, "gameSessionId", c.gameSessionId, error) ||
        !readText(object, "gameAccount", c.gameAccount, error)) {
        return false;
    }
    const QUrl transport(c.transportUrl, QUrl::StrictMode);
    if (!transport.isValid() || transport.scheme() != u"https" || transport.host().isEmpty()) {
        error = QStringLiteral("launch configuration field \"transportUrl\" must be an https address");
        return false;
    }
    const QJsonValue macroSync = object.value(QLatin1String("macroSync"));
    if (!macroSync.isUndefined()) {
        const QJsonObject sync = macroSync.toObject();
        QString ignored;
        if (!macroSync.isObject() || sync.value(QLatin1String("version")).toInt(-1) != 1 ||
            !readText(sync, "userId", ignored, error) || !readText(sync, "shardId", c.macroSyncShardId, error) ||
            !readText(sync, "csrf", ignored, error)) {
            error = QStringLiteral("launch configuration field \"macroSync\" must hold version 1, userId, shardId "
                                   "and csrf");
            return false;
        }
        c.hasMacroSync = true;
    }
    if (!QFileInfo(c.uoDirectory).isDir() || !hasTileData(c.uoDirectory)) {
        error = QStringLiteral("game data directory %1 has no tiledata.mul").arg(c.uoDirectory);
        return false;
    }
    configuration = c;
    return true;
}
