/*
 * Tests the ownership rules of UniqueFd on real pipe descriptors, asking the kernel whether a
 * number is still open instead of relying on what the owner reports. Pipe only hands out two plain
 * numbers and closes nothing, so a test closes by hand whichever ends its owners do not.
 */
#include "support/UniqueFd.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isOpen(int descriptor)
{
    // F_GETFD only reads the descriptor's flags, so asking changes nothing. The answer is about
    // the number: one that was closed and then given out again counts as open.
    return ::fcntl(descriptor, F_GETFD) != -1;
}

// Two fresh descriptors, each to be owned by the test that asks for them.
struct Pipe
{
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            qFatal("pipe2 failed");
        read = ends[0];
        write = ends[1];
    }
    int read;
    int write;
};

} // namespace

class TestUniqueFd : public QObject
{
    Q_OBJECT

private slots:
    void closesOnDestruction()
    {
        const Pipe pipe;
        {
            const UniqueFd owner(pipe.read);
            QCOMPARE(owner.get(), pipe.read);
            QVERIFY(owner.isValid());
            QVERIFY(isOpen(pipe.read));
        }
        QVERIFY(!isOpen(pipe.read));
        ::close(pipe.write);
    }

    void emptyOwnerHoldsNothing()
    {
        UniqueFd owner;
        QCOMPARE(owner.get(), -1);
        QVERIFY(!owner.isValid());
        QCOMPARE(owner.release(), -1);
        QCOMPARE(owner.close(), 0);
    }

    void moveHandsOverWithoutClosing()
    {
        const Pipe pipe;
        UniqueFd first(pipe.read);
        UniqueFd second(std::move(first));
        QCOMPARE(first.get(), -1);
        QCOMPARE(second.get(), pipe.read);
        // Had the moved-from owner kept its number, this reset would close the descriptor that now
        // belongs to second.
        first.reset();
        QVERIFY(isOpen(pipe.read));

        // Assignment closes what the target held before and takes over the source's descriptor.
        UniqueFd third(pipe.write);
        third = std::move(second);
        QCOMPARE(second.get(), -1);
        QCOMPARE(third.get(), pipe.read);
        QVERIFY(!isOpen(pipe.write));
        QVERIFY(isOpen(pipe.read));

        // Self-assignment: closing the held descriptor before taking over the source's would lose
        // it here, since both are the same object.
        third = std::move(third);
        QCOMPARE(third.get(), pipe.read);
        QVERIFY(isOpen(pipe.read));
        third.reset();
        QVERIFY(!isOpen(pipe.read));
    }

    void releaseLeavesTheDescriptorOpen()
    {
        const Pipe pipe;
        int released = -1;
        {
            UniqueFd owner(pipe.read);
            released = owner.release();
            QCOMPARE(owner.get(), -1);
        }
        QCOMPARE(released, pipe.read);
        QVERIFY(isOpen(pipe.read));
        ::close(pipe.read);
        ::close(pipe.write);
    }

    void resetClosesTheOldDescriptor()
    {
        const Pipe pipe;
        UniqueFd owner(pipe.read);
        owner.reset(pipe.write);
        QVERIFY(!isOpen(pipe.read));
        QCOMPARE(owner.get(), pipe.write);
        QVERIFY(isOpen(pipe.write));
        // Taking the same descriptor again must not close it.
        owner.reset(pipe.write);
        QVERIFY(isOpen(pipe.write));
        owner.reset();
        QVERIFY(!isOpen(pipe.write));
        QCOMPARE(owner.get(), -1);
    }

    // A number released by a close can be given to the next descriptor opened; an owner that closed again would
    // close that newcomer.
    void closesExactlyOnce()
    {
        const Pipe pipe;
        ::close(pipe.write);
        UniqueFd owner(pipe.read);
        QCOMPARE(owner.close(), 0);
        QVERIFY(!isOpen(pipe.read));
        // dup2 puts a copy of stderr at exactly the number just closed, so the reuse does not
        // depend on which number the system would pick. The second close and the reset below must
        // then leave it alone.
        const int reused = ::dup2(STDERR_FILENO, pipe.read);
        QCOMPARE(reused, pipe.read);
        QCOMPARE(owner.close(), 0);
        owner.reset();
        QVERIFY(isOpen(reused));
        ::close(reused);
    }

    void closeReportsItsErrorAndKeepsErrno()
    {
        const Pipe pipe;
        ::close(pipe.read);
        ::close(pipe.write);
        UniqueFd stale(pipe.read);
        // A marker that differs from the expected EBADF: the failure has to arrive as the return
        // value while errno still reads ENOENT afterwards.
        errno = ENOENT;
        QCOMPARE(stale.close(), EBADF);
        QCOMPARE(errno, ENOENT);
        // The number is given up even when closing it failed, so the destructor has nothing left
        // to close.
        QCOMPARE(stale.get(), -1);
    }
};

QTEST_GUILESS_MAIN(TestUniqueFd)
#include "tst_uniquefd.moc"
