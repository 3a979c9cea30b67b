#include "app/CommandLine.h"

RunMode chooseRunMode(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--build-info")))
        return RunMode::BuildInformation;
    if (arguments.contains(QStringLiteral("--probe")))
        return RunMode::DesktopProbe;
    return RunMode::Windowed;
}

bool isProbe(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--probe")) || argumentsAskForUiPreview(arguments) ||
           arguments.contains(QStringLiteral("--launcher-tests"));
}

bool argumentsAskForUiPreview(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--launcher-ui-probe"));
}
