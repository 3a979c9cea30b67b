#include "AssetFixture.h"
#include "TaskRunner.h"
#include "TestNetworkCase.h"
#include "assets/DesktopAssetDownloader.h"
#include "support/SupportTexts.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace AssetFixture;

// A pass killed with SIGKILL at any moment leaves every final path holding its previous file or a complete,
// verified new one, and a later pass finishes the work.
class TestSynchronisationKill : public TestNetworkCase
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

    QString language(const char *code) const
    {
        return m_root->filePath(QStringLiteral("Assets/") + QLatin1String(code));
    }

    // The process will reach the content host through the test network's proxy, as the launcher's system proxy.
    void startsThroughTheProxy(QProcess &process) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("https_proxy"),
                           QStringLiteral("http://127.0.0.1:%1").arg(network().proxy().port()));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    // Lets the event loop run until the process ends, a minute at most.
    static void waitForEnd(QProcess &process)
    {
        QEventLoop loop;
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Runs the pass in a process of its own and kills it once killWhen says so; returns whether it was killed.
    bool runAndKill(const DesktopAssetManifest &manifest, const std::function<bool(int lines)> &killWhen)
    {
        const QString manifestFile = m_root->filePath(QStringLiteral("manifest.json"));
        QFile file(manifestFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifestJson(manifest)).toJson()) < 0)
            return false;
        file.close();

        QProcess process;
        startsThroughTheProxy(process);

        int lines = 0;
        QEventLoop loop;
        const auto look = [&] {
            while (process.canReadLine()) {
                process.readLine();
                ++lines;
            }
            if (process.state() == QProcess::Running && killWhen(lines))
                process.kill();
        };
        connect(&process, &QProcess::readyReadStandardOutput, &loop, look);
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, look);
        poll.start(2);
        QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);

        process.start(QStringLiteral(MORVANE_ASSET_PASS_RUNNER),
                      {manifestFile, language("tr"), network().authority().authorityFile(), language("en")});
        loop.exec();
        return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::CrashExit;
    }

    // Every final path holds its previous bytes or the complete new file; returns how many are new.
    static int checkEveryPath(const QString &directory, const QList<DesktopAsset> &entries,
                              const QList<QByteArray> &previous, bool &ok)
    {
        int fresh = 0;
        ok = true;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString location = directory + QLatin1Char('/') + entries[i].path;
            if (DesktopAssetDownloader::matches(location, entries[i], mib))
                ++fresh;
            else if (read(location) != previous[i])
                ok = false;
        }
        return fresh;
    }

    void finishWithASecondPass(const QList<DesktopAsset> &entries)
    {
        const auto outcome = TaskRunner::run(
            DesktopAssetDownloader::prepare(manifestOf(entries), QStringLiteral("cdn.morvane.test"), language("tr"),
                                            QString(), {language("en")}, {}, std::nullopt, {}));
        QVERIFY(outcome.succeeded());
        bool ok = false;
        QCOMPARE(checkEveryPath(language("tr"), entries, QList<QByteArray>(entries.size()), ok), entries.size());
    }

    void initNetworkTest() override { m_root = std::make_unique<QTemporaryDir>(); }

private slots:
    void killedDuringADownload()
    {
        const QList<QByteArray> objects = {content(3000, 1), content(6 * mib, 2), content(3000, 3)};
        QList<DesktopAsset> entries;
        QList<QByteArray> previous;
        const QStringList paths = {"tiledata.mul", "art/big.mul", "after.mul"};
        for (qsizetype i = 0; i < objects.size(); ++i) {
            entries.append(describe(paths[i], objects[i]));
            previous.append("previous " + paths[i].toUtf8());
            QVERIFY(write(language("tr") + QLatin1Char('/') + paths[i], previous[i]));
        }
        serve(cdn(), objects);
        // The big object stops midway, so the kill lands while its temporary file is being written.
        ScriptedAnswer stalled;
        stalled.body = objects[1];
        stalled.cut = ScriptedAnswer::Cut::Stall;
        stalled.cutAfterBytes = 2 * mib;
        cdn().answer(objectTarget(objects[1]), stalled);

        const QString artDirectory = language("tr") + QStringLiteral("/art");
        // Whatever file the pass writes the object into, kill once it holds the bytes sent so far.
        QVERIFY(runAndKill(manifestOf(entries), [&](int) {
            qint64 written = 0;
            const QFileInfoList files = QDir(artDirectory).entryInfoList(QDir::Files | QDir::Hidden);
            for (const QFileInfo &file : files)
                written += file.size();
            return written >= 2 * mib;
        }));

        bool ok = false;
        QCOMPARE(checkEveryPath(language("tr"), entries, previous, ok), 1);
        QVERIFY(ok);
        QCOMPARE(read(language("tr") + QStringLiteral("/art/big.mul")), previous[1]);
        const QStringList leftOver = temporaryFiles(artDirectory);
        QCOMPARE(leftOver.size(), 1);

        cdn().answer(objectTarget(objects[1]), ScriptedAnswer{});
        serve(cdn(), objects);
        finishWithASecondPass(entries);
        QCOMPARE(temporaryFiles(m_root->path()), leftOver);
    }

    void killedAmongManyRenames_data()
    {
        QTest::addColumn<int>("killAfter");
        // Each at an entry that is fetched, whose file takes longest to write.
        QTest::newRow("early") << 41;
        QTest::newRow("middle") << 201;
        QTest::newRow("late") << 361;
    }

    void killedAmongManyRenames()
    {
        QFETCH(int, killAfter);
        // Many small files, most copied from another language and every fifth fetched: the pass spends its
        // time creating, verifying and renaming temporary files.
        constexpr int count = 400;
        QList<DesktopAsset> entries;
        QList<QByteArray> objects;
        QList<QByteArray> previous;
        for (int i = 0; i < count; ++i) {
            const QString path =
                i == 0 ? QStringLiteral("tiledata.mul") : QStringLiteral("d%1/f%2.mul").arg(i % 7).arg(i);
            const QByteArray bytes = content((i % 5 == 0 ? 512 : 64) * 1024 + i, char(i));
            entries.append(describe(path, bytes));
            objects.append(bytes);
            // The same length, so that only the content tells the old file from the new one.
            previous.append(content(bytes.size(), char(i + 1)));
            QVERIFY(write(language("tr") + QLatin1Char('/') + path, previous.last()));
            if (i % 5 != 0)
                QVERIFY(write(language("en") + QLatin1Char('/') + path, bytes));
        }
        serve(cdn(), objects);

        QVERIFY(runAndKill(manifestOf(entries), [killAfter](int lines) { return lines >= killAfter; }));

        bool ok = false;
        const int fresh = checkEveryPath(language("tr"), entries, previous, ok);
        QVERIFY(ok);
        QVERIFY2(fresh > 0 && fresh < count, qPrintable(QString::number(fresh)));
        finishWithASecondPass(entries);
    }

    // The player closes the launcher while a pass runs: main must return promptly, the pass stopped and its thread
    // joined, even though the pass was waiting for a progress call that the ended event loop never makes.
    void quittingDuringAPassReturnsPromptly()
    {
        QList<DesktopAsset> entries;
        for (int i = 0; i < 5; ++i)
            entries.append(
                describe(i == 0 ? QStringLiteral("tiledata.mul") : QStringLiteral("empty%1.mul").arg(i), QByteArray()));
        const QString manifestFile = m_root->filePath(QStringLiteral("manifest.json"));
        QVERIFY(write(manifestFile, QJsonDocument(manifestJson(manifestOf(entries))).toJson()));

        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(MORVANE_ASSET_PASS_RUNNER),
                      {QStringLiteral("--quit-during-pass"), manifestFile, language("tr"),
                       network().authority().authorityFile()});
        const bool ended = process.waitForFinished(20000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(ended, "the process did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.first(), QByteArray("1/5 \xc2\xb7 tiledata.mul"));
        QCOMPARE(lines.last(), QByteArray("threads 1"));
    }

    void dataDirectoryThatCannotTakeTheFile_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("claimRoom");
        QTest::addColumn<QString>("failure");
        // The pass is told there is room, so that the disk fills during the download as when something else takes
        // the space meanwhile.
        QTest::newRow("fills up during a download") << false << true << SupportTexts::cannotWriteFile;
        QTest::newRow("read-only") << true << false << SupportTexts::cannotCreateFile;
        QTest::newRow("too small for the pass") << false << false << SupportTexts::notEnoughDiskSpace;
    }

    // The data directory is a small file system of its own (a size-limited tmpfs, mounted in a private mount
    // namespace) that cannot take the new version of big.mul. Found before the first download, the pass ends with
    // the sizes; otherwise with the file-system error naming the file. Either way the old big.mul stays intact and
    // no temporary file is left behind.
    void dataDirectoryThatCannotTakeTheFile()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, claimRoom);
        QFETCH(QString, failure);
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("needs root and unshare(1) to mount a small file system in a private mount namespace");

        const QByteArray tileData = content(100 * 1024, 1);
        const QByteArray big = content(2 * mib, 2);
        const QByteArray oldBig = content(100 * 1024, 3);
        const QList<DesktopAsset> entries = {describe(QStringLiteral("tiledata.mul"), tileData),
                                             describe(QStringLiteral("big.mul"), big)};
        serve(cdn(), {tileData, big});
        const QString staging = m_root->filePath(QStringLiteral("staging"));
        QVERIFY(write(staging + QStringLiteral("/tr/big.mul"), oldBig));
        if (readOnly) // nothing to write for the first file: it is already in place
            QVERIFY(write(staging + QStringLiteral("/tr/tiledata.mul"), tileData));
        const QString manifestFile = m_root->filePath(QStringLiteral("manifest.json"));
        QVERIFY(write(manifestFile, QJsonDocument(manifestJson(manifestOf(entries))).toJson()));
        const QString data = m_root->filePath(QStringLiteral("data"));
        const QString result = m_root->filePath(QStringLiteral("result"));
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(result));

        // In the namespace: mount, fill with the staged files, run the pass, copy what it left out for checking.
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" && cp -a \"$2\"/. \"$1\"/ || exit 2\n"
                           "if [ \"$7\" = ro ]; then mount -o remount,ro \"$1\" || exit 2; fi\n"
                           "\"$3\" $8 \"$4\" \"$1/tr\" \"$5\"; status=$?\n"
                           "cp -a \"$1\"/. \"$6\"/ && exit $status\n");
        QProcess process;
        startsThroughTheProxy(process);
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                       QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), data, staging,
                       QStringLiteral(MORVANE_ASSET_PASS_RUNNER), manifestFile, network().authority().authorityFile(),
                       result, readOnly ? QStringLiteral("ro") : QStringLiteral("rw"),
                       claimRoom ? QStringLiteral("--free-space=%1").arg(100 * mib) : QString()});
        waitForEnd(process);
        QCOMPARE(process.state(), QProcess::NotRunning);
        if (process.exitCode() == 2)
            QSKIP("this machine does not let a test mount a file system of its own");
        QCOMPARE(process.exitCode(), 1);

        const QString bigTarget = data + QStringLiteral("/tr/big.mul");
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        const QString last = QString::fromUtf8(lines.last());
        if (failure == SupportTexts::notEnoughDiskSpace) {
            // 100 KiB and 2 MiB to fetch; what the file system has left depends on its own bookkeeping.
            const QStringList parts = QString(failure).arg(QStringLiteral("2,1 MB"), QStringLiteral("\n")).split(u'\n');
            QVERIFY2(last.startsWith(QStringLiteral("failed: ") + parts[0]) && last.endsWith(parts[1]),
                     qPrintable(last));
            QVERIFY(!QFileInfo::exists(result + QStringLiteral("/tr/tiledata.mul")));
        } else {
            // The file named is the one being written: the temporary file beside big.mul.
            const QString expectedStart = QStringLiteral("failed: ") + QString(failure).arg(bigTarget);
            QVERIFY2(last.startsWith(expectedStart), qPrintable(last));
            QCOMPARE(read(result + QStringLiteral("/tr/tiledata.mul")), tileData);
        }
        QCOMPARE(read(result + QStringLiteral("/tr/big.mul")), oldBig);
        QCOMPARE(temporaryFiles(result), QStringList());
    }

    void writeFailuresOnAnyMachine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileSizeLimit");
        QTest::addColumn<QString>("failure");
        // The temporary file beside it adds ".download-" and a UUID, past the 255 bytes a name may have.
        QTest::newRow("name too long for its temporary file")
            << QString(220, u'n') + QStringLiteral(".mul") << QStringLiteral("unlimited")
            << SupportTexts::cannotCreateFile;
        QTest::newRow("file size limit reached during a download")
            << QStringLiteral("big.mul") << QString::number(mib) << SupportTexts::cannotWriteFile;
    }

    // The pass cannot create the file beside its target, or the system refuses a write in the middle of a
    // download (a file size limit, its signal ignored): the pass ends with the file-system error naming the file,
    // the file before it in place and no temporary file behind. Neither needs root, unlike a file system of its own.
    void writeFailuresOnAnyMachine()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileSizeLimit);
        QFETCH(QString, failure);
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("needs prlimit(1) to limit the size of the files the pass writes");

        const QByteArray tileData = content(100 * 1024, 1);
        const QByteArray big = content(2 * mib, 2);
        serve(cdn(), {tileData, big});
        const QString manifestFile = m_root->filePath(QStringLiteral("manifest.json"));
        QVERIFY(write(manifestFile,
                      QJsonDocument(manifestJson(manifestOf(
                                        {describe(QStringLiteral("tiledata.mul"), tileData), describe(name, big)})))
                          .toJson()));

        QProcess process;
        startsThroughTheProxy(process);
        // An ignored signal stays ignored in the programs started after it.
        process.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("trap '' XFSZ; exec prlimit --fsize=\"$1\" \"$2\" \"$3\" \"$4\" \"$5\""),
                       QStringLiteral("sh"), fileSizeLimit, QStringLiteral(MORVANE_ASSET_PASS_RUNNER), manifestFile,
                       language("tr"), network().authority().authorityFile()});
        waitForEnd(process);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(process.exitCode(), 1);

        const QString target = language("tr") + QLatin1Char('/') + name;
        const QString last = QString::fromUtf8(process.readAllStandardOutput().trimmed().split('\n').last());
        QVERIFY2(last.startsWith(QStringLiteral("failed: ") + QString(failure).arg(target)), qPrintable(last));
        QCOMPARE(read(language("tr") + QStringLiteral("/tiledata.mul")), tileData);
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(temporaryFiles(m_root->path()), QStringList());
    }

    // libcurl, which the pass loads for its first download, is missing or broken (here an empty file where the
    // loader looks first): the pass ends with the text naming it instead of a network error. (OpenSSL cannot be
    // taken away like this: Qt's TLS loads it first, by its full path; see tst_systemlibraries.)
    void missingLibcurl()
    {
        const QString library = QStringLiteral("libcurl.so.4");
        const QString libraries = m_root->filePath(QStringLiteral("libraries"));
        QVERIFY(write(libraries + QLatin1Char('/') + library, QByteArray()));
        const QByteArray tileData = content(1000, 1);
        serve(cdn(), {tileData});
        const QString manifestFile = m_root->filePath(QStringLiteral("manifest.json"));
        QVERIFY(write(
            manifestFile,
            QJsonDocument(manifestJson(manifestOf({describe(QStringLiteral("tiledata.mul"), tileData)}))).toJson()));

        QProcess process;
        startsThroughTheProxy(process);
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MORVANE_ASSET_PASS_RUNNER),
                      {manifestFile, language("tr"), network().authority().authorityFile()});
        waitForEnd(process);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(process.exitCode(), 1);
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(QString::fromUtf8(lines.last()),
                 QStringLiteral("failed: ") + QString(SupportTexts::cannotLoadLibrary).arg(library));
        QVERIFY(!QFileInfo::exists(language("tr") + QStringLiteral("/tiledata.mul")));
    }

private:
};

QTEST_GUILESS_MAIN(TestSynchronisationKill)
#include "tst_synchronisationkill.moc"
