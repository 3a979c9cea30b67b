#include "DevPlatformOptions.h"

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

} // namespace

DevPlatformOptions DevPlatformOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local web platform, content host and CONNECT proxy for developing and testing the Morvane launcher.\n"
        "Everything listens on 127.0.0.1 only. Point a client at it with https_proxy=http://127.0.0.1:<proxy port>\n"
        "and trust <ca-dir>/ca.pem. Accounts and sessions live in memory; the demo account is created at start."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("state"), QStringLiteral("State folder (development CA, TLS certificate, demo data)."),
         QStringLiteral("dir"), QStringLiteral("devstate")},
        {QStringLiteral("ca-dir"), QStringLiteral("Folder of the development CA (ca.pem, ca-key.pem); created on first "
                                                  "start, reused after. Default: the state folder."),
         QStringLiteral("dir")},
        {QStringLiteral("data"), QStringLiteral("Game data directory with one folder per language (en, tr, ru). "
                                                "A demo set is generated there when it does not exist. "
                                                "Default: <state>/gamedata."),
         QStringLiteral("dir")},
        {QStringLiteral("locales"), QStringLiteral("Folder of the launcher's language packs (<code>.json) whose "
                                                   "\"version\" becomes each manifest's localeVersion."),
         QStringLiteral("dir"), QStringLiteral(MORVANE_LOCALES_SOURCE_DIR)},
        {QStringLiteral("locale-version"), QStringLiteral("Use this localeVersion for every language instead of "
                                                          "reading the language packs."),
         QStringLiteral("version")},
        {QStringLiteral("proxy-port"), QStringLiteral("CONNECT proxy port on 127.0.0.1 (0: a free port)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("proxy-port-file"), QStringLiteral("Write the proxy port to this file once everything is "
                                                           "ready."),
         QStringLiteral("file")},
        {QStringLiteral("platform-port"), QStringLiteral("Port of the web platform's TLS server on 127.0.0.1 "
                                                         "(0: a free port; reached through the proxy)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("content-port"), QStringLiteral("Port of the content host's TLS server on 127.0.0.1 "
                                                        "(0: a free port; reached through the proxy)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("platform-host"), QStringLiteral("Host name of the web platform."), QStringLiteral("name"),
         QStringLiteral("platform.morvane.test")},
        {QStringLiteral("content-host"), QStringLiteral("Host name of the content host."), QStringLiteral("name"),
         QStringLiteral("cdn.morvane.test")},
        {QStringLiteral("demo-user"), QStringLiteral("User name of the demo account."), QStringLiteral("name"),
         QStringLiteral("demo")},
        {QStringLiteral("demo-email"), QStringLiteral("E-mail address of the demo account."),
         QStringLiteral("email"), QStringLiteral("demo@morvane.test")},
        {QStringLiteral("demo-password"), QStringLiteral("Password of the demo account (15 to 128 characters)."),
         QStringLiteral("password"), QStringLiteral("morvane-demo-2026")},
        {QStringLiteral("client-version"), QStringLiteral("Client version the shard announces."),
         QStringLiteral("version"), QStringLiteral("7.0.102.3")},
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
    options.localesDirectory = parser.value(QStringLiteral("locales"));
    options.localeVersion = parser.value(QStringLiteral("locale-version"));
    options.proxyPort = portValue(parser, QStringLiteral("proxy-port"));
    options.proxyPortFile = parser.value(QStringLiteral("proxy-port-file"));
    options.platformPort = portValue(parser, QStringLiteral("platform-port"));
    options.contentPort = portValue(parser, QStringLiteral("content-port"));
    options.platformHost = parser.value(QStringLiteral("platform-host")).toLower();
    options.contentHost = parser.value(QStringLiteral("content-host")).toLower();
    options.demoUser = parser.value(QStringLiteral("demo-user"));
    options.demoEmail = parser.value(QStringLiteral("demo-email"));
    options.demoPassword = parser.value(QStringLiteral("demo-password"));
    options.clientVersion = parser.value(QStringLiteral("client-version"));
    return options;
}
