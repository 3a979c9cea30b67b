/*
 * Fills a manifest from ready values or from a JSON object, reading the fields by key and handing
 * each "fs" element to DesktopAsset::fromJson.
 */
#include "assets/DesktopAssetManifest.h"

#include "support/JsonObjectReader.h"

#include <QJsonArray>

DesktopAssetManifest::DesktopAssetManifest(QString locale, QString localeVersion, QString uiMode, qint64 chunkSize,
                                           QList<DesktopAsset> fs)
    : locale(std::move(locale)), localeVersion(std::move(localeVersion)), uiMode(std::move(uiMode)),
      chunkSize(chunkSize), fs(std::move(fs))
{
}

DesktopAssetManifest DesktopAssetManifest::fromJson(const QJsonObject &object)
{
    const JsonObjectReader document(object);
    DesktopAssetManifest manifest;
    manifest.locale = document.string(QStringLiteral("locale"));
    manifest.localeVersion = document.string(QStringLiteral("localeVersion"));
    manifest.uiMode = document.string(QStringLiteral("uiMode"));
    manifest.chunkSize = document.integer(QStringLiteral("chunkSize"));
    // The key path of the array is the prefix for the path of each element, so that a failure
    // inside an entry can be traced to its index.
    const QString fsPath = document.keyPath(QStringLiteral("fs"));
    const QJsonArray entries = document.array(QStringLiteral("fs"));
    manifest.fs.reserve(entries.size());
    // Appending in array order matters: the list is the processing order.
    for (qsizetype i = 0; i < entries.size(); ++i)
        manifest.fs.append(DesktopAsset::fromJson(entries.at(i), JsonObjectReader::elementPath(fsPath, i)));
    return manifest;
}
