// Every text that the development platform can answer with has an English and a Russian translation. The texts
// are taken from its sources, so a new one cannot be forgotten: Turkish sentences, known by their Turkish letters
// (the translation table itself writes u"…" literals and is not among them).
#include "PlatformTexts.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestDevPlatformTexts : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
};

void TestDevPlatformTexts::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("turkish");

    static const QRegularExpression literal(QStringLiteral(R"re(QStringLiteral\("((?:[^"\\]|\\.)*)"\))re"));
    static const QRegularExpression turkishLetter(QStringLiteral("[çğıİöşüÇĞÖŞÜ]"));
    const QDir sources(QStringLiteral(MORVANE_DEVPLATFORM_SOURCE_DIR));
    QSet<QString> texts;
    for (const QString &name : sources.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
        QFile file(sources.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString code = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(code); match.hasNext();) {
            const QString text = match.next().captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\""));
            if (text.contains(turkishLetter) && !texts.contains(text)) {
                texts.insert(text);
                QTest::newRow(qPrintable(text)) << text;
            }
        }
    }
    QVERIFY2(texts.size() > 20, "the platform's sources were not found where they used to be");
}

void TestDevPlatformTexts::everyTextIsTranslated()
{
    QFETCH(QString, turkish);
    for (const char *language : {"en", "ru"})
        QVERIFY2(PlatformTexts::message(turkish, {}, QString::fromLatin1(language)) != turkish, language);
}

QTEST_GUILESS_MAIN(TestDevPlatformTexts)
#include "tst_devplatform_texts.moc"
