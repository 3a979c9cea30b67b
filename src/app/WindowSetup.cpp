#include "app/WindowSetup.h"

#include "support/BundleLocation.h"
#include "support/InfoPlist.h"
#include "ui/LauncherAppearance.h"
#include "ui/LauncherFooter.h"

namespace WindowSetup {

LauncherViewSettings viewSettings(const LauncherSettings &settings)
{
    const auto infoPlist = InfoPlist::read(BundleLocation::infoPlistPath(settings.bundleRoot));
    return {settings.bundleRoot, settings.isDevelopment,
            SocialLinks{settings.twitterUrl, settings.instagramUrl, settings.discordUrl},
            LauncherFooter::versionLine(infoPlist)};
}

void installAppearance(const QString &bundleRoot)
{
    LauncherAppearance::install(BundleLocation::resourcesDirectory(bundleRoot));
}

} // namespace WindowSetup
