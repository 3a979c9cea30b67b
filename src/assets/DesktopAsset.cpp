/*
 * Builds one manifest entry from JSON, checking its form but not whether its values are
 * acceptable.
 */
#include "assets/DesktopAsset.h"

#include "support/JsonObjectReader.h"

// Inside each initialiser's parentheses the name means the parameter, not the member.
DesktopAsset::DesktopAsset(QString path, QString url, qint64 length, QStringList chunkHashes, bool required,
                           std::optional<QString> sha256)
    : path(std::move(path)), url(std::move(url)), length(length), chunkHashes(std::move(chunkHashes)),
      required(required), sha256(std::move(sha256))
{
}

DesktopAsset DesktopAsset::fromJson(const QJsonValue &value, const QString &keyPath)
{
    const JsonObjectReader entry = JsonObjectReader::fromValue(value, keyPath);
    DesktopAsset asset;
    asset.path = entry.string(QStringLiteral("path"));
    asset.url = entry.string(QStringLiteral("url"));
    // A negative length is not refused here; AssetAcceptance::entryBreach does that.
    asset.length = entry.integer(QStringLiteral("length"));
    const QString hashesPath = entry.keyPath(QStringLiteral("chunkHashes"));
    const QJsonArray hashes = entry.array(QStringLiteral("chunkHashes"));
    asset.chunkHashes.reserve(hashes.size());
    // Counted by index so that a bad digest is reported with its own position in the array.
    for (qsizetype i = 0; i < hashes.size(); ++i)
        asset.chunkHashes.append(
            JsonObjectReader::stringValue(hashes.at(i), JsonObjectReader::elementPath(hashesPath, i)));
    asset.required = entry.boolean(QStringLiteral("required"));
    // Stays empty when the manifest gives no digest, which isSelected relies on for optional
    // files.
    asset.sha256 = entry.optionalString(QStringLiteral("sha256"));
    return asset;
}
