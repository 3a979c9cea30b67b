// Every text that the development platform can answer with has an English and a Russian translation, and its
// Turkish uses the launcher's words. The texts are taken from its sources, so a new one cannot be forgotten:
// Turkish sentences, known by their Turkish letters (the translation table itself writes u"…" literals and is not
// among them).
#include "devenv/platform/PlatformTexts.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

class TestDevPlatformTexts : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
    void textsUseTheLaunchersWords_data();
    void textsUseTheLaunchersWords();

private:
    static QStringList platformTexts();
};

QStringList TestDevPlatformTexts::platformTexts()
{
    static const QRegularExpression literal(QStringLiteral(R"re(QStringLiteral\("((?:[^"\\]|\\.)*)"\))re"));
    static const QRegularExpression turkishLetter(QStringLiteral("[çğıİöşüÇĞÖŞÜ]"));
    const QDir sources(QStringLiteral(MORVANE_DEVPLATFORM_SOURCE_DIR));
    QStringList texts;
    for (const QString &name : sources.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
        QFile file(sources.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString code = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(code); match.hasNext();) {
            const QString text = match.next().captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\""));
            if (text.contains(turkishLetter) && !texts.contains(text))
                texts.append(text);
        }
    }
    return texts;
}

void TestDevPlatformTexts::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("turkish");
    const QStringList texts = platformTexts();
    QVERIFY2(texts.size() > 20, "the platform's sources were not found where they used to be");
    for (const QString &text : texts)
        QTest::newRow(qPrintable(text)) << text;
}

void TestDevPlatformTexts::everyTextIsTranslated()
{
    QFETCH(QString, turkish);
    for (const char *language : {"en", "ru"})
        QVERIFY2(PlatformTexts::message(turkish, {}, QString::fromLatin1(language)) != turkish, language);
}

void TestDevPlatformTexts::textsUseTheLaunchersWords_data()
{
    QTest::addColumn<QString>("otherWord"); // a word the launcher's Turkish says otherwise
    QTest::newRow("password: parola") << QStringLiteral("[şŞ]ifre");
    QTest::newRow("two-step verification: iki aşamalı doğrulama") << QStringLiteral("[iİ]ki adımlı");
}

void TestDevPlatformTexts::textsUseTheLaunchersWords()
{
    QFETCH(QString, otherWord);
    const QStringList texts = platformTexts();
    QVERIFY2(texts.size() > 20, "the platform's sources were not found where they used to be");
    const QRegularExpression word(otherWord);
    for (const QString &text : texts)
        QVERIFY2(!text.contains(word), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestDevPlatformTexts)
#include "tst_devplatform_texts.moc"
