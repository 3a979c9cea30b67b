#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The published game data the platform serves: the manifests and objects of a site tree made by the
// publishing tool (morvane-publish), read from "manifests/<locale>.json" and "objects/<sha256>".
class GameData
{
public:
    // Reads the manifest of every language of `locales` that the site publishes (at least one).
    GameData(const QString &siteDirectory, const QStringList &locales);

    // Publishes `dataDirectory`/<code> for every language code of `localeVersions` (code → language pack
    // version) into the site, as "morvane-publish add" does: objects already there are checked, not rewritten.
    static void publish(const QString &dataDirectory, const QString &siteDirectory,
                        const QHash<QString, QString> &localeVersions, const QString &contentHost);

    bool hasLocale(const QString &locale) const { return m_manifests.contains(locale); }
    QJsonObject manifest(const QString &locale) const { return m_manifests.value(locale); }
    // The file that holds the object with this digest, or empty text when there is none.
    QString objectPath(const QString &digest) const;
    int objectCount() const { return m_objectCount; }

private:
    QString m_objectsDirectory;
    QHash<QString, QJsonObject> m_manifests;
    int m_objectCount = 0;
};
