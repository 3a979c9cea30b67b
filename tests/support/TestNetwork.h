#pragma once

#include "ScriptedServer.h"
#include "TestCertificateAuthority.h"
#include "devenv/localnet/LocalProxy.h"

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslConfiguration>

#include <memory>

// The local test network used by every network test:
//
//   - a test certificate authority made at construction (TestCertificateAuthority);
//   - two scripted HTTPS servers on 127.0.0.1 answering as "platform.morvane.test" and "cdn.morvane.test"
//     (ScriptedServer: script their answers, read the requests they saw);
//   - a CONNECT proxy on 127.0.0.1 routing "platform.morvane.test:443" and "cdn.morvane.test:443" to them
//     and refusing everything else with 502 (LocalProxy::targets() records what was asked for).
//
// While a TestNetwork exists, the process's application proxy points at the proxy and the default TLS
// configuration trusts the test authority only, so the launcher's own code reaches the servers under their
// real host names on port 443 exactly as it would reach the real ones; nothing leaves the machine. The
// destructor restores both settings. Create it after the QCoreApplication (QTEST_MAIN does), typically in
// initTestCase(), and check isValid() (error() says why not).
class TestNetwork
{
public:
    static constexpr const char *platformHost = "platform.morvane.test";
    static constexpr const char *cdnHost = "cdn.morvane.test";

    TestNetwork();
    ~TestNetwork();

    TestNetwork(const TestNetwork &) = delete;
    TestNetwork &operator=(const TestNetwork &) = delete;

    bool isValid() const;
    QString error() const;

    ScriptedServer &platform() { return *m_platform; }
    ScriptedServer &cdn() { return *m_cdn; }
    LocalProxy &proxy() { return *m_proxy; }
    const TestCertificateAuthority &authority() const { return m_authority; }

    // Forgets the scripts and records of both servers, and the proxy's records and credentials.
    void reset();

    // The proxy asks for Digest authentication of "player" with the password "pa:ss@w%41rd" (a colon, an "@" and
    // a percent sign that must not be decoded); the process's proxy setting offers "player" and typedPassword
    // until the returned guard goes.
    [[nodiscard]] auto requireProxyDigest(const QString &typedPassword)
    {
        const QNetworkProxy plain = QNetworkProxy::applicationProxy();
        QNetworkProxy withCredentials = plain;
        withCredentials.setUser(QStringLiteral("player"));
        withCredentials.setPassword(typedPassword);
        QNetworkProxy::setApplicationProxy(withCredentials);
        m_proxy->requireDigest(QStringLiteral("player"), QStringLiteral("pa:ss@w%41rd"));
        return qScopeGuard([plain] { QNetworkProxy::setApplicationProxy(plain); });
    }

private:
    TestCertificateAuthority m_authority;
    std::unique_ptr<ScriptedServer> m_platform;
    std::unique_ptr<ScriptedServer> m_cdn;
    std::unique_ptr<LocalProxy> m_proxy;
    QSslConfiguration m_previousConfiguration;
};
