#pragma once

#include "ScriptedServer.h"
#include "assets/DesktopAsset.h"
#include "assets/DesktopAssetManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

// Small helpers shared by the download and synchronisation tests: file contents, the manifest entries that
// describe them (digests from Qt's own SHA-256, independent of the code under test), and a content host that
// serves them.
namespace AssetFixture {

constexpr qint64 mib = 1048576;

inline QByteArray content(qint64 size, char seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 12) + seed) & 0xff);
    return bytes;
}

inline QString digest(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QByteArray objectTarget(const QByteArray &bytes)
{
    return "/objects/" + digest(bytes).toLatin1();
}

// A required entry (chunk digests and the whole-file digest) or an optional one (whole-file digest only).
inline DesktopAsset describe(const QString &path, const QByteArray &bytes, bool required = true)
{
    QStringList chunks;
    if (required) {
        for (qint64 offset = 0; offset < bytes.size(); offset += mib)
            chunks.append(digest(QByteArrayView(bytes).sliced(offset, std::min(mib, bytes.size() - offset))));
    }
    return DesktopAsset(path, QStringLiteral("https://cdn.morvane.test") + QString::fromLatin1(objectTarget(bytes)),
                        bytes.size(), chunks, required, digest(bytes));
}

// The entry of a file "f.mul", for tests of the verification of one file: with or without chunk digests, with or
// without the whole-file digest.
inline DesktopAsset describe(const QByteArray &bytes, bool required, bool withSha256)
{
    DesktopAsset asset = describe(QStringLiteral("f.mul"), bytes, required);
    if (!withSha256)
        asset.sha256.reset();
    return asset;
}

inline DesktopAssetManifest manifestOf(QList<DesktopAsset> entries)
{
    return DesktopAssetManifest(QStringLiteral("tr"), QStringLiteral("1"), QStringLiteral("native-controls"), mib,
                                std::move(entries));
}

// An entry as the platform's manifest document writes it; "sha256" only when the entry has one.
inline QJsonObject entryJson(const DesktopAsset &asset)
{
    QJsonObject entry{{"path", asset.path},
                      {"url", asset.url},
                      {"length", asset.length},
                      {"chunkHashes", QJsonArray::fromStringList(asset.chunkHashes)},
                      {"required", asset.required}};
    if (asset.sha256)
        entry.insert(QLatin1String("sha256"), *asset.sha256);
    return entry;
}

inline QJsonObject manifestJson(const DesktopAssetManifest &manifest)
{
    QJsonArray entries;
    for (const DesktopAsset &asset : manifest.fs)
        entries.append(entryJson(asset));
    return {{"locale", manifest.locale},
            {"localeVersion", manifest.localeVersion},
            {"uiMode", manifest.uiMode},
            {"chunkSize", manifest.chunkSize},
            {"fs", entries}};
}

// The content host answers every object of the set with its bytes.
inline void serve(ScriptedServer &cdn, const QList<QByteArray> &objects)
{
    for (const QByteArray &bytes : objects) {
        ScriptedAnswer answer;
        answer.body = bytes;
        cdn.answer(objectTarget(bytes), answer);
    }
}

inline bool write(const QString &location, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(location).path());
    QFile file(location);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray read(const QString &location)
{
    QFile file(location);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below directory whose name marks it as a temporary file of a pass.
inline QStringList temporaryFiles(const QString &directory)
{
    QStringList found;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().contains(QLatin1String(".download-")))
            found.append(path);
    }
    return found;
}

} // namespace AssetFixture
