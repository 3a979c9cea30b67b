// What the application reads from the process: the paths of the environment, the preferences of each run mode and
// the rendering probe's request.
#include "app/ProcessSettings.h"
#include "app/StoredPreferences.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands as the first argument in the run mode tables below, where a process normally finds its
// own path.
const QString self = QStringLiteral("/Applications/Morvane.app/Contents/MacOS/Morvane");

QVariant storedLanguage()
{
    // Reads the key through a QSettings object of its own, so a test can check what
    // StoredPreferences really wrote. With no such key the result is an invalid QVariant.
    return QSettings(QStringLiteral("Morvane"), QStringLiteral("Desktop")).value(QStringLiteral("displayLanguage"));
}

void setVariable(const char *name, const std::optional<QString> &value)
{
    // No value removes the variable, while an empty string sets it to nothing. The rows for empty
    // values depend on this difference. Removing it also clears a value inherited from the shell.
    if (value)
        qputenv(name, value->toUtf8());
    else
        qunsetenv(name);
}

} // namespace

// QTest calls the private slots; a slot ending in _data fills the table for the slot of the same
// name. The temporary directory lasts as long as the test object, so the rows share it.
class TestProcessSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_directory;

private slots:
    void initTestCase()
    {
        // QSettings::setPath does not affect QSettings objects that already exist, so this has to
        // run before any test opens one.
        QVERIFY(m_directory.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           m_directory.filePath(QStringLiteral("config")));
        qputenv("XDG_DATA_HOME", m_directory.filePath(QStringLiteral("share")).toUtf8());
    }

    // Runs before every test function and every data row. Without it the "ru" saved by one row
    // would still be there for the next, and storedPreferencesUseTheStore could not expect an
    // empty store.
    void init() { QSettings(QStringLiteral("Morvane"), QStringLiteral("Desktop")).clear(); }

    // A path from the environment is used as given; a relative one is taken relative to the current directory
    // (never the child's, nor a search of PATH), and an empty one counts as set.
    void paths_data()
    {
        QTest::addColumn<std::optional<QString>>("client");
        QTest::addColumn<std::optional<QString>>("data");
        QTest::addColumn<QString>("expectedClient"); // below the current directory unless absolute
        QTest::addColumn<QString>("expectedData");
        const std::optional<QString> unset;
        // The angle brackets are placeholders of this test: the bundle root and the share folder
        // are known only at run time, so paths() fills them in.
        const QString bundleClient = QStringLiteral("<bundle>/Contents/Resources/Client/cuo");
        const QString userData = QStringLiteral("<share>/Morvane/Desktop");
        QTest::newRow("not set") << unset << unset << bundleClient << userData;
        QTest::newRow("absolute") << std::optional<QString>("/opt/cuo") << std::optional<QString>("/srv/data")
                                  << "/opt/cuo"
                                  << "/srv/data";
        QTest::newRow("relative") << std::optional<QString>("client.sh") << std::optional<QString>("relative/data")
                                  << "client.sh"
                                  << "relative/data";
        QTest::newRow("empty counts as set") << std::optional<QString>("") << std::optional<QString>("") << ""
                                             << "";
    }

    void paths()
    {
        QFETCH(std::optional<QString>, client);
        QFETCH(std::optional<QString>, data);
        QFETCH(QString, expectedClient);
        QFETCH(QString, expectedData);
        const QString previous = QDir::currentPath();
        // Relative paths need a known base: "client.sh" must come back as client.sh inside the
        // temporary directory.
        QVERIFY(QDir::setCurrent(m_directory.path()));
        setVariable("MORVANE_CLIENT", client);
        setVariable("MORVANE_DATA_DIRECTORY", data);
        const LauncherSettings settings = ProcessSettings::launcherSettings();
        // The variables and the current directory are put back before the comparisons, because a
        // failing QCOMPARE returns from the function at once. It also means the settings must
        // already hold absolute paths when the call returns.
        qunsetenv("MORVANE_CLIENT");
        qunsetenv("MORVANE_DATA_DIRECTORY");
        QDir::setCurrent(previous);

        // Takes its argument by value because replace changes it in place. The bundle root comes
        // from the settings under test, so the "not set" row checks only what follows the root. An
        // absolute path such as /opt/cuo passes through unchanged.
        const auto resolved = [this, &settings](QString expected) {
            expected.replace(QStringLiteral("<bundle>"), settings.bundleRoot);
            expected.replace(QStringLiteral("<share>"), m_directory.filePath(QStringLiteral("share")));
            return QDir(m_directory.path()).absoluteFilePath(expected);
        };
        QCOMPARE(settings.clientExecutable, resolved(expectedClient));
        QCOMPARE(settings.dataDirectory, resolved(expectedData));
    }

    void buildConstants()
    {
        const LauncherSettings settings = ProcessSettings::launcherSettings();
        // These checks look at the form of the values and not at their text, so they do not depend
        // on which origin the build was given.
        QVERIFY(settings.origin.startsWith(QStringLiteral("https://")));
        QVERIFY(!settings.origin.endsWith(u'/'));
        QVERIFY(!settings.contentHost.isEmpty());
        // An empty QUrl is not valid, so a link left blank fails here.
        QVERIFY(settings.twitterUrl.isValid() && settings.instagramUrl.isValid() && settings.discordUrl.isValid());
    }

    void storedPreferencesUseTheStore()
    {
        StoredPreferences preferences;
        QCOMPARE(preferences.displayLanguage(), std::nullopt);
        preferences.setDisplayLanguage(QStringLiteral("ru"));
        QCOMPARE(storedLanguage().toString(), QStringLiteral("ru"));
        // A second object has to read the value back, which shows that it did not just stay in the
        // memory of the first.
        QCOMPARE(StoredPreferences().displayLanguage(), std::optional<QString>(QStringLiteral("ru")));
    }

    void preferencesOfEachRunMode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("stores");
        QTest::newRow("window") << QStringList{self} << true;
        QTest::newRow("desktop probe") << QStringList{self, "--probe"} << false;
        QTest::newRow("rendering probe") << QStringList{self, "--launcher-ui-probe"} << false;
        QTest::newRow("test harness") << QStringList{self, "--launcher-tests"} << false;
    }

    // A probe starts from the stored language, but what it chooses stays in memory: the store is untouched.
    void preferencesOfEachRunMode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, stores);
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Desktop")).setValue("displayLanguage", "en");
        // The arguments alone decide which kind of Preferences comes back; the test uses it
        // through the base class and tells the kinds apart by their effect on the store.
        const std::unique_ptr<Preferences> preferences = ProcessSettings::preferences(arguments);
        QCOMPARE(preferences->displayLanguage(), std::optional<QString>(QStringLiteral("en")));
        preferences->setDisplayLanguage(QStringLiteral("ru"));
        QCOMPARE(preferences->displayLanguage(), std::optional<QString>(QStringLiteral("ru")));
        // Both kinds now answer "ru" themselves. The store tells them apart: the window row finds
        // "ru" there, the three others still find the "en" set above.
        QCOMPARE(storedLanguage().toString(), stores ? QStringLiteral("ru") : QStringLiteral("en"));
    }

    void previewRequest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::addColumn<std::optional<QString>>("screen");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("expectedScreen");
        const QString probe = QStringLiteral("--launcher-ui-probe");
        const std::optional<QString> unset;
        const std::optional<QString> image(QStringLiteral("/tmp/screen.png"));
        QTest::newRow("argument and image") << QStringList{self, probe} << image << unset << true << "login";
        QTest::newRow("screen given") << QStringList{self, probe} << image << std::optional<QString>("mfa-enroll")
                                      << true << "mfa-enroll";
        // An empty screen name is kept as it is; "login" is used only when the variable is
        // missing.
        QTest::newRow("screen empty") << QStringList{self, probe} << image << std::optional<QString>("") << true << "";
        // A request needs both the argument and the image path. In the rows without one the
        // expected screen is not compared.
        QTest::newRow("no image") << QStringList{self, probe} << unset << unset << false << "";
        QTest::newRow("no argument") << QStringList{self} << image << unset << false << "";
        // The argument must match exactly, so "--launcher-ui-probe=1" does not count.
        QTest::newRow("argument with a value") << QStringList{self, probe + "=1"} << image << unset << false << "";
    }

    void previewRequest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QString>, image);
        QFETCH(std::optional<QString>, screen);
        QFETCH(bool, requested);
        QFETCH(QString, expectedScreen);
        setVariable("MORVANE_LAUNCHER_UI_PROBE", image);
        setVariable("MORVANE_LAUNCHER_SCREEN", screen);
        // Set in every row, so the rows that expect no request also show that a language alone
        // does not make one.
        qputenv("MORVANE_DISPLAY_LANGUAGE", "ru");
        const std::optional<PreviewRequest> request = ProcessSettings::previewRequest(arguments);
        qunsetenv("MORVANE_LAUNCHER_UI_PROBE");
        qunsetenv("MORVANE_LAUNCHER_SCREEN");
        qunsetenv("MORVANE_DISPLAY_LANGUAGE");
        QCOMPARE(request.has_value(), requested);
        // The lines below dereference both optionals. Every row that expects a request also gives
        // an image, so image holds a value there.
        if (!request)
            return;
        QCOMPARE(request->imagePath, *image);
        QCOMPARE(request->screen, expectedScreen);
        QCOMPARE(request->language, QStringLiteral("ru"));
    }
};

QTEST_GUILESS_MAIN(TestProcessSettings)
#include "tst_processsettings.moc"
