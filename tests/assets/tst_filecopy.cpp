#include "AssetFixture.h"
#include "assets/FileCopy.h"
#include "support/FileSystemError.h"

#include <QTemporaryDir>
#include <QTest>

using namespace AssetFixture;

class TestFileCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_directory;

    QString at(const QString &name) const { return m_directory.filePath(name); }

    // Whether copying failed with the file-system error and left nothing new at the destination.
    bool refused(const QString &source, const QString &destination, const QByteArray &destinationBefore)
    {
        try {
            FileCopy::copy(source, destination);
        } catch (const FileSystemError &error) {
            return error.operation() == FileSystemError::Operation::Copy && read(destination) == destinationBefore;
        }
        return false;
    }

private slots:
    void copiesEveryByte()
    {
        const QByteArray bytes = content(5 * mib + 3, 7);
        QVERIFY(write(at("source"), bytes));
        FileCopy::copy(at("source"), at("copy"));
        QCOMPARE(read(at("copy")), bytes);
        QCOMPARE(read(at("source")), bytes);

        QVERIFY(write(at("empty"), {}));
        FileCopy::copy(at("empty"), at("empty copy"));
        QVERIFY(QFileInfo(at("empty copy")).isFile());
        QCOMPARE(QFileInfo(at("empty copy")).size(), 0);
    }

    void refusesWhatItMustNotCopy()
    {
        QVERIFY(write(at("real"), "real"));
        QVERIFY(QFile::link(at("real"), at("link")));
        QVERIFY(QDir().mkpath(at("folder")));
        QVERIFY(write(at("taken"), "taken"));

        QVERIFY(refused(at("link"), at("from link"), {}));
        QVERIFY(!QFileInfo::exists(at("from link")));
        QVERIFY(refused(at("folder"), at("from folder"), {}));
        QVERIFY(!QFileInfo::exists(at("from folder")));
        QVERIFY(refused(at("missing"), at("from missing"), {}));
        QVERIFY(refused(at("real"), at("taken"), "taken"));
    }
};

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
