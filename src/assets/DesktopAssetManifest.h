#pragma once

#include "assets/DesktopAsset.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The game data set of one display language, as the platform serves it.
struct DesktopAssetManifest
{
    // Language code of the data set ("en", "tr" or "ru").
    QString locale;
    // Version of the language pack the data set belongs to.
    QString localeVersion;
    // Interface mode of the client the data set is built for.
    QString uiMode;
    // Length in bytes of the verification chunks of required files.
    qint64 chunkSize = 0;
    // The files, in processing order.
    QList<DesktopAsset> fs;

    DesktopAssetManifest() = default;
    DesktopAssetManifest(QString locale, QString localeVersion, QString uiMode, qint64 chunkSize,
                         QList<DesktopAsset> fs);

    // Decodes the manifest from the answer's top-level object. Applies no acceptance rule: an empty
    // "fs" or a chunk size of 0 decode. Throws JsonDecodingError naming the key path that failed; no
    // partial manifest is produced.
    static DesktopAssetManifest fromJson(const QJsonObject &object);

    friend bool operator==(const DesktopAssetManifest &, const DesktopAssetManifest &) = default;
};
