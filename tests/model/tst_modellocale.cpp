// The display language the model starts with and remembers, through the preferences it is given.
#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"

#include <QTest>

// Builds models directly over in-memory preferences, with no server or sign-in, and compares the
// language each model reports with what the preferences hold afterwards. One test covers
// construction from a given stored value, the other a choice made at run time.
class TestModelLocale : public QObject
{
    Q_OBJECT

    const LauncherSettings m_settings;

private slots:
    void startingLanguage_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<QString>>("storedAfter");
        const std::optional<QString> none;
        // The fallback is only shown here: the preferences must stay empty, unlike the rows below,
        // where an unusable value is overwritten.
        QTest::newRow("nothing stored shows Turkish") << none << "tr" << none;
        QTest::newRow("known language is kept") << std::optional<QString>("ru") << "ru" << std::optional<QString>("ru");
        QTest::newRow("unknown language is replaced")
            << std::optional<QString>("de") << "tr" << std::optional<QString>("tr");
        QTest::newRow("letter case counts") << std::optional<QString>("EN") << "tr" << std::optional<QString>("tr");
    }

    void startingLanguage()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, shown);
        QFETCH(std::optional<QString>, storedAfter);
        MemoryPreferences preferences(stored);
        // Construction alone must correct the stored value, since no setter is called: "de" has
        // already become "tr" when the preferences are read.
        const LauncherModel model(m_settings, preferences);
        QCOMPARE(model.locale(), shown);
        QCOMPARE(preferences.displayLanguage(), storedAfter);
    }

    void choiceIsRemembered()
    {
        MemoryPreferences preferences;
        LauncherModel model(m_settings, preferences);
        model.setLocale(QStringLiteral("en"));
        QCOMPARE(model.locale(), QStringLiteral("en"));
        QCOMPARE(preferences.displayLanguage(), std::optional<QString>(QStringLiteral("en")));

        // The first model is still alive, so the choice must have been stored by setLocale itself,
        // not on destruction.
        const LauncherModel later(m_settings, preferences);
        QCOMPARE(later.locale(), QStringLiteral("en"));
    }
};

QTEST_GUILESS_MAIN(TestModelLocale)
#include "tst_modellocale.moc"
