// Asks for a translation before the application object exists and again once it does, as code run early in
// main would. Prints the two answers, one a line.
//
//     localebeforeapplication [--record]
//
// With --record it first records its own path as main receives it, as the launcher's main does.
#include "locale/LauncherLocale.h"
#include "support/BundleLocation.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--record") == 0)
        BundleLocation::recordExecutablePath(QString::fromLocal8Bit(argv[0]));
    const QString before = LauncherLocale::text(QStringLiteral("Giriş yap"), QStringLiteral("en"));
    QCoreApplication application(argc, argv);
    const QString after = LauncherLocale::text(QStringLiteral("Giriş yap"), QStringLiteral("en"));
    std::printf("%s\n%s\n", before.toUtf8().constData(), after.toUtf8().constData());
    return 0;
}
