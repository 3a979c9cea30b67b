// "morvane-publish add": what it writes into a site, checked with independent digests and the launcher's own
// decoder and rules; what it refuses before writing anything; and its progress line.
#include "PublishRun.h"

#include "assets/AssetAcceptance.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/DesktopAssetManifest.h"
#include "support/StrictJson.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PublishRun;

namespace {

// Has to equal the host that addArguments spells out, because refusedDataFolders searches the
// argument list for this value in order to swap it.
const QString contentHost = QStringLiteral("cdn.example.org");

// One language's data folder: most files shared with the other languages, two of its own.
QHash<QString, QByteArray> languageFiles(const QString &locale)
{
    // The bytes depend only on seed and length, so tests call this again for the expected content.
    // The lengths cover the edges of 1 MiB chunking: art.mul ends in a chunk of 5 bytes,
    // speech.mul fills exactly one chunk and verdata.mul is empty. Only the last two seeds contain
    // the locale, which makes those files differ between languages.
    return {
        {QStringLiteral("tiledata.mul"), bytes("tiledata", 1200000)},
        {QStringLiteral("art.mul"), bytes("art", 2 * 1048576 + 5)},
        {QStringLiteral("verdata.mul"), QByteArray()},
        {QStringLiteral("Music/theme.mp3"), bytes("theme", 300000)},
        {QStringLiteral("cliloc.enu"), bytes("cliloc " + locale.toLatin1(), 48000)},
        {QStringLiteral("data/speech.mul"), bytes("speech " + locale.toLatin1(), 1048576)},
    };
}

bool writeAll(const QString &folder, const QHash<QString, QByteArray> &files)
{
    // Keys may contain folders, which write creates as needed. The first failure ends the loop and
    // leaves the files written so far.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!write(folder + u'/' + it.key(), it.value()))
            return false;
    }
    return true;
}

// Tells whether a file was touched even if its bytes are the same: a new file renamed into place
// has another inode, and rewriting in place moves the modification time.
struct FileIdentity
{
    ino_t inode = 0;
    qint64 modified = 0;
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity identity(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005 and
    // two writes within the same second can still be told apart.
    return {status.st_ino, qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

} // namespace

// The cases share m_work, where initTestCase writes one data folder per language. They only read
// those folders and publish into sites with different names, so no case depends on what another
// left behind. Cases that need a special data folder build it in a temporary folder of their own.
class TestPublishAdd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;

    QString data(const QString &locale) const { return m_work.filePath(QStringLiteral("data/") + locale); }

    // A site of its own for the running case, into which both languages were published; empty when a run failed.
    QString publishedSite() const
    {
        // The function name and the row's tag keep sites apart: the "tr" row of
        // manifestIsAcceptedByTheLauncher gets "site-manifestIsAcceptedByTheLauncher-tr". With a
        // shared name, a case could find objects that another had already stored or damaged.
        QString name = QStringLiteral("site-") + QString::fromLatin1(QTest::currentTestFunction());
        if (const char *row = QTest::currentDataTag())
            name += u'-' + QString::fromLatin1(row);
        const QString site = m_work.filePath(name);
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")}) {
            const Result result = run(addArguments(locale, data(locale), site));
            // Text on the error output counts as a failure even with exit code 0. QVERIFY cannot
            // be used here, as it returns without a value, so callers have to test the result for
            // being empty.
            if (result.exitCode != 0 || !result.errors.isEmpty())
                return {};
        }
        return site;
    }

private slots:
    void initTestCase()
    {
        // When this function fails, Qt Test runs none of the cases, so they can rely on both data
        // folders being there.
        QVERIFY(m_work.isValid());
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")})
            QVERIFY(writeAll(data(locale), languageFiles(locale)));
    }

    // Quiet apart from its one summary line, since the output is not a terminal.
    void publishesTwoLanguagesSharingObjects()
    {
        const QString site = m_work.filePath(QStringLiteral("site"));
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")}) {
            const Result result = run(addArguments(locale, data(locale), site));
            QCOMPARE(result.errors, QString());
            QCOMPARE(result.exitCode, 0);
            QCOMPARE(result.output.count(u'\n'), 1);
        }

        // The expected names come from the source bytes, not from anything the tool printed. The
        // set merges equal contents: 6 files in each language less the 4 shared ones leaves 8.
        QSet<QString> contents;
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")}) {
            for (const QByteArray &content : languageFiles(locale))
                contents.insert(sha256(content));
        }
        // Four files shared, two of each language's own.
        QCOMPARE(contents.size(), 8);
        // Comparing whole sets also catches surplus entries. The listing includes hidden files, so
        // a temporary file left behind would fail here too.
        QCOMPARE(objectSet(site), contents);
        for (const QString &digest : std::as_const(contents)) {
            const QString object = site + QStringLiteral("/objects/") + digest;
            QCOMPARE(sha256(read(object)), digest);
            // Served by a web server running as another user.
            QVERIFY(QFile::permissions(object) & QFileDevice::ReadOther);
        }
    }

    void manifestIsAcceptedByTheLauncher_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }

    void manifestIsAcceptedByTheLauncher()
    {
        QFETCH(QString, locale);
        const QString site = publishedSite();
        QVERIFY(!site.isEmpty());
        const QString location = site + QStringLiteral("/manifests/") + locale + QStringLiteral(".json");
        QVERIFY(QFile::permissions(location) & QFileDevice::ReadOther);
        const DesktopAssetManifest manifest = DesktopAssetManifest::fromJson(StrictJson::read(read(location)).object());
        QCOMPARE(manifest.locale, locale);
        QCOMPARE(manifest.localeVersion, QStringLiteral("2026.12"));
        AssetAcceptance::checkManifest(manifest);

        const QHash<QString, QByteArray> files = languageFiles(locale);
        QStringList paths = files.keys();
        // The default sort compares case-sensitively, so capitals come first: "Music/theme.mp3"
        // stands before "art.mul". The manifest has to use this same order.
        paths.sort();
        QStringList listed;
        // Declared outside the loop so that the same set accompanies all entries of one manifest
        // through checkEntry.
        QSet<QString> seen;
        for (const DesktopAsset &asset : manifest.fs) {
            listed.append(asset.path);
            AssetAcceptance::checkEntry(asset, seen);
            DesktopAssetDownloader::assetURL(asset.url, contentHost);

            // A path that is not in the data folder yields empty bytes here; the comparison of
            // listed with paths after the loop catches such an entry in any case.
            const QByteArray content = files.value(asset.path);
            QCOMPARE(asset.url, QStringLiteral("https://cdn.example.org/objects/") + sha256(content));
            QCOMPARE(asset.length, content.size());
            QCOMPARE(asset.sha256, std::optional(sha256(content)));
            // No --optional is passed, so this is the tool's default: music may be missing,
            // everything else is required.
            QCOMPARE(asset.required, !asset.path.endsWith(QLatin1String(".mp3")));
            QStringList chunks;
            // One digest per started 1 MiB, for required files only. art.mul with 2097157 bytes
            // gives offsets 0, 1048576 and 2097152, so three digests, the last over 5 bytes.
            // speech.mul gives one, while the empty verdata.mul and the optional theme.mp3 give
            // none.
            for (qsizetype offset = 0; asset.required && offset < content.size(); offset += 1048576)
                chunks.append(sha256(content.mid(offset, 1048576)));
            QCOMPARE(asset.chunkHashes, chunks);
        }
        // In a stable order: by path.
        QCOMPARE(listed, paths);
    }

    // Objects are copied from file to file by the kernel where the file system can, and written from memory where
    // it cannot (the data folder on another file system): the same objects either way.
    void publishesFromAnotherFileSystem()
    {
        QTemporaryDir memory(QStringLiteral("/dev/shm/tst_publishadd-XXXXXX"));
        struct stat here = {};
        struct stat there = {};
        // Differing device numbers prove that the two folders are on different file systems. If
        // the temporary folder is itself on the one at /dev/shm, nothing would be copied across
        // and the case is skipped.
        if (!memory.isValid() || ::stat(QFile::encodeName(m_work.path()).constData(), &here) != 0 ||
            ::stat(QFile::encodeName(memory.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
            QSKIP("no second file system at /dev/shm");
        const QString site = publishedSite();
        QVERIFY(!site.isEmpty());
        const QHash<QString, QByteArray> files = languageFiles(QStringLiteral("en"));
        QVERIFY(writeAll(memory.path(), files));
        const QString otherSite = m_work.filePath(QStringLiteral("site-from-memory"));
        const Result result = run(addArguments(QStringLiteral("en"), memory.path(), otherSite));
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.exitCode, 0);
        QSet<QString> digests;
        for (const QByteArray &content : files) {
            digests.insert(sha256(content));
            QCOMPARE(read(otherSite + QStringLiteral("/objects/") + sha256(content)), content);
        }
        QCOMPARE(objectSet(otherSite), digests);
        // The manifest must not reveal where the data came from: the same files under another
        // folder and another site give identical bytes.
        QCOMPARE(read(otherSite + QStringLiteral("/manifests/en.json")),
                 read(site + QStringLiteral("/manifests/en.json")));
    }

    // A second add finds every object in place: nothing is rewritten and the manifest stays byte for byte.
    void addingAgainRewritesNothing()
    {
        const QString site = publishedSite();
        QVERIFY(!site.isEmpty());
        const QString manifest = site + QStringLiteral("/manifests/en.json");
        const QByteArray before = read(manifest);
        // Taken before the second run, and for all 8 objects of the site, including those that
        // only "tr" uses.
        QHash<QString, FileIdentity> identities;
        for (const QString &name : objects(site))
            identities.insert(name, identity(site + QStringLiteral("/objects/") + name));

        const Result again =
            run(addArguments(QStringLiteral("en"), data(QStringLiteral("en")), site, {QStringLiteral("--sync")}));
        QCOMPARE(again.errors, QString());
        QCOMPARE(again.exitCode, 0);
        // The counts concern the files of this run: "en" has 6 with different contents, although
        // the site holds 8 objects.
        QVERIFY2(again.output.contains(QLatin1String("0 objects stored, 6 already present, 0 replaced")),
                 qPrintable(again.output));
        QCOMPARE(read(manifest), before);
        QCOMPARE(objects(site).size(), identities.size());
        for (auto it = identities.cbegin(); it != identities.cend(); ++it)
            QVERIFY2(identity(site + QStringLiteral("/objects/") + it.key()) == it.value(), qPrintable(it.key()));
    }

    // An object already there with other bytes than its name says is found by its bytes and replaced.
    void corruptedObjectIsDetectedAndReplaced()
    {
        const QString site = publishedSite();
        QVERIFY(!site.isEmpty());
        const QByteArray tiledata = languageFiles(QStringLiteral("en")).value(QStringLiteral("tiledata.mul"));
        const QString object = site + QStringLiteral("/objects/") + sha256(tiledata);
        QByteArray corrupted = tiledata;
        // Flipping one bit keeps the length, so comparing sizes would not notice the damage; the
        // stored bytes have to be read.
        corrupted[700000] = char(corrupted.at(700000) ^ 1);
        QVERIFY(write(object, corrupted));

        const Result result = run(addArguments(QStringLiteral("en"), data(QStringLiteral("en")), site));
        // A replaced object is reported on the error output, yet the run still succeeds, so this
        // case expects text there together with exit code 0.
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.errors.contains(QStringLiteral("objects/") + sha256(tiledata)) &&
                     result.errors.contains(QLatin1String("replaced")),
                 qPrintable(result.errors));
        QVERIFY(result.output.contains(QLatin1String("1 replaced")));
        QCOMPARE(read(object), tiledata);
    }

    // Everything the launcher would refuse, and everything that is not a plain readable file, is refused before
    // the site is touched, naming the file and the rule.
    void refusedDataFolders_data()
    {
        // "setup" selects a change to the data folder, and an empty one leaves it as it is so that
        // the options or the host cause the refusal. "named" is a path below the data folder if it
        // starts with a slash, otherwise an option with its value. "rule" is text that the error
        // output must contain.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("rule");

        QTest::newRow("link to a file") << "link" << QStringList() << "/art2.mul"
                                        << "symbolic link";
        QTest::newRow("link to a folder") << "folder link" << QStringList() << "/linked"
                                          << "symbolic link";
        QTest::newRow("FIFO") << "fifo" << QStringList() << "/pipe.mul"
                              << "not a regular file";
        QTest::newRow("unreadable file") << "unreadable" << QStringList() << "/secret.mul"
                                         << "cannot be read";
        // The folder already has "Music/theme.mp3"; both names become "music/theme.mp3" in lower
        // case and would collide on a file system that ignores case.
        QTest::newRow("paths equal once lower-cased") << "case twins" << QStringList() << "/music/THEME.mp3"
                                                      << "same path as";
        QTest::newRow("no tiledata.mul") << "no tiledata" << QStringList() << "/tiledata.mul"
                                         << "missing or optional";
        // A copy at "data/tiledata.mul" does not count: the error has to name the path at the top
        // of the folder, where there is no file.
        QTest::newRow("tiledata.mul only in a folder") << "nested tiledata" << QStringList() << "/tiledata.mul"
                                                       << "missing or optional";
        // The pattern is written in mixed case on purpose: the refusal is only reached if it
        // matches "tiledata.mul" regardless of case.
        QTest::newRow("optional tiledata.mul") << "" << QStringList{"--optional", "TileData.*"} << "/tiledata.mul"
                                               << "missing or optional";
        QTest::newRow("optional file that is not music") << "" << QStringList{"--optional", "*.enu"} << "/cliloc.enu"
                                                         << "only \".mp3\" files may be optional";
        // A backslash is an ordinary character in a Linux file name, so the file can be created
        // here, but on Windows it separates folders.
        QTest::newRow("backslash in a name") << "backslash" << QStringList() << "/a\\b.mul"
                                             << "safe relative path";
        QTest::newRow("colon in a name") << "colon" << QStringList() << "/C:a.mul"
                                         << "safe relative path";
        QTest::newRow("control character in a name") << "tab" << QStringList() << "/a\tb.mul"
                                                     << "safe relative path";
        QTest::newRow("content host in upper case") << "" << QStringList() << "--content-host CDN.example.org"
                                                    << "not a host name";
    }

    void refusedDataFolders()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, options);
        QFETCH(QString, named);
        QFETCH(QString, rule);

        QTemporaryDir work;
        // Readable by the unprivileged user the unreadable case runs as.
        QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString folder = work.filePath(QStringLiteral("en"));
        QHash<QString, QByteArray> files = languageFiles(QStringLiteral("en"));
        // Changes that amount to a name and its bytes are made in the map before it is written.
        // Links, the FIFO and permissions need the folder on disk and follow after writeAll.
        if (setup == u"no tiledata")
            files.remove(QStringLiteral("tiledata.mul"));
        if (setup == u"nested tiledata")
            files.insert(QStringLiteral("data/tiledata.mul"), files.take(QStringLiteral("tiledata.mul")));
        if (setup == u"case twins")
            files.insert(QStringLiteral("music/THEME.mp3"), "x");
        if (setup == u"backslash")
            files.insert(QStringLiteral("a\\b.mul"), "x");
        if (setup == u"colon")
            files.insert(QStringLiteral("C:a.mul"), "x");
        if (setup == u"tab")
            files.insert(QStringLiteral("a\tb.mul"), "x");
        if (setup == u"unreadable")
            files.insert(QStringLiteral("secret.mul"), "x");
        QVERIFY(writeAll(folder, files));
        if (setup == u"link")
            QVERIFY(QFile::link(folder + QStringLiteral("/art.mul"), folder + QStringLiteral("/art2.mul")));
        if (setup == u"folder link")
            QVERIFY(QFile::link(folder + QStringLiteral("/data"), folder + QStringLiteral("/linked")));
        // Opening a FIFO for reading waits for a writer, and there is none. A tool that did so
        // would hang until run gives up, and the exit code would be -1 instead of 1.
        if (setup == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.mul")).constData(), 0644), 0);

        // Stays empty for the other rows, and run then installs no modifier.
        std::function<void()> childSetup;
        if (setup == u"unreadable") {
            QVERIFY(QFile::setPermissions(folder + QStringLiteral("/secret.mul"), QFileDevice::WriteOwner));
            // The owner of everything (root) reads any file: the run then gives that power up.
            if (::geteuid() == 0) {
                // Handing the files to 65534 makes the later child their owner, so it can read all
                // of them except secret.mul, whose mode lets its owner only write. The iterator
                // does not return the top folder itself, which is why that is changed separately
                // below.
                QDirIterator everything(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
                while (everything.hasNext())
                    QCOMPARE(::chown(QFile::encodeName(everything.next()).constData(), 65534, 65534), 0);
                QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
                childSetup = [] {
                    // The group has to change first: once setuid has given up root, setgid would
                    // be refused. This runs in the forked child before the tool starts, so _exit
                    // is used to skip the exit handlers and buffers copied from the test. Code 99
                    // cannot be mistaken for the expected 1.
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        ::_exit(99);
                };
            }
        }

        const QString site = work.filePath(QStringLiteral("site"));
        QStringList arguments = addArguments(QStringLiteral("en"), folder, site, options);
        if (named.startsWith(QLatin1String("--content-host"))) {
            // section takes what follows the first space, here "CDN.example.org", and puts it in
            // place of the valid host.
            arguments[arguments.indexOf(contentHost)] = named.section(u' ', 1);
        }
        const Result result = run(arguments, childSetup);
        QCOMPARE(result.output, QString());
        // A refusal is exit code 1 exactly; a crash or a timeout shows up as the -1 that a default
        // Result carries.
        QCOMPARE(result.exitCode, 1);
        const QString expectedName = named.startsWith(u'/') ? folder + named : named;
        QVERIFY2(result.errors.contains(expectedName) && result.errors.contains(rule), qPrintable(result.errors));
        QVERIFY(!QFileInfo::exists(site));
    }

    // The longest name a player's launcher can create, 209 bytes in UTF-8 (its temporary name beside the file adds
    // 46), is published; the fault test sees one byte more refused.
    void longestNamePublishes()
    {
        QTemporaryDir work;
        const QString folder = work.filePath(QStringLiteral("en"));
        // "ş" takes two bytes in UTF-8, so 102 of them and the 5 bytes of "a.mul" make 209. With
        // the 46 of the temporary name that is 255, the usual limit for one file name on Linux.
        const QString name = QString(102, u'ş') + QStringLiteral("a.mul");
        QCOMPARE(name.toUtf8().size(), 209);
        // Without a tiledata.mul at the top of the folder the run would be refused before the long
        // name mattered.
        QVERIFY(write(folder + QStringLiteral("/tiledata.mul"), "t"));
        QVERIFY(write(folder + QStringLiteral("/folder/") + name, "x"));
        const Result result = run(addArguments(QStringLiteral("en"), folder, work.filePath(QStringLiteral("site"))));
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.exitCode, 0);
        // Searching for the raw UTF-8 bytes also requires the manifest to hold the name unescaped.
        QVERIFY(read(work.filePath(QStringLiteral("site/manifests/en.json"))).contains(name.toUtf8()));
    }

    // On a terminal the run shows files and bytes done of the total as it goes.
    void progressOnATerminal()
    {
        int terminal = -1;
        int childSide = -1;
        QCOMPARE(::openpty(&terminal, &childSide, nullptr, nullptr, nullptr), 0);
        // QProcess calls the modifier after connecting its own pipes, so dup2 replaces the error
        // pipe with the terminal. Standard output remains a pipe, and result.errors stays empty
        // because the text goes to the terminal.
        const Result result = run(addArguments(QStringLiteral("tr"), data(QStringLiteral("tr")),
                                               m_work.filePath(QStringLiteral("terminal-site"))),
                                  [childSide] { ::dup2(childSide, STDERR_FILENO); });
        ::close(childSide);
        QCOMPARE(result.exitCode, 0);
        QByteArray shown(65536, Qt::Uninitialized);
        // The child has ended and the test's own copy of childSide is closed, so if nothing was
        // printed this read fails instead of waiting, and size is not positive.
        const ssize_t size = ::read(terminal, shown.data(), size_t(shown.size()));
        ::close(terminal);
        QVERIFY(size > 0);
        // Cuts off the part of the buffer that was never filled, which would otherwise be searched
        // and printed as well.
        shown.truncate(size);
        // The six files add up to 4693733 bytes; divided by 1048576 that is 4.476, shown as 4.5
        // MiB. The lengths do not depend on the locale, so "en" would show the same total.
        QVERIFY2(shown.contains("/6 files, ") && shown.contains(" of 4.5 MiB") && shown.contains('\r'),
                 shown.constData());
    }
};

QTEST_GUILESS_MAIN(TestPublishAdd)
#include "tst_publishadd.moc"
