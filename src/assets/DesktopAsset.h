#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// One file of a language's game data set, as the manifest lists it.
struct DesktopAsset
{
    // Where the file lives, relative to the language's data directory, components separated by "/".
    QString path;
    // Absolute address from which the file's bytes are fetched.
    QString url;
    // Exact size of the file in bytes.
    qint64 length = 0;
    // Required files: the digest text of each consecutive chunk; empty for optional files.
    QStringList chunkHashes;
    // Required files are verified chunk by chunk, optional ones by sha256 alone.
    bool required = false;
    // Digest text of the whole file, when the manifest gives one.
    std::optional<QString> sha256;

    DesktopAsset() = default;
    DesktopAsset(QString path, QString url, qint64 length, QStringList chunkHashes, bool required,
                 std::optional<QString> sha256);

    // Decodes an element of the manifest's "fs" array found at keyPath. Applies no acceptance rule.
    // Throws JsonDecodingError naming the key path that failed.
    static DesktopAsset fromJson(const QJsonValue &value, const QString &keyPath);

    friend bool operator==(const DesktopAsset &, const DesktopAsset &) = default;
};
