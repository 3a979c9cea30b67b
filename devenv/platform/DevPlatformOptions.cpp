#include "devenv/platform/DevPlatformOptions.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

quint16 portValue(const QCommandLineParser &parser, const QString &name)
{
    bool ok = false;
    const uint port = parser.value(name).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "morvane-devplatform: --%s needs a port number (0 picks a free one)\n", qPrintable(name));
        std::exit(2);
    }
    return quint16(port);
}

// QCommandLineParser does not show default values; the help text should.
QCommandLineOption withDefault(const QString &name, const QString &description, const QString &valueName,
                               const QString &value)
{
    return QCommandLineOption(name, description + QStringLiteral(" Default: ") + value + QLatin1Char('.'), valueName,
                              value);
}

} // namespace

DevPlatformOptions DevPlatformOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local web platform, content host and CONNECT proxy for developing and testing the Morvane launcher.\n"
        "Everything listens on 127.0.0.1 only. Point a client at it with https_proxy=http://127.0.0.1:<proxy port>\n"
        "and trust <ca-dir>/ca.pem. Accounts and sessions live in memory; the demo account is created at start."));
    parser.addHelpOption();
    const auto text = [](const char *value) { return QString::fromUtf8(value); };
    parser.addOptions({
        withDefault(text("state"), text("State folder (development CA, TLS certificate, demo data)."), text("dir"),
                    text("devstate")),
        {text("ca-dir"),
         text("Folder of the development CA (ca.pem, ca-key.pem); created on first start, reused after. "
              "Default: the state folder."),
         text("dir")},
        {text("data"),
         text("Game data directory with one folder per language (en, tr, ru). A demo set is generated there when "
              "it does not exist. Default: <state>/gamedata."),
         text("dir")},
        {text("site"),
         text("Serve this site, published beforehand with morvane-publish (manifests/<code>.json, objects/), as it "
              "is. Default: <state>/site, where the data directory is published at every start."),
         text("dir")},
        withDefault(text("locales"),
                    text("Folder of the launcher's language packs (<code>.json) whose \"version\" becomes each "
                         "manifest's localeVersion."),
                    text("dir"), text(MORVANE_LOCALES_SOURCE_DIR)),
        {text("locale-version"), text("Use this localeVersion for every language instead of the language packs."),
         text("version")},
        withDefault(text("proxy-port"), text("CONNECT proxy port on 127.0.0.1 (0: a free port)."), text("port"),
                    text("0")),
        {text("proxy-port-file"), text("Write the proxy port to this file once everything is ready."), text("file")},
        withDefault(text("platform-port"),
                    text("Port of the web platform's TLS server on 127.0.0.1 (0: a free port; reached through the "
                         "proxy)."),
                    text("port"), text("0")),
        withDefault(text("content-port"),
                    text("Port of the content host's TLS server on 127.0.0.1 (0: a free port; reached through the "
                         "proxy)."),
                    text("port"), text("0")),
        {text("content-server"),
         text("Route the content host to this port on 127.0.0.1 (a content host of your own, such as nginx serving "
              "the site's objects/) instead of the platform's own."),
         text("port")},
        withDefault(text("platform-host"), text("Host name of the web platform."), text("name"),
                    text("platform.morvane.test")),
        withDefault(text("content-host"), text("Host name of the content host."), text("name"),
                    text("cdn.morvane.test")),
        withDefault(text("demo-user"), text("User name of the demo account."), text("name"), text("demo")),
        withDefault(text("demo-email"), text("E-mail address of the demo account."), text("email"),
                    text("demo@morvane.test")),
        withDefault(text("demo-password"), text("Password of the demo account (15 to 128 characters)."),
                    text("password"), text("morvane-demo-2026")),
        withDefault(text("client-version"), text("Client version the shard announces."), text("version"),
                    text("7.0.102.3")),
        {text("report-state"),
         text("Testing: report this state for every game session instead of the real one (\"waiting\" makes a "
              "game server that never confirms the character list)."),
         text("state")},
        {text("logout-keeps-game"),
         text("Testing: sign-out ends the web session but leaves its game connections open.")},
    });
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "morvane-devplatform: unexpected argument %s (see --help)\n",
                     qPrintable(parser.positionalArguments().first()));
        std::exit(2);
    }

    DevPlatformOptions options;
    options.stateDirectory = QDir(parser.value(QStringLiteral("state"))).absolutePath();
    options.caDirectory = parser.isSet(QStringLiteral("ca-dir"))
                              ? QDir(parser.value(QStringLiteral("ca-dir"))).absolutePath()
                              : options.stateDirectory;
    options.dataDirectory = parser.isSet(QStringLiteral("data"))
                                ? QDir(parser.value(QStringLiteral("data"))).absolutePath()
                                : options.stateDirectory + QStringLiteral("/gamedata");
    if (parser.isSet(QStringLiteral("site")))
        options.siteDirectory = QDir(parser.value(QStringLiteral("site"))).absolutePath();
    options.localesDirectory = parser.value(QStringLiteral("locales"));
    options.localeVersion = parser.value(QStringLiteral("locale-version"));
    options.proxyPort = portValue(parser, QStringLiteral("proxy-port"));
    options.proxyPortFile = parser.value(QStringLiteral("proxy-port-file"));
    options.platformPort = portValue(parser, QStringLiteral("platform-port"));
    options.contentPort = portValue(parser, QStringLiteral("content-port"));
    if (parser.isSet(QStringLiteral("content-server")))
        options.contentServerPort = portValue(parser, QStringLiteral("content-server"));
    options.platformHost = parser.value(QStringLiteral("platform-host")).toLower();
    options.contentHost = parser.value(QStringLiteral("content-host")).toLower();
    options.demoUser = parser.value(QStringLiteral("demo-user"));
    options.demoEmail = parser.value(QStringLiteral("demo-email"));
    options.demoPassword = parser.value(QStringLiteral("demo-password"));
    options.clientVersion = parser.value(QStringLiteral("client-version"));
    options.reportedState = parser.value(QStringLiteral("report-state"));
    options.logoutKeepsGameSessions = parser.isSet(QStringLiteral("logout-keeps-game"));
    return options;
}
