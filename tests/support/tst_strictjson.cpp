#include "support/JsonReadError.h"
#include "support/JsonWriteError.h"
#include "support/StrictJson.h"

#include <QJsonArray>
#include <QTest>

#include <limits>

class TestStrictJson : public QObject
{
    Q_OBJECT

private slots:
    void readsObjectsAndArrays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isObject");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true;
        QTest::newRow("object with white space") << QByteArray(" {\n\"a\" : [1, 2]\n} ") << true;
        QTest::newRow("array") << QByteArray("[1,\"x\"]") << false;
    }

    void readsObjectsAndArrays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isObject);
        const QJsonDocument document = StrictJson::read(bytes);
        QCOMPARE(document.isObject(), isObject);
        QCOMPARE(document.isArray(), !isObject);
    }

    void refusesEverythingElse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("white space") << QByteArray("  \n");
        QTest::newRow("bare number") << QByteArray("42");
        QTest::newRow("bare text") << QByteArray("\"x\"");
        QTest::newRow("bare true") << QByteArray("true");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("garbage after the object") << QByteArray("{} x");
        QTest::newRow("two objects") << QByteArray("{}{}");
        QTest::newRow("unterminated") << QByteArray(R"({"a":)");
        QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
        QTest::newRow("HTML page") << QByteArray("<html><body>502</body></html>");
    }

    void refusesEverythingElse()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, StrictJson::read(bytes));
    }

    void writesCompactly()
    {
        const QJsonObject object{{"identity", "ayşe"}, {"list", QJsonArray{1, true}}};
        const QByteArray bytes = StrictJson::write(object);
        QVERIFY(!bytes.contains(' ') && !bytes.contains('\n'));
        QCOMPARE(StrictJson::read(bytes).object(), object);
        QCOMPARE(StrictJson::write(QJsonObject{}), QByteArray("{}"));
    }

    void refusesNumbersJsonCannotHold()
    {
        const QJsonObject nested{{"a", QJsonArray{std::numeric_limits<double>::quiet_NaN()}}};
        QVERIFY_THROWS_EXCEPTION(JsonWriteError, StrictJson::write(nested));
        QVERIFY_THROWS_EXCEPTION(JsonWriteError, StrictJson::write({{"b", std::numeric_limits<double>::infinity()}}));
    }
};

QTEST_GUILESS_MAIN(TestStrictJson)
#include "tst_strictjson.moc"
