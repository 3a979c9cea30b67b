#pragma once

#include "assets/DesktopAssetManifest.h"
#include "publish/ReplacingFile.h"

#include <QByteArray>
#include <QString>

// The manifest document of one language, in the form the launcher decodes, and its place in a site:
// "manifests/<locale>.json", replaced in one rename so that a reader sees the old document or the new one.
class ManifestWriter
{
public:
    ManifestWriter() = delete;

    // The address of an object on the content host.
    static QString objectUrl(const QString &contentHost, const QString &digest);

    // The JSON document of manifest: every key the launcher reads, "sha256" only where present.
    static QByteArray document(const DesktopAssetManifest &manifest);

    static QString location(const QString &siteDirectory, const QString &locale);

    // Replaces the manifest with document once the bytes read back from disk passed verdict (see ReplacingFile).
    // Throws PublishError; the old manifest is then untouched.
    static void write(const QString &siteDirectory, const QString &locale, const QByteArray &document,
                      const ReplacingFile::Verdict &verdict);
};
