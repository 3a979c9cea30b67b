#include "TestCertificateAuthority.h"
#include "support/NetworkDefaults.h"

#include <QDateTime>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>
#include <QTest>

#include <algorithm>

class TestNetworkDefaults : public QObject
{
    Q_OBJECT

private slots:
    void missingExtraFileKeepsTheSystemStoreAlone()
    {
        const auto before = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(!NetworkDefaults::install(QStringLiteral("/nonexistent/extra-ca.pem")));
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
    }

    void extraRootsAreAddedWithoutLosingTheSystemStore()
    {
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        if (system.isEmpty())
            QSKIP("this machine has no system certificate store");
        const TestCertificateAuthority authority({QStringLiteral("platform.morvane.test")});
        QVERIFY2(authority.isValid(), qPrintable(authority.error()));

        QVERIFY(NetworkDefaults::install(authority.authorityFile()));

        const auto trusted = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(trusted.contains(authority.authority()));
        QVERIFY(trusted.contains(system.first()));
        QVERIFY(trusted.contains(system.last()));
        // A root of the system store still verifies, and so does a chain of the extra root. The store comes in no
        // fixed order and may hold roots that have expired, which verify on no machine: take one in force today.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto current = std::find_if(system.cbegin(), system.cend(), [&now](const QSslCertificate &root) {
            return root.effectiveDate() <= now && now < root.expiryDate();
        });
        QVERIFY(current != system.cend());
        QCOMPARE(QSslCertificate::verify({*current}), QList<QSslError>{});
        QCOMPARE(QSslCertificate::verify({authority.serverCertificate()}, QStringLiteral("platform.morvane.test")),
                 QList<QSslError>{});
    }

    void lazyRootsWaitForTheFirstConnection()
    {
        const TestCertificateAuthority authority({QStringLiteral("platform.morvane.test")});
        QVERIFY2(authority.isValid(), qPrintable(authority.error()));
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();

        NetworkDefaults::installLazily(authority.authorityFile());
        QVERIFY(!QSslConfiguration::defaultConfiguration().caCertificates().contains(authority.authority()));

        NetworkDefaults::prepareTrust();
        QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates().contains(authority.authority()));

        // Only once: what a later caller made the default stays.
        QSslConfiguration::setDefaultConfiguration(before);
        NetworkDefaults::prepareTrust();
        QVERIFY(!QSslConfiguration::defaultConfiguration().caCertificates().contains(authority.authority()));
    }

    void systemProxyConfigurationIsHonoured()
    {
        qputenv("https_proxy", "http://127.0.0.1:3128");
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        NetworkDefaults::install(QString());
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(
            QNetworkProxyQuery(QUrl(QStringLiteral("https://platform.morvane.test/api/session"))));
        qunsetenv("https_proxy");
        QVERIFY(!proxies.isEmpty());
        QCOMPARE(proxies.first().type(), QNetworkProxy::HttpProxy);
        QCOMPARE(proxies.first().hostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(proxies.first().port(), quint16(3128));
    }
};

QTEST_GUILESS_MAIN(TestNetworkDefaults)
#include "tst_networkdefaults.moc"
