#pragma once

#include "assets/DesktopAssetManifest.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A manifest document judged exactly as the launcher judges it: decoded by the launcher's decoder, then every
// manifest rule, every entry rule and the content address rule of the launcher's own code, in the launcher's
// order. The launcher's errors say only that a rule failed; a refusal here names the file and the rule.
class ManifestCheck
{
public:
    ManifestCheck() = delete;

    // What a refusal calls the file of a manifest path (its place in the data folder, say).
    using FileName = std::function<QString(const QString &path)>;

    // The decoded manifest when the launcher would accept it with contentHost as its content host. Throws
    // PublishError otherwise.
    static DesktopAssetManifest accepted(const QByteArray &document, const QString &contentHost,
                                         const FileName &fileName);
};
