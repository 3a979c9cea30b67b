// Builds the Debian package of the player build configured beside this one and checks it as a player's machine
// would see it: its files, its control record, its desktop entry and icons, and the launcher unpacked from it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString releaseBuild = QStringLiteral(MORVANE_RELEASE_BUILD_DIR);
const QString applicationId = QStringLiteral("com.morvane.desktop");
const QString bundlePath = QStringLiteral("opt/morvane/Morvane.app");
const QString executablePath = bundlePath + QStringLiteral("/Contents/MacOS/Morvane");
const QString commandPath = QStringLiteral("usr/bin/morvane-desktop");
const QString desktopEntryPath = QStringLiteral("usr/share/applications/") + applicationId + QStringLiteral(".desktop");
const QList<int> iconSizes{16, 24, 32, 48, 64, 128, 256, 512};

QString iconPath(int size)
{
    return QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/").arg(size) + applicationId + QStringLiteral(".png");
}

struct Run
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Run run(const QString &program, const QStringList &arguments, const QString &directory = {},
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// A value of the player build's CMake cache, such as its origin.
QString releaseSetting(const QString &name)
{
    QFile cache(releaseBuild + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QRegularExpression line(QStringLiteral("^%1:[A-Z]+=(.*)$").arg(QRegularExpression::escape(name)));
    while (!cache.atEnd()) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(cache.readLine()).chopped(1));
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

// The keys of a desktop entry's main group; QSettings would take the ";" of a list for a comment.
QHash<QString, QString> desktopEntryKeys(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys;
    bool inMainGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inMainGroup && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    QString package;
    QString unpacked;

    QString controlField(const QString &field)
    {
        return QString::fromUtf8(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package, field}).output)
            .trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // cpack packs what is built; bring the player build up to date first.
        const Run build = run(QStringLiteral(MORVANE_CMAKE_COMMAND), {QStringLiteral("--build"), releaseBuild});
        QVERIFY2(build.exitCode == 0, build.output.right(4000).constData());
        const Run pack =
            run(QStringLiteral(MORVANE_CPACK_COMMAND),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), work.path()}, releaseBuild);
        QVERIFY2(pack.exitCode == 0, (pack.output + pack.errors).constData());

        const QString architecture =
            QString::fromUtf8(run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output).trimmed();
        const QString name = QStringLiteral("morvane-desktop_%1-%2_%3.deb")
                                 .arg(releaseSetting(QStringLiteral("MORVANE_SHORT_VERSION")),
                                      releaseSetting(QStringLiteral("MORVANE_BUILD_NUMBER")), architecture);
        QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.deb")}), QStringList{name});
        package = work.filePath(name);

        unpacked = work.filePath(QStringLiteral("root"));
        const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, unpacked});
        QVERIFY2(extract.exitCode == 0, extract.errors.constData());
    }

    // The bundle exactly as the player build assembles it, the command, the desktop entry and the icons; nothing
    // else, and in particular none of the development tools.
    void holdsTheBundleCommandEntryAndIcons()
    {
        const Run listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
        QCOMPARE(listing.exitCode, 0);
        QSet<QString> files;
        QString commandLine;
        for (const QString &line : QString::fromUtf8(listing.output).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(u'd'))
                continue;
            const QString path = line.section(QStringLiteral(" ./"), 1).section(QStringLiteral(" -> "), 0, 0);
            files.insert(path);
            if (path == commandPath)
                commandLine = line;
        }

        QSet<QString> expected{commandPath, desktopEntryPath};
        for (int size : iconSizes)
            expected.insert(iconPath(size));
        const QString builtBundle = releaseBuild + QStringLiteral("/Morvane.app");
        QDirIterator bundle(builtBundle, QDir::Files, QDirIterator::Subdirectories);
        while (bundle.hasNext())
            expected.insert(bundlePath + bundle.next().mid(builtBundle.size()));
        QCOMPARE(files, expected);

        QVERIFY(files.contains(executablePath));
        QVERIFY(files.contains(bundlePath + QStringLiteral("/Contents/Resources/morvane-logo.png")));
        for (const QString &path : std::as_const(files))
            QVERIFY2(!path.contains(QStringLiteral("/Client/")) && !path.contains(QStringLiteral("devplatform")),
                     qPrintable(path));
        // A relative link, so the launcher also runs from a tree unpacked elsewhere.
        QVERIFY2(commandLine.startsWith(u'l') && commandLine.endsWith(QStringLiteral(" -> ../../") + executablePath),
                 qPrintable(commandLine));
        QVERIFY(QFileInfo(unpacked + u'/' + executablePath).isExecutable());
    }

    void controlRecordDependsOnTheLinkedLibraries()
    {
        QCOMPARE(controlField(QStringLiteral("Package")), QStringLiteral("morvane-desktop"));
        QCOMPARE(controlField(QStringLiteral("Version")), releaseSetting(QStringLiteral("MORVANE_SHORT_VERSION")) +
                                                              u'-' +
                                                              releaseSetting(QStringLiteral("MORVANE_BUILD_NUMBER")));
        QCOMPARE(controlField(QStringLiteral("Homepage")), releaseSetting(QStringLiteral("MORVANE_ORIGIN")));
        // Computed from the binaries: shared library packages with the versions their symbols need.
        const QStringList depends = controlField(QStringLiteral("Depends")).split(QStringLiteral(", "));
        for (const QString &library :
             {QStringLiteral("libc6"), QStringLiteral("libqt6core6"), QStringLiteral("libqt6widgets6"),
              QStringLiteral("libqt6network6"), QStringLiteral("libssl3")})
            QVERIFY2(depends.filter(QRegularExpression(QStringLiteral("^%1 \\(>= [^)]+\\)$").arg(library))).size() == 1,
                     qPrintable(depends.join(u'|')));
    }

    void desktopEntryIsValidAndNamesTheCommandAndIcon()
    {
        const QString entry = unpacked + u'/' + desktopEntryPath;
        const Run validation = run(QStringLiteral("desktop-file-validate"), {entry});
        QCOMPARE(validation.exitCode, 0);
        QCOMPARE(validation.output + validation.errors, QByteArray());

        const QHash<QString, QString> keys = desktopEntryKeys(entry);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Morvane"));
        QVERIFY(!keys.value(QStringLiteral("Comment")).isEmpty());
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("morvane-desktop"));
        QCOMPARE(keys.value(QStringLiteral("Icon")), applicationId);
        QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("Game;"));
        QVERIFY(QFileInfo(unpacked + QStringLiteral("/usr/bin/") + keys.value(QStringLiteral("Exec"))).isExecutable());
    }

    void iconsHaveTheirSizes()
    {
        for (int size : iconSizes) {
            const QImage icon(unpacked + u'/' + iconPath(size));
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
    }

    void unpackedLauncherPrintsItsBuildInformation_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("bundle executable") << executablePath;
        QTest::newRow("command in /usr/bin") << commandPath;
    }

    void unpackedLauncherPrintsItsBuildInformation()
    {
        QFETCH(QString, program);
        const Run info = run(unpacked + u'/' + program, {QStringLiteral("--build-info")});
        QCOMPARE(info.exitCode, 0);
        QString origin = releaseSetting(QStringLiteral("MORVANE_ORIGIN"));
        QVERIFY(origin.startsWith(QStringLiteral("https://")));
        origin.replace(u'/', QStringLiteral("\\/"));
        QCOMPARE(QString::fromUtf8(info.output),
                 QStringLiteral("{\"isDevelopment\":false,\"origin\":\"%1\"}\n").arg(origin));
    }

    // Started through the command's link, the launcher still finds its bundle: the rendering probe loads the
    // bundle's logo and icon.
    void commandFindsTheBundleThroughItsLink()
    {
        const QString shot = work.filePath(QStringLiteral("login.png"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MORVANE_LAUNCHER_UI_PROBE"), shot);
        environment.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("home/.config")));
        const Run probe =
            run(unpacked + u'/' + commandPath, {QStringLiteral("--launcher-ui-probe")}, work.path(), environment);
        QVERIFY2(probe.exitCode == 0, probe.errors.constData());
        QFile report(shot + QStringLiteral(".json"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QJsonObject fields = QJsonDocument::fromJson(report.readAll()).object();
        QCOMPARE(fields.value(QStringLiteral("logoLoaded")), QJsonValue(true));
        QCOMPARE(fields.value(QStringLiteral("iconLoaded")), QJsonValue(true));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
