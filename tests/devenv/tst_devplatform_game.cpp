// Game data, game sessions and the stand-in client cuo against the development platform: manifests and
// objects checked with independent tools, the client's character confirmation, and sign-out closing its
// game connection.
#include "CurlClient.h"
#include "DevPlatformNetwork.h"
#include "DevPlatformProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// initTestCase hands this to the platform as the demo account's password, and the tests sign in as
// "demo" with it, so both sides have to keep using this one constant.
const QString password = QStringLiteral("a-long-test-password-1");

// Digests come from the command line tool, so that Qt's own hashing is not the sole judge of an
// object. The tool prints the digest, spaces and the file name, and the part before the first
// space is returned. If the tool cannot run, the result is empty and the comparison with a digest
// fails.
QString sha256sum(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {file});
    process.waitForFinished(30000);
    return QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0);
}

// Reads the version straight from the language pack on disk, which gives the tests an expected
// localeVersion that did not pass through the platform. A pack that cannot be read, or has no
// version string, yields an empty string.
QString packVersion(const QString &locale)
{
    QFile pack(QStringLiteral(MORVANE_LOCALES_DIR "/") + locale + QStringLiteral(".json"));
    pack.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(pack.readAll()).object().value(QStringLiteral("version")).toString();
}

} // namespace

// One platform process, started in initTestCase, serves all the tests, while each test that talks
// to it through CurlClient creates its own client with its own path under m_work. A slot ending in
// _data supplies rows, and its namesake runs once per row. The tests of cuo share a path:
// openGameSession builds the configuration, startClient feeds it to the process, and the marker
// file, the exit code and the session's state show what became of it.
class TestDevPlatformGame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manifestPerLanguage_data();
    void manifestPerLanguage();
    void objectsMatchTheirDigests();
    void gameDataNeedsASession();
    void proxyReachesOnlyTheTwoHosts_data();
    void proxyReachesOnlyTheTwoHosts();
    void gameSessionAndDesktopConfiguration();
    void clientConfirmsCharactersAndLogoutClosesIt();
    void clientEndsOnTerminateRequest();
    void clientRefusesAnIncompleteConfiguration_data();
    void clientRefusesAnIncompleteConfiguration();
    void clientWithAWrongKeyIsRefused();

private:
    struct Launch
    {
        // Stays empty when signing in or opening the session failed, which is how a caller can
        // tell.
        QString gameSessionId;
        QJsonObject configuration; // what the launcher hands to cuo
    };
    // Signs `browser` in and opens a game session the way the launcher does.
    Launch openGameSession(CurlClient &browser);
    void startClient(QProcess &client, const QJsonObject &configuration, const QString &marker);

    DevPlatformProcess m_platform;
    // Shared by all tests, so the names used inside it have to differ between tests that create
    // files. It is removed together with the test object.
    QTemporaryDir m_work;
    int m_clients = 0;
};

void TestDevPlatformGame::initTestCase()
{
    // Qt Test runs this slot before the others and skips them if it fails, so the tests may rely
    // on a running platform.
    QVERIFY2(m_platform.start({QStringLiteral("--demo-password"), password}), qPrintable(m_platform.error()));
}

void TestDevPlatformGame::manifestPerLanguage_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *locale : {"en", "tr", "ru"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

void TestDevPlatformGame::manifestPerLanguage()
{
    QFETCH(QString, locale);
    CurlClient browser(m_platform, m_work.filePath(QStringLiteral("manifest-") + locale));
    QCOMPARE(browser.signIn(QStringLiteral("demo"), password).status, 200);
    // A prepareOnly request opens no game session, as gameSessionAndDesktopConfiguration checks,
    // so the manifest below is fetched by a browser that is merely signed in.
    QCOMPARE(browser
                 .post(QStringLiteral("/api/play"),
                       QJsonObject{{QStringLiteral("locale"), locale}, {QStringLiteral("prepareOnly"), true}})
                 .status,
             200);
    const auto answer = browser.get(QStringLiteral("/local/mobile-assets?locale=") + locale);
    QCOMPARE(answer.status, 200);
    const QJsonObject manifest = answer.json;
    QCOMPARE(manifest.value(QStringLiteral("locale")).toString(), locale);
    QCOMPARE(manifest.value(QStringLiteral("localeVersion")).toString(), packVersion(locale));
    QCOMPARE(manifest.value(QStringLiteral("uiMode")).toString(), QStringLiteral("native-controls"));
    // One MiB. The rounding in the loop below and the reads in objectsMatchTheirDigests use the
    // same number, so a new chunk size has to be changed in all three places.
    QCOMPARE(manifest.value(QStringLiteral("chunkSize")).toInteger(), 1048576);

    // The checks inside the loop would pass on an empty list. These flags make sure that the kinds
    // of entry worth testing were really met: a required data file, one of several chunks, one of
    // zero bytes and an optional one.
    bool tiledata = false, large = false, empty = false, music = false;
    for (const QJsonValue &value : manifest.value(QStringLiteral("fs")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        // The default of -1 keeps an entry without a usable length from counting as the empty file
        // below.
        const qint64 length = entry.value(QStringLiteral("length")).toInteger(-1);
        const bool required = entry.value(QStringLiteral("required")).toBool();
        const QJsonArray chunks = entry.value(QStringLiteral("chunkHashes")).toArray();
        const QString sha256 = entry.value(QStringLiteral("sha256")).toString();
        // toBool() turns a missing or wrongly typed value into false, which would look like an
        // optional file, so the type is checked separately.
        QVERIFY2(entry.value(QStringLiteral("required")).isBool(), qPrintable(path));
        QCOMPARE(sha256.size(), 64);
        // The address is built from the digest alone, so files with equal content have the same
        // address whatever their path or language.
        QCOMPARE(entry.value(QStringLiteral("url")).toString(),
                 QStringLiteral("https://cdn.morvane.test/objects/") + sha256);
        QCOMPARE(required, !path.endsWith(QLatin1String(".mp3")));
        // Division rounded up: 1048576 bytes need one chunk, 1048577 need two, and an empty file
        // needs none. Optional files carry no chunk hashes, whatever their length.
        QCOMPARE(chunks.size(), required ? (length + 1048575) / 1048576 : 0);
        tiledata |= required && path == u"tiledata.mul";
        // More than three full chunks, so such an entry, if required, has at least four hashes.
        large |= length > 3 * 1048576;
        empty |= length == 0;
        music |= !required;
    }
    QVERIFY(tiledata);
    QVERIFY(large);
    QVERIFY(empty);
    QVERIFY(music);
}

void TestDevPlatformGame::objectsMatchTheirDigests()
{
    CurlClient browser(m_platform, m_work.filePath(QStringLiteral("objects")));
    QCOMPARE(browser.signIn(QStringLiteral("demo"), password).status, 200);
    // Collects, per path, the distinct digests seen over the three languages. A path with the same
    // digest in all three ends with a set of one, and a path whose Russian file differs from the
    // other two ends with a set of two.
    QHash<QString, QSet<QString>> digestsByPath;
    for (const char *locale : {"en", "tr", "ru"}) {
        const auto manifest = browser.get(QStringLiteral("/local/mobile-assets?locale=") + QLatin1String(locale));
        for (const QJsonValue &value : manifest.json.value(QStringLiteral("fs")).toArray()) {
            const QJsonObject entry = value.toObject();
            const QString path = entry.value(QStringLiteral("path")).toString();
            const QString sha256 = entry.value(QStringLiteral("sha256")).toString();
            digestsByPath[path].insert(sha256);
            // Named by digest, so an object listed by several languages is fetched again into the
            // same file instead of piling up copies.
            const QString file = m_work.filePath(QStringLiteral("object-") + sha256);
            QCOMPARE(browser.download(entry.value(QStringLiteral("url")).toString(), file), 200);
            QCOMPARE(QFileInfo(file).size(), entry.value(QStringLiteral("length")).toInteger());
            QCOMPARE(sha256sum(file), sha256);
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::ReadOnly));
            for (const QJsonValue &chunk : entry.value(QStringLiteral("chunkHashes")).toArray()) {
                // Each read continues where the previous one stopped, so the hashes must be listed
                // in file order. The last read may be short: a file of 2621440 bytes is hashed as
                // two chunks of 1048576 and one of 524288.
                const QByteArray digest = QCryptographicHash::hash(bytes.read(1048576), QCryptographicHash::Sha256);
                QCOMPARE(QString::fromLatin1(digest.toHex()), chunk.toString());
            }
        }
    }
    // Several files are the same in every language, and at least one differs between languages.
    int shared = 0, different = 0;
    // The parenthesised conditional picks the counter itself, not a copy, so the addition changes
    // either shared or different.
    for (const QSet<QString> &digests : std::as_const(digestsByPath))
        (digests.size() == 1 ? shared : different) += 1;
    QVERIFY(shared >= 2);
    QVERIFY(different >= 1);

    const QString missing = m_work.filePath(QStringLiteral("missing"));
    // An unknown digest of the right length is answered with 404. The body is still written to the
    // file, and it has to be JSON with a non-empty error text.
    QCOMPARE(browser.download(QStringLiteral("https://cdn.morvane.test/objects/") + QString(64, u'0'), missing), 404);
    QFile error(missing);
    QVERIFY(error.open(QIODevice::ReadOnly));
    QVERIFY(!QJsonDocument::fromJson(error.readAll()).object().value(QStringLiteral("error")).toString().isEmpty());
}

void TestDevPlatformGame::gameDataNeedsASession()
{
    CurlClient stranger(m_platform, m_work.filePath(QStringLiteral("stranger")));
    for (const QString &path : {QStringLiteral("/local/mobile-assets?locale=tr"),
                                QStringLiteral("/local/mobile-config"), QStringLiteral("/api/play//status")}) {
        const auto answer = stranger.get(path);
        // The doubled slash leaves the session id empty, and that path is answered as not found
        // even to a stranger. The other two paths exist and ask for a session.
        QCOMPARE(answer.status, path.contains(QLatin1String("//")) ? 404 : 401);
        QVERIFY(!answer.error().isEmpty());
    }
}

void TestDevPlatformGame::proxyReachesOnlyTheTwoHosts_data()
{
    QTest::addColumn<QString>("url");
    // The proxy's answer to CONNECT, not the site's answer to the request. That is why the content
    // host row expects 200 although its path is no digest.
    QTest::addColumn<QString>("connectStatus");
    QTest::newRow("platform") << QStringLiteral("https://platform.morvane.test/api/session") << QStringLiteral("200");
    QTest::newRow("content host") << QStringLiteral("https://cdn.morvane.test/objects/x") << QStringLiteral("200");
    // A loopback address: a proxy that tunnelled anywhere would reach it (it is the proxy itself).
    QTest::newRow("loopback") << QStringLiteral("https://127.0.0.1:%1/").arg(m_platform.proxyPort())
                              << QStringLiteral("403");
    // The proxy judges the port along with the name: a permitted host on another port is refused.
    QTest::newRow("platform on another port")
        << QStringLiteral("https://platform.morvane.test:8443/") << QStringLiteral("403");
}

void TestDevPlatformGame::proxyReachesOnlyTheTwoHosts()
{
    QFETCH(QString, url);
    QFETCH(QString, connectStatus);
    QProcess curl;
    // curl also takes proxy settings such as NO_PROXY from its environment, and those could lead a
    // request around the proxy named on the command line.
    curl.setProcessEnvironment(DevPlatformProcess::cleanEnvironment());
    // The body goes to /dev/null, which leaves standard output to the CONNECT status alone. curl's
    // exit code is not compared, because a refused tunnel is an error to curl but the expected
    // result in two of the rows.
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                QStringLiteral("%{http_connect}"), QStringLiteral("--proxy"), m_platform.proxyUrl(),
                QStringLiteral("--cacert"), m_platform.caFile(), url});
    QVERIFY(curl.waitForFinished(30000));
    QCOMPARE(QString::fromLatin1(curl.readAllStandardOutput()), connectStatus);
}

// The order matters: the sign-in comes first, the play request without prepareOnly opens the
// session and brings its cookie, and only then does /local/mobile-config have an answer. Before
// that it gives 404.
TestDevPlatformGame::Launch TestDevPlatformGame::openGameSession(CurlClient &browser)
{
    Launch launch;
    // QVERIFY and QCOMPARE return without a value and cannot be used in a function that returns
    // one, so failure is reported through an empty Launch.
    if (browser.signIn(QStringLiteral("demo"), password).status != 200)
        return launch;
    const QJsonObject user = browser.get(QStringLiteral("/api/session")).json.value(QStringLiteral("user")).toObject();
    browser.post(QStringLiteral("/api/play"),
                 QJsonObject{{QStringLiteral("locale"), QStringLiteral("tr")}, {QStringLiteral("prepareOnly"), true}});
    launch.gameSessionId =
        browser.post(QStringLiteral("/api/play"), QJsonObject{{QStringLiteral("locale"), QStringLiteral("tr")}})
            .json.value(QStringLiteral("id"))
            .toString();
    const QJsonObject config = browser.get(QStringLiteral("/local/mobile-config")).json;
    const QJsonObject transport = config.value(QStringLiteral("transport")).toObject();
    // Joins three sources: the mobile configuration, the signed-in user and the browser's cookies.
    // The cookies are written as in a Cookie header, separated by "; ", and
    // clientConfirmsCharactersAndLogoutClosesIt splits them at that separator again.
    launch.configuration = QJsonObject{
        {QStringLiteral("origin"), QString::fromLatin1(CurlClient::origin)},
        {QStringLiteral("transportUrl"), transport.value(QStringLiteral("url"))},
        {QStringLiteral("transportKey"), transport.value(QStringLiteral("key"))},
        {QStringLiteral("cookie"), QStringLiteral("__Host-gp_session=%1; __Host-gp_game=%2")
                                       .arg(browser.cookie(QStringLiteral("__Host-gp_session")),
                                            browser.cookie(QStringLiteral("__Host-gp_game")))},
        {QStringLiteral("locale"), QStringLiteral("tr")},
        {QStringLiteral("uoDirectory"), m_platform.stateDirectory() + QStringLiteral("/gamedata/tr")},
        {QStringLiteral("clientVersion"), config.value(QStringLiteral("shard"))[QStringLiteral("clientVersion")]},
        {QStringLiteral("gameSessionId"), launch.gameSessionId},
        {QStringLiteral("gameAccount"), user.value(QStringLiteral("gameAccount"))},
        {QStringLiteral("macroSync"),
         QJsonObject{{QStringLiteral("version"), 1},
                     {QStringLiteral("userId"), user.value(QStringLiteral("id"))},
                     {QStringLiteral("shardId"), config.value(QStringLiteral("macroSync"))[QStringLiteral("shardId")]},
                     {QStringLiteral("csrf"), browser.csrf()}}},
    };
    return launch;
}

void TestDevPlatformGame::gameSessionAndDesktopConfiguration()
{
    CurlClient browser(m_platform, m_work.filePath(QStringLiteral("config")));
    QCOMPARE(browser.signIn(QStringLiteral("demo"), password).status, 200);
    // Preparing opens no game session.
    QCOMPARE(browser
                 .post(QStringLiteral("/api/play"), QJsonObject{{QStringLiteral("locale"), QStringLiteral("ru")},
                                                                {QStringLiteral("prepareOnly"), true}})
                 .status,
             200);
    QVERIFY(browser.cookie(QStringLiteral("__Host-gp_game")).isEmpty());
    QCOMPARE(browser.get(QStringLiteral("/local/mobile-config")).status, 404);

    const auto play =
        browser.post(QStringLiteral("/api/play"), QJsonObject{{QStringLiteral("locale"), QStringLiteral("ru")}});
    QCOMPARE(play.status, 200);
    const QString id = play.json.value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());
    QVERIFY(!browser.cookie(QStringLiteral("__Host-gp_game")).isEmpty());

    const auto config = browser.get(QStringLiteral("/local/mobile-config"));
    QCOMPARE(config.status, 200);
    QCOMPARE(config.json.value(QStringLiteral("gameSessionId")).toString(), id);
    QCOMPARE(config.json.value(QStringLiteral("locale")).toString(), QStringLiteral("ru"));
    const QJsonObject transport = config.json.value(QStringLiteral("transport")).toObject();
    QVERIFY(
        transport.value(QStringLiteral("url")).toString().startsWith(QLatin1String("https://platform.morvane.test/")));
    QVERIFY(!transport.value(QStringLiteral("key")).toString().isEmpty());
    const QJsonObject shard = config.json.value(QStringLiteral("shard")).toObject();
    QVERIFY(shard.value(QStringLiteral("clientVersion")).isString());
    // Compared as a JSON value because toInt() would turn a missing member into 0 and let it pass.
    QCOMPARE(shard.value(QStringLiteral("encryption")), QJsonValue(0));
    QCOMPARE(config.json.value(QStringLiteral("localeVersion")).toString(), packVersion(QStringLiteral("ru")));
    // The configuration embeds the whole manifest, which must equal the one served separately for
    // the same language.
    QCOMPARE(config.json.value(QStringLiteral("manifest")).toObject(),
             browser.get(QStringLiteral("/local/mobile-assets?locale=ru")).json);
    const QJsonObject macroSync = config.json.value(QStringLiteral("macroSync")).toObject();
    QCOMPARE(macroSync.value(QStringLiteral("version")), QJsonValue(1));
    QVERIFY(macroSync.value(QStringLiteral("shardId")).isString());

    const auto status = browser.get(QStringLiteral("/api/play/") + id + QStringLiteral("/status"));
    QCOMPARE(status.status, 200);
    // The state of a session that no client has joined. clientConfirmsCharactersAndLogoutClosesIt
    // sees it move on to "characters".
    QCOMPARE(status.json.value(QStringLiteral("state")).toString(), QStringLiteral("waiting"));
}

// The configuration holds the transport key and the session cookies, so it travels over standard
// input, not in the arguments, which other processes may be able to list.
void TestDevPlatformGame::startClient(QProcess &client, const QJsonObject &configuration, const QString &marker)
{
    QProcessEnvironment environment = DevPlatformNetwork::childEnvironment(m_platform);
    if (!marker.isEmpty())
        environment.insert(QStringLiteral("CLASSICUO_PLATFORM_PROBE"), marker);
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral(MORVANE_CUO), {QStringLiteral("-platform-stdin")});
    QVERIFY(client.waitForStarted());
    client.write(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
    // Compact JSON ends without a newline, so the end of input is what marks the end of the
    // configuration. Data still waiting is written before the channel closes.
    client.closeWriteChannel();
}

void TestDevPlatformGame::clientConfirmsCharactersAndLogoutClosesIt()
{
    CurlClient browser(m_platform, m_work.filePath(QStringLiteral("client")));
    const Launch launch = openGameSession(browser);
    QVERIFY(!launch.gameSessionId.isEmpty());
    const QString marker = m_work.filePath(QStringLiteral("marker"));
    QProcess client;
    startClient(client, launch.configuration, marker);
    // Waiting for either outcome ends the wait early when the client exits without a marker,
    // instead of using up the 30 seconds. The check after it then tells the two apart.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) || client.state() == QProcess::NotRunning, 30000);
    QVERIFY(QFile::exists(marker));
    const auto status = browser.get(QStringLiteral("/api/play/") + launch.gameSessionId + QStringLiteral("/status"));
    QCOMPARE(status.json.value(QStringLiteral("state")).toString(), QStringLiteral("characters"));
    // Has to be checked before signing out, so that the file found at the end is known to result
    // from the sign-out.
    QVERIFY(!QFile::exists(marker + QStringLiteral(".disconnected")));

    QCOMPARE(browser.post(QStringLiteral("/api/logout"), QByteArray("{}")).status, 200);
    QVERIFY(client.waitForFinished(30000));
    // The exit code means something only after a normal exit, so this comes first.
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    QVERIFY(QFile::exists(marker + QStringLiteral(".disconnected")));

    // One line per step, and never a secret.
    const QString log = QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError());
    QVERIFY2(log.count(u'\n') >= 5, qPrintable(log));
    QStringList secrets{launch.configuration.value(QStringLiteral("transportKey")).toString()};
    // Cutting at the first equals sign alone keeps a value whole when it contains one itself:
    // "name=ab=" gives "ab=".
    for (const QString &cookie :
         launch.configuration.value(QStringLiteral("cookie")).toString().split(QStringLiteral("; ")))
        secrets << cookie.section(u'=', 1);
    // The transport key and the two cookie values.
    QCOMPARE(secrets.size(), 3);
    for (const QString &secret : std::as_const(secrets)) {
        // A text contains the empty string, so an empty secret would fail the next check with a
        // misleading message.
        QVERIFY(!secret.isEmpty());
        QVERIFY2(!log.contains(secret), qPrintable(log));
    }
}

void TestDevPlatformGame::clientEndsOnTerminateRequest()
{
    CurlClient browser(m_platform, m_work.filePath(QStringLiteral("terminated")));
    const Launch launch = openGameSession(browser);
    const QString marker = m_work.filePath(QStringLiteral("terminated-marker"));
    QProcess client;
    startClient(client, launch.configuration, marker);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) || client.state() == QProcess::NotRunning, 30000);
    QVERIFY(QFile::exists(marker));
    // On Unix this sends SIGTERM. A process killed by it would be reported as CrashExit, so the
    // normal exit with code 0 shows that the client handles the request and shuts down in order.
    client.terminate();
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    // The client closed the connection itself; the server did not.
    QVERIFY(!QFile::exists(marker + QStringLiteral(".disconnected")));
}

void TestDevPlatformGame::clientRefusesAnIncompleteConfiguration_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is left out
    for (const char *key : {"origin", "transportUrl", "transportKey", "cookie", "locale", "uoDirectory",
                            "clientVersion", "gameSessionId", "gameAccount"}) {
        // Undefined has to be named, since a default QJsonValue is null, and null would be
        // inserted as a value instead of leaving the key out.
        QTest::addRow("without %s", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Undefined);
    }
    QTest::newRow("number as gameSessionId") << QStringLiteral("gameSessionId") << QJsonValue(5);
    QTest::newRow("data directory without tiledata.mul")
        << QStringLiteral("uoDirectory") << QJsonValue(QDir::tempPath() + QStringLiteral("/no-such-dir"));
    QTest::newRow("macroSync of version 2")
        << QStringLiteral("macroSync") << QJsonValue(QJsonObject{{QStringLiteral("version"), 2}});
}

void TestDevPlatformGame::clientRefusesAnIncompleteConfiguration()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    // A complete configuration in which each row spoils one thing. The data directory is the
    // platform's own, so it gives no second reason for refusal. macroSync is not part of it and is
    // added by its own row.
    QJsonObject configuration{
        {QStringLiteral("origin"), QString::fromLatin1(CurlClient::origin)},
        {QStringLiteral("transportUrl"), QStringLiteral("https://platform.morvane.test/transport")},
        {QStringLiteral("transportKey"), QStringLiteral("key")},
        {QStringLiteral("cookie"), QStringLiteral("a=b")},
        {QStringLiteral("locale"), QStringLiteral("tr")},
        {QStringLiteral("uoDirectory"), m_platform.stateDirectory() + QStringLiteral("/gamedata/tr")},
        {QStringLiteral("clientVersion"), QStringLiteral("7.0.102.3")},
        {QStringLiteral("gameSessionId"), QStringLiteral("id")},
        {QStringLiteral("gameAccount"), QStringLiteral("demo")},
    };
    if (value.isUndefined())
        configuration.remove(field);
    else
        configuration.insert(field, value);
    const QString marker = m_work.filePath(QStringLiteral("refused-marker"));
    QProcess client;
    startClient(client, configuration, marker);
    QVERIFY(client.waitForFinished(30000));
    // The tests tell three endings apart: 0 for an orderly end, 1 for a connection refused over
    // its key, and 2 for a configuration that is not accepted.
    QCOMPARE(client.exitCode(), 2);
    const QString error = QString::fromUtf8(client.readAllStandardError());
    // The message must name the culprit. That is the field, except when uoDirectory is given but
    // points to a place without data: then it is the missing file. The row "without uoDirectory"
    // therefore still expects "uoDirectory".
    QVERIFY2(error.contains(field == u"uoDirectory" && !value.isUndefined() ? QStringLiteral("tiledata.mul") : field),
             qPrintable(error));
    QVERIFY(!QFile::exists(marker));
}

void TestDevPlatformGame::clientWithAWrongKeyIsRefused()
{
    CurlClient browser(m_platform, m_work.filePath(QStringLiteral("wrong-key")));
    Launch launch = openGameSession(browser);
    // Replaces just the key of an otherwise genuine configuration, so the refusal can be put down
    // to the key.
    launch.configuration.insert(QStringLiteral("transportKey"), QStringLiteral("not-the-key"));
    const QString marker = m_work.filePath(QStringLiteral("wrong-key-marker"));
    QProcess client;
    startClient(client, launch.configuration, marker);
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(client.exitCode(), 1);
    QVERIFY(!QFile::exists(marker));
    // A refused attempt must leave the session as it was, still waiting for a client.
    QCOMPARE(browser.get(QStringLiteral("/api/play/") + launch.gameSessionId + QStringLiteral("/status"))
                 .json.value(QStringLiteral("state"))
                 .toString(),
             QStringLiteral("waiting"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDevPlatformGame)
#include "tst_devplatform_game.moc"
