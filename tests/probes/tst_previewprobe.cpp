// The rendering probe, run as a player's machine would run it: the built launcher with the probe's argument and
// output path, on the offscreen platform. The window's natural size and the selector search are also checked
// in this process, on windows prepared with the same fixtures.
#include "WindowFixture.h"
#include "probes/PreviewCapture.h"
#include "probes/PreviewFixtures.h"
#include "probes/PreviewScreens.h"
#include "support/SupportTexts.h"
#include "ui/LauncherView.h"
#include "ui/MorvaneLauncher.h"
#include "ui/SegmentedControl.h"

#include <morvane/BuildSettings.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString bundleRoot = QStringLiteral(MORVANE_BUNDLE_DIR);
const QString launcher = bundleRoot + QStringLiteral("/Contents/MacOS/Morvane");
const QString probeArgument = QStringLiteral("--launcher-ui-probe");
const QString otpauth = QStringLiteral("otpauth://totp/Morvane:preview?secret=QXRT7NVBMW3KLZSA&issuer=Morvane");

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the launcher to its end, or for the given time after which it is killed (a window that stays open).
Run runLauncher(const QProcessEnvironment &environment, const QStringList &arguments, int milliseconds = 30000,
                const QString &executable = launcher)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(milliseconds);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray expectedReport(const QString &language, const QString &screen, int height)
{
    return QStringLiteral("{\"gameStarted\":false,\"height\":%1,\"iconLoaded\":true,\"language\":\"%2\","
                          "\"logoLoaded\":true,\"screen\":\"%3\",\"width\":540}")
        .arg(height)
        .arg(language, screen)
        .toUtf8();
}

// A window of this process as the launcher makes it for the probe: the build's flags, this bundle's images.
std::unique_ptr<MorvaneLauncher> makeWindow()
{
    return std::make_unique<TestWindow>(WindowFixture::settings(BuildSettings::isDevelopment), LauncherSettings());
}

// The height the window's content takes for a screen when left to its layout, with the probe's own fixtures.
int naturalHeight(const QString &language, const QString &screen)
{
    const auto made = makeWindow();
    MorvaneLauncher &window = *made;
    window.view()->model().setLocale(language);
    PreviewFixtures::prepare(window.view()->model(), screen);
    window.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return window.view()->sizeHint().height();
}

enum class BundleFault { NoLogo, IconNotNamed, IconUnreadable };

// A copy of the built bundle with one fault: the executable copied (the bundle is found from its real path), the
// resources linked one by one except the one the fault concerns.
QString faultyBundle(const QString &directory, BundleFault fault)
{
    const QString root = directory + QStringLiteral("/Morvane.app/Contents");
    const QString resources = root + QStringLiteral("/Resources");
    QDir().mkpath(root + QStringLiteral("/MacOS"));
    QDir().mkpath(resources);
    QFile::copy(launcher, root + QStringLiteral("/MacOS/Morvane"));
    const QDir original(bundleRoot + QStringLiteral("/Contents/Resources"));
    for (const QString &entry : original.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const bool faulty = (fault == BundleFault::NoLogo && entry == QLatin1String("morvane-logo.png")) ||
                            (fault == BundleFault::IconUnreadable && entry == QLatin1String("Morvane.icns"));
        if (!faulty)
            QFile::link(original.filePath(entry), resources + QLatin1Char('/') + entry);
    }
    if (fault == BundleFault::IconUnreadable)
        writeAll(resources + QStringLiteral("/Morvane.icns"), QByteArrayLiteral("not an icon"));
    QByteArray plist = readAll(bundleRoot + QStringLiteral("/Contents/Info.plist"));
    if (fault == BundleFault::IconNotNamed)
        plist.replace("<string>Morvane.icns</string>", "<string>Morvane.png</string>");
    writeAll(root + QStringLiteral("/Info.plist"), plist);
    return root + QStringLiteral("/MacOS/Morvane");
}

} // namespace

Q_DECLARE_METATYPE(BundleFault)

class TestPreviewProbe : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_directory;

    QString path(const QString &name) const { return m_directory->filePath(name); }
    QString preferencesFile() const { return path(QStringLiteral("config/Morvane/Desktop.conf")); }

    // The launcher's environment: offscreen, its own preferences store, none of the probe's variables unless given.
    QProcessEnvironment environment(const QString &imagePath = {}, const QString &screen = {},
                                    const QString &language = {}) const
    {
        QProcessEnvironment result = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"MORVANE_LAUNCHER_UI_PROBE", "MORVANE_LAUNCHER_SCREEN", "MORVANE_DISPLAY_LANGUAGE", "MORVANE_DEBUG_LOG"})
            result.remove(QString::fromLatin1(name));
        // Without it Qt warns while the application starts; the probe's standard error must not show that.
        result.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        result.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        result.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        if (!imagePath.isEmpty())
            result.insert(QStringLiteral("MORVANE_LAUNCHER_UI_PROBE"), imagePath);
        if (!screen.isEmpty())
            result.insert(QStringLiteral("MORVANE_LAUNCHER_SCREEN"), screen);
        if (!language.isEmpty())
            result.insert(QStringLiteral("MORVANE_DISPLAY_LANGUAGE"), language);
        return result;
    }

    void storeLanguage(const QString &code)
    {
        QDir().mkpath(QFileInfo(preferencesFile()).path());
        QVERIFY(writeAll(preferencesFile(), QStringLiteral("[General]\ndisplayLanguage=%1\n").arg(code).toUtf8()));
    }

    QVariant storedLanguage() const
    {
        return QSettings(preferencesFile(), QSettings::IniFormat).value(QStringLiteral("displayLanguage"));
    }

private slots:
    void init()
    {
        m_directory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_directory->isValid());
        // This process's own windows keep their preferences here as well.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path(QStringLiteral("own")));
    }

    void rendersEveryScreenInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("screen");
        for (const QString language : {"en", "tr", "ru"}) {
            for (const PreviewScreen &screen : PreviewScreens::all)
                QTest::addRow("%s %s", qPrintable(language), screen.name.data()) << language << QString(screen.name);
        }
    }

    void rendersEveryScreenInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        const QString image = path(QStringLiteral("screen.png"));
        const Run run = runLauncher(environment(image, screen, language), {probeArgument});
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Launcher UI rendered: %1 / %2\n").arg(language, screen));
        QCOMPARE(run.err, QByteArray());

        const QImage png(image, "PNG");
        QVERIFY(!png.isNull());
        QCOMPARE(png.width(), 540);
        const int height = naturalHeight(language, screen);
        QCOMPARE(png.height(), height);
        QCOMPARE(readAll(image + QStringLiteral(".json")), expectedReport(language, screen, height));
        if (screen == QLatin1String("mfa-enroll"))
            QCOMPARE(WindowFixture::scanned(image), otpauth);
    }

    // The card keeps a fixed height: every prepared screen must fit it in every language, without a scroll bar
    // hiding a button below the fold.
    void everyScreenFitsTheCard_data() { rendersEveryScreenInEveryLanguage_data(); }

    void everyScreenFitsTheCard()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        const auto made = makeWindow();
        MorvaneLauncher &window = *made;
        window.show();
        window.view()->model().setLocale(language);
        PreviewFixtures::prepare(window.view()->model(), screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QScrollArea *> areas = window.findChildren<QScrollArea *>();
        QVERIFY(!areas.isEmpty());
        for (QScrollArea *area : areas) {
            if (!area->isVisible())
                continue;
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
            QVERIFY(!area->verticalScrollBar()->isVisible());
        }
    }

    void highDensityDoublesThePixelsOnly()
    {
        const QString image = path(QStringLiteral("dense.png"));
        QProcessEnvironment dense = environment(image, QStringLiteral("mfa-enroll"), QStringLiteral("en"));
        dense.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        const Run run = runLauncher(dense, {probeArgument});
        QCOMPARE(run.exitCode, 0);
        const QImage png(image, "PNG");
        const int height = naturalHeight(QStringLiteral("en"), QStringLiteral("mfa-enroll"));
        QCOMPARE(png.size(), QSize(1080, 2 * height));
        QCOMPARE(readAll(image + QStringLiteral(".json")), expectedReport("en", "mfa-enroll", height));
        QCOMPARE(WindowFixture::scanned(image), otpauth);
    }

    void rendersOnAnX11Display()
    {
        // A display server of the test's own; it picks a free display number and writes it on its output.
        QProcess server;
        server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x1024x24")});
        QVERIFY2(server.waitForStarted(10000), "Xvfb is needed (scripts/install-deps.sh installs it)");
        QByteArray display;
        while (!display.endsWith('\n') && server.waitForReadyRead(10000))
            display += server.readAllStandardOutput();
        QVERIFY2(display.endsWith('\n'), "Xvfb named no display");

        const QString image = path(QStringLiteral("x11.png"));
        QProcessEnvironment x11 = environment(image, QStringLiteral("mfa-enroll"), QStringLiteral("ru"));
        x11.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        x11.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
        const Run run = runLauncher(x11, {probeArgument});
        server.terminate();
        server.waitForFinished(10000);

        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("Launcher UI rendered: ru / mfa-enroll\n"));
        const int height = naturalHeight(QStringLiteral("ru"), QStringLiteral("mfa-enroll"));
        QCOMPARE(QImage(image, "PNG").size(), QSize(540, height));
        QCOMPARE(readAll(image + QStringLiteral(".json")), expectedReport("ru", "mfa-enroll", height));
        QCOMPARE(WindowFixture::scanned(image), otpauth);
    }

    void languageComesFromTheCatalogueOnly_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("shown");
        QTest::newRow("catalogue code") << "ru"
                                        << "ru";
        QTest::newRow("outside the catalogue") << "de"
                                               << "en";
        QTest::newRow("letter case") << "RU"
                                     << "en";
        QTest::newRow("not set") << ""
                                 << "en";
    }

    void languageComesFromTheCatalogueOnly()
    {
        QFETCH(QString, variable);
        QFETCH(QString, shown);
        storeLanguage(QStringLiteral("en"));
        const QString image = path(QStringLiteral("language.png"));
        const Run run = runLauncher(environment(image, {}, variable), {probeArgument});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Launcher UI rendered: %1 / login\n").arg(shown));
        QCOMPARE(readAll(image + QStringLiteral(".json")),
                 expectedReport(shown, "login", naturalHeight(shown, "login")));
        QCOMPARE(storedLanguage().toString(), QStringLiteral("en")); // shown, never stored
    }

    void failuresLeaveTheirFiles_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<std::optional<BundleFault>>("fault");
        QTest::addColumn<bool>("missingFolder");
        QTest::addColumn<QString>("line");
        const QString imagesMissing = QStringLiteral("Bundled Morvane logo or app icon is missing.");
        const std::optional<BundleFault> sound;
        QTest::newRow("unknown screen") << "settings" << sound << false << "Unknown launcher preview screen.";
        QTest::newRow("screen set but empty") << "" << sound << false << "Unknown launcher preview screen.";
        QTest::newRow("no logo") << "account" << std::optional(BundleFault::NoLogo) << false << imagesMissing;
        QTest::newRow("icon not named") << "login" << std::optional(BundleFault::IconNotNamed) << false
                                        << imagesMissing;
        QTest::newRow("icon unreadable") << "login" << std::optional(BundleFault::IconUnreadable) << false
                                         << imagesMissing;
        QTest::newRow("image not writable") << "login" << sound << true << QString(); // the write error's text
    }

    void failuresLeaveTheirFiles()
    {
        QFETCH(QString, screen);
        QFETCH(std::optional<BundleFault>, fault);
        QFETCH(bool, missingFolder);
        QFETCH(QString, line);
        const QString image = path(missingFolder ? QStringLiteral("missing/screen.png") : QStringLiteral("screen.png"));
        if (line.isEmpty())
            line = SupportTexts::cannotCreateFile.arg(image);
        const QString executable = fault ? faultyBundle(path(QStringLiteral("bundle")), *fault) : launcher;

        QProcessEnvironment probe = environment(image, {}, QStringLiteral("en"));
        probe.insert(QStringLiteral("MORVANE_LAUNCHER_SCREEN"), screen); // also when empty
        const Run run = runLauncher(probe, {probeArgument}, 30000, executable);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, (line + QLatin1Char('\n')).toUtf8());
        QVERIFY(!QFileInfo::exists(image));
        QVERIFY(!QFileInfo::exists(image + QStringLiteral(".json")));
    }

    void qtMessagesGoToTheDebugLog()
    {
        const QString log = path(QStringLiteral("debug.log"));
        QProcessEnvironment probe = environment(path(QStringLiteral("screen.png")), QStringLiteral("login"));
        probe.insert(QStringLiteral("MORVANE_DEBUG_LOG"), log);
        const Run run = runLauncher(probe, {probeArgument});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY2(readAll(log).contains("XDG_RUNTIME_DIR"), readAll(log).constData());
    }

    void probeNeedsBothArgumentAndVariable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("variable");
        QTest::newRow("argument without variable") << QStringList{probeArgument} << false;
        QTest::newRow("variable without argument") << QStringList{} << true;
        QTest::newRow("argument with a value") << QStringList{probeArgument + "=1"} << true;
    }

    void probeNeedsBothArgumentAndVariable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, variable);
        const QString image = path(QStringLiteral("output/screen.png"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("output"))));
        QProcessEnvironment normal =
            environment(variable ? image : QString(), QStringLiteral("mfa-recovery"), QStringLiteral("ru"));
        // A runtime folder of its own: in the shared fallback one, a window that another test keeps open would take
        // this start over, and the launcher would end at once as the second instance.
        const QString runtime = path(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        normal.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const Run run = runLauncher(normal, arguments, 3000);
        QVERIFY2(!run.finished, "a normal window stays open");
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QDir(path(QStringLiteral("output"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!storedLanguage().isValid());
    }

    void secondRunReplacesBothFiles()
    {
        const QString image = path(QStringLiteral("screen.png"));
        QVERIFY(writeAll(image, "older picture"));
        QVERIFY(writeAll(image + QStringLiteral(".json"), "older report, longer than the new one will be at all"));

        QCOMPARE(
            runLauncher(environment(image, QStringLiteral("login"), QStringLiteral("tr")), {probeArgument}).exitCode,
            0);
        const QByteArray login = readAll(image);
        QVERIFY(!QImage::fromData(login, "PNG").isNull());
        QCOMPARE(readAll(image + QStringLiteral(".json")), expectedReport("tr", "login", naturalHeight("tr", "login")));

        QCOMPARE(
            runLauncher(environment(image, QStringLiteral("register"), QStringLiteral("tr")), {probeArgument}).exitCode,
            0);
        QVERIFY(readAll(image) != login);
        QCOMPARE(readAll(image + QStringLiteral(".json")),
                 expectedReport("tr", "register", naturalHeight("tr", "register")));
    }

    // The selector is the control whose identifier says so, whatever its shape or place.
    void selectorIsFoundByItsIdentifier()
    {
        QWidget root;
        auto *threeSegments = new SegmentedControl({"en", "tr", "ru"}, &root);
        auto *branch = new QWidget(&root);
        auto *named = new SegmentedControl({"a", "b"}, branch);
        QCOMPARE(PreviewCapture::languageControl(&root), nullptr); // shape alone is not enough
        named->setObjectName(QStringLiteral("display-language"));
        QCOMPARE(PreviewCapture::languageControl(&root), named);
        auto *other = new QWidget(&root);
        other->setObjectName(QStringLiteral("display-language"));
        other->lower(); // met first, and not a segmented control
        QCOMPARE(PreviewCapture::languageControl(&root), nullptr);
        delete other;
        QCOMPARE(PreviewCapture::languageControl(&root), named);
        QVERIFY(threeSegments);
    }

    void selectorCheck_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("passes");
        QTest::newRow("as shown") << "" << true;
        QTest::newRow("hidden") << "hidden" << false;
        QTest::newRow("ancestor hidden") << "ancestor hidden" << false;
        QTest::newRow("wrong selection") << "wrong selection" << false;
        QTest::newRow("labels reordered") << "labels reordered" << false;
        QTest::newRow("label missing") << "label missing" << false;
        QTest::newRow("a hidden selector found first") << "hidden decoy first" << false;
    }

    void selectorCheck()
    {
        QFETCH(QString, fault);
        QFETCH(bool, passes);
        const auto made = makeWindow();
        MorvaneLauncher &window = *made;
        window.view()->model().setLocale(QStringLiteral("ru"));
        window.show();
        auto *selector = window.findChild<SegmentedControl *>(QStringLiteral("display-language"));
        QVERIFY(selector);
        QCOMPARE(PreviewCapture::languageControl(&window), selector);
        if (fault == QLatin1String("hidden"))
            selector->hide();
        else if (fault == QLatin1String("ancestor hidden"))
            window.view()->hide();
        else if (fault == QLatin1String("wrong selection"))
            selector->setSelectedIndex(0);
        else if (fault == QLatin1String("labels reordered"))
            selector->setLabels({"Türkçe", "English", "Русский"});
        else if (fault == QLatin1String("label missing"))
            selector->setLabels({"English", "Türkçe"});
        else if (fault == QLatin1String("hidden decoy first")) {
            auto *decoy = new SegmentedControl({"en", "tr", "ru"});
            decoy->setObjectName(QStringLiteral("display-language"));
            decoy->setLabels({"English", "Türkçe", "Русский"});
            decoy->setSelectedIndex(2);
            decoy->hide();
            window.layout()->addWidget(decoy);
            decoy->lower(); // first among the window's children
            QCOMPARE(PreviewCapture::languageControl(&window), decoy);
        }
        QCOMPARE(PreviewCapture::showsLanguage(&window, QStringLiteral("ru")), passes);
        QVERIFY(!PreviewCapture::showsLanguage(&window, QStringLiteral("de")));
    }
};

QTEST_MAIN(TestPreviewProbe)
#include "tst_previewprobe.moc"
