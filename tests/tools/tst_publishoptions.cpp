// What "morvane-publish" refuses before it touches a site: a command line it cannot read (a usage error, status 2)
// and options it reads but will not publish with (status 1), each named on standard error.
#include "PublishRun.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace PublishRun;

namespace {

// An add of the data folder {DATA} into a site, {SITE} unless told; the test replaces the placeholders.
QStringList add(const QString &site = QStringLiteral("{SITE}"))
{
    // The braces stay literal here because the rows are built before any row's temporary folder
    // exists; the test method fills in the real paths.
    return addArguments(QStringLiteral("en"), QStringLiteral("{DATA}"), site);
}

// Drops an option together with the value after it, so the value is not left behind as a stray
// argument. The option must be in the list: indexOf gives -1 for a missing one, which is no valid
// position to remove from.
QStringList without(QStringList arguments, const QString &option)
{
    const qsizetype at = arguments.indexOf(option);
    arguments.remove(at, 2);
    return arguments;
}

// Overwrites the argument that follows the option. The option must be present: for a missing one,
// -1 + 1 is 0 and the command itself would be replaced.
QStringList with(QStringList arguments, const QString &option, const QString &value)
{
    arguments[arguments.indexOf(option) + 1] = value;
    return arguments;
}

} // namespace

class TestPublishOptions : public QObject
{
    Q_OBJECT

private slots:
    void refusedBeforeTheSiteIsTouched_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // {SITE}, {DATA} and {WORK} replaced

        // Ends the message of each status 2 row; the status 1 rows are compared without it.
        const QString usage = QStringLiteral(" (see --help)");
        QTest::newRow("no command") << QStringList() << 2 << "give a command: add or check" + usage;
        QTest::newRow("unknown command") << QStringList{"publish", "{SITE}"} << 2 << "unknown command publish" + usage;
        // Cutting the last argument removes the site only because addArguments puts it at the end.
        QTest::newRow("add without SITE")
            << add().mid(0, add().size() - 1) << 2 << "add needs exactly one SITE" + usage;
        // "{SITE}2" becomes a sibling path ending in "site2", so the two sites differ.
        QTest::newRow("add with two SITEs")
            << add() + QStringList{"{SITE}2"} << 2 << "add needs exactly one SITE" + usage;
        QTest::newRow("check without SITE") << QStringList{"check"} << 2 << "check needs exactly one SITE" + usage;
        QTest::newRow("check with two SITEs")
            << QStringList{"check", "{SITE}", "{DATA}"} << 2 << "check needs exactly one SITE" + usage;
        for (const char *option : {"--locale", "--locale-version", "--content-host", "--from"}) {
            QTest::addRow("add without %s", option) << without(add(), QString::fromLatin1(option)) << 2
                                                    << "add needs " + QString::fromLatin1(option) + usage;
        }
        QTest::newRow("unknown option of add")
            << add() + QStringList{"--colour"} << 2 << "Unknown option 'colour'." + usage;
        QTest::newRow("unknown option of check")
            << QStringList{"check", "--colour", "{SITE}"} << 2 << "Unknown option 'colour'." + usage;
        QTest::newRow("unknown option without a command")
            << QStringList{"--colour"} << 2 << "Unknown option 'colour'." + usage;
        QTest::newRow("option without its value")
            << QStringList{"add", "{SITE}", "--from"} << 2 << "Missing value after '--from'." + usage;

        // The launcher asks for a manifest by one of its own language codes, exactly.
        for (const char *locale : {"EN", "e", "english", "de", "../en"}) {
            // The codes fail in different ways: wrong case, too short, too long, well formed but
            // not in the list, and one that would climb out of a folder if used in a file name.
            QTest::addRow("locale %s", locale)
                << with(add(), QStringLiteral("--locale"), QString::fromLatin1(locale)) << 1
                << "--locale " + QString::fromLatin1(locale) + ": not a language code of the launcher (en, tr, ru)";
        }
        QTest::newRow("empty locale version")
            << with(add(), QStringLiteral("--locale-version"), QString()) << 1
            << "--locale-version: empty; give the version of the launcher's language pack";
        QTest::newRow("site inside the data folder")
            << add(QStringLiteral("{DATA}/site")) << 1 << "{DATA}/site: the site must not lie inside the data folder";
        // Here --from is moved onto the site rather than the site into the data, so both are the
        // same folder.
        QTest::newRow("site is the data folder") << with(add(), QStringLiteral("--from"), QStringLiteral("{SITE}")) << 1
                                                 << "{SITE}: the site must not lie inside the data folder";
        // The link points at the data folder, so this site is really {DATA}/site. Comparing the
        // paths as text would miss it, and the message must still show the path as it was typed.
        QTest::newRow("site inside the data folder through a link")
            << add(QStringLiteral("{WORK}/link/site")) << 1
            << "{WORK}/link/site: the site must not lie inside the data folder";
    }

    void refusedBeforeTheSiteIsTouched()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        QTemporaryDir work;
        const QString data = work.filePath(QStringLiteral("data"));
        QVERIFY(write(data + QStringLiteral("/tiledata.mul"), bytes("tiledata", 1000)));
        // A site of its own that the data folder's file is in, for the row that makes it the data folder.
        QVERIFY(write(work.filePath(QStringLiteral("site/tiledata.mul")), bytes("tiledata", 1000)));
        QVERIFY(QFile::link(data, work.filePath(QStringLiteral("link"))));
        // Used for the arguments and the expected message alike, so both name the same paths:
        // "{DATA}/site" becomes the work folder's "data/site" in each.
        const auto place = [&](QString text) {
            return text.replace(QStringLiteral("{SITE}"), work.filePath(QStringLiteral("site")))
                .replace(QStringLiteral("{DATA}"), data)
                .replace(QStringLiteral("{WORK}"), work.path());
        };
        for (QString &argument : arguments)
            argument = place(argument);

        const Result result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.output, QString());
        // Compared whole, so a further line or a missing line feed fails the row.
        QCOMPARE(result.errors, QStringLiteral("morvane-publish: ") + place(message) + u'\n');
        // Nothing written anywhere: only the two data files and the link are there.
        QStringList everything;
        // Hidden entries count, so a leftover such as a lock file with a leading dot would show.
        // Links are listed but not followed, so the data file does not appear a second time below
        // "link".
        QDirIterator it(work.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            everything.append(QDir(work.path()).relativeFilePath(it.next()));
        // The iterator promises no order, so the names are sorted before they are compared.
        everything.sort();
        QCOMPARE(everything, (QStringList{"data", "data/tiledata.mul", "link", "site", "site/tiledata.mul"}));
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestPublishOptions)
#include "tst_publishoptions.moc"
