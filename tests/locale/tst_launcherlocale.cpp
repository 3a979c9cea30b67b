/*
 * Checks how launcher translations are loaded from the JSON packs of a bundle and what a lookup
 * gives when no pack is found. The loading tests write packs into a temporary bundle root and hand
 * that root to LocalePacks, so they do not depend on where the test runs. Lookups through
 * LauncherLocale rely on the bundle of the running process, so the case of a lookup before the
 * application object exists runs a helper program copied into a bundle of its own and compares the
 * two lines it prints.
 */
#include "locale/LauncherLocale.h"
#include "locale/LocalePacks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bundle root with the given pack files; each entry maps "Locales/en.json"-style paths to contents.
class PackFixture
{
public:
    // Missing parent folders are created first, because QFile does not create them when it opens a
    // file for writing.
    explicit PackFixture(const QMap<QString, QByteArray> &files)
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = dir.path() + QStringLiteral("/Contents/Resources/") + it.key();
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }
    }
    QString root() const { return dir.path(); }

private:
    // Deletes the folder when the fixture goes, so a fixture has to outlive every read of its
    // packs.
    QTemporaryDir dir;
};

using Files = QMap<QString, QByteArray>;
using Tables = QHash<QString, LocalePacks::Table>;

} // namespace

class TestLauncherLocale : public QObject
{
    Q_OBJECT

private slots:
    void catalogue()
    {
        QCOMPARE(LauncherLocale::codes(), QStringList({"en", "tr", "ru"}));
        QCOMPARE(LauncherLocale::names().value("en"), QStringLiteral("English"));
        QCOMPARE(LauncherLocale::names().value("tr"), QStringLiteral("Türkçe"));
        QCOMPARE(LauncherLocale::names().value("ru"), QStringLiteral("Русский"));
        // Catches an additional name, which the three lookups above would let through.
        QCOMPARE(LauncherLocale::names().size(), 3);
    }

    void loadsPacks_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<Tables>("packs");

        QTest::newRow("no files") << Files{} << Tables{};
        // Only the "launcher" object reaches the table; neither the version nor the unrelated
        // number beside it matters.
        QTest::newRow("launcher table") << Files{{"Locales/en.json",
                                                  R"({"version":"1","launcher":{"Giriş":"Sign in"},"other":5})"}}
                                        << Tables{{"en", {{"Giriş", "Sign in"}}}};
        // The valid "Giriş" entry is lost as well, and the code gets no table at all rather than
        // an empty one.
        QTest::newRow("a number in launcher drops the table")
            << Files{{"Locales/en.json", R"({"launcher":{"Giriş":"Sign in","Kayıt":3}})"}} << Tables{};
        QTest::newRow("launcher not an object") << Files{{"Locales/en.json", R"({"launcher":["x"]})"}} << Tables{};
        QTest::newRow("top level array") << Files{{"Locales/en.json", R"([{"launcher":{}}])"}} << Tables{};
        // The outer object is never closed.
        QTest::newRow("invalid JSON") << Files{{"Locales/en.json", R"({"launcher":{"a":"b"})"}} << Tables{};
        QTest::newRow("empty launcher still makes a table")
            << Files{{"Locales/ru.json", R"({"launcher":{}})"}} << Tables{{"ru", {}}};
        // The two files are merged key by key: "Giriş" takes the supplement's text, while "Çıkış",
        // which the supplement lacks, keeps the pack's.
        QTest::newRow("supplement wins") << Files{{"Locales/en.json",
                                                   R"({"launcher":{"Giriş":"Sign in","Çıkış":"Sign out"}})"},
                                                  {"LauncherLocales/en.json", R"({"Giriş":"Log in"})"}}
                                         << Tables{{"en", {{"Giriş", "Log in"}, {"Çıkış", "Sign out"}}}};
        QTest::newRow("supplement alone creates a table")
            << Files{{"LauncherLocales/ru.json", R"({"Giriş":"Вход"})"}} << Tables{{"ru", {{"Giriş", "Вход"}}}};
        // The null discards the supplement's valid "Giriş" too, so the result is the pack's "Sign
        // in" and not "Log in".
        QTest::newRow("one non-string spoils the whole supplement")
            << Files{{"Locales/en.json", R"({"launcher":{"Giriş":"Sign in"}})"},
                     {"LauncherLocales/en.json", R"({"Giriş":"Log in","Kayıt":null})"}}
            << Tables{{"en", {{"Giriş", "Sign in"}}}};
        // A supplement maps texts to translations at its top level, so here the value of
        // "launcher" is an object where a string is needed.
        QTest::newRow("nested supplement is unusable")
            << Files{{"LauncherLocales/en.json", R"({"launcher":{"Giriş":"Log in"}})"}} << Tables{};
        QTest::newRow("codes outside the catalogue are not read")
            << Files{{"Locales/de.json", R"({"launcher":{"Giriş":"Anmelden"}})"}} << Tables{};
    }

    void loadsPacks()
    {
        QFETCH(Files, files);
        QFETCH(Tables, packs);
        const PackFixture fixture(files);
        QCOMPARE(LocalePacks::load(fixture.root(), LauncherLocale::codes()), packs);
    }

    void readsVersion_data()
    {
        QTest::addColumn<QByteArray>("pack");
        QTest::addColumn<std::optional<QString>>("version");
        QTest::newRow("text") << QByteArray(R"({"version":"2026.12.1"})") << std::optional<QString>("2026.12.1");
        // The version does not depend on the table: the same pack would give no translations
        // because of the number in it.
        QTest::newRow("kept despite a broken launcher table")
            << QByteArray(R"({"version":"7","launcher":{"a":1}})") << std::optional<QString>("7");
        QTest::newRow("number") << QByteArray(R"({"version":2026})") << std::optional<QString>();
        QTest::newRow("missing") << QByteArray(R"({"launcher":{}})") << std::optional<QString>();
        QTest::newRow("invalid JSON") << QByteArray("{") << std::optional<QString>();
        QTest::newRow("array") << QByteArray(R"(["version"])") << std::optional<QString>();
    }

    void readsVersion()
    {
        QFETCH(QByteArray, pack);
        QFETCH(std::optional<QString>, version);
        // The supplement's "9" is a decoy: no row expects it, so a version taken from the
        // supplement would fail the test, most plainly in the rows where the pack has none.
        const PackFixture fixture({{"Locales/en.json", pack}, {"LauncherLocales/en.json", R"({"version":"9"})"}});
        QCOMPARE(LocalePacks::version(fixture.root(), "en"), version);
    }

    void versionIsReadAfresh()
    {
        const PackFixture fixture({{"Locales/tr.json", R"({"version":"1"})"}});
        QCOMPARE(LocalePacks::version(fixture.root(), "tr"), QStringLiteral("1"));
        QFile file(fixture.root() + "/Contents/Resources/Locales/tr.json");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"version":"2"})");
        // Closing flushes the buffered bytes to disk; without it the next read could miss the new
        // version.
        file.close();
        QCOMPARE(LocalePacks::version(fixture.root(), "tr"), QStringLiteral("2"));
        QCOMPARE(LocalePacks::version(fixture.root(), "ru"), std::nullopt);
    }

    void textFallsBackToTheSource()
    {
        // The test executable lies outside any bundle, so no pack is found for any code.
        QCOMPARE(LauncherLocale::text("Giriş yap", "en"), QStringLiteral("Giriş yap"));
        // A code outside the catalogue gives the source text too, just like a known code without a
        // pack.
        QCOMPARE(LauncherLocale::text("Giriş yap", "de"), QStringLiteral("Giriş yap"));
        QCOMPARE(LauncherLocale::version("en"), std::nullopt);
    }

    // A translation asked for before the application object exists must not leave the table empty for the rest
    // of the process. Run from a bundle of its own, so that its packs are found once the bundle is known.
    void translationAskedBeforeTheApplicationExists_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("before");
        QTest::newRow("path recorded by main") << true << false << QStringLiteral("Sign in");
        // As a packaged launcher starts from a command link outside the bundle.
        QTest::newRow("started through a link") << true << true << QStringLiteral("Sign in");
        // Without a recorded path the first lookup returns the source text, yet the second line
        // must still be translated.
        QTest::newRow("nothing recorded") << false << false << QStringLiteral("Giriş yap");
    }

    // Needs a separate process, because this one already has its application object when the test
    // functions run.
    void translationAskedBeforeTheApplicationExists()
    {
        QFETCH(bool, recorded);
        QFETCH(bool, throughLink);
        QFETCH(QString, before);
        const PackFixture fixture({{"Locales/en.json", R"({"launcher":{"Giriş yap":"Sign in"}})"}});
        // The program sits in Contents/MacOS of the fixture, next to the Contents/Resources that
        // holds the packs.
        const QString program = fixture.root() + QStringLiteral("/Contents/MacOS/localebeforeapplication");
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_LOCALE_PROBE), program));
        QTemporaryDir linkFolder;
        const QString link = linkFolder.filePath(QStringLiteral("morvane-desktop"));
        // The link lies in a folder without packs, so the translation is found only if the path is
        // followed back to the real program.
        QVERIFY(QFile::link(program, link));

        QProcess process;
        process.start(throughLink ? link : program, recorded ? QStringList{QStringLiteral("--record")} : QStringList{});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        // value() gives an empty string for a missing line, so short output fails the comparison
        // instead of reading past the end of the list.
        QCOMPARE(lines.value(0), before);
        QCOMPARE(lines.value(1), QStringLiteral("Sign in"));
    }
};

QTEST_GUILESS_MAIN(TestLauncherLocale)
#include "tst_launcherlocale.moc"
