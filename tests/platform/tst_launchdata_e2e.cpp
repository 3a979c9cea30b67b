// Launch data end to end: the development platform's demo account prepares real game data in an empty
// folder, and the stand-in client started with the launch configuration reaches its character screen.
#include "DevPlatformNetwork.h"
#include "DevPlatformProcess.h"
#include "TaskRunner.h"
#include "locale/LocalePacks.h"
#include "platform/PlatformAPI.h"
#include "support/LauncherError.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The same constant goes to the platform's --demo-password argument and to signIn(), so the two
// cannot drift apart.
const QString password = QStringLiteral("a-long-test-password-1");

// Falls back to a fixed text when the outcome holds no LauncherError, so a check always has
// something to print.
template <typename T> QString failure(const TaskRunner::Outcome<T> &outcome)
{
    const auto error = outcome.template errorAs<LauncherError>();
    return error ? error->description() : QStringLiteral("no launcher error");
}

} // namespace

class TestLaunchDataEndToEnd : public QObject
{
    Q_OBJECT

    DevPlatformProcess m_platform;
    QTemporaryDir m_work;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_platform.start({QStringLiteral("--demo-password"), password}), qPrintable(m_platform.error()));
        // Comes after start() because it takes the running platform as its argument. It covers
        // this process; the client gets its settings through childEnvironment() below.
        QVERIFY(DevPlatformNetwork::useInThisProcess(m_platform));
    }

    void clientReachesItsCharacterScreen()
    {
        auto api =
            PlatformAPI::create(QStringLiteral("ru"), SessionConfiguration::ephemeral(),
                                QStringLiteral("https://platform.morvane.test"), QStringLiteral("cdn.morvane.test"));
        // The packs of the bundle this build assembles; the test executable does not live in one.
        api->setPackVersionSource(
            [](const QString &code) { return LocalePacks::version(QStringLiteral(MORVANE_BUNDLE_DIR), code); });
        const auto signedIn = TaskRunner::run(api->signIn(QStringLiteral("demo"), password, QString()));
        QVERIFY2(signedIn.succeeded(), qPrintable(failure(signedIn)));

        QStringList progress;
        // A path inside the temporary folder that nothing has created yet, so launchData() starts
        // without any earlier files.
        const QString data = m_work.filePath(QStringLiteral("data"));
        // The limit is set to three minutes here because this call prepares real game data.
        const auto launch =
            TaskRunner::run(api->launchData(data, [&progress](const QString &text) { progress.append(text); }),
                            std::chrono::minutes(3));
        QVERIFY2(launch.succeeded(), qPrintable(failure(launch)));
        const QJsonObject document = QJsonDocument::fromJson(*launch.value).object();
        // The folder ends in the locale code given to create(), here "ru".
        QCOMPARE(document.value(QLatin1String("uoDirectory")).toString(), data + QStringLiteral("/Assets/ru"));
        QCOMPARE(document.value(QLatin1String("gameSessionId")).toString(), api->gameID());
        QVERIFY(document.value(QLatin1String("macroSync")).isObject());
        QVERIFY(!progress.isEmpty());
        // The last report has to start with "n/n", where n is the number of reports received. With
        // 12 reports it must start with "12/12", so a skipped or repeated step fails here.
        QVERIFY2(progress.last().startsWith(QString::number(progress.size()) + u'/' + QString::number(progress.size())),
                 qPrintable(progress.last()));
        QVERIFY(QFile::exists(data + QStringLiteral("/Assets/ru/tiledata.mul")));

        QProcess client;
        QProcessEnvironment environment = DevPlatformNetwork::childEnvironment(m_platform);
        const QString marker = m_work.filePath(QStringLiteral("characters"));
        // The client gets this path through its environment, and the checks below wait for a file
        // to appear there.
        environment.insert(QStringLiteral("CLASSICUO_PLATFORM_PROBE"), marker);
        client.setProcessEnvironment(environment);
        client.setWorkingDirectory(m_work.path());
        client.start(QStringLiteral(MORVANE_CUO), {QStringLiteral("-platform-stdin")});
        QVERIFY(client.waitForStarted());
        // The launch document is passed on byte for byte. Closing the write channel then gives the
        // client end of file on its standard input.
        client.write(*launch.value);
        client.closeWriteChannel();
        // Also stops waiting when the client exits, so an early crash fails at once instead of
        // after 30 seconds. The next check tells the two cases apart and prints the client's
        // output.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) || client.state() == QProcess::NotRunning, 30000);
        QVERIFY2(QFile::exists(marker), client.readAll().constData());

        // Asks the platform for its own view of the game session while the client is still
        // running.
        const auto status = TaskRunner::run(api->status());
        QVERIFY2(status.succeeded(), qPrintable(failure(status)));
        QCOMPARE(status.value->value(QLatin1String("state")).toString(), QStringLiteral("characters"));

        // Signing out ends the game session, and with it the client's connection.
        QVERIFY(TaskRunner::run(api->logout()).succeeded());
        // Nothing here kills the client; it has to leave by itself once the session is gone.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 30000);
        // Checked before the exit code, because QProcess gives a meaningful code only after a
        // normal exit.
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        QVERIFY(QFile::exists(marker + QStringLiteral(".disconnected")));
    }
};

QTEST_GUILESS_MAIN(TestLaunchDataEndToEnd)
#include "tst_launchdata_e2e.moc"
