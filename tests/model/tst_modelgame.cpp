// Game start and supervision with a small shell program standing in for the native client: it records its
// arguments, working directory, standard input and environment, writes to both output streams, and then
// ends, waits for SIGTERM or ignores it, as the test tells it.
#include "AssetFixture.h"
#include "ModelFixture.h"
#include "PreparedModel.h"
#include "TaskRunner.h"
#include "support/FileSystemError.h"
#include "support/UniqueFd.h"

#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>

#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace AssetFixture;

namespace {

const QString gameClosed = QStringLiteral("Oyun kapandı. Yeniden başlatabilirsiniz.");
const QString clientStartFailed = QStringLiteral("Masaüstü istemcisi başlatılamadı.");
const QString gameOpening = QStringLiteral("Oyun açılıyor. Karakterinizi oyun penceresinde seçin.");
// What the stand-in client writes to its two output streams, in order.
const QByteArray clientOutput = QByteArrayLiteral("out-1\nerr-1\nout-2\nerr-2\n");

const char *clientScript = R"(#!/bin/sh
record="$MODEL_TEST_RECORD"
printf '%s\n' "$#" "$@" > "$record/arguments"
pwd -P > "$record/directory"
case "$MODEL_TEST_MODE" in
hold|hold-quit|hold-close)
    # Leaves its input unread until the test says go (or ten seconds have passed, so that a launcher that waits
    # for the input to be read does not hang the test), then reads it, ends without reading, or closes it unread
    # and waits to be told to end.
    trap 'echo TERM > "$record/signal"; exit 0' TERM
    echo $$ > "$record/pid"
    : > "$record/waiting"
    n=0
    while [ ! -e "$record/go" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n + 1)); done
    rm "$record/waiting"
    [ "$MODEL_TEST_MODE" = hold-quit ] && exit 0
    if [ "$MODEL_TEST_MODE" = hold-close ]; then
        exec 0<&-
        while :; do sleep 0.05; done
    fi ;;
esac
: > "$record/reading"
cat > "$record/input"
printf '%s' "$MODEL_TEST_INHERITED" > "$record/environment"
echo out-1
echo err-1 >&2
echo out-2
echo err-2 >&2
# The pid file tells the test the client is ready: written only once its answer to SIGTERM is in place.
case "$MODEL_TEST_MODE" in
sleep) trap 'echo TERM > "$record/signal"; exit 0' TERM ;;
ignore) trap 'echo TERM > "$record/signal"' TERM ;;
esac
echo $$ > "$record/pid"
case "$MODEL_TEST_MODE" in
sleep|ignore) while :; do sleep 0.05; done ;;
esac
)";

bool isAlive(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

// The permission bits of the file at path itself (a link is not followed); -1 when there is none.
int modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

} // namespace

class TestModelGame : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_root;
    QByteArray m_object = content(70000, 'g');
    QString m_client;
    // The desktop connection's transport key, which the launch configuration carries.
    QString m_transportKey;

    ScriptedServer &platform() { return m_fixture->platform(); }
    QString record(const QString &name) const { return m_root->filePath(QStringLiteral("record/") + name); }
    QString data() const { return m_root->filePath(QStringLiteral("data")); }
    QString workingDirectory() const { return data() + QLatin1Char('/') + ModelFixture::userId; }
    QString clientLog() const { return workingDirectory() + QStringLiteral("/client.log"); }
    pid_t clientPid() const { return pid_t(read(record(QStringLiteral("pid"))).trimmed().toLongLong()); }

    // The platform's answers to a launch in the language: one game data file, a game session and the desktop
    // connection configuration.
    void scriptLaunch(const QString &locale)
    {
        const QJsonObject entry{{"path", "tiledata.mul"},
                                {"url", "https://cdn.morvane.test" + QString::fromLatin1(objectTarget(m_object))},
                                {"length", m_object.size()},
                                {"chunkHashes", QJsonArray{digest(m_object)}},
                                {"required", true},
                                {"sha256", digest(m_object)}};
        const QJsonObject manifest{{"locale", locale},
                                   {"localeVersion", "7"},
                                   {"uiMode", "native-controls"},
                                   {"chunkSize", mib},
                                   {"fs", QJsonArray{entry}}};
        platform().answer("/local/mobile-assets?locale=" + locale.toLatin1(),
                          ScriptedAnswer::json(200, QJsonDocument(manifest).toJson(QJsonDocument::Compact)));
        const QJsonObject configuration{
            {"gameSessionId", "game-42"},
            {"locale", locale},
            {"transport", QJsonObject{{"url", "https://platform.morvane.test/transport"}, {"key", m_transportKey}}},
            {"shard", QJsonObject{{"clientVersion", "7.0.102.3"}, {"encryption", 0}}},
            {"localeVersion", "7"},
            {"manifest", manifest},
        };
        platform().answer("/local/mobile-config",
                          ScriptedAnswer::json(200, QJsonDocument(configuration).toJson(QJsonDocument::Compact)));
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));
        platform().setScript([](const RecordedRequest &request) {
            if (request.target != "/api/play")
                return ScriptedAnswer::json(404, R"({"error":"not scripted"})");
            if (QJsonDocument::fromJson(request.body).object().contains(QLatin1String("prepareOnly")))
                return ScriptedAnswer::json(200, "{}");
            ScriptedAnswer answer = ScriptedAnswer::json(200, R"({"id":"game-42"})");
            answer.headers.append(
                std::pair<QByteArray, QByteArray>("Set-Cookie", "__Host-gp_game=g-1; Path=/; Secure; HttpOnly"));
            return answer;
        });
        serve(m_fixture->network().cdn(), {m_object});
    }

    // A model signed in and ready to launch with the client in the given mode.
    std::unique_ptr<LauncherModel> readyModel(const QByteArray &mode, const QString &locale = QStringLiteral("tr"))
    {
        qputenv("MODEL_TEST_MODE", mode);
        auto model = m_fixture->makeModel();
        model->setLocale(locale);
        if (!m_fixture->signIn(*model))
            return nullptr;
        scriptLaunch(locale);
        return model;
    }

    bool waitForClientEnd(const LauncherModel &model)
    {
        return QTest::qWaitFor([&model] { return !model.running(); }, ModelFixture::operationDeadline);
    }

    static bool waitForMessage(const LauncherModel &model, const QString &message)
    {
        return QTest::qWaitFor([&] { return model.message() == message; }, ModelFixture::operationDeadline);
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<ModelFixture>();
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
        m_fixture->packVersions = [](const QString &) { return std::optional<QString>(QStringLiteral("7")); };
    }

    void init()
    {
        m_fixture->network().reset();
        m_fixture->clients.clear();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("record"))));
        m_client = m_root->filePath(QStringLiteral("client.sh"));
        QVERIFY(write(m_client, clientScript));
        QVERIFY(QFile::setPermissions(m_client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_fixture->settings.clientExecutable = m_client;
        m_fixture->settings.dataDirectory = data();
        qputenv("MODEL_TEST_RECORD", m_root->filePath(QStringLiteral("record")).toUtf8());
        qputenv("MODEL_TEST_INHERITED", "from the launcher");
        m_transportKey = QStringLiteral("key-9");
    }

    void cleanup()
    {
        // A client a test left waiting must not outlive it.
        const pid_t pid = clientPid();
        if (isAlive(pid))
            ::kill(pid, SIGKILL);
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void clientRunsAsContracted()
    {
        auto model = readyModel("exit");
        QVERIFY(model);
        model->launch();
        QVERIFY(waitForMessage(*model, gameClosed));
        QVERIFY(!model->busy() && !model->running() && !model->failed() && !model->game());
        QVERIFY(model->account());

        QCOMPARE(read(record("arguments")), QByteArray("1\n-platform-stdin\n"));
        QCOMPARE(QString::fromUtf8(read(record("directory")).trimmed()), QDir(workingDirectory()).canonicalPath());
        QCOMPARE(read(record("environment")), QByteArray("from the launcher"));
        // The input is the whole launch configuration (compact JSON, nothing after it), and its end arrived:
        // the client went on past reading it.
        const QByteArray input = read(record("input"));
        const QJsonObject configuration = QJsonDocument::fromJson(input).object();
        QCOMPARE(QJsonDocument(configuration).toJson(QJsonDocument::Compact), input);
        // The same answers give the same document: the client got exactly the bytes the platform client made.
        const auto again = TaskRunner::run(model->api()->launchData(data(), [](const QString &) {}));
        QVERIFY(again.succeeded());
        QCOMPARE(input, *again.value);
        QCOMPARE(configuration.value("gameSessionId").toString(), QStringLiteral("game-42"));
        QCOMPARE(configuration.value("uoDirectory").toString(), QDir(data()).absoluteFilePath("Assets/tr"));
        QCOMPARE(read(data() + QStringLiteral("/Assets/tr/tiledata.mul")), m_object);
        QCOMPARE(read(clientLog()), clientOutput);
    }

    void secondStartTruncatesTheLog()
    {
        auto model = readyModel("exit");
        QVERIFY(model);
        QVERIFY(write(clientLog(), QByteArray(4096, 'z')));
        for (int round = 0; round < 2; ++round) {
            prepare(*model, [&](PreviewState &state) { state.message = {}; });
            model->launch();
            QVERIFY(waitForMessage(*model, gameClosed));
            QCOMPARE(read(clientLog()), clientOutput);
        }
    }

    // A launcher started with its standard input closed gets low descriptor numbers for the files it opens;
    // the child's streams must still be the log and the configuration.
    void launcherWithoutStandardInput()
    {
        auto model = readyModel("exit");
        QVERIFY(model);
        const int savedInput = ::dup(STDIN_FILENO);
        ::close(STDIN_FILENO);
        model->launch();
        const bool closed = waitForMessage(*model, gameClosed);
        ::dup2(savedInput, STDIN_FILENO);
        ::close(savedInput);
        QVERIFY2(closed, qPrintable(model->statusLine()));
        QCOMPARE(read(clientLog()), clientOutput);
        QVERIFY(QJsonDocument::fromJson(read(record("input"))).isObject());
    }

    void progressStandsBehindTheTranslatedWorkingText()
    {
        auto model = readyModel("exit", QStringLiteral("en"));
        QVERIFY(model);
        const QString working = model->t(QStringLiteral("Oyun dosyaları hazırlanıyor…"));
        QVERIFY2(working != QStringLiteral("Oyun dosyaları hazırlanıyor…"), "the English pack is not loaded");
        // Each status text the model held, and the line it made in the display language at that moment.
        QList<StatusText> messages;
        QStringList lines;
        connect(model.get(), &LauncherModel::changed, this, [&] {
            if (messages.isEmpty() || messages.last() != model->message()) {
                messages.append(model->message());
                lines.append(model->statusLine());
            }
        });
        model->launch();
        QVERIFY(waitForMessage(*model, gameClosed));
        const QStringList progress = lines.filter(
            QRegularExpression("^" + QRegularExpression::escape(working) + " \\d+/\\d+ · tiledata\\.mul$"));
        QVERIFY2(!progress.isEmpty(), qPrintable(lines.join(" | ")));
        // The model keeps the working text and its progress untranslated; the line is made when shown.
        const qsizetype started = messages.indexOf(StatusText(QStringLiteral("Oyun dosyaları hazırlanıyor…")));
        QVERIFY(started >= 0);
        const qsizetype firstProgress = lines.indexOf(progress.first());
        QVERIFY(firstProgress > started);
        QCOMPARE(messages.at(firstProgress).source(), QStringLiteral("Oyun dosyaları hazırlanıyor…"));
        QVERIFY(messages.at(firstProgress).detail().endsWith(QStringLiteral(" · tiledata.mul")));
        QVERIFY(messages.indexOf(StatusText(gameOpening)) > lines.indexOf(progress.last()));

        // Shown again after a change of language, the same progress is in the new language.
        const StatusText entry = messages.at(firstProgress);
        model->setLocale(QStringLiteral("ru"));
        const QString russian = model->t(QStringLiteral("Oyun dosyaları hazırlanıyor…"));
        QVERIFY2(russian != working, "the Russian pack is not loaded");
        prepare(*model, [&](PreviewState &state) { state.message = entry; });
        QCOMPARE(model->statusLine(), russian + QLatin1Char(' ') + entry.detail());
    }

    void missingExecutable()
    {
        m_fixture->settings.clientExecutable = m_root->filePath(QStringLiteral("no-such-client"));
        auto model = readyModel("exit");
        QVERIFY(model);
        model->launch();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(model->failed());
        QCOMPARE(model->message(), clientStartFailed);
        QVERIFY(!model->running() && !model->game());
        QVERIFY(model->account());
    }

    void workingDirectoryThatCannotBeMade()
    {
        auto model = readyModel("exit", QStringLiteral("en"));
        QVERIFY(model);
        QVERIFY(write(workingDirectory(), "a file where the folder belongs"));
        model->launch();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(model->failed());
        // The folder is filled into the text of the display language, and again into that of a new language.
        const FileSystemError expected(FileSystemError::Operation::CreateDirectory, workingDirectory());
        QCOMPARE(model->message(), StatusText(FileSystemError::sourceText(FileSystemError::Operation::CreateDirectory),
                                              {workingDirectory()}));
        const QString english = model->statusLine();
        QCOMPARE(english, expected.description([&](const QString &text) { return model->t(text); }));
        QVERIFY(english.contains(workingDirectory()));
        model->setLocale(QStringLiteral("ru"));
        QCOMPARE(model->statusLine(), expected.description([&](const QString &text) { return model->t(text); }));
        QVERIFY(model->statusLine() != english);
        QVERIFY(model->statusLine().contains(workingDirectory()));
        QVERIFY(!model->running() && !model->game());
        QVERIFY(!QFile::exists(record("arguments")));
    }

    // A launch configuration far larger than a pipe holds, and a client that leaves it unread for a while: the
    // launcher goes on turning its event loop, the start is done only once the client has everything, and a
    // client that ends or is stopped before reading it all is a failed start.
    void largeConfigurationWhileTheClientWaits_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("started");
        // Whether the client was asked to end (a client that failed to start is not left running).
        QTest::addColumn<bool>("terminated");

        QTest::newRow("read after a while") << QByteArray("hold") << false << true << false;
        QTest::newRow("ends without reading") << QByteArray("hold-quit") << false << false << false;
        QTest::newRow("closes its input unread") << QByteArray("hold-close") << false << false << true;
        QTest::newRow("stopped before reading") << QByteArray("hold") << true << false << true;
    }

    void largeConfigurationWhileTheClientWaits()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, stop);
        QFETCH(bool, started);
        QFETCH(bool, terminated);
        m_transportKey = QString(int(mib), QLatin1Char('k'));
        auto model = readyModel(mode);
        QVERIFY(model);
        // SIGPIPE at its default action, as in the application (the test framework handles it): a write into the
        // pipe the client has closed must not end the launcher.
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        struct sigaction previousAction = {};
        QVERIFY(::sigaction(SIGPIPE, &defaultAction, &previousAction) == 0);
        const auto restoreAction = qScopeGuard([&] { ::sigaction(SIGPIPE, &previousAction, nullptr); });

        // Set by a timer of the launcher's own event loop when it fires while the client holds its input unread.
        bool turnedWhileWaiting = false;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            turnedWhileWaiting =
                turnedWhileWaiting || (QFile::exists(record("waiting")) && !QFile::exists(record("go")));
        });
        tick.start(10);
        // Every status text the model shows, in order.
        QList<StatusText> shown;
        connect(model.get(), &LauncherModel::changed, this, [&] {
            if (shown.isEmpty() || shown.last() != model->message())
                shown.append(model->message());
        });
        model->launch();
        QVERIFY(QTest::qWaitFor([&] { return turnedWhileWaiting; }, ModelFixture::operationDeadline));
        // The client is supervised, and the start is not yet done.
        QVERIFY(model->running() && model->game() && model->busy());
        QVERIFY(model->message() != gameOpening);

        if (stop)
            model->stop();
        else
            QVERIFY(write(record("go"), {}));
        if (started) {
            QVERIFY(waitForMessage(*model, gameClosed));
            QVERIFY(!model->failed());
            // Every byte arrived, followed by the end of input: the client went on past reading.
            const auto expected = TaskRunner::run(model->api()->launchData(data(), [](const QString &) {}));
            QVERIFY(expected.succeeded());
            QVERIFY(expected.value->size() > mib);
            QCOMPARE(read(record("input")), *expected.value);
            QCOMPARE(read(clientLog()), clientOutput);
        } else {
            QVERIFY(ModelFixture::waitIdle(*model));
            QVERIFY(model->failed());
            QCOMPARE(model->message(), clientStartFailed);
            // The failed start is settled before the client's end is reported: the game never shows as closed.
            QVERIFY(!shown.contains(StatusText(gameClosed)));
            QVERIFY(!model->running() && !model->game());
            QVERIFY(model->account());
            QVERIFY(QTest::qWaitFor([this] { return !isAlive(clientPid()); }, 5000));
            QVERIFY(!QFile::exists(record("reading")));
            QCOMPARE(read(record("signal")), terminated ? QByteArray("TERM\n") : QByteArray());
        }
    }

    // The log is the player's own: created readable by nobody else, and a link placed at its path is neither
    // followed nor replaced.
    void clientLogIsThePlayersOwn_data()
    {
        QTest::addColumn<bool>("existing");

        QTest::newRow("new") << false;
        QTest::newRow("existing, readable by all") << true;
    }

    void clientLogIsThePlayersOwn()
    {
        QFETCH(bool, existing);
        auto model = readyModel("exit");
        QVERIFY(model);
        if (existing) {
            QVERIFY(write(clientLog(), "an earlier client's output"));
            QVERIFY(::chmod(QFile::encodeName(clientLog()).constData(), 0644) == 0);
        }
        // The usual mask, which leaves the bits of a created file readable by all.
        const mode_t previousMask = ::umask(022);
        model->launch();
        const bool closed = waitForMessage(*model, gameClosed);
        ::umask(previousMask);
        QVERIFY2(closed, qPrintable(model->statusLine()));
        QCOMPARE(read(clientLog()), clientOutput);
        QCOMPARE(modeOf(clientLog()), 0600);
    }

    // Something other than a file of the log's own at its path: the start fails with the file-system error naming
    // the log, before any client runs, and leaves what is there (and what it leads to) untouched. A FIFO must not
    // block the window's thread, with or without a reader at its other end.
    void somethingElseAtTheClientLog_data()
    {
        QTest::addColumn<QString>("kind");

        QTest::newRow("symbolic link to a file") << QStringLiteral("symlink");
        QTest::newRow("symbolic link to nothing") << QStringLiteral("dangling");
        QTest::newRow("hard link to a file") << QStringLiteral("hardlink");
        QTest::newRow("FIFO with a reader") << QStringLiteral("fifo-read");
        QTest::newRow("FIFO without a reader") << QStringLiteral("fifo");
    }

    void somethingElseAtTheClientLog()
    {
        QFETCH(QString, kind);
        auto model = readyModel("exit", QStringLiteral("en"));
        QVERIFY(model);
        const QByteArray log = QFile::encodeName(clientLog());
        const QString target = m_root->filePath(QStringLiteral("elsewhere"));
        const QByteArray earlier("not the launcher's");
        if (kind != QStringLiteral("dangling") && !kind.startsWith(QStringLiteral("fifo"))) {
            QVERIFY(write(target, earlier));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        }
        QVERIFY(QDir().mkpath(workingDirectory()));
        UniqueFd reader;
        if (kind == QStringLiteral("symlink") || kind == QStringLiteral("dangling")) {
            QVERIFY(QFile::link(target, clientLog()));
        } else if (kind == QStringLiteral("hardlink")) {
            QVERIFY(::link(QFile::encodeName(target).constData(), log.constData()) == 0);
        } else {
            QVERIFY(::mkfifo(log.constData(), 0600) == 0);
            if (kind == QStringLiteral("fifo-read"))
                reader.reset(::open(log.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        }

        model->launch();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(model->failed());
        const FileSystemError expected(FileSystemError::Operation::Open, clientLog());
        QCOMPARE(model->statusLine(), expected.description([&](const QString &text) { return model->t(text); }));
        QVERIFY(!model->running() && !model->game());
        QVERIFY(!QFile::exists(record("arguments")));
        if (kind == QStringLiteral("symlink") || kind == QStringLiteral("dangling"))
            QCOMPARE(QFileInfo(clientLog()).symLinkTarget(), target);
        if (kind == QStringLiteral("dangling") || kind.startsWith(QStringLiteral("fifo"))) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QCOMPARE(read(target), earlier);
            QCOMPARE(modeOf(target), 0644);
        }
        if (reader.isValid()) {
            char byte = 0;
            QCOMPARE(::read(reader.get(), &byte, 1), ssize_t(0));
        }
    }

    void notSignedIn()
    {
        auto model = m_fixture->makeModel();
        model->launch();
        QVERIFY(ModelFixture::waitIdle(*model));
        QVERIFY(model->failed());
        QCOMPARE(model->message(), QStringLiteral("Önce hesabınıza giriş yapın."));
        QVERIFY(platform().requests().isEmpty());
    }

    void stopAsksTheClientToEnd()
    {
        auto model = readyModel("sleep");
        QVERIFY(model);
        QSignalSpy changed(model.get(), &LauncherModel::changed);
        model->stop();
        QCOMPARE(changed.count(), 0);

        model->launch();
        QVERIFY(waitForMessage(*model, gameOpening));
        QVERIFY(model->running() && model->game());
        // A prepared state would hide a client that runs on: it is refused.
        QVERIFY(!model->configurePreview(PreviewState()));
        QVERIFY(model->running() && model->account());
        QVERIFY(QTest::qWaitFor([this] { return isAlive(clientPid()); }, 5000));
        model->stop();
        QCOMPARE(model->message(), gameOpening);
        QVERIFY(model->running());
        QVERIFY(waitForClientEnd(*model));
        QCOMPARE(model->message(), gameClosed);
        QVERIFY(!model->failed() && !model->game());
        QCOMPARE(read(record("signal")), QByteArray("TERM\n"));
        // Still signed in: the game can start again.
        QVERIFY(model->account() && model->api());
    }

    void shutdownWhileTheClientRuns()
    {
        auto model = readyModel("ignore");
        QVERIFY(model);
        model->launch();
        QVERIFY(waitForMessage(*model, gameOpening));
        QVERIFY(QTest::qWaitFor([this] { return isAlive(clientPid()); }, 5000));
        const pid_t pid = clientPid();
        platform().reset();
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));

        model->shutdown();
        QVERIFY(!model->running() && !model->game() && !model->account() && !model->api());
        QVERIFY(model->hasBackgroundLogout());
        QSignalSpy logoutEnded(model.get(), &LauncherModel::backgroundLogoutsEnded);
        QVERIFY(logoutEnded.wait(10000));
        QCOMPARE(m_fixture->requestTargets(), QList<QByteArray>{"/api/logout"});

        // The client got SIGTERM, chose to ignore it, and was not killed.
        QVERIFY(QTest::qWaitFor([this] { return !read(record("signal")).isEmpty(); }, 5000));
        QTest::qWait(300);
        QVERIFY(isAlive(pid));
        const StatusText message = model->message();
        ::kill(pid, SIGKILL);
        QTest::qWait(300);
        QCOMPARE(model->message(), message);
        QVERIFY(!model->running());
    }

    void droppedModelLeavesTheClientRunning()
    {
        auto model = readyModel("sleep");
        QVERIFY(model);
        model->launch();
        QVERIFY(waitForMessage(*model, gameOpening));
        QVERIFY(QTest::qWaitFor([this] { return isAlive(clientPid()); }, 5000));
        platform().reset();
        model.reset();
        QTest::qWait(300);
        QVERIFY(isAlive(clientPid()));
        QVERIFY(read(record("signal")).isEmpty());
        QVERIFY(platform().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModelGame)
#include "tst_modelgame.moc"
