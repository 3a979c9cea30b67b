// Built twice: as a player's process and, with MORVANE_AS_PROBE, as a process that runs a probe, where the
// display language is shown but never stored.
#include "app/LauncherRunMode.h"
#include "model/LauncherModel.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef MORVANE_AS_PROBE
constexpr bool asProbe = true;
#else
constexpr bool asProbe = false;
#endif

class TestModelLocale : public QObject
{
    Q_OBJECT

    QTemporaryDir m_preferences;

    static QVariant stored()
    {
        return QSettings(QStringLiteral("Morvane"), QStringLiteral("Desktop")).value("displayLanguage");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_preferences.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_preferences.path());
        QCOMPARE(LauncherRunMode::isProbe(), asProbe);
    }

    void init() { QSettings(QStringLiteral("Morvane"), QStringLiteral("Desktop")).clear(); }

    void nothingStoredShowsTurkish()
    {
        const LauncherModel model;
        QCOMPARE(model.locale(), QStringLiteral("tr"));
        QVERIFY(!stored().isValid());
    }

    void knownLanguageIsKept()
    {
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Desktop")).setValue("displayLanguage", "ru");
        const LauncherModel model;
        QCOMPARE(model.locale(), QStringLiteral("ru"));
    }

    void unknownLanguageIsReplaced()
    {
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Desktop")).setValue("displayLanguage", "de");
        const LauncherModel model;
        QCOMPARE(model.locale(), QStringLiteral("tr"));
        QCOMPARE(stored().toString(), asProbe ? QStringLiteral("de") : QStringLiteral("tr"));
    }

    void choiceIsRemembered()
    {
        LauncherModel model;
        model.setLocale(QStringLiteral("en"));
        QCOMPARE(model.locale(), QStringLiteral("en"));
        if (asProbe)
            QVERIFY(!stored().isValid());
        else
            QCOMPARE(stored().toString(), QStringLiteral("en"));
    }
};

int main(int argc, char **argv)
{
    if (asProbe)
        LauncherRunMode::recordArguments({QStringLiteral("tst_modellocale"), QStringLiteral("--probe")});
    QCoreApplication app(argc, argv);
    TestModelLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modellocale.moc"
