#include "devenv/platform/GameData.h"

#include "publish/ManifestWriter.h"
#include "publish/PublishError.h"
#include "publish/Publisher.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <stdexcept>

GameData::GameData(const QString &siteDirectory, const QStringList &locales)
    : m_objectsDirectory(siteDirectory + QStringLiteral("/objects"))
{
    QSet<QString> objects;
    for (const QString &locale : locales) {
        // A site may publish some of the languages only; the platform then has no game data for the others.
        QFile file(ManifestWriter::location(siteDirectory, locale));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.fileName().toStdString());
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        for (const QJsonValue &entry : manifest.value(QStringLiteral("fs")).toArray())
            objects.insert(QUrl(entry.toObject().value(QStringLiteral("url")).toString()).path());
        m_manifests.insert(locale, manifest);
    }
    if (m_manifests.isEmpty())
        throw std::runtime_error("the site " + siteDirectory.toStdString() + " has no manifest of any language");
    m_objectCount = int(objects.size());
}

void GameData::publish(const QString &dataDirectory, const QString &siteDirectory,
                       const QHash<QString, QString> &localeVersions, const QString &contentHost)
{
    const std::atomic<bool> neverStopped = false;
    for (auto it = localeVersions.cbegin(); it != localeVersions.cend(); ++it) {
        Publisher::Options options;
        options.dataDirectory = dataDirectory + QLatin1Char('/') + it.key();
        options.siteDirectory = siteDirectory;
        options.locale = it.key();
        options.localeVersion = it.value();
        options.contentHost = contentHost;
        try {
            Publisher::add(options, nullptr, neverStopped);
        } catch (const PublishError &error) {
            throw std::runtime_error("cannot publish the game data of language " + it.key().toStdString() + ": " +
                                     error.message().toStdString());
        }
    }
}

QString GameData::objectPath(const QString &digest) const
{
    const QString path = m_objectsDirectory + QLatin1Char('/') + digest;
    return QFileInfo(path).isFile() ? path : QString();
}
