// What the application hands the window: the view's settings, with the version line read from the bundle's
// information record.
#include "app/WindowSetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestWindowSetup : public QObject
{
    Q_OBJECT

private slots:
    void viewSettingsCarryTheBundlesVersion_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.4 (87)") << "<key>CFBundleShortVersionString</key><string>1.4</string>"
                                     "<key>CFBundleVersion</key><string>87</string>"
                                  << "Morvane Desktop 1.4 (87)";
        QTest::newRow("keys missing") << "<key>CFBundleName</key><string>Morvane</string>"
                                      << "Morvane Desktop dev (dev)";
    }

    void viewSettingsCarryTheBundlesVersion()
    {
        QFETCH(QString, entries);
        QFETCH(QString, expected);
        QTemporaryDir bundle;
        QVERIFY(QDir(bundle.path()).mkpath("Contents"));
        QFile plist(bundle.filePath("Contents/Info.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));
        plist.write(
            ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>")
                .toUtf8());
        plist.close();
        LauncherSettings settings;
        settings.bundleRoot = bundle.path();
        settings.isDevelopment = true;
        settings.discordUrl = QUrl(QStringLiteral("https://discord.gg/morvane"));
        const LauncherViewSettings view = WindowSetup::viewSettings(settings);
        QCOMPARE(view.versionLine, expected);
        QCOMPARE(view.bundleRoot, bundle.path());
        QVERIFY(view.isDevelopment);
        QCOMPARE(view.links.discord, settings.discordUrl);
    }
};

QTEST_GUILESS_MAIN(TestWindowSetup)
#include "tst_windowsetup.moc"
