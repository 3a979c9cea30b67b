// The faults a live site has to survive: a run that cannot finish says what went wrong and where, exits non-zero
// and leaves the old manifest byte for byte and every object it names, so that check passes afterwards; a check
// works where it can only read.
#include "PublishRun.h"

#include "support/UniqueFd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PublishRun;

namespace {

// The objects a manifest names.
QStringList namedObjects(const QByteArray &manifest)
{
    QStringList digests;
    // The digest is the last part of the path in each entry's url, so a url ending in
    // "/objects/ab12" gives "ab12". A document that does not parse gives an empty list, not an
    // error.
    for (const QJsonValue &entry : QJsonDocument::fromJson(manifest).object().value(QLatin1String("fs")).toArray())
        digests.append(QUrl(entry.toObject().value(QLatin1String("url")).toString()).path().section(u'/', -1));
    return digests;
}

// Files no larger than limit bytes can be written by the run, which goes on after a write beyond it fails.
std::function<void()> fileSizeLimit(rlim_t limit)
{
    // The limit is captured by value because the returned function runs after this one has ended.
    return [limit] {
        const rlimit size = {limit, limit};
        // By default the signal sent for crossing the limit kills the process. Ignored, it lets
        // the write fail with "File too large" instead, the error the rows look for. An ignored
        // signal stays ignored across exec, which a handler would not.
        std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(99);
    };
}

// Everything below path read-only for its owner or writable again, and readable by anyone (the unprivileged user a
// root run becomes).
void setWritable(const QString &path, bool writable)
{
    // Called with false and later with true, it must reach the same entries both times. Changing
    // the mode of an entry takes execute permission on its parent folder, not write, so working
    // from the top down is right in both directions.
    const QFileDevice::Permissions write = writable ? QFileDevice::WriteOwner : QFileDevice::Permissions();
    if (QFileInfo(path).isDir()) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther | write);
        // Hidden entries are listed as well, or the lock file with its leading dot would stay
        // writable.
        for (const QString &name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            setWritable(path + u'/' + name, writable);
    } else {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther | write);
    }
}

// Waits until the process has written text to standard error, which is read into errors; false if it ended first.
bool waitForErrorText(QProcess &process, QByteArray &errors, const QByteArray &text)
{
    // waitForReadyRead() watches the current read channel, which is standard output unless
    // changed. Text on standard error would otherwise not end the wait.
    process.setReadChannel(QProcess::StandardError);
    while (!errors.contains(text)) {
        // Also false when nothing arrives for 60 seconds; the limit holds for each wait, not for
        // the whole loop.
        if (!process.waitForReadyRead(60000))
            return false;
        // The text may arrive in pieces, so it is collected and searched as a whole. What is read
        // here is gone from the process: callers put errors in front of what they read at the end.
        errors += process.readAllStandardError();
    }
    return true;
}

} // namespace

// The rows of siteStaysAsItWas() share one course: publish a site, remember its manifest, prepare
// the next release, run the tool into one fault, then hold the site against what was remembered.
// runsOnOneSiteTakeTurns() covers the case without a fault, two runs that meet on one site.
class TestPublishFaults : public QObject
{
    Q_OBJECT

private slots:
    void siteStaysAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("message"); // what standard error says, each piece; {SITE} and {DATA} replaced

        QTest::newRow("full disk") << "full disk" << 1
                                   << QStringList{
                                          "{SITE}/manifests/en.json: cannot be written (No space left on device)",
                                          "the file there is unchanged"};
        // Two pieces, because the temporary file's name goes on after ".incoming-" with characters
        // the test cannot know.
        QTest::newRow("short write of an object")
            << "object size limit" << 1
            << QStringList{"{SITE}/objects/.incoming-", "cannot be written (File too large)"};
        QTest::newRow("short write of the manifest")
            << "manifest size limit" << 1
            << QStringList{"{SITE}/manifests/en.json: cannot be written (File too large); the file there is unchanged"};
        QTest::newRow("folder swapped for a link mid-run")
            << "folder link" << 1 << QStringList{"{DATA}/sub/secret.txt: changed while it was published"};
        QTest::newRow("folder replaced mid-run")
            << "folder replaced" << 1 << QStringList{"{DATA}/sub/secret.txt: changed while it was published"};
        // The letter takes two bytes in UTF-8, so the name has 103 * 2 + 4 = 210 bytes, one more
        // than the 209 allowed.
        QTest::newRow("name too long for a player's launcher")
            << "long name" << 1
            << QStringList{"{DATA}/" + QString(103, u'ş') + ".mul: its name is 210 bytes long in UTF-8",
                           "names of at most 209 bytes"};
        // The doubled backslash is meant: the tool prints the byte as the four characters \xff,
        // since it cannot be shown as text.
        QTest::newRow("name not in the system's encoding")
            << "not UTF-8" << 1
            << QStringList{"{DATA}/bad\\xff.mul: the name is not valid UTF-8", "its bytes are \"bad\\xff.mul\""};
        QTest::newRow("check of a read-only site") << "read-only" << 0 << QStringList();
        QTest::newRow("check of a read-only site without a lock file")
            << "read-only, no lock file" << 0 << QStringList();
        // 130 is 128 plus 2, the number of SIGINT, as shells report an interrupted command.
        QTest::newRow("Ctrl-C while waiting for the site lock")
            << "locked" << 130
            << QStringList{"{SITE} is in use by another run (process {PID}); waiting", "morvane-publish: interrupted"};
    }

    void siteStaysAsItWas()
    {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QStringList, message);

        QTemporaryDir work;
        // Readable by the unprivileged user a read-only check runs as.
        QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString data = work.filePath(QStringLiteral("data"));
        // Not const: the full disk row later points it at a copy, so that the common checks at the
        // end look there.
        QString site = work.filePath(QStringLiteral("site"));
        QVERIFY(write(data + QStringLiteral("/tiledata.mul"), bytes("tiledata", 300000)));
        QVERIFY(write(data + QStringLiteral("/hues.mul"), bytes("hues", 70000)));
        QVERIFY(write(data + QStringLiteral("/sub/secret.txt"), "the data folder text!!"));
        QCOMPARE(run(addArguments(QStringLiteral("en"), data, site)).exitCode, 0);
        const QString manifest = QStringLiteral("/manifests/en.json");
        const QByteArray oldManifest = read(site + manifest);
        // Against an empty manifest the comparison at the end would prove nothing.
        QVERIFY(!oldManifest.isEmpty());

        // The next release, and the fault it meets.
        QVERIFY(write(data + QStringLiteral("/cliloc.enu"), bytes("cliloc", 1000)));
        QStringList arguments = addArguments(QStringLiteral("en"), data, site);
        std::function<void()> childSetup;
        Result result;
        if (fault == u"full disk") {
            if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
                QSKIP("needs root and unshare(1) to mount a small file system in a private mount namespace");
            // The site on a small file system of its own, filled but for two pages: one for the lock file's process
            // id and one for the new small object, none for the new manifest.
            const QString mount = work.filePath(QStringLiteral("mount"));
            const QString copied = work.filePath(QStringLiteral("result"));
            QVERIFY(QDir().mkpath(mount) && QDir().mkpath(copied));
            // $1 is the mount point, $2 the published site, $3 the folder for the outcome. The
            // spare file reserves 8192 bytes, two pages of 4096, cat then fills the rest until it
            // fails, and removing the spare frees just those two. The tool's status is saved
            // before cp overwrites it. The site is copied out because the mount vanishes with its
            // namespace. Exit code 2 means that the preparation failed.
            const QString script =
                QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" && cp -a \"$2\" \"$1/site\" || exit 2\n"
                               "head -c 8192 /dev/zero > \"$1/spare\" || exit 2\n"
                               "cat /dev/zero > \"$1/filler\" 2>/dev/null\n"
                               "rm \"$1/spare\"\n"
                               "mounted=$1; result=$3; shift 3\n"
                               "\"$@\"; status=$?\n"
                               "cp -a \"$mounted/site/.\" \"$result/\" && exit $status\n");
            // The site is the last argument of an add; here it becomes the copy on the small file
            // system.
            arguments.last() = mount + QStringLiteral("/site");
            // Private propagation keeps the mount from showing outside the namespace. After the
            // script, the extra "sh" fills $0, so mount becomes $1, and shift 3 leaves the tool
            // and its own arguments.
            arguments = QStringList{QStringLiteral("--mount"),
                                    QStringLiteral("--propagation"),
                                    QStringLiteral("private"),
                                    QStringLiteral("sh"),
                                    QStringLiteral("-c"),
                                    script,
                                    QStringLiteral("sh"),
                                    mount,
                                    site,
                                    copied,
                                    QStringLiteral(MORVANE_PUBLISH)} +
                        arguments;
            QProcess process;
            process.start(QStringLiteral("unshare"), arguments);
            QVERIFY(process.waitForFinished(120000));
            result = {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
            if (result.exitCode == 2)
                QSKIP("this machine does not let a test mount a file system of its own");
            // The tool saw the mounted path, so its messages name that one. This has to come
            // before site changes, as the common loop below would put in the path of the copy.
            message.replaceInStrings(QStringLiteral("{SITE}"), mount + QStringLiteral("/site"));
            site = copied;
        } else if (fault.startsWith(QLatin1String("folder"))) {
#ifndef MORVANE_PUBLISH_TEST_HOOKS
            QSKIP("only a development build pauses where the test asks it to");
#endif
            // Paused once the site is locked, before any file is opened for storing: the folder changes then.
            const QString outside = work.filePath(QStringLiteral("outside"));
            // Both texts are 22 bytes long, so the size cannot give the exchange away and the tool
            // has to notice it in some other way.
            QVERIFY(write(outside + QStringLiteral("/secret.txt"), "a secret from outside!"));
            QCOMPARE(QFileInfo(outside + QStringLiteral("/secret.txt")).size(),
                     QFileInfo(data + QStringLiteral("/sub/secret.txt")).size());
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("MORVANE_PUBLISH_PAUSE_BEFORE_STORING"), QStringLiteral("1"));
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(MORVANE_PUBLISH), arguments);
            QByteArray errors;
            QVERIFY2(waitForErrorText(process, errors, "paused before storing"),
                     "no pause: a development build pauses where the test asks it to");
            // By now the tool is paused with the site locked and has yet to open a file for
            // storing. Whatever it opens as sub from here on is no longer the folder the release
            // started with.
            QVERIFY(QDir(data).rename(QStringLiteral("sub"), QStringLiteral("sub.old")));
            // The link's target is relative to the data folder, so data/sub leads to the outside
            // folder next to it. The other branch makes a real folder with a copied file, where
            // there is no link to notice.
            if (fault == u"folder link") {
                QVERIFY(QFile::link(QStringLiteral("../outside"), data + QStringLiteral("/sub")));
            } else {
                QVERIFY(QDir(data).mkdir(QStringLiteral("sub")));
                QVERIFY(QFile::copy(outside + QStringLiteral("/secret.txt"), data + QStringLiteral("/sub/secret.txt")));
            }
            // The pause lasts until standard input ends, so closing it lets the run go on.
            process.closeWriteChannel();
            QVERIFY(process.waitForFinished(60000));
            result = {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(errors + process.readAllStandardError())};
            // An error message alone is not enough: the outside content must not have reached the
            // objects under its digest either.
            QVERIFY2(!objects(site).contains(sha256("a secret from outside!")), "the outside file was published");
        } else if (fault == u"locked") {
            // Another run holds the site: this process, with its process id in the lock file as a run writes it.
            const UniqueFd lock(
                ::open(QFile::encodeName(site + QStringLiteral("/.publish-lock")).constData(), O_RDWR | O_CLOEXEC));
            QVERIFY(lock.isValid());
            QCOMPARE(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            QCOMPARE(::pwrite(lock.get(), pid.constData(), size_t(pid.size()), 0), ssize_t(pid.size()));
            message.replaceInStrings(QStringLiteral("{PID}"), QString::number(::getpid()));
            QProcess process;
            process.start(QStringLiteral(MORVANE_PUBLISH), arguments);
            QByteArray errors;
            // The signal is sent once the run has said that it waits, so that it interrupts the
            // wait and not the start of the program.
            QVERIFY2(waitForErrorText(process, errors, "waiting"), errors.constData());
            ::kill(pid_t(process.processId()), SIGINT);
            QVERIFY(process.waitForFinished(60000));
            // A process killed by the signal would count as crashed. The 130 has to come from the
            // tool ending by itself.
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            result = {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(errors + process.readAllStandardError())};
        } else if (fault.startsWith(QLatin1String("read-only"))) {
            // The check then finds no lock file and cannot create one in a read-only folder, yet
            // has to succeed.
            if (fault.contains(QLatin1String("no lock file")))
                QVERIFY(QFile::remove(site + QStringLiteral("/.publish-lock")));
            setWritable(site, false);
            // The owner of everything (root) writes anywhere: the check then gives that power up.
            if (::geteuid() == 0) {
                childSetup = [] {
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        ::_exit(99);
                };
            }
            result = run({QStringLiteral("check"), site}, childSetup);
            // Made writable before the output is judged, so that a failing row can still delete
            // its folder.
            setWritable(site, true);
            QVERIFY2(result.output.endsWith(QLatin1String(" 0 problems\n")), qPrintable(result.output));
        } else {
            if (fault == u"object size limit") {
                // The object needs 3145728 bytes against a limit of 1048576, so its write breaks
                // off partway. The other files are smaller than the limit.
                QVERIFY(write(data + QStringLiteral("/art.mul"), bytes("art", 3 * 1048576)));
                childSetup = fileSizeLimit(1048576);
            }
            if (fault == u"manifest size limit") {
                // Small objects, many of them: the new manifest is larger than any object and than the old one.
                for (int i = 0; i < 40; ++i)
                    QVERIFY(write(data + QStringLiteral("/maps/map%1.mul").arg(i),
                                  bytes("map" + QByteArray::number(i), 50)));
                childSetup = fileSizeLimit(8000);
                // Keeps the premise true: the old manifest fits under the limit, so it is the
                // growth that fails.
                QVERIFY(oldManifest.size() < 8000);
            }
            if (fault == u"long name")
                QVERIFY(write(data + u'/' + QString(103, u'ş') + QStringLiteral(".mul"), "x"));
            // Built from raw bytes because a QString cannot carry a lone 0xff through to a file
            // name. The hex escape ends at the dot, which is no hexadecimal digit.
            const QByteArray badName = QFile::encodeName(data) + "/bad\xff.mul";
            if (fault == u"not UTF-8")
                QVERIFY(::close(::open(badName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) == 0);
            result = run(arguments, childSetup);
            // Qt cannot name it to remove the folder.
            ::unlink(badName.constData());
        }

        QCOMPARE(result.exitCode, exitCode);
        for (QString piece : std::as_const(message)) {
            piece.replace(QStringLiteral("{SITE}"), site).replace(QStringLiteral("{DATA}"), data);
            QVERIFY2(result.errors.contains(piece), qPrintable(result.errors));
        }
        // A run that fails must not print anything that could be taken for a result.
        if (exitCode != 0)
            QCOMPARE(result.output, QString());

        QCOMPARE(read(site + manifest), oldManifest);
        // Hashing each object again shows in one step that it still exists and that its bytes are
        // unchanged.
        for (const QString &digest : namedObjects(oldManifest))
            QCOMPARE(sha256(read(site + QStringLiteral("/objects/") + digest)), digest);
        QVERIFY2(!objects(site).join(u' ').contains(QLatin1String(".incoming-")), "a temporary file was left");
        QVERIFY(QDir(site + QStringLiteral("/manifests"))
                    .entryList(QDir::Files | QDir::Hidden)
                    .filter(QStringLiteral("incoming"))
                    .isEmpty());
        // Run without limits or lowered rights, so it judges the site itself. The output is shown
        // on failure because it names the problem.
        const Result check = run({QStringLiteral("check"), site});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output + check.errors));
    }

    // Two adds on one site at once take turns: the second says whose turn it waits for, and goes on once the first
    // has finished; both succeed and the site holds both languages, sound.
    void runsOnOneSiteTakeTurns()
    {
#ifndef MORVANE_PUBLISH_TEST_HOOKS
        QSKIP("only a development build pauses where the test asks it to");
#endif
        QTemporaryDir work;
        const QString site = work.filePath(QStringLiteral("site"));
        // Both languages get the same tiledata but a cliloc of their own, so the site ends up with
        // three objects, not four.
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")}) {
            QVERIFY(write(work.filePath(locale + QStringLiteral("/tiledata.mul")), bytes("tiledata", 300000)));
            QVERIFY(write(work.filePath(locale + QStringLiteral("/cliloc.enu")), bytes(locale.toLatin1(), 9000)));
        }
        // The first holds the site, paused, until its standard input ends.
        QProcess first;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the first run alone. The second gets the plain environment and can be held up by
        // nothing but the lock.
        environment.insert(QStringLiteral("MORVANE_PUBLISH_PAUSE_BEFORE_STORING"), QStringLiteral("1"));
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(MORVANE_PUBLISH),
                    addArguments(QStringLiteral("en"), work.filePath(QStringLiteral("en")), site));
        QByteArray firstErrors;
        QVERIFY2(waitForErrorText(first, firstErrors, "paused before storing"), firstErrors.constData());

        QProcess second;
        second.start(QStringLiteral(MORVANE_PUBLISH),
                     addArguments(QStringLiteral("tr"), work.filePath(QStringLiteral("tr")), site));
        QByteArray secondErrors;
        // The number must be that of the first process, which shows that the second run read who
        // holds the site.
        const QByteArray waiting = QStringLiteral("%1 is in use by another run (process %2); waiting for it to finish")
                                       .arg(site)
                                       .arg(first.processId())
                                       .toUtf8();
        QVERIFY2(waitForErrorText(second, secondErrors, waiting), secondErrors.constData());
        // The second stores nothing while the first holds the site.
        QCOMPARE(objects(site), QStringList());

        // Ends the first run's pause. The second needs no push, as it goes on once the lock is
        // free.
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const Result check = run({QStringLiteral("check"), site});
        QCOMPARE(check.exitCode, 0);
        // Two manifests and the shared tiledata plus two clilocs. Had the second run worked from a
        // state read before its turn, a language or an object could be missing here.
        QVERIFY2(check.output.endsWith(QLatin1String(": 2 manifests, 3 objects, 0 named by no manifest, 0 problems\n")),
                 qPrintable(check.output));
    }
};

QTEST_GUILESS_MAIN(TestPublishFaults)
#include "tst_publishfaults.moc"
