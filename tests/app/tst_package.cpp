// Builds the Debian packages of the player build configured beside this one and checks them as a player's or a
// shard operator's machine would see them: the launcher's files, control record, desktop entry and icons, and the
// launcher unpacked from it; the publishing tool's files, control record, and the tool unpacked from it at work.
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
// The paths in the packages have no leading slash: they are compared with the listing of dpkg-deb,
// from which "./" is taken off, and appended to the folders the packages are unpacked in.
const QString bundlePath = QStringLiteral("opt/morvane/Morvane.app");
const QString executablePath = bundlePath + QStringLiteral("/Contents/MacOS/Morvane");
const QString commandPath = QStringLiteral("usr/bin/morvane-desktop");
const QString desktopEntryPath = QStringLiteral("usr/share/applications/") + applicationId + QStringLiteral(".desktop");
const QList<int> iconSizes{16, 24, 32, 48, 64, 128, 256, 512};
const QString publishPath = QStringLiteral("usr/bin/morvane-publish");
const QString nginxFolder = QStringLiteral("usr/share/morvane-publish/nginx/");

// Both places of %1 take the size: 48 gives
// usr/share/icons/hicolor/48x48/apps/com.morvane.desktop.png.
QString iconPath(int size)
{
    return QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/").arg(size) + applicationId + QStringLiteral(".png");
}

// How a program ended and what it wrote. The exit code stays -1 for a program that did not start,
// crashed or ran too long, so a check for 0 covers these cases too.
struct Run
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs a program to its end and collects its output. An empty directory means the test's own
// working directory.
Run run(const QString &program, const QStringList &arguments, const QString &directory = {},
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Ten minutes, since the same function also runs the whole player build. What a failed program
    // wrote is dropped with the default result.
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
        // readLine keeps the line feed, which would not belong to the value; chopped takes it off.
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(cache.readLine()).chopped(1));
        if (match.hasMatch())
            return match.captured(1);
    }
    // A setting that is not in the cache and a cache that cannot be opened both give an empty
    // text, the same as a setting without a value.
    return {};
}

// The keys of a desktop entry's main group; QSettings would take the ";" of a list for a comment.
QHash<QString, QString> desktopEntryKeys(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Only the first "=" divides a line: "Exec=a b=c" gives the key Exec and the value "a b=c". A
    // translated key such as Name[tr] stays a key of its own.
    QHash<QString, QString> keys;
    bool inMainGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Every group header switches the collecting on or off, so the keys of a later group do
        // not replace those of the main one.
        if (line.startsWith(u'['))
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inMainGroup && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

} // namespace

// initTestCase builds both packages and unpacks them once; the tests then look at the results and
// write only to other places in the same temporary folder, which goes away with the object. When
// initTestCase fails, Qt Test runs none of the tests.
class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    // package and publishPackage are the paths of the two .deb files, unpacked and publishUnpacked
    // the folders with their contents. All four are empty until initTestCase sets them.
    QString package;
    QString unpacked;
    QString publishPackage;
    QString publishUnpacked;

    // The value of one field of a control record, of the launcher's package unless another is
    // named. A missing field gives an empty text. Only the ends are trimmed: the line feeds inside
    // a long description stay.
    QString controlField(const QString &field, const QString &of = {})
    {
        return QString::fromUtf8(
                   run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), of.isEmpty() ? package : of, field})
                       .output)
            .trimmed();
    }

    // The files of a package (not its folders), with the line of each in the listing.
    static QHash<QString, QString> packageFiles(const QString &deb)
    {
        const Run listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
        QHash<QString, QString> files;
        for (const QString &line : QString::fromUtf8(listing.output).split(u'\n', Qt::SkipEmptyParts)) {
            // The first letter of a listing line is the kind of entry, "d" for a folder. The path
            // stands between " ./" and, for a link, " -> ": a line ending in "./usr/bin/a -> ../b"
            // gives usr/bin/a.
            if (!line.startsWith(u'd'))
                files.insert(line.section(QStringLiteral(" ./"), 1).section(QStringLiteral(" -> "), 0, 0), line);
        }
        return files;
    }

    // Returns the libraries that are not in order, so an empty list is the good result. Each must
    // be listed exactly once and with a least version: "libc6 (>= 2.34)" counts, "libc6" alone and
    // "libc6-dev (>= 2.34)" do not.
    static QStringList dependencies(const QString &depends, const QStringList &libraries)
    {
        QStringList missing;
        const QStringList packages = depends.split(QStringLiteral(", "));
        for (const QString &library : libraries) {
            if (packages.filter(QRegularExpression(QStringLiteral("^%1 \\(>= [^)]+\\)$").arg(library))).size() != 1)
                missing.append(library);
        }
        return missing;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // cpack packs what is built; bring the player build up to date first.
        const Run build = run(QStringLiteral(MORVANE_CMAKE_COMMAND), {QStringLiteral("--build"), releaseBuild});
        // A failed build can write a great deal; its last 4000 bytes are shown, where the error is
        // likeliest to be.
        QVERIFY2(build.exitCode == 0, build.output.right(4000).constData());
        // cpack reads its configuration from the working directory, hence the build folder as the
        // last argument; -B puts the packages into the temporary folder instead.
        const Run pack =
            run(QStringLiteral(MORVANE_CPACK_COMMAND),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), work.path()}, releaseBuild);
        QVERIFY2(pack.exitCode == 0, (pack.output + pack.errors).constData());

        const QString architecture =
            QString::fromUtf8(run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output).trimmed();
        // With the short version 1.2, the build number 34 and the architecture amd64 the
        // launcher's file is morvane-desktop_1.2-34_amd64.deb.
        const auto debName = [&](const char *name) {
            return QStringLiteral("%1_%2-%3_%4.deb")
                .arg(QLatin1String(name), releaseSetting(QStringLiteral("MORVANE_SHORT_VERSION")),
                     releaseSetting(QStringLiteral("MORVANE_BUILD_NUMBER")), architecture);
        };
        // The whole list is compared, so a third package fails as well as a missing one. entryList
        // sorts by name, which puts the desktop package first.
        QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.deb")}),
                 (QStringList{debName("morvane-desktop"), debName("morvane-publish")}));
        package = work.filePath(debName("morvane-desktop"));
        publishPackage = work.filePath(debName("morvane-publish"));

        unpacked = work.filePath(QStringLiteral("root"));
        // -x only unpacks the files: nothing is installed and no script of the package is run, so
        // the test needs no special rights.
        const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, unpacked});
        QVERIFY2(extract.exitCode == 0, extract.errors.constData());
        publishUnpacked = work.filePath(QStringLiteral("publish-root"));
        const Run extractTool =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), publishPackage, publishUnpacked});
        QVERIFY2(extractTool.exitCode == 0, extractTool.errors.constData());
    }

    // The bundle exactly as the player build assembles it, the command, the desktop entry and the icons; nothing
    // else, and in particular none of the development tools.
    void holdsTheBundleCommandEntryAndIcons()
    {
        // The listing is read here and not through packageFiles because its exit code is checked
        // as well.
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
        // The expected files are taken from the built bundle itself, so a file added to the bundle
        // needs no change here. The path up to the bundle is replaced: Contents/Info.plist of the
        // build is expected as opt/morvane/Morvane.app/Contents/Info.plist.
        const QString builtBundle = releaseBuild + QStringLiteral("/Morvane.app");
        QDirIterator bundle(builtBundle, QDir::Files, QDirIterator::Subdirectories);
        while (bundle.hasNext())
            expected.insert(bundlePath + bundle.next().mid(builtBundle.size()));
        // Comparing the sets finds both a file left out of the package and one too many in it.
        QCOMPARE(files, expected);

        // A file missing from the built bundle would be missing from both sets; these two are
        // therefore asked for by name.
        QVERIFY(files.contains(executablePath));
        QVERIFY(files.contains(bundlePath + QStringLiteral("/Contents/Resources/morvane-logo.png")));
        // Likewise, development files that had got into the built bundle would be expected above;
        // here they are refused.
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
        // The package's version is the short version and the build number joined by a hyphen, as
        // in the file name.
        QCOMPARE(controlField(QStringLiteral("Version")), releaseSetting(QStringLiteral("MORVANE_SHORT_VERSION")) +
                                                              u'-' +
                                                              releaseSetting(QStringLiteral("MORVANE_BUILD_NUMBER")));
        QCOMPARE(controlField(QStringLiteral("Homepage")), releaseSetting(QStringLiteral("MORVANE_ORIGIN")));
        // Computed from the binaries: shared library packages with the versions their symbols need; and libcurl
        // and OpenSSL, which the launcher loads when it first synchronises.
        const QStringList depends = controlField(QStringLiteral("Depends")).split(QStringLiteral(", "));
        // Each library has to appear exactly once with a least version; a bare name without one
        // does not match.
        for (const QString &library :
             {QStringLiteral("libc6"), QStringLiteral("libqt6core6"), QStringLiteral("libqt6widgets6"),
              QStringLiteral("libqt6network6"), QStringLiteral("libssl3"), QStringLiteral("libcurl4")})
            QVERIFY2(depends.filter(QRegularExpression(QStringLiteral("^%1 \\(>= [^)]+\\)$").arg(library))).size() == 1,
                     qPrintable(depends.join(u'|')));
    }

    void desktopEntryIsValidAndNamesTheCommandAndIcon()
    {
        const QString entry = unpacked + u'/' + desktopEntryPath;
        const Run validation = run(QStringLiteral("desktop-file-validate"), {entry});
        QCOMPARE(validation.exitCode, 0);
        // The validator can succeed and still print warnings, so its output has to be empty too.
        QCOMPARE(validation.output + validation.errors, QByteArray());

        const QHash<QString, QString> keys = desktopEntryKeys(entry);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Morvane"));
        QVERIFY(!keys.value(QStringLiteral("Comment")).isEmpty());
        // A bare command name, which the desktop looks up in the PATH; the last check of this test
        // makes sure that the package puts an executable of that name into /usr/bin.
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("morvane-desktop"));
        // A name without folder or ending: the desktop finds the file in the icon theme, so it has
        // to equal the file name that iconPath builds.
        QCOMPARE(keys.value(QStringLiteral("Icon")), applicationId);
        QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("Game;"));
        QVERIFY(QFileInfo(unpacked + QStringLiteral("/usr/bin/") + keys.value(QStringLiteral("Exec"))).isExecutable());
    }

    void iconsHaveTheirSizes()
    {
        for (int size : iconSizes) {
            const QImage icon(unpacked + u'/' + iconPath(size));
            // An icon that is missing or cannot be read gives an image without a size and fails
            // here too.
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
    }

    // The same launcher twice, once by its real path and once through the link in /usr/bin.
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
        // Also fails when the setting could not be read, since releaseSetting then gives an empty
        // text.
        QVERIFY(origin.startsWith(QStringLiteral("https://")));
        // The launcher's JSON writes each slash as \/, and the output is compared as text.
        origin.replace(u'/', QStringLiteral("\\/"));
        QCOMPARE(QString::fromUtf8(info.output),
                 QStringLiteral("{\"isDevelopment\":false,\"origin\":\"%1\"}\n").arg(origin));
    }

    // A player build trusts the system's authorities only: no extra file of roots is named in its settings or
    // compiled into the launcher (a development build names the development platform's authority).
    void trustsNoExtraAuthority()
    {
        QFile cache(releaseBuild + QStringLiteral("/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::ReadOnly | QIODevice::Text));
        // The line feeds on both sides make this the whole entry, with nothing after the "=". A
        // cache without the entry fails as well.
        QVERIFY(cache.readAll().contains("\nMORVANE_EXTRA_CA_FILE:STRING=\n"));
        QFile launcher(unpacked + u'/' + executablePath);
        QVERIFY(launcher.open(QIODevice::ReadOnly));
        // The executable is searched as raw bytes, so the path would be found wherever the
        // compiler had put it.
        QVERIFY(!launcher.readAll().contains("devstate/ca.pem"));
    }

    // Started through the command's link, the launcher still finds its bundle: the rendering probe loads the
    // bundle's logo and icon.
    void commandFindsTheBundleThroughItsLink()
    {
        // The probe's report is expected beside this picture, under the same name with .json
        // added: login.png.json.
        const QString shot = work.filePath(QStringLiteral("login.png"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MORVANE_LAUNCHER_UI_PROBE"), shot);
        // Both folders point into the temporary one, so that the settings of whoever runs the test
        // have no part in the result.
        environment.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("home/.config")));
        const Run probe =
            run(unpacked + u'/' + commandPath, {QStringLiteral("--launcher-ui-probe")}, work.path(), environment);
        QVERIFY2(probe.exitCode == 0, probe.errors.constData());
        QFile report(shot + QStringLiteral(".json"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QJsonObject fields = QJsonDocument::fromJson(report.readAll()).object();
        // A field missing from the report is an undefined value, not false, and fails the
        // comparison as well.
        QCOMPARE(fields.value(QStringLiteral("logoLoaded")), QJsonValue(true));
        QCOMPARE(fields.value(QStringLiteral("iconLoaded")), QJsonValue(true));
    }

    // The tool and the content host's nginx configuration; nothing of the launcher.
    void publishPackageHoldsTheToolAndTheNginxConfiguration()
    {
        const QHash<QString, QString> files = packageFiles(publishPackage);
        // Only the paths are compared, as a set, so anything beyond the tool and the two
        // configuration files fails.
        QCOMPARE(QSet<QString>(files.keyBegin(), files.keyEnd()),
                 (QSet<QString>{publishPath, nginxFolder + QStringLiteral("morvane-content.conf"),
                                nginxFolder + QStringLiteral("morvane-objects.conf")}));
        QVERIFY(QFileInfo(publishUnpacked + u'/' + publishPath).isExecutable());
        // The server block includes the rules where the package puts them.
        QFile serverBlock(publishUnpacked + u'/' + nginxFolder + QStringLiteral("morvane-content.conf"));
        QVERIFY(serverBlock.open(QIODevice::ReadOnly));
        // The slash makes the packaged path absolute, as it is once installed: include
        // /usr/share/morvane-publish/nginx/morvane-objects.conf;
        QVERIFY(serverBlock.readAll().contains("include /" +
                                               (nginxFolder + QStringLiteral("morvane-objects.conf;")).toUtf8()));

        QCOMPARE(controlField(QStringLiteral("Package"), publishPackage), QStringLiteral("morvane-publish"));
        // The line feed at the end belongs to the check: the first line has to end there and a
        // longer description has to follow, since controlField trims a line feed that ends the
        // field.
        QVERIFY(controlField(QStringLiteral("Description"), publishPackage)
                    .startsWith(QLatin1String("Publishing tool for the game data of a Morvane shard\n")));
        QVERIFY(controlField(QStringLiteral("Description")).startsWith(QLatin1String("Launcher of the Morvane")));
        // Both packages come from one build and have to carry the same version.
        QCOMPARE(controlField(QStringLiteral("Version"), publishPackage), controlField(QStringLiteral("Version")));
        const QStringList missing =
            dependencies(controlField(QStringLiteral("Depends"), publishPackage),
                         {QStringLiteral("libc6"), QStringLiteral("libqt6core6"), QStringLiteral("libssl3")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        // The tool must not bring in the widget library, so that it can be installed on a server
        // without a desktop.
        QVERIFY(!controlField(QStringLiteral("Depends"), publishPackage).contains(QLatin1String("libqt6widgets6")));
    }

    // The unpacked tool publishes a data folder and finds the site sound.
    void unpackedToolPublishesAndChecks()
    {
        const QString data = work.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        QFile tiledata(data + QStringLiteral("/tiledata.mul"));
        // One and a half million equal bytes stand in for a game file; a write that stores fewer
        // fails the test.
        QVERIFY(tiledata.open(QIODevice::WriteOnly) && tiledata.write(QByteArray(1500000, 'm')) == 1500000);
        // Closing writes out what is still buffered; otherwise the tool could read a file that is
        // too short.
        tiledata.close();
        const QString tool = publishUnpacked + u'/' + publishPath;
        const QString site = work.filePath(QStringLiteral("site"));
        // Publishes the folder named by --from as version 1 of the English data; the last argument
        // is the site folder, in which the manifest is then looked for.
        const Run add =
            run(tool, {QStringLiteral("add"), QStringLiteral("--locale"), QStringLiteral("en"),
                       QStringLiteral("--locale-version"), QStringLiteral("1"), QStringLiteral("--content-host"),
                       QStringLiteral("cdn.example.com"), QStringLiteral("--from"), data, site});
        QVERIFY2(add.exitCode == 0, add.errors.constData());
        QVERIFY(QFile::exists(site + QStringLiteral("/manifests/en.json")));
        // Run as a separate step on the finished folder, so the check relies on what add left on
        // disk.
        const Run check = run(tool, {QStringLiteral("check"), site});
        QVERIFY2(check.exitCode == 0, check.output.constData());
    }
};

// The test itself shows no window and needs no display; the launcher and the tool run as processes
// of their own.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
