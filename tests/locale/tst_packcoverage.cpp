// Every Turkish text the launcher can show is listed once, as a constant in one of the layers' *Texts.h
// headers. This test reads those headers as they stand in the source tree (so a header added later is
// covered without touching the test) and checks that the English and Russian packs translate each text.
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString sourceDir = QStringLiteral(MORVANE_SOURCE_DIR);

QStringList textHeaders()
{
    QStringList headers;
    QDirIterator it(sourceDir + QStringLiteral("/src"), {QStringLiteral("*Texts.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        headers << it.next();
    headers.sort();
    return headers;
}

// The value of the body of a C++ string literal: the escapes a text header may use.
QString unescape(const QString &body)
{
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != u'\\' || i + 1 == body.size()) {
            text += body[i];
            continue;
        }
        const QChar escape = body[++i];
        if (escape == u'u' || escape == u'U') {
            const qsizetype digits = escape == u'u' ? 4 : 8;
            text += QString::fromUcs4(std::array{char32_t(body.mid(i + 1, digits).toUInt(nullptr, 16))}.data(), 1);
            i += digits;
        } else if (escape == u'n') {
            text += u'\n';
        } else if (escape == u't') {
            text += u'\t';
        } else {
            text += escape;
        }
    }
    return text;
}

// A header's code with comments and preprocessor lines removed, so that only string literals of code remain.
QString codeOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString code;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().startsWith(u'#'))
            continue;
        static const QRegularExpression comment(QStringLiteral("^((?:[^\"/]|\"(?:[^\"\\\\]|\\\\.)*\"|/(?!/))*)//.*$"));
        code += QString(line).replace(comment, QStringLiteral("\\1")) + u'\n';
    }
    return code;
}

const QRegularExpression &literal()
{
    static const QRegularExpression pattern(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    return pattern;
}

// The texts of QStringLiteral(...) in a header; adjacent literals inside one call are joined.
QStringList textsOf(const QString &code)
{
    static const QRegularExpression call(QStringLiteral("QStringLiteral\\(((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\")+)\\s*\\)"));
    QStringList texts;
    for (auto match = call.globalMatch(code); match.hasNext();) {
        QString text;
        for (auto piece = literal().globalMatch(match.next().captured(1)); piece.hasNext();)
            text += unescape(piece.next().captured(1));
        texts << text;
    }
    return texts;
}

QJsonObject launcherTable(const QString &code)
{
    QFile file(sourceDir + QStringLiteral("/resources/Locales/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("launcher")).toObject();
}

} // namespace

class TestPackCoverage : public QObject
{
    Q_OBJECT

private slots:
    void headersHoldOnlyTexts_data()
    {
        QTest::addColumn<QString>("header");
        const QStringList headers = textHeaders();
        QVERIFY2(headers.size() >= 2, qPrintable(headers.join(u' '))); // at least the support and platform lists
        for (const QString &header : headers)
            QTest::newRow(qPrintable(QDir(sourceDir).relativeFilePath(header))) << header;
    }

    // A text written any other way than QStringLiteral("...") would escape the check below.
    void headersHoldOnlyTexts()
    {
        QFETCH(QString, header);
        const QString code = codeOf(header);
        const QStringList texts = textsOf(code);
        QVERIFY(!texts.isEmpty());
        qsizetype literals = 0;
        for (auto match = literal().globalMatch(code); match.hasNext(); match.next())
            ++literals;
        QCOMPARE(literals, texts.size());
    }

    void packsTranslateEveryText_data()
    {
        QTest::addColumn<QString>("text");
        QStringList seen;
        for (const QString &header : textHeaders()) {
            for (const QString &text : textsOf(codeOf(header))) {
                if (seen.contains(text))
                    continue;
                seen << text;
                QTest::newRow(qPrintable(QDir(sourceDir).relativeFilePath(header) + QStringLiteral(": ") + text))
                    << text;
            }
        }
    }

    void packsTranslateEveryText()
    {
        QFETCH(QString, text);
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ru")}) {
            const QJsonValue translation = launcherTable(code).value(text);
            QVERIFY2(translation.isString() && !translation.toString().trimmed().isEmpty(),
                     qPrintable(code + QStringLiteral(" pack has no entry")));
            QCOMPARE(translation.toString().count(u'%'), text.count(u'%')); // the same placeholders to fill
        }
    }
};

QTEST_GUILESS_MAIN(TestPackCoverage)
#include "tst_packcoverage.moc"
