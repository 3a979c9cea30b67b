// The desktop probe end to end: the built launcher run with --probe against the development platform and the
// stand-in client, as a release check would run it.
#include "CurlClient.h"
#include "DevPlatformNetwork.h"
#include "DevPlatformProcess.h"
#include "support/SupportTexts.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString launcher = QStringLiteral(MORVANE_BUNDLE_DIR "/Contents/MacOS/Morvane");
const QString password = QStringLiteral("a-long-test-password-1");
const QString successLine =
    QStringLiteral("Native character screen, Sphere confirmation and logout revocation verified.\n");
const QString failed = QStringLiteral("Desktop probe failed: ");

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray signIn(const QString &identity = QStringLiteral("demo"), const QString &secret = password)
{
    return json({{"identity", identity}, {"password", secret}});
}

// Which development platform a case runs against.
enum class Platform {
    WellBehaved,
    NeverConfirms,    // the status of every game session stays "waiting"
    KeepsGameOnLogout // sign-out leaves the game connection open
};

// What the probe may have started by the time it fails.
enum class Client {
    NotStarted,
    Terminated, // still running at the failure: asked to end
    Exited      // ended on its own before the failure
};

struct ProbeRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

} // namespace

Q_DECLARE_METATYPE(Platform)
Q_DECLARE_METATYPE(Client)

class TestDesktopProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    std::map<Platform, std::unique_ptr<DevPlatformProcess>> m_platforms;
    int m_runs = 0;

    DevPlatformProcess *platform(Platform kind)
    {
        auto &slot = m_platforms[kind];
        if (!slot) {
            // The launcher of this build trusts the development CA of its build settings; share it.
            QStringList arguments{QStringLiteral("--demo-password"), password, QStringLiteral("--ca-dir"),
                                  QStringLiteral(MORVANE_DEV_CA_DIR)};
            if (kind == Platform::NeverConfirms)
                arguments << QStringLiteral("--report-state") << QStringLiteral("waiting");
            if (kind == Platform::KeepsGameOnLogout)
                arguments << QStringLiteral("--logout-keeps-game");
            slot = std::make_unique<DevPlatformProcess>();
            if (!slot->start(arguments)) {
                qWarning("%s", qPrintable(slot->error()));
                return nullptr;
            }
        }
        return slot.get();
    }

    // Runs the launcher's probe with input on standard input; the data directory and the marker are the
    // caller's, an unset marker leaves CLASSICUO_PLATFORM_PROBE out.
    ProbeRun probe(DevPlatformProcess &platform, const QByteArray &input, const QString &data,
                   const std::optional<QString> &marker, const QString &client = {})
    {
        QProcessEnvironment environment = DevPlatformNetwork::childEnvironment(platform);
        environment.insert(QStringLiteral("MORVANE_DATA_DIRECTORY"), data);
        // The probe writes no preferences; keep whatever it might read away from the machine's own.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_work.filePath(QStringLiteral("config")));
        // Qt warns without it; the probe's standard error must still carry only the probe's own line.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("MORVANE_DEBUG_LOG"));
        if (marker)
            environment.insert(QStringLiteral("CLASSICUO_PLATFORM_PROBE"), *marker);
        if (!client.isEmpty())
            environment.insert(QStringLiteral("MORVANE_CLIENT"), client);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(launcher, {QStringLiteral("--probe")});
        if (!process.waitForStarted())
            return {};
        process.write(input);
        process.closeWriteChannel();
        ProbeRun run;
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromUtf8(process.readAllStandardOutput());
        run.errors = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    QString fresh(const char *name) { return m_work.filePath(QStringLiteral("%1-%2").arg(name).arg(++m_runs)); }

    // Every client.log below a data directory.
    static QStringList clientLogs(const QString &data)
    {
        QStringList logs;
        QDirIterator it(data, {QStringLiteral("client.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            logs.append(it.next());
        return logs;
    }

    // A shell script at path that the launcher may start as its client.
    static bool writeProgram(const QString &path, const QByteArray &script)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
               file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static qsizetype contentRequests(DevPlatformProcess &platform)
    {
        return platform.output().count(QStringLiteral("content: GET /objects/"));
    }

    // Registers a new account through curl and switches two-step verification on, the code from oathtool.
    static bool twoStepAccount(DevPlatformProcess &platform, const QString &cookieJar);

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(launcher));
        QVERIFY(platform(Platform::WellBehaved));
    }

    void succeedsThenDownloadsNothingTheSecondTime()
    {
        DevPlatformProcess &host = *platform(Platform::WellBehaved);
        const QString data = fresh("data");
        const qsizetype before = contentRequests(host);

        const ProbeRun first = probe(host, signIn(), data, fresh("marker"));
        QCOMPARE(first.errors, QString());
        QCOMPARE(first.output, successLine);
        QCOMPARE(first.exitCode, 0);
        const qsizetype downloaded = contentRequests(host) - before;
        QVERIFY(downloaded > 0);
        // Without "locale" the game data is that of "tr"; the probe run stores no display language.
        QVERIFY(QFile::exists(data + QStringLiteral("/Assets/tr/tiledata.mul")));
        QVERIFY(QDir(m_work.filePath(QStringLiteral("config"))).isEmpty());

        const ProbeRun second = probe(host, signIn(), data, fresh("marker"));
        QCOMPARE(second.errors, QString());
        QCOMPARE(second.output, successLine);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(contentRequests(host) - before, downloaded);
    }

    void markerEndingInSlashNamesAFileInsideIt()
    {
        // A stand-in for the client that announces at a directory marker: the real client announces under a
        // marker of its own, then this script creates the directory and, once the connection is closed, the
        // file ".disconnected" inside it.
        const QString client = fresh("client");
        QVERIFY(writeProgram(client, "#!/bin/sh\n"
                                     "dir=${CLASSICUO_PLATFORM_PROBE%/}\n"
                                     "exec 3<&0\n"
                                     "CLASSICUO_PLATFORM_PROBE=$dir.inner \"$CUO\" \"$@\" <&3 &\n"
                                     "until [ -e \"$dir.inner\" ]; do sleep 0.05; done\n"
                                     "mkdir \"$dir\"\n"
                                     "until [ -e \"$dir.inner.disconnected\" ]; do sleep 0.05; done\n"
                                     "touch \"$dir/.disconnected\"\n"
                                     "wait\n"));
        qputenv("CUO", MORVANE_BUNDLE_DIR "/Contents/Resources/Client/cuo");

        const QString marker = fresh("marker") + u'/';
        const ProbeRun run = probe(*platform(Platform::WellBehaved), signIn(), fresh("data"), marker, client);
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.output, successLine);
        QVERIFY(QFileInfo(marker).isDir());
        QVERIFY(QFile::exists(marker + QStringLiteral(".disconnected")));
    }

    void failures_data()
    {
        QTest::addColumn<Platform>("kind");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("markerSet");
        QTest::addColumn<bool>("exitingClient"); // a client that exits after 2 s without the marker
        QTest::addColumn<QString>("line");
        QTest::addColumn<Client>("client");

        const auto W = Platform::WellBehaved;
        QTest::newRow("not JSON") << W << QByteArray("identity=demo") << true << false
                                  << failed + SupportTexts::invalidJson << Client::NotStarted;
        QTest::newRow("array") << W << QByteArray("[]") << true << false << failed + "Missing probe configuration."
                               << Client::NotStarted;
        QTest::newRow("number among the values") << W << json({{"identity", "demo"}, {"password", 5}}) << true << false
                                                 << failed + "Missing probe configuration." << Client::NotStarted;
        QTest::newRow("no marker variable")
            << W << signIn() << false << false << failed + "Missing probe configuration." << Client::NotStarted;
        QTest::newRow("origin with a trailing slash")
            << W << json({{"origin", "https://platform.morvane.test/"}, {"identity", "demo"}}) << true << false
            << failed + "Probe origin does not match this build. Rebuild the launcher for the intended environment."
            << Client::NotStarted;
        QTest::newRow("wrong password") << W << signIn("demo", "not-the-password-at-all") << true << false
                                        << failed + "Kullanıcı adı veya parola hatalı." << Client::NotStarted;
        QTest::newRow("two-step on, no code")
            << W << signIn("probe_mfa") << true << false << failed + "Doğrulama kodu gerekli." << Client::NotStarted;
        QTest::newRow("client exits before its character screen")
            << W << signIn() << true << true << failed + "Native client exited before character selection."
            << Client::Exited;
        QTest::newRow("status not characters")
            << Platform::NeverConfirms << signIn() << true << false
            << failed + "Sphere did not confirm the character list." << Client::Terminated;
        QTest::newRow("logout leaves the game connection open")
            << Platform::KeepsGameOnLogout << signIn() << true << false
            << failed + "Web logout did not close the native game connection." << Client::Terminated;
    }

    void failures()
    {
        QFETCH(Platform, kind);
        QFETCH(QByteArray, input);
        QFETCH(bool, markerSet);
        QFETCH(bool, exitingClient);
        QFETCH(QString, line);
        QFETCH(Client, client);

        DevPlatformProcess *host = platform(kind);
        QVERIFY(host);
        if (input.contains("probe_mfa"))
            QVERIFY(twoStepAccount(*host, fresh("jar")));
        QString program;
        if (exitingClient) {
            program = fresh("client");
            QVERIFY(writeProgram(program, "#!/bin/sh\ncat >/dev/null\necho started\nsleep 2\n"));
        }
        const QString data = fresh("data");
        const ProbeRun run =
            probe(*host, input, data, markerSet ? std::optional(fresh("marker")) : std::nullopt, program);

        QCOMPARE(run.errors, line + u'\n');
        QCOMPARE(run.output, QString());
        QCOMPARE(run.exitCode, 1);

        const QStringList logs = clientLogs(data);
        switch (client) {
        case Client::NotStarted:
            QCOMPARE(logs, QStringList());
            break;
        case Client::Exited:
            QCOMPARE(logs.size(), 1);
            QCOMPARE(read(logs.first()), QStringLiteral("started\n"));
            break;
        case Client::Terminated:
            QCOMPARE(logs.size(), 1);
            QTRY_VERIFY2_WITH_TIMEOUT(read(logs.first()).contains(QLatin1String("terminate request received")),
                                      qPrintable(read(logs.first())), 10000);
            break;
        }
    }
};

bool TestDesktopProbe::twoStepAccount(DevPlatformProcess &platform, const QString &cookieJar)
{
    CurlClient browser(platform, cookieJar);
    const QString name = QStringLiteral("probe_mfa");
    browser.post(QStringLiteral("/api/register"), QJsonObject{{"username", name},
                                                              {"email", name + QStringLiteral("@example.org")},
                                                              {"password", password},
                                                              {"locale", "tr"}});
    const QString secret = browser.post(QStringLiteral("/api/mfa/setup"), QJsonObject{{"password", password}})
                               .json.value(QLatin1String("secret"))
                               .toString();
    QProcess oathtool;
    oathtool.start(QStringLiteral("oathtool"), {QStringLiteral("--totp"), QStringLiteral("-b"), secret});
    oathtool.waitForFinished(10000);
    const QString code = QString::fromLatin1(oathtool.readAllStandardOutput()).trimmed();
    return browser.post(QStringLiteral("/api/mfa/enable"), QJsonObject{{"code", code}}).status == 200;
}

QTEST_GUILESS_MAIN(TestDesktopProbe)
#include "tst_desktopprobe.moc"
