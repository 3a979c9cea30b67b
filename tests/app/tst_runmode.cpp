/*
 * Checks how the command line picks a run mode and how the build information is printed. Each
 * table row gives a full argument list, and the same list goes to chooseRunMode and isProbe, whose
 * answers are independent: a run can be windowed and still count as a probe. The printed line is
 * compared byte for byte, so key order, escaping and the final newline are all part of what is
 * tested.
 */
#include "app/BuildInformation.h"
#include "app/CommandLine.h"

#include <QTest>

// Lets the tables carry RunMode as a column type and QFETCH read it back.
Q_DECLARE_METATYPE(RunMode)

class TestRunMode : public QObject
{
    Q_OBJECT

private slots:
    void choosesMode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<RunMode>("mode");
        QTest::addColumn<bool>("probe");

        const QString self = QStringLiteral("/Applications/Morvane.app/Contents/MacOS/Morvane");
        QTest::newRow("no arguments") << QStringList{self} << RunMode::Windowed << false;
        QTest::newRow("build info") << QStringList{self, "--build-info"} << RunMode::BuildInformation << false;
        // The order of arguments does not matter: --build-info comes last here and still decides
        // the mode, while isProbe goes on reporting the --probe beside it.
        QTest::newRow("build info wins over probe")
            << QStringList{self, "--probe", "--build-info"} << RunMode::BuildInformation << true;
        QTest::newRow("probe") << QStringList{self, "--probe"} << RunMode::DesktopProbe << true;
        QTest::newRow("ui probe is windowed") << QStringList{self, "--launcher-ui-probe"} << RunMode::Windowed << true;
        QTest::newRow("tests are windowed") << QStringList{self, "--launcher-tests"} << RunMode::Windowed << true;
        QTest::newRow("value attached") << QStringList{self, "--build-info=1", "--probe=yes"} << RunMode::Windowed
                                        << false;
        // Matching is case-sensitive, so neither spelling is recognised and the result is the same
        // as with no arguments.
        QTest::newRow("letter case") << QStringList{self, "--BUILD-INFO", "--Probe"} << RunMode::Windowed << false;
        // The search starts at the first entry, so a list holding nothing but "--probe" selects
        // the probe.
        QTest::newRow("own path is searched") << QStringList{"--probe"} << RunMode::DesktopProbe << true;
        QTest::newRow("other arguments ignored")
            << QStringList{self, "-psn_0_1234", "--launcher-tests", "x"} << RunMode::Windowed << true;
    }

    void choosesMode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(RunMode, mode);
        QFETCH(bool, probe);
        QCOMPARE(chooseRunMode(arguments), mode);
        QCOMPARE(isProbe(arguments), probe);
    }

    void buildInformationLine_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("isDevelopment");
        QTest::addColumn<QByteArray>("line");
        // The doubled backslashes are C++ escapes: the output itself holds \/ for each slash of
        // the origin.
        QTest::newRow("development")
            << "https://platform.morvane.test" << true
            << QByteArray("{\"isDevelopment\":true,\"origin\":\"https:\\/\\/platform.morvane.test\"}\n");
        QTest::newRow("player") << "https://play.morvane.com:8443" << false
                                << QByteArray(
                                       "{\"isDevelopment\":false,\"origin\":\"https:\\/\\/play.morvane.com:8443\"}\n");
        QTest::newRow("quote in origin stays valid JSON")
            << "https://a\"b" << false << QByteArray("{\"isDevelopment\":false,\"origin\":\"https:\\/\\/a\\\"b\"}\n");
    }

    void buildInformationLine()
    {
        QFETCH(QString, origin);
        QFETCH(bool, isDevelopment);
        QFETCH(QByteArray, line);
        // The leading :: is needed because this slot has the same name and would otherwise hide
        // the free function.
        QCOMPARE(::buildInformationLine(origin, isDevelopment), line);
    }
};

QTEST_GUILESS_MAIN(TestRunMode)
#include "tst_runmode.moc"
