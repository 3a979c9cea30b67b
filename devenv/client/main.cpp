#include "devenv/client/ClientLog.h"
#include "devenv/client/LaunchConfiguration.h"
#include "devenv/client/StandInClient.h"
#include "devenv/client/TerminationWatcher.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

const char usage[] =
    "usage: cuo -platform-stdin\n"
    "Stand-in native game client for development. Reads the launch configuration (JSON) from standard input,\n"
    "connects to its transportUrl through the system proxy (https_proxy) and presents its game session and key.\n"
    "Environment:\n"
    "  CLASSICUO_PLATFORM_PROBE  file written when the character list is confirmed; the same path followed by\n"
    "                            \".disconnected\" is written when the server closes the game connection\n"
    "  MORVANE_DEV_CA_FILE       PEM file of extra trusted roots (default: the development CA of this build,\n"
    "                            " MORVANE_CLIENT_CA_FILE ")\n";

// The environment wins over the build's default, so tests and other state folders can bring their own CA.
QString trustedCaFile()
{
    if (qEnvironmentVariableIsSet("MORVANE_DEV_CA_FILE"))
        return qEnvironmentVariable("MORVANE_DEV_CA_FILE");
    const QString builtIn = QStringLiteral(MORVANE_CLIENT_CA_FILE);
    return QFile::exists(builtIn) ? builtIn : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--help"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (arguments != QStringList{QStringLiteral("-platform-stdin")}) {
        std::fputs(usage, stderr);
        return 2;
    }

    ClientLog::step(QStringLiteral("reading the launch configuration from standard input"));
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        ClientLog::error(QStringLiteral("cannot read standard input"));
        return 2;
    }
    LaunchConfiguration configuration;
    QString error;
    if (!LaunchConfiguration::parse(input.readAll(), configuration, error)) {
        ClientLog::error(error);
        return 2;
    }
    ClientLog::step(QStringLiteral("launch configuration accepted: locale %1, client version %2, game account %3, "
                                   "game session %4, data in %5")
                        .arg(configuration.locale, configuration.clientVersion, configuration.gameAccount,
                             configuration.gameSessionId, configuration.uoDirectory));

    TerminationWatcher termination;
    StandInClient client(configuration, qEnvironmentVariable("CLASSICUO_PLATFORM_PROBE"), trustedCaFile());
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &client, &StandInClient::stop);
    // Queued: a failure inside start() is reported before the event loop runs, when exit() would be lost.
    QObject::connect(
        &client, &StandInClient::finished, &application,
        [](int code) {
            ClientLog::step(QStringLiteral("exiting"));
            QCoreApplication::exit(code);
        },
        Qt::QueuedConnection);
    client.start();
    return application.exec();
}
