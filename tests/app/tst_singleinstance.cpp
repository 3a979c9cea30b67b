// One launcher window per user: a later start of the window hands over to the running one and ends, while probes
// and the build information run beside it. Every test has a runtime folder of its own, so that tests (and a
// player's launcher) never see each other's.
#include "app/SingleInstance.h"

#include <morvane/BuildSettings.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString executable = QStringLiteral(MORVANE_BUNDLE_DIR) + QStringLiteral("/Contents/MacOS/Morvane");
const QString applicationId = QString::fromLatin1(BuildSettings::applicationId);
constexpr int processDeadlineMs = 20000;

// Whether a launcher listens at path: a socket file a crashed one left behind refuses the connection.
bool listening(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(1000);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    QString runtimeFolder() const { return m_home->filePath(QStringLiteral("runtime")); }
    QString socketPath() const
    {
        return runtimeFolder() + QLatin1Char('/') + applicationId + QStringLiteral(".socket");
    }

    // The launcher, started as a player starts it but at home in the test's folder.
    void start(QProcess &process, const QStringList &arguments = {}, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        environment.insert(QStringLiteral("HOME"), m_home->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(extra);
        process.setProcessEnvironment(environment);
        process.start(executable, arguments);
    }

    // Waits with the event loop running, so that a first window of this process can answer meanwhile.
    static bool waitForEnd(QProcess &process)
    {
        return QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, processDeadlineMs);
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!waitForEnd(process)) {
            process.kill();
            process.waitForFinished();
        }
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkdir(runtimeFolder()));
        QVERIFY(QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void laterStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("previewImage");
        QTest::addColumn<int>("raises");

        QTest::newRow("window") << QStringList{} << QString() << 1;
        QTest::newRow("build information") << QStringList{QStringLiteral("--build-info")} << QString() << 0;
        QTest::newRow("rendering probe") << QStringList{QStringLiteral("--launcher-ui-probe")}
                                         << QStringLiteral("shot.png") << 0;
    }

    // The first window here is this test's own claim on the runtime folder. A later window asks it to come to the
    // front and ends with status 0; the build information and the rendering probe do their work as usual and ask
    // nothing.
    void laterStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, previewImage);
        QFETCH(int, raises);
        SingleInstance first(runtimeFolder(), applicationId);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        QProcess later;
        QProcessEnvironment extra;
        if (!previewImage.isEmpty())
            extra.insert(QStringLiteral("MORVANE_LAUNCHER_UI_PROBE"), m_home->filePath(previewImage));
        start(later, arguments, extra);
        const bool ended = waitForEnd(later);
        const auto stopLater = qScopeGuard([&later] { stop(later); });
        QVERIFY2(ended, "the later start is still running");
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(raised.size(), raises);
        if (!previewImage.isEmpty())
            QVERIFY(QFileInfo(m_home->filePath(previewImage)).size() > 0);
        if (arguments.contains(QStringLiteral("--build-info")))
            QVERIFY(later.readAllStandardOutput().startsWith("{"));
    }

    // Two real launchers: the second ends at once and the first stays. A first that crashed leaves its socket file
    // behind; the next start takes over all the same, and answers the one after it.
    void firstWindowSurvivesLaterStartsAndItsOwnCrash()
    {
        QProcess first;
        start(first);
        const auto stopFirst = qScopeGuard([&first] { stop(first); });
        QVERIFY(QTest::qWaitFor([this] { return listening(socketPath()); }, processDeadlineMs));

        QProcess second;
        start(second);
        QVERIFY(waitForEnd(second));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(waitForEnd(first));
        QVERIFY(QFileInfo::exists(socketPath()));
        QVERIFY(!listening(socketPath()));

        QProcess third;
        start(third);
        const auto stopThird = qScopeGuard([&third] { stop(third); });
        QVERIFY(QTest::qWaitFor([this] { return listening(socketPath()); }, processDeadlineMs));
        QProcess fourth;
        start(fourth);
        QVERIFY(waitForEnd(fourth));
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(third.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
