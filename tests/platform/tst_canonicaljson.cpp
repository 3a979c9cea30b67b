#include "platform/CanonicalJson.h"
#include "support/JsonWriteError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

namespace {

QJsonValue parsed(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    return error.error == QJsonParseError::NoError ? document.array().first() : QJsonValue(QJsonValue::Undefined);
}

} // namespace

class TestCanonicalJson : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("canonical");

        QTest::newRow("scalars") << QByteArray(R"([null, true, false, 0, -5, 1.5, "x"])")
                                 << QByteArray(R"([null,true,false,0,-5,1.5,"x"])");
        QTest::newRow("empty containers") << QByteArray(R"({ "b": [], "a": {} })") << QByteArray(R"({"a":{},"b":[]})");
        QTest::newRow("keys sorted at every depth, arrays kept")
            << QByteArray(R"({"z":1,"a":{"y":[{"d":1,"c":2}],"b":true},"m":[3,1,2]})")
            << QByteArray(R"({"a":{"b":true,"y":[{"c":2,"d":1}]},"m":[3,1,2],"z":1})");
        // By UTF-16 code units: upper case before lower case, and U+1F600 (a surrogate pair starting with
        // U+D83D) before U+FF01, which code point order would put the other way round.
        QTest::newRow("key order by code units") << QByteArray(R"({"ｆ":1,"😀":2,"é":3,"b":4,"a":5,"B":6,"":7})")
                                                 << QByteArray(R"({"":7,"B":6,"a":5,"b":4,"é":3,"😀":2,"ｆ":1})");
        QTest::newRow("integers beyond double precision stay exact")
            << QByteArray("[9007199254740993,-9223372036854775808,9223372036854775807]")
            << QByteArray("[9007199254740993,-9223372036854775808,9223372036854775807]");
        QTest::newRow("integers do not become fractions or Booleans")
            << QByteArray(R"({"one":1,"zero":0,"big":1048576})") << QByteArray(R"({"big":1048576,"one":1,"zero":0})");
        // Written without a raw string: moc misreads a backslash before a quote inside one.
        const QByteArray escaped = "[\"q\\\"b\\\\s/\\n\\t\\r\\b\\f\\u0001\\u001f\"]";
        QTest::newRow("escapes") << escaped << escaped;
        QTest::newRow("non-ASCII as UTF-8") << QByteArray(R"(["şğü \u00e9 😀"])") << QByteArray(R"(["şğü é 😀"])");
        QTest::newRow("lone surrogates stay distinct")
            << QByteArray(R"(["\ud800", "a\udc00b"])") << QByteArray(R"(["\ud800","a\udc00b"])");
    }

    void encodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, canonical);
        const QJsonValue value = parsed(json);
        QVERIFY2(!value.isUndefined(), json.constData());
        QCOMPARE(CanonicalJson::encode(value), canonical);
        // The encoding is JSON that reads back as the same value.
        QCOMPARE(parsed(canonical), value);
    }

    // Qt does not always find a key holding a lone surrogate again by lookup (nor compare two objects holding
    // such keys as equal): each key is encoded with the value it came with, and the encoding reads back to itself.
    void loneSurrogateKeys()
    {
        const QByteArray canonical = R"({"~B":3,"😀":2,"\udf41":1})";
        QCOMPARE(CanonicalJson::encode(parsed(R"({"\udf41":1,"\ud83d\ude00":2,"~B":3})")), canonical);
        QCOMPARE(CanonicalJson::encode(parsed(canonical)), canonical);
    }

    void sameValueSameBytes_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");

        QTest::newRow("reordered keys") << QByteArray(R"({"x":{"p":1,"q":[1,{"s":"t","r":null}]},"w":2})")
                                        << QByteArray(R"({"w":2,"x":{"q":[1,{"r":null,"s":"t"}],"p":1}})") << true;
        QTest::newRow("changed nested text")
            << QByteArray(R"({"x":{"h":["aa","bb"]}})") << QByteArray(R"({"x":{"h":["aa","bc"]}})") << false;
        QTest::newRow("array order matters") << QByteArray("[1,2]") << QByteArray("[2,1]") << false;
        QTest::newRow("integer is not a Boolean") << QByteArray(R"({"r":1})") << QByteArray(R"({"r":true})") << false;
        QTest::newRow("text is not a number") << QByteArray(R"({"n":"1"})") << QByteArray(R"({"n":1})") << false;
        QTest::newRow("extra key") << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1,"b":null})") << false;
    }

    void sameValueSameBytes()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(CanonicalJson::encode(parsed(a)) == CanonicalJson::encode(parsed(b)), same);
    }

    void unrepresentableValuesThrow()
    {
        QVERIFY_THROWS_EXCEPTION(JsonWriteError, CanonicalJson::encode(QJsonValue(QJsonValue::Undefined)));
        const QJsonObject infinite{{"n", QJsonValue(std::numeric_limits<double>::infinity())}};
        QVERIFY_THROWS_EXCEPTION(JsonWriteError, CanonicalJson::encode(infinite));
        QVERIFY_THROWS_EXCEPTION(JsonWriteError,
                                 CanonicalJson::encode(QJsonArray{std::numeric_limits<double>::quiet_NaN()}));
    }
};

QTEST_GUILESS_MAIN(TestCanonicalJson)
#include "tst_canonicaljson.moc"
