#include "AssetFixture.h"
#include "ProcessReads.h"
#include "assets/AssetContent.h"
#include "assets/AssetReader.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/Sha256.h"
#include "support/FileSystemError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace AssetFixture;

namespace {

// System is needed beside Files because descriptors of pipes, sockets and devices are not plain
// files. The listing may hold a descriptor of its own, so only the difference between two counts
// is meaningful.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

using Reading = AssetContent::Reading;

// Serves bytes from memory and records every read, so that tests see what verification asked for.
class RecordingReader : public AssetReader
{
public:
    // A negative failAt means no read fails, and a largestRead below 1 means reads are not capped.
    explicit RecordingReader(QByteArray bytes, qint64 failAt = -1, qint64 largestRead = -1)
        : m_bytes(std::move(bytes)), m_failAt(failAt), m_largestRead(largestRead)
    {
    }

    qint64 read(char *buffer, qint64 size) override
    {
        requests.append(size);
        if (m_failAt >= 0 && m_position >= m_failAt)
            throw FileSystemError(FileSystemError::Operation::Read, QStringLiteral("memory"), 5);
        qint64 count = std::min(size, m_bytes.size() - m_position);
        if (m_largestRead > 0)
            count = std::min(count, m_largestRead);
        memcpy(buffer, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        const auto start = quintptr(buffer);
        filled.insert(start, std::max(filled.value(start), quintptr(size)));
        return count;
    }

    // The bytes of memory the reads wrote into, buffers read into again counted once.
    qint64 memoryFilled() const
    {
        qint64 total = 0;
        quintptr covered = 0;
        for (auto range = filled.cbegin(); range != filled.cend(); ++range) {
            const quintptr end = range.key() + range.value();
            if (end > covered) {
                total += qint64(end - std::max(range.key(), covered));
                covered = end;
            }
        }
        return total;
    }

    qint64 position() const { return m_position; }
    QList<qint64> requests;
    // Start address of every buffer a read wrote into, and the most that one read there asked for.
    QMap<quintptr, quintptr> filled;

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
    qint64 m_failAt;
    qint64 m_largestRead;
};

} // namespace

class TestAssetVerification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void symbolicLinkIsNotFollowed();
    void linkSwappedInAfterTheCheckIsNotFollowed();
    void failures_data();
    void failures();
    void stopsAtFirstDifferingChunk();
    void readsAtMostOneChunkPastADifference_data();
    void readsAtMostOneChunkPastADifference();
    void readsIntoOneChunkAndTheReadInProgress_data();
    void readsIntoOneChunkAndTheReadInProgress();
    void sizeChangeAfterAttributes_data();
    void sizeChangeAfterAttributes();
    void chunkSizeBelowOneByte();
    void readsAskForMissingBytes();
    void readFailuresPropagate_data();
    void readFailuresPropagate();
    void readFailureBehindADifferenceIsNeverSeen_data();
    void readFailureBehindADifferenceIsNeverSeen();

private:
    QTemporaryDir m_dir;
};

void TestAssetVerification::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestAssetVerification::answers_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<DesktopAsset>("asset");
    QTest::addColumn<bool>("expected");

    // 2,097,153 bytes: chunks of 1 MiB, 1 MiB and 1 byte.
    const QByteArray three = content(2 * mib + 1);
    // 5,000,000 bytes make four chunks of 1,048,576 and a last one of 805,696.
    const QByteArray five = content(5000000, 7);
    const DesktopAsset threeWithSha = describe(three, true, true);

    QTest::newRow("required with sha256") << three << threeWithSha << true;
    QTest::newRow("required without sha256") << three << describe(three, true, false) << true;
    QTest::newRow("five chunks with sha256") << five << describe(five, true, true) << true;
    QTest::newRow("one chunk with sha256") << content(1000) << describe(content(1000), true, true) << true;
    QTest::newRow("optional") << five << describe(five, false, true) << true;
    // The bytes are right, yet the answer has to be false, because an optional entry without a
    // sha256 is not accepted.
    QTest::newRow("optional without sha256") << five << describe(five, false, false) << false;
    QTest::newRow("empty, no chunks") << QByteArray() << describe({}, true, false) << true;
    QTest::newRow("empty, sha256 of nothing") << QByteArray() << describe({}, true, true) << true;

    DesktopAsset upper = threeWithSha;
    for (QString &chunk : upper.chunkHashes)
        chunk = chunk.toUpper();
    upper.sha256 = upper.sha256->toUpper();
    QTest::newRow("upper-case digests") << three << upper << true;
    DesktopAsset upperOptional = describe(five, false, true);
    upperOptional.sha256 = upperOptional.sha256->toUpper();
    QTest::newRow("upper-case optional") << five << upperOptional << true;

    QTest::newRow("one byte longer") << three + 'x' << threeWithSha << false;
    QTest::newRow("one byte shorter") << three.left(three.size() - 1) << threeWithSha << false;
    QByteArray changed = three;
    // Index 2 MiB is the sole byte of the third chunk. Flipping one bit keeps the length, so only
    // the digests can tell the difference.
    changed[2 * mib] = char(changed[2 * mib] ^ 1);
    QTest::newRow("byte changed in third chunk") << changed << threeWithSha << false;
    DesktopAsset wrongWhole = threeWithSha;
    wrongWhole.sha256 = digest("other");
    QTest::newRow("chunks right, sha256 wrong") << three << wrongWhole << false;
    // One chunk covers the same bytes as the whole file, but a matching chunk digest must not
    // replace the sha256 check.
    DesktopAsset wrongSmallWhole = describe(content(1000), true, true);
    wrongSmallWhole.sha256 = digest("other");
    QTest::newRow("one chunk right, sha256 wrong") << content(1000) << wrongSmallWhole << false;
    DesktopAsset wrongOptional = describe(five, false, true);
    wrongOptional.sha256 = digest("other");
    QTest::newRow("optional, sha256 wrong") << five << wrongOptional << false;
    DesktopAsset emptyWrongWhole = describe({}, true, false);
    emptyWrongWhole.sha256 = digest("other");
    QTest::newRow("empty, sha256 of something") << QByteArray() << emptyWrongWhole << false;
    // Length 0 may come with no chunks, as above, or with one chunk digest of zero bytes; both are
    // accepted.
    QTest::newRow("empty with one chunk of nothing")
        << QByteArray() << DesktopAsset({}, {}, 0, {digest({})}, true, std::nullopt) << true;
}

void TestAssetVerification::answers()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(DesktopAsset, asset);
    QFETCH(bool, expected);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(write(path, onDisk));
    // Counted after the file is written, so a change up to the second count comes from matches.
    // True and false answers both have to close what they opened.
    const int descriptors = openDescriptors();
    QCOMPARE(DesktopAssetDownloader::matches(path, asset, mib), expected);
    QCOMPARE(openDescriptors(), descriptors);
}

void TestAssetVerification::symbolicLinkIsNotFollowed()
{
    const QByteArray bytes = content(3000);
    const DesktopAsset asset = describe(bytes, true, true);
    const QString target = m_dir.filePath(QStringLiteral("target.mul"));
    const QString link = m_dir.filePath(QStringLiteral("link.mul"));
    QVERIFY(write(target, bytes));
    QVERIFY(QFile::link(target, link));
    QVERIFY(DesktopAssetDownloader::matches(target, asset, mib));
    QVERIFY(!DesktopAssetDownloader::matches(link, asset, mib));
}

// The name flips between a regular file of the right length (but other bytes) and a link to the right file,
// each flip one atomic rename, while matches runs again and again. Were the file checked by name and then
// opened through the link, some answer would be true; judging what was opened, none ever is.
void TestAssetVerification::linkSwappedInAfterTheCheckIsNotFollowed()
{
    const QByteArray bytes = content(4096);
    const DesktopAsset asset = describe(bytes, true, true);
    const QByteArray target = QFile::encodeName(m_dir.filePath(QStringLiteral("swap-target.mul")));
    const QByteArray decoy = QFile::encodeName(m_dir.filePath(QStringLiteral("swap-decoy.mul")));
    const QByteArray staged = QFile::encodeName(m_dir.filePath(QStringLiteral("swap-staged")));
    const QString location = m_dir.filePath(QStringLiteral("swap.mul"));
    const QByteArray name = QFile::encodeName(location);
    QVERIFY(write(QFile::decodeName(target), bytes));
    QVERIFY(write(QFile::decodeName(decoy), content(4096, 7)));

    std::atomic<bool> done = false;
    std::atomic<int> flips = 0;
    std::thread swapper([&] {
        while (!done) {
            ::unlink(staged.constData());
            if (::link(decoy.constData(), staged.constData()) == 0)
                ::rename(staged.constData(), name.constData());
            if (::symlink(target.constData(), staged.constData()) == 0)
                ::rename(staged.constData(), name.constData());
            ++flips;
        }
    });
    int matched = 0;
    int failed = 0;
    // On past the first 20000 answers until the swapper has had its turns too: on a loaded machine it may get a
    // processor late.
    QElapsedTimer running;
    running.start();
    for (int i = 0; i < 20000 || (flips <= 1000 && running.elapsed() < 5000); ++i) {
        try {
            matched += DesktopAssetDownloader::matches(location, asset, mib);
        } catch (const FileSystemError &) {
            ++failed;
        }
    }
    done = true;
    swapper.join();
    QVERIFY(flips > 100);
    QCOMPARE(matched, 0);
    QCOMPARE(failed, 0);
}

void TestAssetVerification::failures_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<std::optional<FileSystemError::Operation>>("failure");

    const std::optional<FileSystemError::Operation> none;
    const auto open = std::make_optional(FileSystemError::Operation::Open);
    const auto read = std::make_optional(FileSystemError::Operation::Read);
    QTest::newRow("nothing there") << m_dir.filePath(QStringLiteral("missing")) << qint64(0) << none;
    QTest::newRow("below a missing directory") << m_dir.filePath(QStringLiteral("none/x")) << qint64(0) << none;
    QTest::newRow("directory") << m_dir.path() << qint64(0) << none;
    // Reading /dev/null yields no bytes, just what an entry of length 0 without chunks describes,
    // so false has to come from the kind of file.
    QTest::newRow("device") << QStringLiteral("/dev/null") << qint64(0) << none;
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    // A blocking open of a FIFO for reading waits for a writer, and there is none here, so code
    // that simply opened it would hang the test.
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        qFatal("cannot make a FIFO");
    QTest::newRow("FIFO") << fifo << qint64(0) << none;
    // Regular files of size 0 that even root cannot open for reading, or cannot read: a write-only
    // kernel setting refuses the open, and reading the process's own memory at address 0 fails. With
    // another length they answer false untouched, since the size is compared before the file is opened.
    QTest::newRow("cannot be opened") << QStringLiteral("/proc/sys/vm/drop_caches") << qint64(0) << open;
    QTest::newRow("read fails") << QStringLiteral("/proc/self/mem") << qint64(0) << read;
    QTest::newRow("cannot be opened, other size") << QStringLiteral("/proc/sys/vm/drop_caches") << qint64(1) << none;
    QTest::newRow("read fails, other size") << QStringLiteral("/proc/self/mem") << qint64(1) << none;
}

void TestAssetVerification::failures()
{
    QFETCH(QString, location);
    QFETCH(qint64, length);
    QFETCH(std::optional<FileSystemError::Operation>, failure);
    struct stat attributes = {};
    // The /proc rows make sense only where the kernel offers these entries as regular files of
    // size 0. lstat judges the name itself, without following a link.
    if (location.startsWith(QLatin1String("/proc/")) &&
        (::lstat(QFile::encodeName(location).constData(), &attributes) != 0 || !S_ISREG(attributes.st_mode) ||
         attributes.st_size != 0))
        QSKIP("this system has no such regular file of size 0");
    const DesktopAsset asset({}, {}, length, length == 0 ? QStringList() : QStringList(QString(64, u'0')), true,
                             std::nullopt);
    const int descriptors = openDescriptors();
    try {
        const bool matched = DesktopAssetDownloader::matches(location, asset, mib);
        QVERIFY2(!failure, "answered instead of failing");
        QVERIFY(!matched);
    } catch (const FileSystemError &error) {
        QVERIFY2(failure, qPrintable(error.description()));
        QCOMPARE(error.operation(), *failure);
        QVERIFY(error.description().contains(location));
    }
    QCOMPARE(openDescriptors(), descriptors);
}

void TestAssetVerification::stopsAtFirstDifferingChunk()
{
    QByteArray bytes = content(6 * mib);
    const DesktopAsset asset = describe(bytes, true, true);
    // The entry was described before this change, so chunks 1 and 2 still match and chunk 3, from
    // 2 MiB to 3 MiB, does not.
    bytes[2 * mib + 100] = char(bytes[2 * mib + 100] ^ 0x40);
    RecordingReader reader(bytes);
    QVERIFY(!AssetContent::matches(reader, asset, mib));
    // Three chunks of 1 MiB were read; going on to the end would leave the position at 6 MiB.
    QCOMPARE(reader.position(), 3 * mib);
}

// Files at rest are read one chunk ahead of the hashing: a difference stops the reading with at most the chunk after
// it (or the byte after the last chunk) read as well. The reads are the kernel's count for this process.
void TestAssetVerification::readsAtMostOneChunkPastADifference_data()
{
    QTest::addColumn<qint64>("changedChunk");
    QTest::addColumn<bool>("withSha256");
    // Seven chunks, the last one of 1,000 bytes.
    for (const bool withSha256 : {true, false}) {
        const char *whole = withSha256 ? ", with sha256" : "";
        QTest::addRow("first chunk%s", whole) << qint64(0) << withSha256;
        QTest::addRow("middle chunk%s", whole) << qint64(3) << withSha256;
        QTest::addRow("last chunk%s", whole) << qint64(6) << withSha256;
    }
}

void TestAssetVerification::readsAtMostOneChunkPastADifference()
{
    QFETCH(qint64, changedChunk);
    QFETCH(bool, withSha256);
    const qint64 length = 6 * mib + 1000;
    QByteArray bytes = content(length, 3);
    const DesktopAsset asset = describe(bytes, true, withSha256);
    const qint64 changed = changedChunk * mib + 500;
    bytes[changed] = char(bytes[changed] ^ 0x10);
    const QString path = m_dir.filePath(QStringLiteral("one-ahead.mul"));
    QVERIFY(write(path, bytes));
    if (bytesRead() < 0)
        QSKIP("this system does not count the reads of a process");

    // The first digest of the process loads OpenSSL, which reads its configuration files: done before counting.
    Sha256::hexDigest(QByteArrayView());
    const qint64 before = bytesRead();
    QVERIFY(!DesktopAssetDownloader::matches(path, asset, mib));
    // Reading /proc/self/io is counted too: a few hundred bytes.
    const qint64 read = bytesRead() - before;
    const qint64 slack = 4096;
    QVERIFY2(read >= std::min(length, (changedChunk + 1) * mib), qPrintable(QString::number(read)));
    QVERIFY2(read <= std::min(length + 1, (changedChunk + 2) * mib) + slack, qPrintable(QString::number(read)));
}

// However far ahead reading runs, it fills no more memory than one chunk and the read in progress.
void TestAssetVerification::readsIntoOneChunkAndTheReadInProgress_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("withSha256");
    QTest::addColumn<Reading>("reading");
    for (const Reading reading : {Reading::InTurn, Reading::Ahead}) {
        const char *when = reading == Reading::Ahead ? "ahead" : "in turn";
        QTest::addRow("required with sha256, %s", when) << true << true << reading;
        QTest::addRow("required, %s", when) << true << false << reading;
        QTest::addRow("optional, %s", when) << false << true << reading;
    }
}

void TestAssetVerification::readsIntoOneChunkAndTheReadInProgress()
{
    QFETCH(bool, required);
    QFETCH(bool, withSha256);
    QFETCH(Reading, reading);
    const QByteArray bytes = content(12 * mib + 7, 5);
    RecordingReader reader(bytes);
    QVERIFY(AssetContent::matches(reader, describe(bytes, required, withSha256), mib, reading));
    QCOMPARE(reader.position(), bytes.size());
    // The byte after the last chunk may have a buffer of its own.
    QVERIFY2(reader.memoryFilled() <= 2 * mib + 1, qPrintable(QString::number(reader.memoryFilled())));
}

void TestAssetVerification::sizeChangeAfterAttributes_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<bool>("withSha256");
    const QByteArray bytes = content(2 * mib + 1);
    QTest::newRow("grown") << bytes + 'x' << false;
    QTest::newRow("grown, with sha256") << bytes + 'x' << true;
    // Two chunks match and the read for the third gets 0 bytes. In the row below, chunk 2 gets 5
    // bytes and then 0, so a loop that fills a chunk has to stop at the end of the data.
    QTest::newRow("shrunk in the last chunk") << bytes.left(2 * mib) << false;
    QTest::newRow("shrunk in a middle chunk") << bytes.left(mib + 5) << true;
}

void TestAssetVerification::sizeChangeAfterAttributes()
{
    QFETCH(QByteArray, served);
    QFETCH(bool, withSha256);
    RecordingReader reader(served);
    QVERIFY(!AssetContent::matches(reader, describe(content(2 * mib + 1), true, withSha256), mib));
}

void TestAssetVerification::chunkSizeBelowOneByte()
{
    const QByteArray bytes = content(10);
    for (const qint64 chunkSize : {qint64(0), qint64(-1)}) {
        RecordingReader reader(bytes);
        // Nothing may be read for a required or an optional entry. One reader serves both calls,
        // so a read by either would show in requests.
        QVERIFY(!AssetContent::matches(reader, describe(bytes, true, true), chunkSize));
        QVERIFY(!AssetContent::matches(reader, describe(bytes, false, true), chunkSize));
        QVERIFY(reader.requests.isEmpty());
    }
}

void TestAssetVerification::readsAskForMissingBytes()
{
    const QByteArray bytes = content(mib + 10);
    RecordingReader reader(bytes, -1, 300000);
    QVERIFY(AssetContent::matches(reader, describe(bytes, true, true), mib));
    // Chunk 1 in reads of at most 300000 bytes, each asking for what is missing; then chunk 2; then the
    // one-byte read that finds the end.
    const QList<qint64> expected = {mib, mib - 300000, mib - 600000, mib - 900000, 10, 1};
    // The fourth request, 148,576 bytes, is below the cap and completes chunk 1. The last asks for
    // 1 byte and gets 0, which confirms that the file ends where the entry does.
    QCOMPARE(reader.requests, expected);
}

void TestAssetVerification::readFailuresPropagate_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("withSha256");
    QTest::addColumn<qint64>("failAt");
    QTest::addColumn<Reading>("reading");
    for (const Reading reading : {Reading::InTurn, Reading::Ahead}) {
        // Ahead, each of these reads runs on the reading thread while the chunk before it is hashed.
        const char *when = reading == Reading::Ahead ? ", ahead" : "";
        QTest::addRow("first chunk%s", when) << true << true << qint64(0) << reading;
        QTest::addRow("third chunk%s", when) << true << true << 2 * mib << reading;
        QTest::addRow("third chunk, no sha256%s", when) << true << false << 2 * mib << reading;
        QTest::addRow("extra byte%s", when) << true << true << 3 * mib << reading;
        QTest::addRow("optional%s", when) << false << true << mib << reading;
    }
}

void TestAssetVerification::readFailuresPropagate()
{
    QFETCH(bool, required);
    QFETCH(bool, withSha256);
    QFETCH(qint64, failAt);
    QFETCH(Reading, reading);
    const QByteArray bytes = content(3 * mib);
    RecordingReader reader(bytes, failAt);
    try {
        AssetContent::matches(reader, describe(bytes, required, withSha256), mib, reading);
        QFAIL("answered instead of failing");
    } catch (const FileSystemError &error) {
        // The reader's own error, whichever thread met it.
        QCOMPARE(error.operation(), FileSystemError::Operation::Read);
        QCOMPARE(error.systemError(), 5);
        QVERIFY(error.description().contains(QLatin1String("memory")));
    }
    QCOMPARE(reader.position(), failAt);
}

// A chunk that differs is the answer: a failing read of the chunk after it, read ahead meanwhile, is dropped.
void TestAssetVerification::readFailureBehindADifferenceIsNeverSeen_data()
{
    QTest::addColumn<Reading>("reading");
    QTest::newRow("in turn") << Reading::InTurn;
    QTest::newRow("ahead") << Reading::Ahead;
}

void TestAssetVerification::readFailureBehindADifferenceIsNeverSeen()
{
    QFETCH(Reading, reading);
    QByteArray bytes = content(4 * mib);
    const DesktopAsset asset = describe(bytes, true, true);
    bytes[mib + 9] = char(bytes[mib + 9] ^ 1);
    RecordingReader reader(bytes, 2 * mib);
    QVERIFY(!AssetContent::matches(reader, asset, mib, reading));
}

QTEST_GUILESS_MAIN(TestAssetVerification)
#include "tst_assetverification.moc"
