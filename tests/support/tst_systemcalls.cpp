#include "support/FileCloseWatch.h"
#include "support/SystemCalls.h"
#include "support/UniqueFd.h"

#include <morvane/SystemFeatures.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The same promises whichever way the build chose, the Linux call or the POSIX fallback: the portable build runs
// these tests against the fallbacks.
namespace {

bool closesOnExec(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFD);
    return flags != -1 && (flags & FD_CLOEXEC);
}

QByteArray contentOf(int descriptor)
{
    QByteArray bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t count = ::pread(descriptor, buffer, sizeof buffer, at);
        if (count <= 0)
            return bytes;
        bytes.append(buffer, count);
        at += count;
    }
}

// Error numbers with which a call says that it is not offered for these files, rather than that it failed.
bool meansNotOffered(int error)
{
    return error == EOPNOTSUPP || error == ENOSYS || error == EXDEV || error == EINVAL || error == ENOTTY;
}

std::atomic<int> signalsSeen = 0;

void countSignal(int)
{
    signalsSeen.fetch_add(1);
}

} // namespace

class TestSystemCalls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_directory;

    UniqueFd create(const QString &name, const QByteArray &content = QByteArray())
    {
        UniqueFd file(::open(QFile::encodeName(m_directory.filePath(name)).constData(),
                             O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (file.isValid() && !content.isEmpty() &&
            ::write(file.get(), content.constData(), size_t(content.size())) != ssize_t(content.size()))
            file.reset();
        return file;
    }

private slots:
    // The portable build is worth its run only if it runs the fallbacks that macOS takes, all of them.
    void portableBuildTakesEveryFallback_data()
    {
        QTest::addColumn<int>("used");
        QTest::newRow("pipe2") << MORVANE_USE_PIPE2;
        QTest::newRow("posix_fadvise") << MORVANE_USE_POSIX_FADVISE;
        QTest::newRow("copy_file_range") << MORVANE_USE_COPY_FILE_RANGE;
        QTest::newRow("FICLONE") << MORVANE_USE_FICLONE;
        QTest::newRow("fdatasync") << MORVANE_USE_FDATASYNC;
        QTest::newRow("mkostemp") << MORVANE_USE_MKOSTEMP;
        QTest::newRow("inotify") << MORVANE_USE_INOTIFY;
        QTest::newRow("ppoll") << MORVANE_USE_PPOLL;
    }

    void portableBuildTakesEveryFallback()
    {
        if (!MORVANE_FALLBACKS_ONLY)
            QSKIP("this build takes what the system offers");
        QFETCH(int, used);
        QCOMPARE(used, 0);
    }

    // Where the kernel copies are not offered, their callers copy themselves, told so by these error numbers.
    void missingKernelCopiesSaySo()
    {
        if (!MORVANE_FALLBACKS_ONLY)
            QSKIP("this build takes what the system offers");
        const UniqueFd from = create(QStringLiteral("fallback source"), "bytes");
        const UniqueFd to = create(QStringLiteral("fallback copy"));
        QVERIFY(from.isValid() && to.isValid());
        QCOMPARE(SystemCalls::cloneFile(to.get(), from.get()), -1);
        QCOMPARE(errno, EOPNOTSUPP);
        QCOMPARE(SystemCalls::copyFileRange(from.get(), nullptr, to.get(), nullptr, 5), ssize_t(-1));
        QCOMPARE(errno, ENOSYS);
        QCOMPARE(contentOf(to.get()), QByteArray());
    }

    void pipeEndsCloseOnExecAndCarryBytes()
    {
        int ends[2] = {-1, -1};
        QVERIFY(SystemCalls::makeCloseOnExecPipe(ends));
        const UniqueFd readEnd(ends[0]);
        const UniqueFd writeEnd(ends[1]);
        QVERIFY(closesOnExec(readEnd.get()));
        QVERIFY(closesOnExec(writeEnd.get()));
        QCOMPARE(::write(writeEnd.get(), "launch", 6), ssize_t(6));
        char received[6] = {};
        QCOMPARE(::read(readEnd.get(), received, sizeof received), ssize_t(6));
        QCOMPARE(QByteArray(received, 6), QByteArray("launch"));
    }

    void sequentialReadingAdviceLeavesTheFileAsItWas()
    {
        const UniqueFd file = create(QStringLiteral("advised"), "bytes to read");
        QVERIFY(file.isValid());
        SystemCalls::adviseSequentialReading(file.get());
        QCOMPARE(::lseek(file.get(), 0, SEEK_CUR), off_t(13));
        QCOMPARE(contentOf(file.get()), QByteArray("bytes to read"));
    }

    void cloneCopiesEveryByteOrSaysItIsNotOffered()
    {
        const QByteArray content = QByteArray("extent ").repeated(70000);
        const UniqueFd from = create(QStringLiteral("clone source"), content);
        const UniqueFd to = create(QStringLiteral("clone"));
        QVERIFY(from.isValid() && to.isValid());
        if (SystemCalls::cloneFile(to.get(), from.get()) == 0) {
            QCOMPARE(contentOf(to.get()), content);
        } else {
            QVERIFY2(meansNotOffered(errno), qPrintable(QString::number(errno)));
            QCOMPARE(contentOf(to.get()), QByteArray());
        }
    }

    void kernelCopyMovesOffsetsOrSaysItIsNotOffered_data()
    {
        QTest::addColumn<bool>("ownOffsets"); // the descriptors' own offsets instead of the ones given
        QTest::newRow("given offsets") << false;
        QTest::newRow("descriptors' offsets") << true;
    }

    void kernelCopyMovesOffsetsOrSaysItIsNotOffered()
    {
        QFETCH(bool, ownOffsets);
        const QByteArray content = QByteArray("0123456789").repeated(1000);
        const UniqueFd from = create(QStringLiteral("range source"), content);
        const UniqueFd to = create(QStringLiteral("range"), "head");
        QVERIFY(from.isValid() && to.isValid());
        off_t fromAt = 3;
        off_t toAt = 4;
        QCOMPARE(::lseek(from.get(), fromAt, SEEK_SET), fromAt);
        ssize_t copied = 0;
        ssize_t step = 1;
        while (copied < 5000 && step > 0) {
            step = SystemCalls::copyFileRange(from.get(), ownOffsets ? nullptr : &fromAt, to.get(),
                                              ownOffsets ? nullptr : &toAt, size_t(5000 - copied));
            copied += std::max<ssize_t>(step, 0);
        }
        if (step < 0) {
            QVERIFY2(meansNotOffered(errno), qPrintable(QString::number(errno)));
            QCOMPARE(copied, ssize_t(0));
            QCOMPARE(contentOf(to.get()), QByteArray("head"));
            return;
        }
        QCOMPARE(copied, ssize_t(5000));
        QCOMPARE(contentOf(to.get()), QByteArray("head") + content.mid(3, 5000));
        if (ownOffsets) {
            QCOMPARE(::lseek(from.get(), 0, SEEK_CUR), off_t(5003));
            QCOMPARE(::lseek(to.get(), 0, SEEK_CUR), off_t(5004));
        } else {
            QCOMPARE(fromAt, off_t(5003));
            QCOMPARE(toAt, off_t(5004));
            QCOMPARE(::lseek(from.get(), 0, SEEK_CUR), off_t(3));
        }
    }

    void flushReportsItsOutcome()
    {
        const UniqueFd file = create(QStringLiteral("flushed"), "durable");
        QVERIFY(file.isValid());
        QCOMPARE(SystemCalls::flushData(file.get()), 0);
        const int closed = ::dup(file.get());
        ::close(closed);
        errno = 0;
        QCOMPARE(SystemCalls::flushData(closed), -1);
        QCOMPARE(errno, EBADF);
    }

    void temporaryFileIsNewPrivateAndClosesOnExec()
    {
        QByteArray name = QFile::encodeName(m_directory.filePath(QStringLiteral("object-"))) + "XXXXXX";
        const QByteArray pattern = name;
        const UniqueFd file(SystemCalls::makeTemporaryFile(name.data()));
        QVERIFY(file.isValid());
        QVERIFY(name != pattern);
        QVERIFY(closesOnExec(file.get()));
        struct stat attributes = {};
        QCOMPARE(::stat(name.constData(), &attributes), 0);
        QVERIFY(S_ISREG(attributes.st_mode));
        QCOMPARE(attributes.st_mode & 0777, mode_t(0600));
        QCOMPARE(::write(file.get(), "x", 1), ssize_t(1));
        QCOMPARE(contentOf(file.get()), QByteArray("x"));

        QByteArray same = name; // not a template any more: nothing to replace
        errno = 0;
        QCOMPARE(SystemCalls::makeTemporaryFile(same.data()), -1);
        QCOMPARE(errno, EINVAL);
    }

    // The waiting run of the publishing tool: it must wake when the holder lets go, and a stop signal held back
    // before the wait must reach it during the wait.
    void closeWatchWakesOnCloseAndLetsHeldSignalsIn()
    {
        const QString watched = m_directory.filePath(QStringLiteral("lock"));
        QVERIFY(create(QStringLiteral("lock")).isValid());
        FileCloseWatch watch(QFile::encodeName(watched));
        QVERIFY(watch.isValid());

        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGUSR1);
        sigset_t previous;
        QCOMPARE(pthread_sigmask(SIG_BLOCK, &held, &previous), 0);
        sigset_t open = previous;
        sigdelset(&open, SIGUSR1);

        std::thread holder([&watched] {
            const int file = ::open(QFile::encodeName(watched).constData(), O_RDONLY | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::close(file);
        });
        QVERIFY(watch.wait(open));
        holder.join();

        struct sigaction counting = {};
        counting.sa_handler = countSignal;
        struct sigaction before = {};
        QCOMPARE(::sigaction(SIGUSR1, &counting, &before), 0);
        signalsSeen = 0;
        QCOMPARE(::pthread_kill(pthread_self(), SIGUSR1), 0);
        QCOMPARE(signalsSeen.load(), 0); // held back until the wait
        QVERIFY(watch.wait(open));
        QCOMPARE(signalsSeen.load(), 1);

        ::sigaction(SIGUSR1, &before, nullptr);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestSystemCalls)
#include "tst_systemcalls.moc"
