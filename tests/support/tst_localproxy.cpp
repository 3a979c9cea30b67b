#include "devenv/localnet/LocalProxy.h"
#include "devenv/localnet/Loopback.h"

#include <QTest>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A server on loopback that sends back whatever one connection sends it, until that connection ends its stream.
class EchoServer
{
public:
    EchoServer()
    {
        m_listener = Loopback::listenOnFreePort(m_port);
        m_thread = std::thread([this] {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            Loopback::relay(connection, connection);
            ::close(connection);
        });
    }
    ~EchoServer()
    {
        ::shutdown(m_listener, SHUT_RDWR); // ends a wait for a connection that never came
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

QByteArray statusLineOf(const QByteArray &head)
{
    return head.left(head.indexOf("\r\n"));
}

QByteArray receive(int socket, qsizetype size)
{
    QByteArray bytes;
    char chunk[256];
    while (bytes.size() < size) {
        const ssize_t received = ::recv(socket, chunk, size_t(qMin<qsizetype>(size - bytes.size(), sizeof chunk)), 0);
        if (received <= 0)
            break;
        bytes.append(chunk, received);
    }
    return bytes;
}

} // namespace

class TestLocalProxy : public QObject
{
    Q_OBJECT

private slots:
    void answersByRoute_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QStringList>("targets");
        const QByteArray forbidden = "HTTP/1.1 403 Forbidden";
        QTest::newRow("routed") << QByteArray("CONNECT echo.test:443 HTTP/1.1\r\nHost: echo.test:443\r\n\r\n")
                                << QByteArray() << QByteArray("HTTP/1.1 200 Connection established")
                                << QStringList{"echo.test:443"};
        QTest::newRow("routed, in capitals")
            << QByteArray("CONNECT ECHO.test:443 HTTP/1.1\r\n\r\n") << QByteArray()
            << QByteArray("HTTP/1.1 200 Connection established") << QStringList{"echo.test:443"};
        QTest::newRow("other port") << QByteArray("CONNECT echo.test:8443 HTTP/1.1\r\n\r\n") << QByteArray()
                                    << forbidden << QStringList{"echo.test:8443"};
        QTest::newRow("other host") << QByteArray("CONNECT elsewhere.test:443 HTTP/1.1\r\n\r\n") << QByteArray()
                                    << forbidden << QStringList{"elsewhere.test:443"};
        QTest::newRow("refusal chosen") << QByteArray("CONNECT elsewhere.test:443 HTTP/1.1\r\n\r\n")
                                        << QByteArray("502 Bad Gateway") << QByteArray("HTTP/1.1 502 Bad Gateway")
                                        << QStringList{"elsewhere.test:443"};
        QTest::newRow("not CONNECT") << QByteArray("GET http://echo.test/ HTTP/1.1\r\n\r\n") << QByteArray()
                                     << QByteArray("HTTP/1.1 405 Method Not Allowed") << QStringList();
        QTest::newRow("no request line") << QByteArray("CONNECT\r\n\r\n") << QByteArray()
                                         << QByteArray("HTTP/1.1 400 Bad Request") << QStringList();
    }

    void answersByRoute()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, refusal);
        QFETCH(QByteArray, statusLine);
        QFETCH(QStringList, targets);
        const EchoServer echo;
        LocalProxy proxy({{QStringLiteral("echo.test:443"), echo.port()}});
        if (!refusal.isEmpty())
            proxy.setRefusal(refusal);
        const quint16 port = proxy.listen(0);
        proxy.start();

        const int client = Loopback::connectTo(port);
        QVERIFY(client >= 0);
        QVERIFY(Loopback::sendAll(client, request.constData(), size_t(request.size())));
        QCOMPARE(statusLineOf(Loopback::readHead(client)), statusLine);
        QCOMPARE(proxy.targets(), targets);
        if (statusLine.contains(" 200 ")) {
            // The tunnel carries bytes both ways, and the end of one side's stream reaches the other.
            QVERIFY(Loopback::sendAll(client, "ping", 4));
            QCOMPARE(receive(client, 4), QByteArray("ping"));
            ::shutdown(client, SHUT_WR);
            QCOMPARE(receive(client, 1), QByteArray());
        }
        ::close(client);
        proxy.stop();
    }

    // A CONNECT without the Digest credentials asked for is challenged on a connection that stays open for the next
    // attempt; its scheme is recorded, and its target only once a tunnel may be opened.
    void challengeKeepsTheConnection()
    {
        const EchoServer echo;
        LocalProxy proxy({});
        proxy.route(QStringLiteral("echo.test"), 443, echo.port());
        proxy.requireDigest(QStringLiteral("player"), QStringLiteral("secret"));
        const quint16 port = proxy.listen(0);
        proxy.start();
        const int client = Loopback::connectTo(port);
        QVERIFY(client >= 0);

        const QByteArray basic =
            "CONNECT echo.test:443 HTTP/1.1\r\nProxy-Authorization: Basic cGxheWVyOnNlY3JldA==\r\n\r\n";
        QVERIFY(Loopback::sendAll(client, basic.constData(), size_t(basic.size())));
        const QByteArray challenge = Loopback::readHead(client);
        QCOMPARE(statusLineOf(challenge), QByteArray("HTTP/1.1 407 Proxy Authentication Required"));
        QVERIFY(challenge.contains("Proxy-Authenticate: Digest realm=\""));
        QCOMPARE(proxy.schemes(), QStringList{"Basic"});
        QVERIFY(proxy.targets().isEmpty());

        proxy.requireDigest({}, {});
        const QByteArray plain = "CONNECT echo.test:443 HTTP/1.1\r\n\r\n";
        QVERIFY(Loopback::sendAll(client, plain.constData(), size_t(plain.size())));
        QCOMPARE(statusLineOf(Loopback::readHead(client)), QByteArray("HTTP/1.1 200 Connection established"));
        QCOMPARE(proxy.targets(), QStringList{"echo.test:443"});
        ::close(client);
    }

    // Stopping ends the tunnels still open, whose clients then see the end of their stream.
    void stopEndsOpenTunnels()
    {
        const EchoServer echo;
        LocalProxy proxy({{QStringLiteral("echo.test:443"), echo.port()}}, {std::chrono::milliseconds(1), {}});
        const quint16 port = proxy.listen(0);
        proxy.start();
        const int client = Loopback::connectTo(port);
        QVERIFY(client >= 0);
        const QByteArray request = "CONNECT echo.test:443 HTTP/1.1\r\n\r\n";
        QVERIFY(Loopback::sendAll(client, request.constData(), size_t(request.size())));
        QCOMPARE(statusLineOf(Loopback::readHead(client)), QByteArray("HTTP/1.1 200 Connection established"));
        QVERIFY(Loopback::sendAll(client, "held", 4));
        QCOMPARE(receive(client, 4), QByteArray("held"));
        proxy.stop();
        QCOMPARE(receive(client, 1), QByteArray());
        ::close(client);
    }
};

QTEST_GUILESS_MAIN(TestLocalProxy)
#include "tst_localproxy.moc"
