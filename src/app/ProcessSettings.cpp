/*
 * Turns build constants, environment variables, standard paths and arguments into plain values for
 * the rest of the launcher. launcherSettings fills one struct, previewRequest answers only when an
 * argument and a variable agree, and preferences picks a stored or an in-memory object. Nothing is
 * cached: each call reads its sources again.
 */
#include "app/ProcessSettings.h"

#include "app/CommandLine.h"
#include "app/StoredPreferences.h"
#include "model/MemoryPreferences.h"
#include "support/BundleLocation.h"

#include <morvane/BuildSettings.h>

#include <QDir>
#include <QStandardPaths>

namespace ProcessSettings {
namespace {

std::optional<QString> environmentPath(const char *name)
{
    // Set but empty still counts, and then resolves to the current directory itself.
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    // Made absolute now, so a later change of directory cannot move it: "client/cuo" read in
    // /home/p stays /home/p/client/cuo.
    return QDir::current().absoluteFilePath(qEnvironmentVariable(name));
}

} // namespace

LauncherSettings launcherSettings()
{
    LauncherSettings settings;
    settings.origin = QString::fromUtf8(BuildSettings::origin);
    settings.contentHost = QString::fromUtf8(BuildSettings::contentHost);
    settings.isDevelopment = BuildSettings::isDevelopment;
    settings.extraCaFile = QString::fromUtf8(BuildSettings::extraCaFile);
    settings.bundleRoot = BundleLocation::applicationRoot();
    settings.dataDirectory = environmentPath("MORVANE_DATA_DIRECTORY")
                                 .value_or(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                           QStringLiteral("/Morvane/Desktop"));
    // The fallback is built from bundleRoot, so bundleRoot must be assigned before this line.
    settings.clientExecutable = environmentPath("MORVANE_CLIENT")
                                    .value_or(settings.bundleRoot + QStringLiteral("/Contents/Resources/Client/cuo"));
    settings.twitterUrl = QUrl(QString::fromUtf8(BuildSettings::twitterUrl));
    settings.instagramUrl = QUrl(QString::fromUtf8(BuildSettings::instagramUrl));
    settings.discordUrl = QUrl(QString::fromUtf8(BuildSettings::discordUrl));
    return settings;
}

std::unique_ptr<Preferences> preferences(const QStringList &arguments)
{
    // The temporary store is read once; later changes to the in-memory copy never reach it.
    if (isProbe(arguments))
        return std::make_unique<MemoryPreferences>(StoredPreferences().displayLanguage());
    return std::make_unique<StoredPreferences>();
}

std::optional<PreviewRequest> previewRequest(const QStringList &arguments)
{
    if (!argumentsAskForUiPreview(arguments) || !qEnvironmentVariableIsSet("MORVANE_LAUNCHER_UI_PROBE"))
        return std::nullopt;
    PreviewRequest request;
    request.imagePath = qEnvironmentVariable("MORVANE_LAUNCHER_UI_PROBE");
    // Assigned only when set, so that the request's own default screen survives.
    if (qEnvironmentVariableIsSet("MORVANE_LAUNCHER_SCREEN"))
        request.screen = qEnvironmentVariable("MORVANE_LAUNCHER_SCREEN");
    // Unset and empty both arrive as an empty string here.
    request.language = qEnvironmentVariable("MORVANE_DISPLAY_LANGUAGE");
    return request;
}

} // namespace ProcessSettings
