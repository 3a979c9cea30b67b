#include "devenv/platform/DevPlatform.h"

#include "devenv/localnet/CertificateAuthority.h"
#include "devenv/localnet/LocalProxy.h"
#include "devenv/platform/AccountEndpoints.h"
#include "devenv/platform/ContentHost.h"
#include "devenv/platform/DemoDataSet.h"
#include "devenv/platform/GameData.h"
#include "devenv/platform/GameEndpoints.h"
#include "devenv/platform/JsonHttp.h"
#include "devenv/platform/MfaEndpoints.h"
#include "devenv/platform/PlatformState.h"
#include "devenv/platform/TransportHub.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

// Request bodies of the platform are small JSON objects; anything larger is refused before it is read.
constexpr size_t maxBodyLength = 64 * 1024;
constexpr size_t workerThreads = 32;

QHash<QString, QString> localeVersions(const DevPlatformOptions &options)
{
    QHash<QString, QString> versions;
    for (const char *name : {"en", "tr", "ru"}) {
        const QString code = QString::fromLatin1(name);
        if (!options.localeVersion.isEmpty()) {
            versions.insert(code, options.localeVersion);
            continue;
        }
        QFile pack(options.localesDirectory + QLatin1Char('/') + code + QStringLiteral(".json"));
        const QJsonValue version =
            pack.open(QIODevice::ReadOnly)
                ? QJsonDocument::fromJson(pack.readAll()).object().value(QStringLiteral("version"))
                : QJsonValue();
        if (!version.isString())
            throw std::runtime_error("no \"version\" in the language pack " + pack.fileName().toStdString() +
                                     " (give --locales or --locale-version)");
        versions.insert(code, version.toString());
    }
    return versions;
}

void configure(httplib::Server &server, const char *name)
{
    server.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    server.set_payload_max_length(maxBodyLength);
    server.set_error_handler([](const httplib::Request &request, httplib::Response &response) {
        JsonHttp::fillErrorBody(request, response);
    });
    server.set_exception_handler([](const httplib::Request &request, httplib::Response &response, std::exception_ptr) {
        JsonHttp::sendError(request, response, 500, QStringLiteral("Sunucuda beklenmeyen bir hata oluştu."));
    });
    // One line per request; never bodies, cookies or headers, which carry passwords and tokens.
    server.set_logger([name](const httplib::Request &request, const httplib::Response &response) {
        std::printf("%s: %s %s %d\n", name, request.method.c_str(), request.path.c_str(), response.status);
        std::fflush(stdout);
    });
}

quint16 bind(httplib::Server &server, quint16 port)
{
    if (port == 0) {
        const int chosen = server.bind_to_any_port("127.0.0.1");
        if (chosen <= 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        return quint16(chosen);
    }
    if (!server.bind_to_port("127.0.0.1", port))
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    return port;
}

void writePortFile(const QString &path, quint16 port)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(port) + '\n') < 0 || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

struct DevPlatform::Parts
{
    TransportHub transports;
    std::unique_ptr<GameData> data;
    std::unique_ptr<PlatformState> state;
    std::unique_ptr<httplib::SSLServer> platformServer;
    std::unique_ptr<httplib::SSLServer> contentServer;
    std::unique_ptr<AccountEndpoints> accounts;
    std::unique_ptr<MfaEndpoints> mfa;
    std::unique_ptr<GameEndpoints> game;
    std::unique_ptr<ContentHost> content;
    std::unique_ptr<LocalProxy> proxy;
};

DevPlatform::DevPlatform(DevPlatformOptions options) : m_options(std::move(options)), m_parts(std::make_unique<Parts>())
{
}

DevPlatform::~DevPlatform() = default;

int DevPlatform::run()
{
    // Signals are taken by sigwait() below; every thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const DevPlatformOptions &o = m_options;
    if (!QDir().mkpath(o.stateDirectory + QStringLiteral("/tls")))
        throw std::runtime_error("cannot create the state folder " + o.stateDirectory.toStdString());
    const CertificateAuthority authority = CertificateAuthority::loadOrCreate(o.caDirectory);
    const QString certificatePath = o.stateDirectory + QStringLiteral("/tls/server.pem");
    const QString keyPath = o.stateDirectory + QStringLiteral("/tls/server-key.pem");
    authority.issueServerCertificate({o.platformHost, o.contentHost}, certificatePath, keyPath);

    // The game data is served as a shard operator serves it: from a site published with morvane-publish.
    bool generated = false;
    QString site = o.siteDirectory;
    const QHash<QString, QString> versions = localeVersions(o);
    if (site.isEmpty()) {
        generated = DemoDataSet::createIfMissing(o.dataDirectory);
        site = o.stateDirectory + QStringLiteral("/site");
        GameData::publish(o.dataDirectory, site, versions, o.contentHost);
    }
    Parts &p = *m_parts;
    p.data = std::make_unique<GameData>(site, versions.keys());

    const QString origin = QStringLiteral("https://") + o.platformHost;
    p.state = std::make_unique<PlatformState>(origin, p.transports);
    p.state->logoutKeepsGameSessions = o.logoutKeepsGameSessions;
    if (o.demoPassword.size() < 15 || o.demoPassword.size() > 128)
        throw std::runtime_error("--demo-password must have 15 to 128 characters");
    p.state->createAccount(o.demoUser, o.demoEmail, o.demoPassword);

    const QByteArray certificate = QFile::encodeName(certificatePath);
    const QByteArray key = QFile::encodeName(keyPath);
    p.platformServer = std::make_unique<httplib::SSLServer>(certificate.constData(), key.constData());
    p.contentServer = std::make_unique<httplib::SSLServer>(certificate.constData(), key.constData());
    if (!p.platformServer->is_valid() || !p.contentServer->is_valid())
        throw std::runtime_error("the TLS servers cannot use the issued certificate");
    configure(*p.platformServer, "platform");
    configure(*p.contentServer, "content");

    p.accounts = std::make_unique<AccountEndpoints>(*p.state);
    p.mfa = std::make_unique<MfaEndpoints>(*p.state);
    p.game = std::make_unique<GameEndpoints>(
        *p.state, *p.data,
        GameEndpoints::Settings{origin + QLatin1String(GameEndpoints::transportPath), o.clientVersion,
                                QStringLiteral("morvane-dev"), o.reportedState});
    p.content = std::make_unique<ContentHost>(*p.data);
    p.accounts->install(*p.platformServer);
    p.mfa->install(*p.platformServer);
    p.game->install(*p.platformServer);
    p.content->install(*p.contentServer);

    const quint16 platformPort = bind(*p.platformServer, o.platformPort);
    const quint16 contentPort = bind(*p.contentServer, o.contentPort);
    std::thread platformThread([&] { p.platformServer->listen_after_bind(); });
    std::thread contentThread([&] { p.contentServer->listen_after_bind(); });

    p.proxy = std::make_unique<LocalProxy>(QHash<QString, quint16>{
        {o.platformHost + QStringLiteral(":443"), platformPort},
        {o.contentHost + QStringLiteral(":443"), o.contentServerPort != 0 ? o.contentServerPort : contentPort},
    });
    const quint16 proxyPort = p.proxy->listen(o.proxyPort);
    p.proxy->start();

    std::printf("morvane-devplatform: web platform %s, content host https://%s\n", qPrintable(origin),
                qPrintable(o.contentHost));
    std::printf("  proxy:          http://127.0.0.1:%u  (https_proxy=http://127.0.0.1:%u)\n", proxyPort, proxyPort);
    std::printf("  development CA: %s\n", qPrintable(authority.certificatePath()));
    std::printf("  game data:      %s%s, published in %s (%d objects)\n",
                qPrintable(o.siteDirectory.isEmpty() ? o.dataDirectory : QStringLiteral("-")),
                generated ? " (demo set generated)" : "", qPrintable(site), p.data->objectCount());
    if (o.contentServerPort != 0)
        std::printf("  content host:   routed to 127.0.0.1:%u\n", o.contentServerPort);
    std::printf("  demo account:   %s / %s, password: %s\n", qPrintable(o.demoUser), qPrintable(o.demoEmail),
                qPrintable(o.demoPassword));
    std::fflush(stdout);
    if (!o.proxyPortFile.isEmpty())
        writePortFile(o.proxyPortFile, proxyPort);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::printf("morvane-devplatform: stopping\n");
    std::fflush(stdout);
    p.transports.closeAll();
    p.proxy->stop();
    p.platformServer->stop();
    p.contentServer->stop();
    platformThread.join();
    contentThread.join();
    return 0;
}
