// "morvane-publish check" and "--prune" on a published site: each kind of damage reported by name, and a prune
// that removes only what no manifest names, and only once the site is sound.
#include "PublishRun.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <unistd.h>

using namespace PublishRun;

namespace {

// The sizes carry the rows below. At 1300000 bytes tiledata spans two chunks of 1048576 while the
// others fit in one, and the truncation row counts on hues being exactly 70000 bytes long. The
// three contents must differ, since equal ones would share one object name.
const QByteArray tiledata = bytes("tiledata", 1300000);
const QByteArray hues = bytes("hues", 70000);
const QByteArray theme = bytes("theme", 90000);

} // namespace

// Each test publishes a sound site into its own temporary folder, changes it on disk behind the
// tool's back, and then judges the tool by exit code, standard output and standard error. No state
// passes from one test or row to the next.
class TestPublishCheck : public QObject
{
    Q_OBJECT

    // A fresh site of one language in its own folder.
    static bool publish(const QString &work)
    {
        // Data and site lie side by side below work, so a test can rewrite a file in work/data and
        // add it to the same site again. Failures come back as false because QVERIFY returns
        // without a value and cannot stand in a function that returns bool.
        const QString data = work + QStringLiteral("/data");
        if (!write(data + QStringLiteral("/tiledata.mul"), tiledata) ||
            !write(data + QStringLiteral("/hues.mul"), hues) ||
            !write(data + QStringLiteral("/music/theme.mp3"), theme))
            return false;
        return run(addArguments(QStringLiteral("en"), data, work + QStringLiteral("/site"))).exitCode == 0;
    }

    static QString object(const QString &site, const QByteArray &content)
    {
        // An object's file name is the SHA-256 of the content it was stored with. object(site,
        // hues) therefore keeps pointing at the same file after a test has put other bytes into
        // it.
        return site + QStringLiteral("/objects/") + sha256(content);
    }

private slots:
    void reportsWhatIsWrong_data()
    {
        // The damage word picks the change made in reportsWhatIsWrong(). The problems are whole
        // output lines in the order they are printed, objects before manifests. An empty word
        // matches no branch and leaves the site as published.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("problems");

        QTest::newRow("sound site") << "" << QStringList();
        // One line here, not two: the changed object still has 70000 bytes, so the length its
        // manifest entry gives still fits.
        QTest::newRow("corrupted object")
            << "corrupt" << QStringList{"objects/" + sha256(hues) + ": its bytes do not match its name"};
        QTest::newRow("missing object") << "remove"
                                        << QStringList{"manifests/en.json: entry hues.mul: its object " + sha256(hues) +
                                                       " is missing"};
        // A single cut shows up twice: the digest no longer fits the name, and the length is 70000
        // - 1 = 69999.
        QTest::newRow("object of the wrong length")
            << "truncate"
            << QStringList{"objects/" + sha256(hues) + ": its bytes do not match its name",
                           "manifests/en.json: entry hues.mul: its object " + sha256(hues) +
                               " has 69999 bytes, not 70000"};
        QTest::newRow("optional object missing")
            << "remove music"
            << QStringList{"manifests/en.json: entry music/theme.mp3: its object " + sha256(theme) + " is missing"};
        QTest::newRow("foreign file among the objects")
            << "foreign" << QStringList{"objects/notes.txt: not an object name (64 hexadecimal digits)"};
        QTest::newRow("manifest the launcher refuses")
            << "no tiledata"
            << QStringList{"manifests/en.json: entry tiledata.mul: missing or optional; the launcher needs a required "
                           "\"tiledata.mul\" at the top of the data folder"};
        QTest::newRow("manifest of another interface mode")
            << "ui mode"
            << QStringList{"manifests/en.json: the manifest's interface mode \"touch-controls\" is not the launcher's "
                           "\"native-controls\""};
        QTest::newRow("manifest that is not JSON")
            << "not JSON" << QStringList{"manifests/en.json: the manifest is not a JSON object"};
        QTest::newRow("manifest that does not decode")
            << "chunk size text"
            << QStringList{"manifests/en.json: the manifest does not decode: \"chunkSize\" is missing or of the wrong "
                           "type"};
        QTest::newRow("manifest of another locale than its name")
            << "renamed" << QStringList{"manifests/tr.json: its locale is \"en\""};
        // The entry's sha256 becomes that of the theme while its url still leads to the hues
        // object, so the two disagree although both objects exist and are intact.
        QTest::newRow("digest that is not the object's name")
            << "other digest"
            << QStringList{"manifests/en.json: entry hues.mul: its sha256 is not the name of its object"};
        QTest::newRow("manifest of another chunk size")
            << "chunk size"
            << QStringList{"manifests/en.json: the manifest's chunk size 2097152 is not the launcher's 1048576"};
    }

    void reportsWhatIsWrong()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, problems);
        QTemporaryDir work;
        QVERIFY(publish(work.path()));
        const QString site = work.filePath(QStringLiteral("site"));

        // Flipping one bit with XOR is sure to change the byte, whatever it was, and keeps the
        // length, so the digest alone can reveal it.
        if (damage == u"corrupt") {
            QByteArray changed = hues;
            changed[12345] = char(changed.at(12345) ^ 0x40);
            QVERIFY(write(object(site, hues), changed));
        }
        if (damage == u"remove")
            QVERIFY(QFile::remove(object(site, hues)));
        if (damage == u"remove music")
            QVERIFY(QFile::remove(object(site, theme)));
        if (damage == u"truncate")
            QVERIFY(QFile::resize(object(site, hues), hues.size() - 1));
        if (damage == u"foreign")
            QVERIFY(write(site + QStringLiteral("/objects/notes.txt"), "hello"));
        // Each pair is a text to find in the manifest and its replacement. The patterns have no
        // space after the colon, so they depend on the manifest being written as compact JSON.
        // "not JSON", for example, drops the colon after the key, which breaks the syntax.
        const QHash<QString, std::pair<QByteArray, QByteArray>> edits = {
            {QStringLiteral("no tiledata"), {"\"path\":\"tiledata.mul\"", "\"path\":\"tiledata.old\""}},
            {QStringLiteral("ui mode"), {"\"native-controls\"", "\"touch-controls\""}},
            {QStringLiteral("chunk size"), {"\"chunkSize\":1048576", "\"chunkSize\":2097152"}},
            {QStringLiteral("chunk size text"), {"\"chunkSize\":1048576", "\"chunkSize\":\"1048576\""}},
            {QStringLiteral("not JSON"), {"\"chunkSize\":1048576", "\"chunkSize\" 1048576"}},
            {QStringLiteral("other digest"),
             {"\"sha256\":\"" + sha256(hues).toLatin1() + '"', "\"sha256\":\"" + sha256(theme).toLatin1() + '"'}},
        };
        if (damage == u"renamed")
            QVERIFY(QDir(site).rename(QStringLiteral("manifests/en.json"), QStringLiteral("manifests/tr.json")));
        if (edits.contains(damage)) {
            const QString manifest = site + QStringLiteral("/manifests/en.json");
            QByteArray document = read(manifest);
            // replace() does nothing when its pattern is absent. Without this line a change in how
            // manifests are written would leave the site undamaged and the row would fail further
            // down for a misleading reason.
            QVERIFY(document.contains(edits.value(damage).first));
            document.replace(edits.value(damage).first, edits.value(damage).second);
            QVERIFY(write(manifest, document));
        }

        const Result result = run({QStringLiteral("check"), site});
        // Problems found in a site belong to standard output. Standard error stays empty even when
        // the exit code is 1.
        QCOMPARE(result.errors, QString());
        QStringList lines = result.output.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // The summary is the last line. It is taken off first so that what remains can be compared
        // with the expected problems one to one.
        const QString summary = lines.takeLast();
        QCOMPARE(lines, problems);
        // The leading comma and space pin the whole number: ", 0 problems" does not match a
        // summary ending in ", 10 problems". The plural stands for one problem too.
        QVERIFY2(summary.endsWith(QStringLiteral(", %1 problems").arg(problems.size())), qPrintable(summary));
        QCOMPARE(result.exitCode, problems.isEmpty() ? 0 : 1);
    }

    void missingSiteIsNotCreated()
    {
        QTemporaryDir work;
        const QString site = work.filePath(QStringLiteral("no-site"));
        const Result result = run({QStringLiteral("check"), site});
        // Unlike damage in a site, a path that is no folder is reported on standard error, and
        // checking it must leave nothing behind on disk.
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.errors, QStringLiteral("morvane-publish: %1: not a folder\n").arg(site));
        QVERIFY(!QFileInfo::exists(site));
    }

    // An object that a new release no longer names is removed by a prune, but not while the site has a problem.
    void pruneRemovesUnnamedObjectsOnlyFromASoundSite()
    {
        QTemporaryDir work;
        QVERIFY(publish(work.path()));
        const QString site = work.filePath(QStringLiteral("site"));
        // Of the same length: only its bytes tell the new release from the old one.
        const QByteArray newHues = bytes("hues 2", 70000);
        QVERIFY(write(work.filePath(QStringLiteral("data/hues.mul")), newHues));
        // Placed before the second add, so the later checks also show that an add leaves such a
        // leftover alone.
        QVERIFY(write(site + QStringLiteral("/objects/.incoming-abc123"), "left by a killed run"));
        QCOMPARE(run(addArguments(QStringLiteral("en"), work.filePath(QStringLiteral("data")), site)).exitCode, 0);
        // An add does not clean up: the old hues object stays although the rewritten manifest now
        // names the new one. That gives the prune one unnamed object and one leftover to remove.
        QVERIFY(QFile::exists(object(site, hues)));

        // A damaged site first: nothing is removed.
        QByteArray changed = theme;
        // The theme object is still named by the manifest, so its wrong bytes are a real problem
        // and must hold back the whole prune.
        changed[0] = char(changed.at(0) ^ 1);
        QVERIFY(write(object(site, theme), changed));
        const Result refused = run({QStringLiteral("check"), QStringLiteral("--prune"), site});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(QFile::exists(object(site, hues)));
        QVERIFY(QFile::exists(site + QStringLiteral("/objects/.incoming-abc123")));

        QVERIFY(write(object(site, theme), theme));
        const Result pruned = run({QStringLiteral("check"), QStringLiteral("--prune"), site});
        QCOMPARE(pruned.errors, QString());
        QCOMPARE(pruned.exitCode, 0);
        // The two counts differ on purpose. The old hues object is the one named by no manifest,
        // while the 2 removed include the .incoming- leftover, which counts neither as an unnamed
        // object nor as a problem.
        QVERIFY2(pruned.output.contains(QLatin1String("1 named by no manifest, 0 problems")),
                 qPrintable(pruned.output));
        QVERIFY2(pruned.output.contains(QLatin1String(": 2 removed")), qPrintable(pruned.output));
        QCOMPARE(objectSet(site), (QSet<QString>{sha256(tiledata), sha256(newHues), sha256(theme)}));
        QCOMPARE(run({QStringLiteral("check"), site}).exitCode, 0);
    }

    // An object the prune cannot remove stops it with the object's name and the system's reason, exit 1: the site
    // stays as it was, never half pruned in silence.
    void pruneThatCannotRemoveSaysSo()
    {
        QTemporaryDir work;
        QVERIFY(publish(work.path()));
        const QString site = work.filePath(QStringLiteral("site"));
        const QByteArray unnamed = bytes("old hues", 500);
        // Stored under its own digest, the object is intact and merely unnamed. The site stays
        // sound, so the prune gets as far as trying to remove it.
        QVERIFY(write(object(site, unnamed), unnamed));
        // The objects folder read-only. Root removes from it all the same: the run then gives that power up and
        // becomes the owner of the site, which it can still lock.
        std::function<void()> childSetup;
        if (::geteuid() == 0) {
            // Hidden entries are included so that files with a leading dot, such as the lock file,
            // change owner too. The iterator does not return the starting folder, which is why it
            // gets its own chown below; the new user has to pass through it.
            QDirIterator everything(work.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                    QDirIterator::Subdirectories);
            while (everything.hasNext())
                QCOMPARE(::chown(QFile::encodeName(everything.next()).constData(), 65534, 65534), 0);
            QCOMPARE(::chown(QFile::encodeName(work.path()).constData(), 65534, 65534), 0);
            childSetup = [] {
                // The group goes first, because after setuid the process may no longer change it.
                // The exit code 99 keeps a failed switch from passing as the expected 1.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(99);
            };
        }
        const QString objects = site + QStringLiteral("/objects");
        // Removing a file takes write permission on its folder, not on the file. Read and execute
        // stay so that the check can still list and open the objects.
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        QVERIFY(QFile::setPermissions(objects, readOnly));

        const Result result = run({QStringLiteral("check"), QStringLiteral("--prune"), site}, childSetup);
        // Given back before any result is compared: a failing comparison leaves the function at
        // once, and the temporary folder could then not be deleted.
        QVERIFY(QFile::setPermissions(objects, readOnly | QFileDevice::WriteOwner));
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(
            result.errors,
            QStringLiteral("morvane-publish: %1: cannot be removed (Permission denied)\n").arg(object(site, unnamed)));
        QVERIFY2(!result.output.contains(QLatin1String("removed")), qPrintable(result.output));
        QCOMPARE(read(object(site, unnamed)), unnamed);
        // With its permissions back the site passes: an unnamed object alone is not a problem.
        QCOMPARE(run({QStringLiteral("check"), site}).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestPublishCheck)
#include "tst_publishcheck.moc"
