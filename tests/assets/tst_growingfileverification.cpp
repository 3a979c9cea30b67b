#include "AssetFixture.h"
#include "TaskRunner.h"
#include "ThreadCount.h"
#include "assets/GrowingFileVerification.h"
#include "support/FileSystemError.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using AssetFixture::content;
using AssetFixture::describe;
using AssetFixture::mib;

// Writes bytes into a new file at path in pieces from a thread of its own, announcing each size as a download
// does, with short pauses so that the verification catches up with the writer and waits for it.
std::thread writeInPieces(GrowingFileVerification &verification, QString path, QByteArray bytes, qint64 piece)
{
    return std::thread([&verification, path = std::move(path), bytes = std::move(bytes), piece] {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0)
            return;
        for (qint64 offset = 0; offset < bytes.size(); offset += piece) {
            const qint64 size = std::min(piece, bytes.size() - offset);
            if (::write(descriptor, bytes.constData() + offset, size_t(size)) != size)
                break;
            verification.grown(offset + size);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::close(descriptor);
    });
}

} // namespace

class TestGrowingFileVerification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void readsNothingBeyondTheAnnouncedSize();
    void missingFile();
    void abandonedVerificationEnds();
    void leavesTheGlobalPoolFree();

private:
    QTemporaryDir m_dir;
};

void TestGrowingFileVerification::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestGrowingFileVerification::answers_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<DesktopAsset>("asset");
    QTest::addColumn<qint64>("piece");
    QTest::addColumn<bool>("expected");

    const QByteArray three = content(2 * mib + 1, 0);
    const DesktopAsset withSha = describe(three, true, true);
    QTest::newRow("three chunks with sha256") << three << withSha << qint64(300000) << true;
    QTest::newRow("without sha256, one piece") << three << describe(three, true, false) << three.size() << true;
    QTest::newRow("pieces of a chunk") << three << withSha << mib << true;
    QTest::newRow("optional") << three << describe(three, false, true) << qint64(100000) << true;
    QByteArray changed = three;
    changed[mib + 5] = char(changed[mib + 5] ^ 1);
    QTest::newRow("byte changed in second chunk") << changed << withSha << qint64(300000) << false;
    QTest::newRow("writer stopped one byte short") << three.chopped(1) << withSha << qint64(300000) << false;
    QTest::newRow("one byte more than announced") << three + 'x' << withSha << qint64(300000) << false;
    QTest::newRow("optional, one byte more") << three + 'x' << describe(three, false, true) << qint64(300000) << false;
}

void TestGrowingFileVerification::answers()
{
    QFETCH(QByteArray, written);
    QFETCH(DesktopAsset, asset);
    QFETCH(qint64, piece);
    QFETCH(bool, expected);

    // Started before the file exists, as the pass starts it before the download creates its file.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    GrowingFileVerification verification(path, asset, mib);
    std::thread writer = writeInPieces(verification, path, written, piece);
    writer.join();
    const auto outcome = TaskRunner::run(verification.finish());
    QVERIFY(outcome.succeeded());
    QCOMPARE(*outcome.value, expected);
}

// A byte that is on disk but not yet announced may still change: the verification must not have read it.
void TestGrowingFileVerification::readsNothingBeyondTheAnnouncedSize()
{
    const QByteArray bytes = content(2 * mib, 0);
    const QString path = m_dir.filePath(QStringLiteral("ahead.mul"));
    GrowingFileVerification verification(path, describe(bytes, true, true), mib);

    QByteArray early = bytes;
    early[mib + 10] = char(early[mib + 10] ^ 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(file.write(early), early.size());
    // Announced: the first chunk and five bytes of the second, so that the verification is inside a chunk whose
    // rest is already on disk.
    verification.grown(mib + 5);
    // The verification has hashed the first chunk and waits at the announced end, before the changed byte.
    QTRY_VERIFY_WITH_TIMEOUT(verification.waitingForWriter(), 20000);
    QVERIFY(file.seek(mib + 10));
    QCOMPARE(file.write(bytes.mid(mib + 10, 1)), 1);
    verification.grown(2 * mib);
    file.close();

    const auto outcome = TaskRunner::run(verification.finish());
    QVERIFY(outcome.succeeded());
    QVERIFY(*outcome.value);
}

void TestGrowingFileVerification::missingFile()
{
    const QByteArray bytes = content(1000, 0);
    GrowingFileVerification verification(m_dir.filePath(QStringLiteral("never-written.mul")),
                                         describe(bytes, true, false), mib);
    const auto outcome = TaskRunner::run(verification.finish());
    QVERIFY(outcome.finished);
    QVERIFY(outcome.errorAs<FileSystemError>());
}

// A download that fails drops its verification half-way: the waiting reader must end and its thread with it.
void TestGrowingFileVerification::abandonedVerificationEnds()
{
    const QByteArray bytes = content(3 * mib, 0);
    const QString path = m_dir.filePath(QStringLiteral("abandoned.mul"));
    const int threads = threadCount();
    {
        GrowingFileVerification verification(path, describe(bytes, true, true), mib);
        std::thread writer = writeInPieces(verification, path, bytes.left(mib + 1000), 100000);
        writer.join();
        QTest::qWait(100);
    }
    QCOMPARE(threadCount(), threads);
}

// A download may stall for minutes; meanwhile its verification waits, and it must not do so on a thread of Qt's
// global pool, which on a one-processor machine has a single thread that every other user would then wait for.
void TestGrowingFileVerification::leavesTheGlobalPoolFree()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int poolSize = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const auto restore = qScopeGuard([pool, poolSize] { pool->setMaxThreadCount(poolSize); });

    const QByteArray bytes = content(2 * mib, 0);
    const QString path = m_dir.filePath(QStringLiteral("stalled.mul"));
    GrowingFileVerification verification(path, describe(bytes, true, true), mib);
    std::thread writer = writeInPieces(verification, path, bytes.left(mib / 2), 100000);
    writer.join();
    // The download has stalled half-way through its first chunk; other work on the pool still gets done.
    QFuture<int> other = QtConcurrent::run(pool, [] { return 42; });
    QVERIFY(QTest::qWaitFor([&other] { return other.isFinished(); }, 5000));
    QCOMPARE(other.result(), 42);
}

QTEST_GUILESS_MAIN(TestGrowingFileVerification)

#include "tst_growingfileverification.moc"
