/*
 * Points Qt's application-wide network defaults, this process's environment variables or a fresh
 * child environment at the proxy and CA file of a platform, which must have been started so that
 * its port and CA folder are known.
 */
#include "DevPlatformNetwork.h"

#include "DevPlatformProcess.h"

#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace DevPlatformNetwork {

bool useInThisProcess(const DevPlatformProcess &platform)
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), platform.proxyPort()));
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(platform.caFile());
    if (authority.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the system's authorities instead of adding to them.
    configuration.setCaCertificates(authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

void handToChildren(const DevPlatformProcess &platform)
{
    // Changes this process's own environment, so it reaches children started later without an
    // environment of their own.
    qputenv("https_proxy", platform.proxyUrl().toUtf8());
    qputenv("MORVANE_DEV_CA_FILE", platform.caFile().toUtf8());
}

QProcessEnvironment childEnvironment(const DevPlatformProcess &platform)
{
    QProcessEnvironment environment = DevPlatformProcess::cleanEnvironment();
    environment.insert(QStringLiteral("https_proxy"), platform.proxyUrl());
    environment.insert(QStringLiteral("MORVANE_DEV_CA_FILE"), platform.caFile());
    return environment;
}

} // namespace DevPlatformNetwork
