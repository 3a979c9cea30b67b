/*
 * Checks how ProbeConfiguration::parse turns JSON bytes and an optional marker into a
 * configuration, and what it throws when it refuses them. Test functions come in pairs: QtTest
 * calls the _data function once, then runs its partner for each row, so a new case is normally
 * just a new row. Accepted rows compare all fields of the result. Refused rows separate text that
 * is not JSON from JSON of the wrong shape or an absent marker.
 */
#include "probes/ProbeConfiguration.h"
#include "probes/ProbeError.h"
#include "support/JsonReadError.h"

#include <QTest>

namespace {

// Handed to parse by both accepted and refused; accepted expects it back unchanged in the marker
// field.
const QString marker = QStringLiteral("/tmp/probe/characters");

} // namespace

class TestProbeConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("origin"); // null: not given
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");

        QTest::newRow("empty object: defaults") << QByteArray("{}") << "tr" << QString() << ""
                                                << ""
                                                << "";
        // The password keeps its outer and inner spaces, so trimming values in parse would fail
        // this row. The unlisted "note" key must not cause a refusal.
        QTest::newRow("every key, others ignored")
            << QByteArray(R"({"locale":"ru","origin":"https://platform.morvane.test","identity":"demo",)"
                          R"("password":" p w ","code":"123456","note":"x"})")
            << "ru"
            << "https://platform.morvane.test"
            << "demo"
            << " p w "
            << "123456";
        // The model's client refuses an unknown language at sign-in; reading the configuration does not judge it.
        QTest::newRow("unknown locale kept") << QByteArray(R"({"locale":"de"})") << "de" << QString() << ""
                                             << ""
                                             << "";
        // The "" streamed here becomes an empty but non-null QString, unlike the QString() of the
        // other rows, so it stands for an origin that was given.
        QTest::newRow("empty origin is given") << QByteArray(R"({"origin":""})") << "tr"
                                               << ""
                                               << ""
                                               << ""
                                               << "";
    }

    void accepted()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, locale);
        QFETCH(QString, origin);
        QFETCH(QString, identity);
        QFETCH(QString, password);
        QFETCH(QString, code);
        const ProbeConfiguration configuration = ProbeConfiguration::parse(input, marker);
        QCOMPARE(configuration.locale, locale);
        // Qt compares a null and an empty QString as equal, so the difference is carried by the
        // optional: a null column expects nullopt, "" expects an optional holding "".
        QCOMPARE(configuration.origin, origin.isNull() ? std::nullopt : std::optional(origin));
        QCOMPARE(configuration.identity, identity);
        QCOMPARE(configuration.password, password);
        QCOMPARE(configuration.code, code);
        QCOMPARE(configuration.marker, marker);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("markerSet");
        QTest::addColumn<bool>("notJson"); // a JsonReadError instead of "Missing probe configuration."

        QTest::newRow("not JSON") << QByteArray("identity=demo") << true << true;
        QTest::newRow("empty input") << QByteArray() << true << true;
        QTest::newRow("trailing garbage") << QByteArray("{} x") << true << true;
        QTest::newRow("array") << QByteArray("[]") << true << false;
        // One value of the wrong type refuses the whole object, even though identity is a proper
        // string.
        QTest::newRow("a number among the values")
            << QByteArray(R"({"identity":"demo","password":5})") << true << false;
        QTest::newRow("null value") << QByteArray(R"({"code":null})") << true << false;
        QTest::newRow("nested object") << QByteArray(R"({"locale":{"code":"tr"}})") << true << false;
        // The JSON is acceptable here, so only the absent marker can cause the refusal.
        QTest::newRow("no marker") << QByteArray(R"({"identity":"demo"})") << false << false;
    }

    void refused()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, markerSet);
        QFETCH(bool, notJson);
        const std::optional<QString> given = markerSet ? std::optional(marker) : std::nullopt;
        if (notJson) {
            QVERIFY_THROWS_EXCEPTION(JsonReadError, ProbeConfiguration::parse(input, given));
            return;
        }
        try {
            ProbeConfiguration::parse(input, given);
            // Reached only when parse returns normally. An exception that is not a ProbeError is
            // not caught below and leaves the function.
            QFAIL("accepted");
        } catch (const ProbeError &error) {
            QCOMPARE(error.message(), QStringLiteral("Missing probe configuration."));
            QVERIFY(error.arguments().isEmpty());
        }
    }

    void disconnectionMarkerIsAppendedAsText_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("disconnected");
        QTest::newRow("file") << "/tmp/m"
                              << "/tmp/m.disconnected";
        QTest::newRow("directory: a file inside it") << "/tmp/m/"
                                                     << "/tmp/m/.disconnected";
        // An empty marker is still a marker: parse accepts it, while nullopt is refused above.
        QTest::newRow("empty") << ""
                               << ".disconnected";
    }

    void disconnectionMarkerIsAppendedAsText()
    {
        QFETCH(QString, marker);
        QFETCH(QString, disconnected);
        QCOMPARE(ProbeConfiguration::parse("{}", marker).disconnectionMarker(), disconnected);
    }
};

// Runs without a GUI application. The moc include after it is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProbeConfiguration)
#include "tst_probeconfiguration.moc"
