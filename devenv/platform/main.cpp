#include "devenv/platform/DevPlatform.h"
#include "devenv/platform/DevPlatformOptions.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane-devplatform"));
    try {
        DevPlatform platform(DevPlatformOptions::parse(QCoreApplication::arguments()));
        return platform.run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "morvane-devplatform: %s\n", error.what());
        return 1;
    }
}
