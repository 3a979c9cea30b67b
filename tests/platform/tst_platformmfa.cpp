/*
 * Checks the two-step calls of PlatformAPI, setupMFA(), enableMFA() and disableMFA(), against
 * scripted answers. It covers what they send, which answers they refuse, and how they change the
 * mfaEnabled flag of the account the client holds. signedIn() creates that account with the flag
 * on or off and then resets the script, so the answer for the tested call must be set after it.
 * The rule throughout is that the flag changes only after an acceptable answer.
 */
#include "TaskRunner.h"
#include "TestNetworkCase.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// The same message is expected for a bad set-up answer and for a bad list of recovery codes.
const QString invalidResponse = QStringLiteral("Sunucudan geçerli bir yanıt alınamadı.");

// Makes a real encoded image in memory, so the tests have bytes that truly decode. The format can
// be changed to get a valid image that is not a PNG.
QByteArray imageBytes(const char *format = "PNG")
{
    QImage image(21, 21, QImage::Format_Mono);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray answerOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// signedIn() searches this text for "mfaEnabled":false exactly as written. A space after the colon
// would make its replacement do nothing, and the account would stay switched off.
const QByteArray sessionAnswer =
    R"({"csrf":"c","user":{"id":"3f2b8c1e-9a4d-4e7b-8c21-5d6e7f809a1b","username":"ayse","email":"a@b.c",)"
    R"("gameAccount":"ayse01","mfaEnabled":false}})";

} // namespace

class TestPlatformMfa : public TestNetworkCase
{
    Q_OBJECT

    std::shared_ptr<PlatformAPI> m_api;

    // Gives the client an account through the session check; without one there is no flag to
    // watch.
    void signedIn(bool mfaEnabled)
    {
        QByteArray answer = sessionAnswer;
        answer.replace("\"mfaEnabled\":false", mfaEnabled ? "\"mfaEnabled\":true" : "\"mfaEnabled\":false");
        platform().answer("/api/session", ScriptedAnswer::json(200, answer));
        QVERIFY(TaskRunner::run(m_api->refreshAccount()).succeeded());
        platform().reset();
    }

    // Relies on the reset in signedIn(): without it the first request would be the session check.
    QJsonObject bodyOfFirstRequest() { return QJsonDocument::fromJson(platform().requests().first().body).object(); }

    void initNetworkTest() override
    {
        m_api =
            PlatformAPI::create(QStringLiteral("tr"), SessionConfiguration::ephemeral(),
                                QStringLiteral("https://platform.morvane.test"), QStringLiteral("cdn.morvane.test"));
    }

private slots:
    void setupReturnsTheDecodedImage()
    {
        const QByteArray png = imageBytes();
        platform().answer(
            "/api/mfa/setup",
            ScriptedAnswer::json(
                200, answerOf(QJsonObject{{"secret", "JBFHX9CSUMMI2IFV"},
                                          {"qr", QString::fromLatin1("data:image/png;base64," + png.toBase64())}})));
        const auto outcome = TaskRunner::run(m_api->setupMFA(QStringLiteral("pw")));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
        // The client strips the data URI prefix and returns the decoded image bytes, not the
        // base64 text.
        QCOMPARE(outcome.value->qr, png);
        QCOMPARE(bodyOfFirstRequest(), (QJsonObject{{"password", "pw"}}));
    }

    void setupRefusesBadAnswers_data()
    {
        // The rows that test one fault reuse this valid image, so the rest of their answer is
        // acceptable.
        const QString base64 = QString::fromLatin1(imageBytes().toBase64());
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("empty secret") << QJsonObject{{"secret", ""}, {"qr", "data:image/png;base64," + base64}};
        QTest::newRow("secret missing") << QJsonObject{{"qr", "data:image/png;base64," + base64}};
        QTest::newRow("qr missing") << QJsonObject{{"secret", "S"}};
        QTest::newRow("qr a number") << QJsonObject{{"secret", "S"}, {"qr", 5}};
        // The prefix has to say PNG, even though the bytes behind it are a valid PNG here.
        QTest::newRow("jpeg data URI") << QJsonObject{{"secret", "S"}, {"qr", "data:image/jpeg;base64," + base64}};
        QTest::newRow("no prefix") << QJsonObject{{"secret", "S"}, {"qr", base64}};
        // QByteArray::fromBase64() skips foreign characters by default, so refusing this row and
        // the next takes strict decoding.
        QTest::newRow("line break in base64")
            << QJsonObject{{"secret", "S"}, {"qr", "data:image/png;base64," + base64.left(8) + "\n" + base64.mid(8)}};
        QTest::newRow("space in base64") << QJsonObject{
            {"secret", "S"}, {"qr", "data:image/png;base64," + base64.left(8) + " " + base64.mid(8)}};
        QTest::newRow("padding missing") << QJsonObject{
            {"secret", "S"}, {"qr", "data:image/png;base64," + QString(base64).remove('=') + "A"}};
        // Correct base64 behind a correct prefix, but the decoded bytes are plain text, so the
        // content has to be checked as well.
        QTest::newRow("not an image") << QJsonObject{
            {"secret", "S"},
            {"qr", "data:image/png;base64," + QString::fromLatin1(QByteArray("hello, world").toBase64())}};
        QTest::newRow("empty payload") << QJsonObject{{"secret", "S"}, {"qr", "data:image/png;base64,"}};
        // The bytes are an image that Qt can read, yet not a PNG. Being decodable is not enough;
        // the format must match the prefix.
        QTest::newRow("a BMP image behind the PNG prefix") << QJsonObject{
            {"secret", "S"}, {"qr", "data:image/png;base64," + QString::fromLatin1(imageBytes("BMP").toBase64())}};
    }

    void setupRefusesBadAnswers()
    {
        QFETCH(QJsonObject, answer);
        platform().answer("/api/mfa/setup", ScriptedAnswer::json(200, answerOf(answer)));
        const auto error = TaskRunner::run(m_api->setupMFA(QStringLiteral("pw"))).errorAs<PlatformError>();
        QVERIFY(error);
        QCOMPARE(error->message(), invalidResponse);
        // No status code is set, unlike a malformed session answer, which is reported as 401.
        // Callers can therefore tell a bad answer from a lost sign-in.
        QCOMPARE(error->statusCode(), std::nullopt);
    }

    void enableReturnsCodesAndSwitchesOn()
    {
        signedIn(false);
        platform().answer("/api/mfa/enable", ScriptedAnswer::json(200, R"({"recoveryCodes":["b-2","a-1"]})"));
        const auto outcome = TaskRunner::run(m_api->enableMFA(QStringLiteral("123456")));
        QVERIFY(outcome.succeeded());
        // The codes keep the server's order; "b-2" before "a-1" would expose any sorting.
        QCOMPARE(*outcome.value, (QStringList{"b-2", "a-1"}));
        QCOMPARE(bodyOfFirstRequest(), (QJsonObject{{"code", "123456"}}));
        // The flag is switched on in the client's own account, with no new session check scripted.
        QVERIFY(m_api->account()->mfaEnabled);
    }

    void enableRefusesBadCodeLists_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("empty list") << QByteArray(R"({"recoveryCodes":[]})");
        // One entry that is not a text spoils the whole list; the good entry "a" is not returned
        // alone.
        QTest::newRow("mixed list") << QByteArray(R"({"recoveryCodes":["a",1]})");
        QTest::newRow("not a list") << QByteArray(R"({"recoveryCodes":"a"})");
        QTest::newRow("missing") << QByteArray("{}");
    }

    void enableRefusesBadCodeLists()
    {
        QFETCH(QByteArray, answer);
        signedIn(false);
        platform().answer("/api/mfa/enable", ScriptedAnswer::json(200, answer));
        const auto error = TaskRunner::run(m_api->enableMFA(QStringLiteral("1"))).errorAs<PlatformError>();
        QVERIFY(error);
        QCOMPARE(error->message(), invalidResponse);
        QCOMPARE(error->statusCode(), std::nullopt);
        // The list must be checked before the flag is changed, so a refused answer leaves the
        // account switched off.
        QVERIFY(!m_api->account()->mfaEnabled);
    }

    void disableSendsPasswordAndEmptyCode()
    {
        signedIn(true);
        platform().answer("/api/mfa/disable", ScriptedAnswer::json(200, "{}"));
        QVERIFY(TaskRunner::run(m_api->disableMFA(QStringLiteral("pw"), QString())).succeeded());
        // A null QString goes out as an empty text; the "code" key is not left out.
        QCOMPARE(bodyOfFirstRequest(), (QJsonObject{{"password", "pw"}, {"code", ""}}));
        QVERIFY(!m_api->account()->mfaEnabled);
    }

    void failedDisableChangesNothing()
    {
        signedIn(true);
        // A refusal by the server passes its own message on, in contrast to the fixed text for
        // malformed answers.
        platform().answer("/api/mfa/disable", ScriptedAnswer::json(403, R"({"error":"Kod hatalı."})"));
        const auto error =
            TaskRunner::run(m_api->disableMFA(QStringLiteral("pw"), QStringLiteral("000000"))).errorAs<PlatformError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Kod hatalı."));
        // The flag stays on, because the platform still asks for a code after a refused
        // switch-off.
        QVERIFY(m_api->account()->mfaEnabled);
    }

    // Neither call needs a known account: the requests go out and succeed, and the client does not
    // make up an account to hold the flag.
    void withoutAccountRequestsStillGo()
    {
        platform().answer("/api/mfa/enable", ScriptedAnswer::json(200, R"({"recoveryCodes":["x"]})"));
        platform().answer("/api/mfa/disable", ScriptedAnswer::json(200, "{}"));
        QVERIFY(TaskRunner::run(m_api->enableMFA(QStringLiteral("1"))).succeeded());
        QVERIFY(TaskRunner::run(m_api->disableMFA(QStringLiteral("pw"), QStringLiteral("1"))).succeeded());
        QCOMPARE(platform().requests().size(), 2);
        QVERIFY(!m_api->account());
    }
};

QTEST_GUILESS_MAIN(TestPlatformMfa)
#include "tst_platformmfa.moc"
