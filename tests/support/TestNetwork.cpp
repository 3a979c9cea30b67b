/*
 * Builds the local network in the order its parts need each other: certificates, the two servers
 * that present them, then the proxy, whose routes need the servers' ports. The process-wide proxy
 * and TLS defaults change last, once the proxy listens, so an early return leaves them as they
 * were. reset() needs a valid network, as it dereferences both servers and the proxy.
 */
#include "TestNetwork.h"

#include <QNetworkProxy>

#include <exception>

TestNetwork::TestNetwork()
    : m_authority({QString::fromLatin1(platformHost), QString::fromLatin1(cdnHost)}),
      m_previousConfiguration(QSslConfiguration::defaultConfiguration())
{
    if (!m_authority.isValid())
        return;
    m_platform = std::make_unique<ScriptedServer>(QString::fromLatin1(platformHost), m_authority.serverCertificate(),
                                                  m_authority.serverKey());
    m_cdn = std::make_unique<ScriptedServer>(QString::fromLatin1(cdnHost), m_authority.serverCertificate(),
                                             m_authority.serverKey());
    m_proxy = std::make_unique<LocalProxy>(QHash<QString, quint16>());
    m_proxy->setRefusal("502 Bad Gateway");
    m_proxy->route(QString::fromLatin1(platformHost), 443, m_platform->port());
    m_proxy->route(QString::fromLatin1(cdnHost), 443, m_cdn->port());
    try {
        m_proxy->listen(0);
    } catch (const std::exception &) {
        return; // isValid() tells: the proxy has no port
    }
    m_proxy->start();

    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_proxy->port()));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the list of roots instead of adding to it, so a certificate from another authority
    // fails verification.
    configuration.setCaCertificates({m_authority.authority()});
    QSslConfiguration::setDefaultConfiguration(configuration);
}

TestNetwork::~TestNetwork()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QSslConfiguration::setDefaultConfiguration(m_previousConfiguration);
}

bool TestNetwork::isValid() const
{
    // The constructor makes all three pointers or none, so testing m_platform guards the
    // dereferences after it.
    return m_authority.isValid() && m_platform && m_platform->port() != 0 && m_cdn->port() != 0 && m_proxy->port() != 0;
}

QString TestNetwork::error() const
{
    if (!m_authority.isValid())
        return m_authority.error();
    return isValid() ? QString() : QStringLiteral("a local server could not listen on 127.0.0.1");
}

void TestNetwork::reset()
{
    m_platform->reset();
    m_cdn->reset();
    m_proxy->clearTargets();
    m_proxy->requireDigest({}, {});
}
