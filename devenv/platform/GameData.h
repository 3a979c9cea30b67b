#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

// The published game data: one manifest per display language, built from the language's folder of the
// data directory, and the content objects (files named by their SHA-256 digest) that the manifests list.
class GameData
{
public:
    static constexpr qint64 chunkSize = 1048576;

    // Reads `directory`/<code> for every language code of `localeVersions` (code → language pack version).
    GameData(const QString &directory, const QHash<QString, QString> &localeVersions, const QString &objectBaseUrl);

    bool hasLocale(const QString &locale) const { return m_manifests.contains(locale); }
    QJsonObject manifest(const QString &locale) const { return m_manifests.value(locale); }
    // The file that holds the object with this digest, or empty text when there is none.
    QString objectPath(const QString &digest) const { return m_objects.value(digest); }
    int objectCount() const { return int(m_objects.size()); }

private:
    QJsonObject buildManifest(const QString &locale, const QString &localeVersion, const QString &folder,
                              const QString &objectBaseUrl);

    QHash<QString, QJsonObject> m_manifests;
    QHash<QString, QString> m_objects;
};
