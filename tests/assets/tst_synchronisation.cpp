/*
 * Runs whole passes of DesktopAssetDownloader::prepare against a scripted content host and checks
 * what is left on disk, which requests were made and which progress texts came. A test builds
 * entries with describe, usually writes some files beforehand, loads the host with serve, answer
 * or setScript, and then calls prepare, which starts the pass on the "tr" folder. Disk state lives
 * under m_root and the texts of the latest pass in m_progress. The host has to be loaded before
 * prepare, since the pass fetches while prepare waits. Failure cases also check that old files
 * survive and that no temporary file is left.
 */
#include "AssetFixture.h"
#include "TaskRunner.h"
#include "TestNetworkCase.h"
#include "assets/DesktopAssetDownloader.h"
#include "support/DiskSpaceError.h"
#include "support/FileSystemError.h"
#include "support/FileWriteError.h"
#include "support/NetworkError.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

using namespace AssetFixture;
using Kind = NetworkError::Kind;

namespace {

// How the fifth entry of the failure table is broken.
enum class Fault {
    DuplicatePath, // its path repeats the second's in another letter case
    UnsafePath,
    ForeignAddress,
    ServerError, // the content host answers 500
    Redirect,
    LongerBody, // 200 with far more bytes than the entry's length
    ShorterBody,
    WrongContent,   // 200 with the right length and other bytes
    TargetIsFolder, // the rename cannot replace a non-empty folder
    ParentIsFile,   // its folder cannot be created where a file stands
};

QString objectOf(const DesktopAsset &asset)
{
    return QUrl(asset.url).path();
}

// Identifies the file itself rather than its content: a copy or rename over the path brings
// another inode even when the bytes are equal. lstat does not follow a link, so a link would
// report its own inode. A failed call gives 0.
ino_t inode(const QString &location)
{
    struct stat attributes = {};
    return ::lstat(QFile::encodeName(location).constData(), &attributes) == 0 ? attributes.st_ino : 0;
}

} // namespace

// Lets QTest store a Fault in a data column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Fault)

class TestSynchronisation : public TestNetworkCase
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    // The progress texts of the latest pass only, in the order they arrived; prepare empties the
    // list before it starts.
    QStringList m_progress;

    QString language(const char *code) const
    {
        return m_root->filePath(QStringLiteral("Assets/") + QLatin1String(code));
    }
    QString target(const QString &path) const { return language("tr") + QLatin1Char('/') + path; }

    // A pass for "tr" with en and ru as reuse sources, as a game start runs it.
    TaskRunner::Outcome<QString> prepare(const DesktopAssetManifest &manifest, std::stop_token token = {},
                                         const QString &localDirectory = {}, FreeSpace freeSpace = {})
    {
        m_progress.clear();
        // A failed QCOMPARE returns from this lambda alone: the test is marked as failed, the text
        // is not appended and the pass goes on.
        const auto progress = [this](const QString &text) {
            // Always on the calling thread, which the pass never blocks.
            QCOMPARE(QThread::currentThread(), thread());
            m_progress.append(text);
        };
        return TaskRunner::run(DesktopAssetDownloader::prepare(
            manifest, QStringLiteral("cdn.morvane.test"), language("tr"), localDirectory,
            {language("en"), language("ru")}, progress, std::nullopt, std::move(token), {}, std::move(freeSpace)));
    }

    // The texts expected when the pass has reported exactly these entries. The total is separate
    // because a pass that ends early still counts the whole data set: the first two of five
    // entries give "1/5 · tiledata.mul" and "2/5 · a.mul".
    static QStringList progressTexts(const QList<DesktopAsset> &entries, qsizetype total)
    {
        QStringList texts;
        for (qsizetype i = 0; i < entries.size(); ++i)
            texts.append(QStringLiteral("%1/%2 · ").arg(i + 1).arg(total) + entries[i].path);
        return texts;
    }

    // Compares the file with the entry's description instead of merely checking that it exists, so
    // an old file left at the path does not count.
    static bool inPlace(const QString &directory, const DesktopAsset &asset)
    {
        return DesktopAssetDownloader::matches(directory + QLatin1Char('/') + asset.path, asset, mib);
    }

    // Keeps the order of the recorded requests, and callers compare whole lists. A fetch too many,
    // a missing one and a changed order therefore all fail the comparison.
    QStringList requestedTargets()
    {
        QStringList targets;
        for (const RecordedRequest &request : cdn().requests())
            targets.append(QString::fromLatin1(request.target));
        return targets;
    }

    // Assigning a new folder deletes the previous one with its contents. Tests such as
    // refusedManifestTouchesNothing need this, as they expect the "tr" folder not to exist until a
    // pass creates it.
    void initNetworkTest() override { m_root = std::make_unique<QTemporaryDir>(); }

private slots:
    void refusedManifestTouchesNothing()
    {
        DesktopAssetManifest manifest = manifestOf({describe(QStringLiteral("tiledata.mul"), content(10, 1))});
        // The single entry is an ordinary one, so the refusal can only come from this chunk size.
        // It has to come before any work: no progress text, and not even the language folder is
        // created.
        manifest.chunkSize = 4096;
        const auto outcome = prepare(manifest);
        QCOMPARE(outcome.errorAs<NetworkError>()->kind(), Kind::CannotParseResponse);
        QVERIFY(m_progress.isEmpty());
        QVERIFY(!QFileInfo::exists(language("tr")));
    }

    void freshPassThenUnchangedPass()
    {
        // The three entries cover a file of more than two mebibytes, a small one in a subfolder
        // the pass must create, and an empty one. Only the first two bodies are served, as the
        // empty file needs no request.
        const QByteArray tileData = content(2 * mib + 17, 1);
        const QByteArray theme = content(5000, 2);
        const QList<DesktopAsset> selected = {
            describe(QStringLiteral("tiledata.mul"), tileData),
            describe(QStringLiteral("Music/theme.mp3"), theme, false),
            describe(QStringLiteral("data/empty.mul"), QByteArray()),
        };
        // Not part of the data set: optional without a digest, so neither its path nor its address counts.
        DesktopAsset ignored(QStringLiteral("../outside.mp3"), QStringLiteral("https://elsewhere.test/x"), 3, {}, false,
                             std::nullopt);
        // The ignored entry stands between counted ones, so the numbering has to skip it: the
        // texts run 1/3, 2/3, 3/3 and not up to 4.
        const DesktopAssetManifest manifest = manifestOf({selected[0], ignored, selected[1], selected[2]});
        serve(cdn(), {tileData, theme});

        auto outcome = prepare(manifest);
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, language("tr"));
        QCOMPARE(m_progress, progressTexts(selected, 3));
        for (const DesktopAsset &asset : selected)
            QVERIFY2(inPlace(language("tr"), asset), qPrintable(asset.path));
        // The empty file never reached the network.
        QCOMPARE(requestedTargets(), QStringList({objectOf(selected[0]), objectOf(selected[1])}));
        QVERIFY(temporaryFiles(m_root->path()).isEmpty());
        QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("Assets/outside.mp3"))));

        // Again, with the same files also in a reuse source: nothing is fetched, copied or renamed.
        for (const DesktopAsset &asset : selected)
            QVERIFY(write(language("en") + QLatin1Char('/') + asset.path, read(target(asset.path))));
        // Equal content would not show that a file was left alone, because a copy from "en" has
        // the same bytes. The inodes are noted before the second pass and must be the same after
        // it.
        QList<ino_t> inodes;
        for (const DesktopAsset &asset : selected)
            inodes.append(inode(target(asset.path)));
        // Drops what the first pass requested, so that the empty list expected below speaks for
        // the second pass alone.
        cdn().reset();
        outcome = prepare(manifest);
        QVERIFY(outcome.succeeded());
        QCOMPARE(m_progress, progressTexts(selected, 3));
        QVERIFY(cdn().requests().isEmpty());
        for (qsizetype i = 0; i < selected.size(); ++i)
            QCOMPARE(inode(target(selected[i].path)), inodes[i]);
    }

    // Every object of a pass comes over one connection: one tunnel through the proxy, one TLS handshake.
    void objectsOfAPassShareOneTunnel()
    {
        QList<DesktopAsset> selected;
        QList<QByteArray> objects;
        for (int i = 0; i < 12; ++i) {
            // Lengths from 20000 to 20011 make every body different, so no two entries share an
            // object and twelve requests are expected.
            objects.append(content(20000 + i, char(i)));
            selected.append(
                describe(i == 0 ? QStringLiteral("tiledata.mul") : QStringLiteral("d/f%1.mul").arg(i), objects.last()));
        }
        serve(cdn(), objects);
        // Forgets tunnels opened earlier; the single target expected below then means that one
        // connection served all twelve requests.
        network().proxy().clearTargets();
        QVERIFY(prepare(manifestOf(selected)).succeeded());
        QCOMPARE(cdn().requests().size(), selected.size());
        QCOMPARE(network().proxy().targets(), QStringList{QStringLiteral("cdn.morvane.test:443")});
        for (const DesktopAsset &asset : selected)
            QVERIFY2(inPlace(language("tr"), asset), qPrintable(asset.path));
    }

    void reusesOtherLanguagesAndDownloadsTheRest()
    {
        const QByteArray shared1 = content(3 * mib, 1);
        const QByteArray shared2 = content(700, 2);
        // Both versions of cliloc.mul have 900 bytes, so the length cannot tell them apart. Only a
        // check of the content keeps the English file from being taken for the Turkish one.
        const QByteArray english = content(900, 3);
        const QByteArray turkish = content(900, 4);
        const QByteArray linked = content(800, 5);
        const QByteArray local = content(600, 6);
        QVERIFY(write(language("en") + "/tiledata.mul", shared1));
        QVERIFY(write(language("en") + "/gumps/a.mul", shared2));
        QVERIFY(write(language("en") + "/cliloc.mul", english));
        QVERIFY(write(m_root->filePath("elsewhere/b.mul"), linked));
        QVERIFY(QFile::link(m_root->filePath("elsewhere/b.mul"), language("en") + "/b.mul"));
        QVERIFY(write(m_root->filePath("local/c.mul"), local));
        const QList<DesktopAsset> selected = {
            describe(QStringLiteral("tiledata.mul"), shared1), describe(QStringLiteral("gumps/a.mul"), shared2),
            describe(QStringLiteral("cliloc.mul"), turkish),   describe(QStringLiteral("b.mul"), linked),
            describe(QStringLiteral("c.mul"), local),
        };
        // The reusable files are served as well. A pass that overlooked a reuse source would still
        // succeed, and the mistake shows up as an extra entry in requestedTargets().
        serve(cdn(), {shared1, shared2, turkish, linked, local});

        // The local directory, given relative to the working directory, is searched first.
        const QString previous = QDir::currentPath();
        // The working directory belongs to the whole process. It is put back before the outcome is
        // checked, because a failing QVERIFY leaves the function at once and later tests would
        // otherwise run in the changed directory.
        QVERIFY(QDir::setCurrent(m_root->path()));
        const auto outcome = prepare(manifestOf(selected), {}, QStringLiteral("local"));
        QVERIFY(QDir::setCurrent(previous));

        QVERIFY(outcome.succeeded());
        for (const DesktopAsset &asset : selected)
            QVERIFY2(inPlace(language("tr"), asset), qPrintable(asset.path));
        // Only what no other directory held as a regular file with the same content; a link is never reused.
        QCOMPARE(requestedTargets(), QStringList({objectOf(selected[2]), objectOf(selected[3])}));
        QCOMPARE(read(language("en") + "/cliloc.mul"), english);
        QVERIFY(QFileInfo(language("en") + "/b.mul").isSymLink());
    }

    void roomForTheDownloads_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QString>("failure");

        // What the pass still has to fetch below: a.mul and c.mul, 1.5 MiB + 2 MiB.
        const qint64 needed = 3 * mib + mib / 2;
        QTest::newRow("one byte short")
            << QStringLiteral("tr") << needed - 1
            << QStringLiteral("Oyun dosyaları için diskte yeterli yer yok: 3,5 MB gerekiyor, 3,5 MB boş.");
        // One byte less than 3.5 MiB still rounds to 3.5, so the text shows the same size twice
        // although the comparison is exact to the byte.
        QTest::newRow("one byte short, English sizes")
            << QStringLiteral("en") << needed - 1
            << QStringLiteral("Oyun dosyaları için diskte yeterli yer yok: 3.5 MB gerekiyor, 3.5 MB boş.");
        QTest::newRow("far too little, Russian sizes")
            << QStringLiteral("ru") << mib
            << QStringLiteral("Oyun dosyaları için diskte yeterli yer yok: 3,5 МБ gerekiyor, 1,0 МБ boş.");
        QTest::newRow("just enough") << QStringLiteral("tr") << needed << QString();
        QTest::newRow("not known") << QStringLiteral("tr") << qint64(-1) << QString();
    }

    // Before its first download the pass weighs what it still has to fetch, the entries neither in place nor in a
    // reuse source, against the room on the data folder's file system, and ends at once when it does not fit: no
    // byte is fetched and nothing is copied. Sizes are written in the data set's language.
    void roomForTheDownloads()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, available);
        QFETCH(QString, failure);
        const QByteArray tileData = content(4000, 1);
        const QByteArray a = content(mib + mib / 2, 2);
        const QByteArray b = content(3 * mib, 3);
        const QByteArray c = content(2 * mib, 4);
        const QByteArray d = content(5 * mib, 5);
        const QList<DesktopAsset> selected = {
            describe(QStringLiteral("tiledata.mul"), tileData),
            describe(QStringLiteral("a.mul"), a),
            describe(QStringLiteral("in-english/b.mul"), b),
            describe(QStringLiteral("c/c.mul"), c),
            describe(QStringLiteral("d.mul"), d),
        };
        QVERIFY(write(target(QStringLiteral("tiledata.mul")), tileData));
        QVERIFY(write(target(QStringLiteral("d.mul")), d));
        QVERIFY(write(language("en") + QStringLiteral("/in-english/b.mul"), b));
        serve(cdn(), {a, c});
        DesktopAssetManifest manifest = manifestOf(selected);
        // Only the way sizes are written follows this locale: the decimal sign and the unit change
        // between the rows, while the sentence around them stays the same.
        manifest.locale = locale;
        QStringList asked;
        const FreeSpace freeSpace = [&asked, available](const QString &directory) {
            asked.append(directory);
            // The -1 of the "not known" row becomes an empty optional. The pass must then go ahead
            // as if there were room, which is why that row expects no failure text.
            return available < 0 ? std::nullopt : std::optional<qint64>(available);
        };

        const auto outcome = prepare(manifest, {}, {}, freeSpace);
        // Asked once, about the folder of the first file to be fetched.
        QCOMPARE(asked, QStringList{language("tr")});
        if (failure.isEmpty()) {
            QVERIFY(outcome.succeeded());
            for (const DesktopAsset &asset : selected)
                QVERIFY2(inPlace(language("tr"), asset), qPrintable(asset.path));
            QCOMPARE(requestedTargets(), QStringList({objectOf(selected[1]), objectOf(selected[3])}));
            return;
        }
        const auto error = outcome.errorAs<DiskSpaceError>();
        QVERIFY(error);
        QCOMPARE(error->needed(), 3 * mib + mib / 2);
        QCOMPARE(error->available(), available);
        QCOMPARE(error->description(), failure);
        // The check falls at a.mul, the second entry and the first to be fetched, after its
        // progress text was sent. Hence two texts of five, and b.mul, which comes later, is not
        // copied from "en" either.
        QCOMPARE(m_progress, progressTexts(selected.mid(0, 2), 5));
        QVERIFY(cdn().requests().isEmpty());
        QVERIFY(!QFileInfo::exists(target(QStringLiteral("a.mul"))));
        QVERIFY(!QFileInfo::exists(target(QStringLiteral("in-english"))));
        QVERIFY(temporaryFiles(m_root->path()).isEmpty());
    }

    // The rows with reported set to false are refused for what the manifest says about the entry,
    // before its progress text. The others fail during the download or while the file is put in
    // its place, after the text.
    void failureKeepsEarlierEntriesAndTheOldFile_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("reported"); // whether the fifth entry got its progress text
        QTest::addColumn<int>("kind");      // NetworkError kind; -1: the rename's write error; -2: file system
        QTest::newRow("duplicate path") << Fault::DuplicatePath << false << int(Kind::CannotParseResponse);
        QTest::newRow("unsafe path") << Fault::UnsafePath << false << int(Kind::BadUrl);
        QTest::newRow("foreign address") << Fault::ForeignAddress << false << int(Kind::BadUrl);
        QTest::newRow("server error") << Fault::ServerError << true << int(Kind::BadServerResponse);
        QTest::newRow("redirect") << Fault::Redirect << true << int(Kind::Cancelled);
        QTest::newRow("longer body") << Fault::LongerBody << true << int(Kind::CannotDecodeContent);
        QTest::newRow("shorter body") << Fault::ShorterBody << true << int(Kind::CannotDecodeContent);
        QTest::newRow("wrong content") << Fault::WrongContent << true << int(Kind::CannotDecodeContent);
        QTest::newRow("target is a folder") << Fault::TargetIsFolder << true << -1;
        QTest::newRow("parent is a file") << Fault::ParentIsFile << true << -2;
    }

    void failureKeepsEarlierEntriesAndTheOldFile()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, reported);
        QFETCH(int, kind);

        QList<QByteArray> objects;
        QList<DesktopAsset> selected;
        const QStringList paths = {"tiledata.mul", "a/one.mul", "a/two.mul", "b/three.mul", "b/four.mul", "c.mul"};
        for (qsizetype i = 0; i < paths.size(); ++i) {
            objects.append(content(1000 + i, char(i)));
            selected.append(describe(paths[i], objects[i]));
            // Every path starts with an old file that names it, so afterwards each one shows
            // whether it was replaced (the first four) or left alone (the last two).
            QVERIFY(write(target(paths[i]), "old " + paths[i].toUtf8()));
        }
        serve(cdn(), objects);
        // A reference into the list, so changes made in the switch reach the manifest built later.
        // The paths list keeps the original name b/four.mul, where the old file is looked for
        // afterwards.
        DesktopAsset &fifth = selected[4];
        const QByteArray fifthTarget = objectTarget(objects[4]);
        constexpr qint64 longBody = 64 * mib;
        ScriptedAnswer answer;
        switch (fault) {
        case Fault::DuplicatePath:
            fifth.path = QStringLiteral("A/ONE.MUL");
            break;
        case Fault::UnsafePath:
            // The first ".." leaves b and the second leaves the language folder, so the path would
            // end beside "tr" instead of inside it.
            fifth.path = QStringLiteral("b/../../four.mul");
            break;
        case Fault::ForeignAddress:
            fifth.url = QStringLiteral("https://platform.morvane.test") + QString::fromLatin1(fifthTarget);
            break;
        case Fault::ServerError:
            answer.status = 500;
            cdn().answer(fifthTarget, answer);
            break;
        case Fault::Redirect:
            // The new address is on the same host, so the redirect is refused for being one and
            // not for where it leads. A check below makes sure the address was never requested.
            cdn().answer(fifthTarget, ScriptedAnswer::redirect(302, "https://cdn.morvane.test/objects/moved"));
            break;
        case Fault::LongerBody:
            answer.generatedBodySize = longBody;
            cdn().answer(fifthTarget, answer);
            break;
        case Fault::ShorterBody:
            // The fifth object has 1004 bytes, so this body has 1003 and ends one byte early.
            answer.body = objects[4].chopped(1);
            cdn().answer(fifthTarget, answer);
            break;
        case Fault::WrongContent:
            // The fourth object has only 1003 bytes, so left() returns all of it and the added "x"
            // brings it to the 1004 the entry announces. Only the content is then wrong.
            answer.body = objects[3].left(objects[4].size()) + "x";
            cdn().answer(fifthTarget, answer);
            break;
        case Fault::ParentIsFile:
            // The old c.mul written above is still a regular file here, because the sixth entry,
            // which would replace it, comes after this one.
            fifth.path = QStringLiteral("c.mul/four.mul");
            break;
        case Fault::TargetIsFolder:
            QVERIFY(QFile::remove(target(paths[4])));
            // The file inside gets the same text as the removed one, so a single comparison below
            // covers this case too. It also keeps the folder from being empty, which a rename
            // could replace.
            QVERIFY(write(target(paths[4]) + "/inside", "old b/four.mul"));
            break;
        }

        const auto outcome = prepare(manifestOf(selected));
        QVERIFY(outcome.finished);
        if (kind == -1) {
            QVERIFY(outcome.errorAs<FileWriteError>());
        } else if (kind == -2) {
            QVERIFY(outcome.errorAs<FileSystemError>());
        } else {
            const auto error = outcome.errorAs<NetworkError>();
            QVERIFY(error);
            QCOMPARE(int(error->kind()), kind);
        }
        QCOMPARE(m_progress, progressTexts(selected.first(reported ? 5 : 4), 6));
        // The first four entries are complete even when the fifth is refused for its path or
        // address: the pass judges such an entry when it reaches it and does not undo earlier
        // work.
        for (qsizetype i = 0; i < 4; ++i)
            QVERIFY2(inPlace(language("tr"), selected[i]), qPrintable(paths[i]));
        const QString oldFifth = fault == Fault::TargetIsFolder ? target(paths[4]) + "/inside" : target(paths[4]);
        QCOMPARE(read(oldFifth), QByteArray("old b/four.mul"));
        QCOMPARE(read(target(paths[5])), QByteArray("old c.mul"));
        QVERIFY(temporaryFiles(m_root->path()).isEmpty());
        QVERIFY(!requestedTargets().contains(QStringLiteral("/objects/moved")));
        QVERIFY(!requestedTargets().contains(QString::fromLatin1(objectTarget(objects[5]))));
        // The download stopped soon after the entry's length instead of taking the whole body.
        QVERIFY(cdn().bodyBytesSent() < longBody);
    }

    void replacedFileStaysReadableUntilTheRename()
    {
        const QByteArray fresh = content(2 * mib, 1);
        // Same length as the fresh content, so the pass can tell only from the bytes that this
        // file has to be replaced.
        const QByteArray stale = content(2 * mib, 9);
        QVERIFY(write(target("tiledata.mul"), stale));
        // Opened before the pass, so the handle stays with the old file whatever later stands at
        // the path. Nothing is read through it until the end.
        QFile held(target("tiledata.mul"));
        QVERIFY(held.open(QIODevice::ReadOnly));
        // While the new bytes are on their way, the old file is still whole at its path.
        QByteArray seenDuringDownload;
        // Runs when the request arrives, before any byte of the answer is sent. Had no request
        // come, seenDuringDownload would stay empty and the comparison with the stale content
        // would fail.
        cdn().setScript([&](const RecordedRequest &) {
            seenDuringDownload = read(target("tiledata.mul"));
            ScriptedAnswer answer;
            answer.body = fresh;
            return answer;
        });

        QVERIFY(prepare(manifestOf({describe(QStringLiteral("tiledata.mul"), fresh)})).succeeded());
        QCOMPARE(seenDuringDownload, stale);
        QCOMPARE(read(target("tiledata.mul")), fresh);
        // Replaced by a rename, not rewritten: whoever had the old file open still reads it unchanged.
        QCOMPARE(held.readAll(), stale);
    }

    void staleTemporaryFileDoesNotDisturbAPass()
    {
        const QByteArray tileData = content(4000, 1);
        // Has the form of a temporary file belonging to tiledata.mul. The pass must neither
        // continue from it nor remove it, and has to clean up its own, so this is the only one
        // left at the end.
        const QString stale = target("tiledata.mul.download-0F2D8C41-6B1E-4C53-9A7D-2E6F1B3C5A90");
        QVERIFY(write(stale, "left by a killed pass"));
        serve(cdn(), {tileData});

        QVERIFY(prepare(manifestOf({describe(QStringLiteral("tiledata.mul"), tileData)})).succeeded());
        QCOMPARE(read(target("tiledata.mul")), tileData);
        QCOMPARE(temporaryFiles(m_root->path()), QStringList({stale}));
        QCOMPARE(read(stale), QByteArray("left by a killed pass"));
    }

    void cancellingDuringADownload()
    {
        const QByteArray tileData = content(3 * mib, 1);
        QVERIFY(write(target("tiledata.mul"), "old"));
        ScriptedAnswer stalled;
        stalled.body = tileData;
        // The host sends 1 MiB of the 3 MiB and then nothing more. The download cannot finish
        // before the stop, whatever the speed of the machine.
        stalled.cut = ScriptedAnswer::Cut::Stall;
        stalled.cutAfterBytes = mib;
        cdn().setScript([stalled](const RecordedRequest &) { return stalled; });

        // Stops once the first megabyte is in the temporary file, so the stop lands inside the download.
        std::stop_source stop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [this, &stop] {
            const QStringList files = temporaryFiles(language("tr"));
            if (!files.isEmpty() && QFileInfo(files.first()).size() >= mib)
                stop.request_stop();
        });
        // The timer fires only because prepare lets this thread's event loop run while it waits
        // for the pass.
        poll.start(5);

        const auto outcome =
            prepare(manifestOf({describe(QStringLiteral("tiledata.mul"), tileData)}), stop.get_token());
        // Shows that the stop came from the timer, after the bytes were seen on disk, and that the
        // pass did not end earlier for another reason.
        QVERIFY(stop.stop_requested());
        QCOMPARE(outcome.errorAs<NetworkError>()->kind(), Kind::Cancelled);
        QVERIFY(temporaryFiles(m_root->path()).isEmpty());
        QCOMPARE(read(target("tiledata.mul")), QByteArray("old"));
    }
};

// Supplies a main with a QCoreApplication, enough for timers and networking without a display. The
// moc output is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestSynchronisation)
#include "tst_synchronisation.moc"
