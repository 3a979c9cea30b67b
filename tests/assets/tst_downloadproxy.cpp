/*
 * Checks how a Qt proxy setting becomes the three strings a libcurl download needs: address, user
 * name and password. Each row pairs a QNetworkProxy with the strings expected from
 * DownloadProxy::from; the test maps the proxy and compares all three, so credentials that end up
 * in the address or get lost fail their row.
 */
#include "assets/DownloadProxy.h"

#include <QNetworkProxy>
#include <QTest>

class TestDownloadProxy : public QObject
{
    Q_OBJECT

private slots:
    // Downloads take the proxy Qt chose for platform requests, and use it as Qt does.
    void fromQtProxy_data()
    {
        QTest::addColumn<QNetworkProxy>("proxy");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("userName");
        QTest::addColumn<QByteArray>("password");

        const QString host = QStringLiteral("proxy.example");
        QTest::newRow("no proxy") << QNetworkProxy(QNetworkProxy::NoProxy) << QByteArray() << QByteArray()
                                  << QByteArray();
        // Host and port are given, yet all three strings stay empty, just as for no proxy.
        QTest::newRow("caching proxy") << QNetworkProxy(QNetworkProxy::HttpCachingProxy, host, 3128) << QByteArray()
                                       << QByteArray() << QByteArray();
        QTest::newRow("http") << QNetworkProxy(QNetworkProxy::HttpProxy, host, 3128)
                              << QByteArray("http://proxy.example:3128") << QByteArray() << QByteArray();
        // Credentials never go inside the address; libcurl takes them percent-encoded, whatever they hold.
        QTest::newRow("http with credentials")
            << QNetworkProxy(QNetworkProxy::HttpProxy, host, 3128, QStringLiteral("player"),
                             QStringLiteral("p@ss:w%41rd/ü"))
            << QByteArray("http://proxy.example:3128") << QByteArray("player")
            << QByteArray("p%40ss%3Aw%2541rd%2F%C3%BC");
        // The brackets keep the colons of the IPv6 address apart from the one before the port.
        QTest::newRow("http on IPv6") << QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("::1"), 3128)
                                      << QByteArray("http://[::1]:3128") << QByteArray() << QByteArray();

        // Qt lets a SOCKS5 proxy resolve host names when, and only when, it has the host name lookup capability.
        QTest::newRow("socks5, names resolved by the proxy")
            << QNetworkProxy(QNetworkProxy::Socks5Proxy, host, 1080) << QByteArray("socks5h://proxy.example:1080")
            << QByteArray() << QByteArray();
        QNetworkProxy resolvingHere(QNetworkProxy::Socks5Proxy, host, 1080);
        // Replaces the whole capability set, so the name lookup that a SOCKS5 proxy has by default
        // is gone. The scheme then changes from socks5h to socks5, which makes libcurl resolve the
        // name itself.
        resolvingHere.setCapabilities(QNetworkProxy::TunnelingCapability);
        QTest::newRow("socks5, names resolved here")
            << resolvingHere << QByteArray("socks5://proxy.example:1080") << QByteArray() << QByteArray();
        QTest::newRow("socks5 with credentials")
            << QNetworkProxy(QNetworkProxy::Socks5Proxy, host, 1080, QStringLiteral("player"), QStringLiteral("secret"))
            << QByteArray("socks5h://proxy.example:1080") << QByteArray("player") << QByteArray("secret");
    }

    void fromQtProxy()
    {
        QFETCH(QNetworkProxy, proxy);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, userName);
        QFETCH(QByteArray, password);
        const DownloadProxy mapped = DownloadProxy::from(proxy);
        QCOMPARE(mapped.address, address);
        QCOMPARE(mapped.userName, userName);
        // Compared in encoded form: a percent sign becomes %25, so %41 arrives as %2541 and does
        // not decode to the letter A.
        QCOMPARE(mapped.password, password);
    }
};

QTEST_GUILESS_MAIN(TestDownloadProxy)
#include "tst_downloadproxy.moc"
