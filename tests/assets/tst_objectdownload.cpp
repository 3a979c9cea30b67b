#include "AssetFixture.h"
#include "TaskRunner.h"
#include "TestCertificateAuthority.h"
#include "TestNetworkCase.h"
#include "UntrustworthyCertificates.h"
#include "assets/DesktopAssetDownloader.h"
#include "support/FileSystemError.h"
#include "support/NetworkError.h"

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Kind = NetworkError::Kind;

Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(ScriptedAnswer::Cut)

namespace {

const QString contentHost = QStringLiteral("cdn.morvane.test");
const QByteArray objectPath = "/objects/9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

ScriptedAnswer respond(int status, QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers = std::move(headers);
    return answer;
}

} // namespace

class TestObjectDownload : public TestNetworkCase
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_directory;
    std::unique_ptr<DownloadSession> m_session;

    QString destination() const { return m_directory->filePath(QStringLiteral("object.download-1")); }

    TaskRunner::Outcome<void> fetch(qint64 maximumLength, std::stop_token token = {})
    {
        const QUrl source(QStringLiteral("https://cdn.morvane.test") + QString::fromLatin1(objectPath));
        return TaskRunner::run(
            DesktopAssetDownloader::download(source, *m_session, destination(), maximumLength, token));
    }

    void initNetworkTest() override
    {
        m_directory = std::make_unique<QTemporaryDir>();
        m_session = DesktopAssetDownloader::downloadSession();
    }

private slots:
    void contentAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        const QString object = QString::fromLatin1(objectPath);
        QTest::newRow("content host") << "https://cdn.morvane.test" + object << true;
        QTest::newRow("port 443") << "https://cdn.morvane.test:443" + object << true;
        QTest::newRow("query kept") << "https://cdn.morvane.test" + object + "?v=2&x=y" << true;
        QTest::newRow("other port") << "https://cdn.morvane.test:8443" + object << false;
        QTest::newRow("http") << "http://cdn.morvane.test" + object << false;
        QTest::newRow("user name") << "https://player@cdn.morvane.test" + object << false;
        QTest::newRow("user and password") << "https://player:secret@cdn.morvane.test" + object << false;
        QTest::newRow("fragment") << "https://cdn.morvane.test" + object + "#part" << false;
        QTest::newRow("/object/") << QStringLiteral("https://cdn.morvane.test/object/abc") << false;
        QTest::newRow("/objects without slash") << QStringLiteral("https://cdn.morvane.test/objects") << false;
        QTest::newRow("other host") << "https://platform.morvane.test" + object << false;
        QTest::newRow("host in capitals") << "https://CDN.morvane.test" + object << false;
        QTest::newRow("scheme in capitals") << "HTTPS://cdn.morvane.test" + object << false;
        QTest::newRow("relative") << object << false;
        QTest::newRow("not a url") << "https://cdn.morvane.test" + object + " x" << false;
        // Judged as the host serves the path, with its dot segments removed.
        QTest::newRow("/objects/../x") << QStringLiteral("https://cdn.morvane.test/objects/../x") << false;
        QTest::newRow("/objects/./a/../../x")
            << QStringLiteral("https://cdn.morvane.test/objects/./a/../../x") << false;
        QTest::newRow("/objects/%2e%2e/x") << QStringLiteral("https://cdn.morvane.test/objects/%2e%2e/x") << false;
        QTest::newRow("/objects/%2E%2E/private")
            << QStringLiteral("https://cdn.morvane.test/objects/%2E%2E/private") << false;
        QTest::newRow("/objects/.%2E/x") << QStringLiteral("https://cdn.morvane.test/objects/.%2E/x") << false;
        QTest::newRow("/objects/..") << QStringLiteral("https://cdn.morvane.test/objects/..") << false;
        QTest::newRow("//objects/x") << QStringLiteral("https://cdn.morvane.test//objects/x") << false;
        QTest::newRow("/objects/... kept") << QStringLiteral("https://cdn.morvane.test/objects/.../x") << true;
    }

    void contentAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        try {
            const QUrl parsed = DesktopAssetDownloader::assetURL(url, contentHost);
            QVERIFY(accepted);
            QCOMPARE(parsed.toString(QUrl::FullyEncoded), url);
        } catch (const NetworkError &error) {
            QVERIFY(!accepted);
            QCOMPARE(error.kind(), Kind::BadUrl);
        }
    }

    // The host is the one the caller names, not one the downloader knows of itself.
    void contentHostIsTheOneGiven_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        const QString object = QString::fromLatin1(objectPath);
        QTest::newRow("another build's host") << "https://cdn.example" + object << "cdn.example" << true;
        QTest::newRow("this test's host refused there")
            << "https://cdn.morvane.test" + object << "cdn.example" << false;
        QTest::newRow("none given") << "https://cdn.morvane.test" + object << "" << false;
    }

    void contentHostIsTheOneGiven()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        try {
            QCOMPARE(DesktopAssetDownloader::assetURL(url, host).host(), host);
            QVERIFY(accepted);
        } catch (const NetworkError &error) {
            QVERIFY(!accepted);
            QCOMPARE(error.kind(), Kind::BadUrl);
        }
    }

    // Dot segments that stay inside /objects/ are removed: the address returned is the one that was judged.
    void contentAddressWithDotSegments_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("returned");
        const QString object = QString::fromLatin1(objectPath);
        const QString host = QStringLiteral("https://cdn.morvane.test");
        const QString digest = object.mid(QStringLiteral("/objects/").size());
        QTest::newRow("a/..") << host + "/objects/a/../" + digest << host + object;
        QTest::newRow(".") << host + "/objects/./" + digest << host + object;
        QTest::newRow("%2e and a query") << host + "/objects/%2e/" + digest + "?v=2" << host + object + "?v=2";
        QTest::newRow("up and back") << host + "/objects/../objects/" + digest << host + object;
        QTest::newRow("from above the root") << host + "/../objects/" + digest << host + object;
        QTest::newRow("trailing /x/..") << host + "/objects/x/../" << host + "/objects/";
    }

    void contentAddressWithDotSegments()
    {
        QFETCH(QString, url);
        QFETCH(QString, returned);
        try {
            QCOMPARE(DesktopAssetDownloader::assetURL(url, contentHost).toString(QUrl::FullyEncoded), returned);
        } catch (const NetworkError &) {
            QFAIL("refused");
        }
    }

    // The content host receives exactly the path that was judged, whatever libcurl would make of it.
    void hostReceivesTheJudgedPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("target");
        const QString digest = QString::fromLatin1(objectPath).mid(QStringLiteral("/objects/").size());
        QTest::newRow("plain") << QString::fromLatin1(objectPath) << objectPath;
        QTest::newRow("dot segments") << "/objects/a/./../" + digest << objectPath;
        QTest::newRow("three dots") << QStringLiteral("/objects/.../x") << QByteArray("/objects/.../x");
    }

    void hostReceivesTheJudgedPath()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, target);
        cdn().setScript([](const RecordedRequest &) { return respond(200, "test"); });
        const QUrl source =
            DesktopAssetDownloader::assetURL(QStringLiteral("https://cdn.morvane.test") + path, contentHost);
        QVERIFY(
            TaskRunner::run(DesktopAssetDownloader::download(source, *m_session, destination(), 4, {})).succeeded());
        QCOMPARE(cdn().requests().size(), 1);
        QCOMPARE(cdn().requests().first().target, target);
    }

    void answers_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<int>("kind"); // -1: stored
        QTest::newRow("200") << respond(200, "test") << -1;
        QTest::newRow("200 shorter than the entry") << respond(200, "tes") << -1;
        QTest::newRow("200 longer than the entry") << respond(200, "tests") << int(Kind::CannotDecodeContent);
        QTest::newRow("200 chunked, longer than the entry")
            << respond(200, "5\r\ntests\r\n0\r\n\r\n", {{"Transfer-Encoding", "chunked"}})
            << int(Kind::CannotDecodeContent);
        QTest::newRow("302") << ScriptedAnswer::redirect(302, "https://cdn.morvane.test/objects/elsewhere")
                             << int(Kind::Cancelled);
        // Only a redirect status with a usable Location asks to be redirected; other 3xx answers are just not 200.
        QTest::newRow("302 without Location") << respond(302, "test") << int(Kind::BadServerResponse);
        QTest::newRow("304") << respond(304, {}) << int(Kind::BadServerResponse);
        QTest::newRow("300 with Location")
            << respond(300, "test", {{"Location", "https://cdn.morvane.test/objects/elsewhere"}})
            << int(Kind::BadServerResponse);
        QTest::newRow("204") << respond(204, {}) << int(Kind::BadServerResponse);
        QTest::newRow("206") << respond(206, "test", {{"Content-Range", "bytes 0-3/4"}})
                             << int(Kind::BadServerResponse);
        QTest::newRow("404") << respond(404, "none") << int(Kind::BadServerResponse);
        QTest::newRow("500") << respond(500, "test") << int(Kind::BadServerResponse);
        QTest::newRow("connection dropped") << ScriptedAnswer::dropConnection() << int(Kind::ConnectionLost);
    }

    void answers()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(int, kind);
        cdn().setScript([answer](const RecordedRequest &) { return answer; });

        const auto outcome = fetch(4);
        QVERIFY(outcome.finished);
        if (kind < 0) {
            QVERIFY(outcome.succeeded());
            QCOMPARE(AssetFixture::read(destination()), answer.body);
        } else {
            const auto error = outcome.errorAs<NetworkError>();
            QVERIFY(error);
            QCOMPARE(int(error->kind()), kind);
            QVERIFY(!QFileInfo::exists(destination()));
        }
        // Only the object itself was asked for: a redirect's target never sees a request.
        QVERIFY(!cdn().requests().isEmpty());
        for (const RecordedRequest &request : cdn().requests())
            QCOMPARE(request.target, objectPath);
    }

    void slowBodyTimesOut_data()
    {
        QTest::addColumn<ScriptedAnswer::Cut>("cut");

        // Headers, then nothing: no byte moves.
        QTest::newRow("silent") << ScriptedAnswer::Cut::Stall;
        // A byte every 50 ms: never still for a second, but far under the floor; the whole body would take 15 s.
        QTest::newRow("trickling") << ScriptedAnswer::Cut::Trickle;
    }

    // A body that stays under the session's speed floor for its window ends with the time-out, the file removed.
    // The window is one second here instead of a minute.
    void slowBodyTimesOut()
    {
        QFETCH(ScriptedAnswer::Cut, cut);
        ScriptedAnswer slow = respond(200, QByteArray(300, 'x'));
        slow.cut = cut;
        slow.cutAfterBytes = 0;
        slow.trickleIntervalMs = 50;
        cdn().setScript([slow](const RecordedRequest &) { return slow; });
        m_session = std::make_unique<DownloadSession>(std::chrono::seconds(900),
                                                      DownloadSession::SpeedFloor{1024, std::chrono::seconds(1)});
        const auto outcome = fetch(300);
        QVERIFY(outcome.finished);
        QVERIFY(outcome.errorAs<NetworkError>());
        QCOMPARE(outcome.errorAs<NetworkError>()->kind(), Kind::TimedOut);
        QVERIFY(!QFileInfo::exists(destination()));
    }

    // The content host may close a kept-alive connection while it is idle; the next object takes a new one.
    void hostClosingAnIdleConnectionBetweenObjects()
    {
        ScriptedAnswer thenClose = respond(200, "test");
        thenClose.cut = ScriptedAnswer::Cut::Drop;
        thenClose.cutAfterBytes = 4;
        cdn().setScript([thenClose](const RecordedRequest &) { return thenClose; });
        for (int i = 0; i < 3; ++i) {
            const auto outcome = fetch(4);
            QVERIFY2(outcome.succeeded(), qPrintable(QString::number(i)));
            QCOMPARE(AssetFixture::read(destination()), QByteArray("test"));
            QVERIFY(QFile::remove(destination()));
            // The server has closed its end: the client's connection is idle and closed under it.
            QTRY_COMPARE(cdn().openConnections(), 0);
        }
        QCOMPARE(cdn().requests().size(), 3);
    }

    void chunkedBodyIsDecoded()
    {
        // The scripted server always adds a Content-Length as well; the transfer coding takes precedence.
        cdn().setScript([](const RecordedRequest &) {
            return respond(200, "2;name=value\r\nte\r\n2\r\nst\r\n0\r\nTrailer: x\r\n\r\n",
                           {{"Transfer-Encoding", "chunked"}});
        });
        const auto outcome = fetch(4);
        QVERIFY(outcome.succeeded());
        QCOMPARE(AssetFixture::read(destination()), QByteArray("test"));
    }

    // The session trusts the roots of Qt's default TLS configuration and nothing else: a content host whose
    // certificate comes from another authority is refused before any request reaches it.
    void hostOutsideTheTrustedRootsIsRefused()
    {
        const TestCertificateAuthority stranger({QStringLiteral("other.test")});
        QVERIFY2(stranger.isValid(), qPrintable(stranger.error()));
        const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        QSslConfiguration onlyStranger = trusted;
        onlyStranger.setCaCertificates({stranger.authority()});
        QSslConfiguration::setDefaultConfiguration(onlyStranger);
        m_session = DesktopAssetDownloader::downloadSession();
        QSslConfiguration::setDefaultConfiguration(trusted);

        cdn().setScript([](const RecordedRequest &) { return respond(200, "test"); });
        const auto outcome = fetch(4);
        QVERIFY(outcome.errorAs<NetworkError>());
        QCOMPARE(outcome.errorAs<NetworkError>()->kind(), Kind::SecureConnectionFailed);
        QVERIFY(cdn().requests().isEmpty());
        QVERIFY(!QFileInfo::exists(destination()));
    }

    // A content host whose certificate does not prove its name is refused before any request reaches it.
    void untrustworthyCertificateIsRefused_data() { UntrustworthyCertificates::addRows(); }

    void untrustworthyCertificateIsRefused()
    {
        QFETCH(UntrustworthyCertificates::Fault, fault);
        const auto identity = UntrustworthyCertificates::make(fault, network().authority(), contentHost);
        QVERIFY(!identity.certificate.isNull() && !identity.key.isNull());
        cdn().setCertificate(identity.certificate, identity.key);
        const auto restore = qScopeGuard([this] {
            cdn().setCertificate(network().authority().serverCertificate(), network().authority().serverKey());
        });

        cdn().setScript([](const RecordedRequest &) { return respond(200, "test"); });
        const auto outcome = fetch(4);
        QCOMPARE(outcome.errorAs<NetworkError>()->kind(), Kind::SecureConnectionFailed);
        QVERIFY(cdn().requests().isEmpty());
        QVERIFY(!QFileInfo::exists(destination()));
    }

    // A proxy may ask for more than Basic authentication. The download answers what it asks for with the proxy's
    // credentials, as platform requests do, and never sends the password readable.
    void proxyAskingForDigest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kind"); // -1: stored
        QTest::newRow("right credentials") << QStringLiteral("pa:ss@w%41rd") << -1;
        QTest::newRow("wrong password") << QStringLiteral("pa:ss@wArd") << int(Kind::CannotConnectToHost);
    }

    void proxyAskingForDigest()
    {
        QFETCH(QString, password);
        QFETCH(int, kind);
        const auto restore = network().requireProxyDigest(password);
        cdn().setScript([](const RecordedRequest &) { return respond(200, "test"); });

        const auto outcome = fetch(4);
        QVERIFY(outcome.finished);
        const QStringList schemes = network().proxy().schemes();
        QVERIFY2(schemes.contains(QStringLiteral("Digest")), qPrintable(schemes.join(QLatin1Char(','))));
        QVERIFY(!schemes.contains(QStringLiteral("Basic")));
        if (kind < 0) {
            QVERIFY(outcome.succeeded());
            QCOMPARE(AssetFixture::read(destination()), QByteArray("test"));
            QCOMPARE(cdn().requests().size(), 1);
        } else {
            QVERIFY(outcome.errorAs<NetworkError>());
            QCOMPARE(int(outcome.errorAs<NetworkError>()->kind()), kind);
            QVERIFY(cdn().requests().isEmpty());
            QVERIFY(!QFileInfo::exists(destination()));
        }
    }

    // A tunnel the proxy refuses is a host that cannot be reached, as for platform requests.
    void hostThatTheProxyRefuses()
    {
        const QUrl source(QStringLiteral("https://elsewhere.morvane.test") + QString::fromLatin1(objectPath));
        const auto outcome =
            TaskRunner::run(DesktopAssetDownloader::download(source, *m_session, destination(), 4, {}));
        QVERIFY(outcome.errorAs<NetworkError>());
        QCOMPARE(outcome.errorAs<NetworkError>()->kind(), Kind::CannotConnectToHost);
        QCOMPARE(network().proxy().targets(), QStringList{QStringLiteral("elsewhere.morvane.test:443")});
        QVERIFY(!QFileInfo::exists(destination()));
    }

    void existingDestinationIsNotOverwritten()
    {
        QVERIFY(AssetFixture::write(destination(), "old"));
        cdn().setScript([](const RecordedRequest &) { return respond(200, "test"); });
        const auto outcome = fetch(4);
        QVERIFY(outcome.errorAs<FileSystemError>());
        QCOMPARE(AssetFixture::read(destination()), QByteArray("old"));
        QVERIFY(cdn().requests().isEmpty());
    }

    void sendsNoCookiesAndNoHeadersOfItsOwn()
    {
        cdn().setScript([](const RecordedRequest &) {
            return respond(200, "test", {{"Set-Cookie", "session=abc; Path=/; Secure"}});
        });
        QVERIFY(fetch(4).succeeded());
        QVERIFY(QFile::remove(destination()));
        QVERIFY(fetch(4).succeeded());

        QCOMPARE(cdn().requests().size(), 2);
        for (const RecordedRequest &request : cdn().requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            for (const char *name : {"Cookie", "Authorization", "X-Display-Language", "Origin", "X-CSRF-Token",
                                     "Content-Type", "Range", "If-None-Match", "If-Modified-Since"})
                QVERIFY2(!request.hasHeader(name), name);
        }
    }

    void cancellingEndsTheDownload()
    {
        ScriptedAnswer stalled;
        stalled.generatedBodySize = 1000000;
        stalled.cut = ScriptedAnswer::Cut::Stall;
        stalled.cutAfterBytes = 1000;
        cdn().setScript([stalled](const RecordedRequest &) { return stalled; });

        // Stops once the first bytes are on disk, so the stop lands in the middle of the body.
        std::stop_source stop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [this, &stop] {
            if (QFileInfo(destination()).size() >= 1000)
                stop.request_stop();
        });
        poll.start(5);

        const auto outcome = fetch(1000000, stop.get_token());
        QVERIFY(stop.stop_requested());
        QCOMPARE(outcome.errorAs<NetworkError>()->kind(), Kind::Cancelled);
        QVERIFY(!QFileInfo::exists(destination()));
    }
};

QTEST_GUILESS_MAIN(TestObjectDownload)
#include "tst_objectdownload.moc"
