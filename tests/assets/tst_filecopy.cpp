/*
 * Checks that FileCopy::copy either produces an identical new file or throws a Copy error and
 * leaves the destination as it was. One table runs both means over a large and an empty file; the
 * other tries sources and destinations that must be refused. The files live in one temporary
 * directory shared by the rows.
 */
#include "AssetFixture.h"
#include "assets/FileCopy.h"
#include "support/FileSystemError.h"

#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace AssetFixture;

Q_DECLARE_METATYPE(FileCopy::Means)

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
            // A read of a missing file has to compare equal to empty bytes here, so this alone
            // cannot tell no file from an empty one; the caller checks existence too.
            return error.operation() == FileSystemError::Operation::Copy && read(destination) == destinationBefore;
        }
        return false;
    }

private slots:
    void copiesEveryByte_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<FileCopy::Means>("means");
        for (const auto &[means, name] :
             {std::pair(FileCopy::Means::Fastest, "fastest"), std::pair(FileCopy::Means::Buffer, "buffer")}) {
            QTest::addRow("%s, 5 MiB and 3 bytes", name) << qint64(5 * mib + 3) << means;
            QTest::addRow("%s, empty", name) << qint64(0) << means;
        }
    }

    void copiesEveryByte()
    {
        QFETCH(qint64, size);
        QFETCH(FileCopy::Means, means);
        const QByteArray bytes = content(size, 7);
        // Named after the row, because copy refuses a destination that already exists.
        const QString source = at(QStringLiteral("source ") + QTest::currentDataTag());
        const QString copy = at(QStringLiteral("copy ") + QTest::currentDataTag());
        QVERIFY(write(source, bytes));
        FileCopy::copy(source, copy, means);
        // For the empty rows, equal bytes would not prove that a file was created.
        QVERIFY(QFileInfo(copy).isFile());
        QCOMPARE(read(copy), bytes);
        QCOMPARE(read(source), bytes);
    }

    void refusesWhatItMustNotCopy_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QByteArray>("destinationBefore"); // what the destination holds before and after
        QTest::newRow("symbolic link") << "link"
                                       << "from link" << QByteArray();
        QTest::newRow("folder") << "folder"
                                << "from folder" << QByteArray();
        QTest::newRow("missing source") << "missing"
                                        << "from missing" << QByteArray();
        QTest::newRow("destination taken") << "real"
                                           << "taken" << QByteArray("taken");
    }

    void refusesWhatItMustNotCopy()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QByteArray, destinationBefore);
        QVERIFY(write(at("real"), "real"));
        // Runs again for each row in the same directory, and QFile::link fails on a name already
        // taken. QFileInfo::exists follows the link, so its target has to be written first.
        QVERIFY(QFileInfo::exists(at("link")) || QFile::link(at("real"), at("link")));
        QVERIFY(QDir().mkpath(at("folder")));
        QVERIFY(write(at("taken"), "taken"));

        QVERIFY(refused(at(source), at(destination), destinationBefore));
        // A destination is expected to exist exactly when destinationBefore is not empty.
        QCOMPARE(QFileInfo::exists(at(destination)), !destinationBefore.isEmpty());
        QCOMPARE(read(at("real")), QByteArray("real"));
    }
};

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
