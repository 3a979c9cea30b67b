#include "GameData.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

GameData::GameData(const QString &directory, const QHash<QString, QString> &localeVersions,
                   const QString &objectBaseUrl)
{
    for (auto it = localeVersions.cbegin(); it != localeVersions.cend(); ++it) {
        const QString folder = directory + QLatin1Char('/') + it.key();
        if (!QFileInfo(folder).isDir())
            throw std::runtime_error("the data directory has no folder for language " + it.key().toStdString());
        m_manifests.insert(it.key(), buildManifest(it.key(), it.value(), folder, objectBaseUrl));
    }
}

QJsonObject GameData::buildManifest(const QString &locale, const QString &localeVersion, const QString &folder,
                                    const QString &objectBaseUrl)
{
    QStringList paths;
    QDirIterator files(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!QFileInfo(path).isSymLink())
            paths << QDir(folder).relativeFilePath(path);
    }
    std::sort(paths.begin(), paths.end());

    QJsonArray entries;
    for (const QString &relative : paths) {
        const QString path = folder + QLatin1Char('/') + relative;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString());
        // Music is optional game data: verified by its whole digest only; everything else chunk by chunk.
        const bool required = !relative.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
        QCryptographicHash whole(QCryptographicHash::Sha256);
        QJsonArray chunkHashes;
        while (!file.atEnd()) {
            const QByteArray chunk = file.read(chunkSize);
            if (chunk.isEmpty())
                throw std::runtime_error("cannot read " + path.toStdString());
            whole.addData(chunk);
            if (required)
                chunkHashes.append(
                    QString::fromLatin1(QCryptographicHash::hash(chunk, QCryptographicHash::Sha256).toHex()));
        }
        const QString digest = QString::fromLatin1(whole.result().toHex());
        m_objects.insert(digest, path);
        entries.append(QJsonObject{
            {QStringLiteral("path"), relative},
            {QStringLiteral("url"), objectBaseUrl + digest},
            {QStringLiteral("length"), file.size()},
            {QStringLiteral("chunkHashes"), chunkHashes},
            {QStringLiteral("required"), required},
            {QStringLiteral("sha256"), digest},
        });
    }
    return QJsonObject{
        {QStringLiteral("locale"), locale},
        {QStringLiteral("localeVersion"), localeVersion},
        {QStringLiteral("uiMode"), QStringLiteral("native-controls")},
        {QStringLiteral("chunkSize"), chunkSize},
        {QStringLiteral("fs"), entries},
    };
}
