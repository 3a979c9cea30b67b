// Checks the assembled application bundle as a player's machine would see it.
#include "locale/LocalePacks.h"
#include "support/InfoPlist.h"

#include <morvane/BuildSettings.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// The bundle's path is compiled in by the build, so the test checks that one bundle wherever it is
// started.
const QString bundleRoot = QStringLiteral(MORVANE_BUNDLE_DIR);
const QString executable = bundleRoot + QStringLiteral("/Contents/MacOS/Morvane");

// The "launcher" object of a language's pack. A file that cannot be opened, broken JSON and a
// missing object all give an empty one, so a caller has to check for that itself.
QJsonObject launcherTable(const QString &code)
{
    QFile file(bundleRoot + QStringLiteral("/Contents/Resources/Locales/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("launcher")).toObject();
}

} // namespace

class TestBundle : public QObject
{
    Q_OBJECT

private slots:
    // Both rows expect the same output: a --probe standing before --build-info must not change
    // what is printed.
    void printsBuildInformation_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("alone") << QStringList{"--build-info"};
        QTest::newRow("with probe") << QStringList{"--probe", "--build-info"};
    }

    void printsBuildInformation()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(executable, arguments);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QString origin = QString::fromUtf8(BuildSettings::origin);
        origin.replace(u'/', QStringLiteral("\\/"));
        // Compared as text, not as parsed JSON: the order of the keys, the missing spaces and the
        // one line feed at the end all count.
        const QString expected = QStringLiteral("{\"isDevelopment\":%1,\"origin\":\"%2\"}\n")
                                     .arg(BuildSettings::isDevelopment ? "true" : "false", origin);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), expected);
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }

    void infoRecordNamesIconAndVersions()
    {
        const auto plist = InfoPlist::read(bundleRoot + QStringLiteral("/Contents/Info.plist"));
        QCOMPARE(InfoPlist::text(plist, "CFBundleIconFile"), QStringLiteral("Morvane.icns"));
        // value_or turns a missing key into an empty text, so missing and empty fail alike.
        QVERIFY(!InfoPlist::text(plist, "CFBundleShortVersionString").value_or(QString()).isEmpty());
        QVERIFY(!InfoPlist::text(plist, "CFBundleVersion").value_or(QString()).isEmpty());
        QCOMPARE(InfoPlist::text(plist, "NSHighResolutionCapable"), std::nullopt); // a Boolean, not text
    }

    void logoIsGoldOnTransparent()
    {
        const QImage logo(bundleRoot + QStringLiteral("/Contents/Resources/morvane-logo.png"));
        QCOMPARE(logo.size(), QSize(524, 112)); // 262 x 56 points at twice the density
        QCOMPARE(logo.pixelColor(0, 0).alpha(), 0);
        const auto isGold = [](QColor c) {
            // Each channel may be off by one from 219, 189, 125. Only opaque pixels count, which
            // leaves out the half transparent edges of the letters.
            return c.alpha() == 255 && qAbs(c.red() - 219) <= 1 && qAbs(c.green() - 189) <= 1 &&
                   qAbs(c.blue() - 125) <= 1;
        };
        int goldPixels = 0;
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width(); ++x)
                goldPixels += isGold(logo.pixelColor(x, y));
        QVERIFY2(goldPixels > 5000, qPrintable(QString::number(goldPixels))); // solid letters, not a faint trace
    }

    void iconIsReadable()
    {
        QImageReader reader(bundleRoot + QStringLiteral("/Contents/Resources/Morvane.icns"));
        // The format is asked for before reading, so a picture of another kind under this name
        // fails here.
        QCOMPARE(reader.format(), QByteArray("icns"));
        const QImage icon = reader.read();
        QVERIFY2(!icon.isNull(), qPrintable(reader.errorString()));
        QVERIFY(icon.width() >= 512);
    }

    void everyLanguageHasTheSamePackVersion()
    {
        const auto turkish = LocalePacks::version(bundleRoot, "tr");
        // The version is optional: the first half checks that there is one, the second that it is
        // not empty. The comparisons below then fail for a language without a version too.
        QVERIFY(turkish && !turkish->isEmpty());
        QCOMPARE(LocalePacks::version(bundleRoot, "en"), turkish);
        QCOMPARE(LocalePacks::version(bundleRoot, "ru"), turkish);
    }

    void translationsCoverTheSameTexts()
    {
        const QJsonObject english = launcherTable("en");
        const QJsonObject russian = launcherTable("ru");
        // Two packs that could not be read would have the same keys, none, and pass the comparison
        // below.
        QVERIFY(!english.isEmpty());
        // QJsonObject gives its keys sorted, so the order of the texts in the files does not
        // matter.
        QCOMPARE(english.keys(), russian.keys());
        const auto packs = LocalePacks::load(bundleRoot, {"en", "ru"});
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ru")}) {
            // Checked first, since an absent pack would leave the loop below nothing to look at.
            QVERIFY2(packs.contains(code), qPrintable(code + " pack unusable"));
            // A translation of nothing but spaces counts as missing.
            for (auto it = packs[code].cbegin(); it != packs[code].cend(); ++it)
                QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(code + ": " + it.key()));
        }
    }
};

QTEST_MAIN(TestBundle)
#include "tst_bundle.moc"
