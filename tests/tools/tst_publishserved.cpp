// A published site served as a shard serves it: two languages published with morvane-publish, the objects
// served by nginx over TLS with the shipped content host rules, the manifests by the development platform, and
// the built launcher's desktop probe run against both, once per language.
#include "DevPlatformNetwork.h"
#include "DevPlatformProcess.h"
#include "PublishRun.h"
#include "devenv/localnet/CertificateAuthority.h"
#include "devenv/localnet/NginxHost.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace PublishRun;

namespace {

const QString launcher = QStringLiteral(MORVANE_BUNDLE_DIR "/Contents/MacOS/Morvane");
const QString contentHost = QStringLiteral("cdn.morvane.test");
// A temporary object of a run in progress, as the run names it beside the objects.
const QString incomingObject = QStringLiteral(".incoming-q7Zk2P");
const QString password = QStringLiteral("a-long-test-password-1");
const QString successLine =
    QStringLiteral("Native character screen, Sphere confirmation and logout revocation verified.\n");

// The version of the launcher's language pack, which the manifest must carry.
QString packVersion(const QString &locale)
{
    return QJsonDocument::fromJson(read(QStringLiteral(MORVANE_LOCALES_DIR "/") + locale + QStringLiteral(".json")))
        .object()
        .value(QStringLiteral("version"))
        .toString();
}

// Every file below folder by its relative path.
QHash<QString, QByteArray> filesBelow(const QString &folder)
{
    QHash<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), read(path));
    }
    return files;
}

struct CurlAnswer
{
    int status = 0;
    QString headers;
};

// One request to the content host, straight to nginx's port, trusting the development CA.
CurlAnswer curl(quint16 port, const QString &path, const QString &caFile)
{
    QProcess process;
    process.setProcessEnvironment(DevPlatformProcess::cleanEnvironment());
    process.start(QStringLiteral("curl"),
                  {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-D"),
                   QStringLiteral("-"), QStringLiteral("--cacert"), caFile, QStringLiteral("--resolve"),
                   QStringLiteral("%1:%2:127.0.0.1").arg(contentHost).arg(port),
                   QStringLiteral("https://%1:%2%3").arg(contentHost).arg(port).arg(path)});
    if (!process.waitForFinished(30000))
        return {};
    const QString headers = QString::fromLatin1(process.readAllStandardOutput());
    return {headers.section(u' ', 1, 1).toInt(), headers};
}

} // namespace

class TestPublishServed : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    std::unique_ptr<NginxHost> m_nginx;
    DevPlatformProcess m_platform;
    QSet<QString> m_objects; // every object the two languages name

    QString data(const QString &locale) const { return m_work.filePath(QStringLiteral("data/") + locale); }
    QString site() const { return m_work.filePath(QStringLiteral("site")); }

    QString probe(const QString &locale, const QString &directory, const QString &marker)
    {
        QProcessEnvironment environment = DevPlatformNetwork::childEnvironment(m_platform);
        environment.insert(QStringLiteral("MORVANE_DATA_DIRECTORY"), directory);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_work.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("CLASSICUO_PLATFORM_PROBE"), marker);
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(launcher, {QStringLiteral("--probe")});
        if (!process.waitForStarted())
            return QStringLiteral("not started");
        process.write(QJsonDocument(QJsonObject{{"identity", "demo"}, {"password", password}, {"locale", locale}})
                          .toJson(QJsonDocument::Compact));
        process.closeWriteChannel();
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("timed out");
        }
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    // The objects nginx has served so far, one entry per request.
    QStringList servedObjects() const
    {
        static const QRegularExpression request(QStringLiteral("\"GET /objects/([0-9a-f]{64}) HTTP/[0-9.]+\" 200 "));
        QStringList served;
        for (const QString &line : m_nginx->accessLog()) {
            const QRegularExpressionMatch match = request.match(line);
            if (match.hasMatch())
                served.append(match.captured(1));
        }
        return served;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        QVERIFY(QFile::exists(launcher));
        // Two languages sharing most files; each with files of its own.
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")}) {
            const QHash<QString, QByteArray> files{
                {QStringLiteral("tiledata.mul"), bytes("tiledata", 1100000)},
                {QStringLiteral("art.mul"), bytes("art", 2 * 1048576 + 77)},
                {QStringLiteral("verdata.mul"), QByteArray()},
                {QStringLiteral("music/intro.mp3"), bytes("intro", 150000)},
                {QStringLiteral("cliloc.enu"), bytes("cliloc " + locale.toLatin1(), 40000)},
                {QStringLiteral("data/speech.mul"), bytes("speech " + locale.toLatin1(), 1048576 + 1)},
            };
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                QVERIFY(write(data(locale) + u'/' + it.key(), it.value()));
                m_objects.insert(sha256(it.value()));
            }
            const Result published =
                run({QStringLiteral("add"), QStringLiteral("--locale"), locale, QStringLiteral("--locale-version"),
                     packVersion(locale), QStringLiteral("--content-host"), contentHost, QStringLiteral("--from"),
                     data(locale), site()});
            QVERIFY2(published.exitCode == 0, qPrintable(published.errors));
        }

        QVERIFY(write(site() + QStringLiteral("/objects/") + incomingObject, bytes("half an object", 1000)));

        // nginx with the content host's TLS identity from the development CA that this build's launcher trusts.
        const CertificateAuthority authority = CertificateAuthority::loadOrCreate(QStringLiteral(MORVANE_DEV_CA_DIR));
        const QString certificate = m_work.filePath(QStringLiteral("cdn.pem"));
        const QString key = m_work.filePath(QStringLiteral("cdn.key"));
        authority.issueServerCertificate({contentHost}, certificate, key);
        m_nginx = std::make_unique<NginxHost>(site(), read(certificate), read(key),
                                              NginxHost::Options{QStringLiteral(MORVANE_NGINX_OBJECTS_CONF), true});
        QVERIFY2(m_nginx->port() != 0, qPrintable(m_nginx->error()));

        QVERIFY2(m_platform.start({QStringLiteral("--demo-password"), password, QStringLiteral("--ca-dir"),
                                   QStringLiteral(MORVANE_DEV_CA_DIR), QStringLiteral("--site"), site(),
                                   QStringLiteral("--content-server"), QString::number(m_nginx->port())}),
                 qPrintable(m_platform.error()));
    }

    // The shipped rules: objects with their cache header, nothing else, no folder listing, no redirect.
    void contentHostServesObjectsOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("object") << "/objects/" + sha256(bytes("tiledata", 1100000)) << 200;
        QTest::newRow("missing object") << "/objects/" + QString(64, u'0') << 404;
        QTest::newRow("object folder") << "/objects/" << 404;
        QTest::newRow("object folder without slash") << "/objects" << 404;
        QTest::newRow("manifest") << "/manifests/en.json" << 404;
        QTest::newRow("lock file") << "/.publish-lock" << 404;
        // An object being written, under its temporary name in the objects folder: never served half written.
        QTest::newRow("object being written") << "/objects/" + incomingObject << 404;
        QTest::newRow("top") << "/" << 404;
    }

    void contentHostServesObjectsOnly()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const CurlAnswer answer = curl(m_nginx->port(), path, QStringLiteral(MORVANE_DEV_CA_DIR "/ca.pem"));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.headers.contains(QLatin1String("Cache-Control: public, max-age=31536000, immutable"),
                                         Qt::CaseInsensitive),
                 status == 200);
    }

    // Each language's files land on disk exactly as published; an object the languages share is fetched once.
    void launcherSynchronisesBothLanguagesFetchingSharedObjectsOnce()
    {
        const qsizetype servedBefore = servedObjects().size();
        const QString directory = m_work.filePath(QStringLiteral("launcher-data"));
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")}) {
            QCOMPARE(probe(locale, directory, m_work.filePath(QStringLiteral("marker-") + locale)), successLine);
            QCOMPARE(filesBelow(directory + QStringLiteral("/Assets/") + locale), filesBelow(data(locale)));
        }

        const QStringList served = servedObjects().mid(servedBefore);
        const QSet<QString> distinct(served.cbegin(), served.cend());
        QCOMPARE(served.size(), distinct.size());
        // Every object but the empty file's, which has no bytes to fetch.
        QSet<QString> fetched = m_objects;
        fetched.remove(sha256(QByteArray()));
        QCOMPARE(distinct, fetched);
    }
};

QTEST_GUILESS_MAIN(TestPublishServed)
#include "tst_publishserved.moc"
