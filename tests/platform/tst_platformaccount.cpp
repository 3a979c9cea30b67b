/*
 * Checks how PlatformAPI keeps its account state: the account, user id, CSRF token and game
 * session id. Scripted server answers go in through platform(), a call is run to its end by
 * TaskRunner, and then both the client's state and the recorded requests are compared. Tests that
 * need an existing session call signedIn() first, which also resets the script, so answers must be
 * set after it. The session answer is the centre of it all: sign-in and registration both finish
 * with a request to /api/session, and a malformed answer there signs the client out.
 */
#include "TaskRunner.h"
#include "TestNetworkCase.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"
#include "support/NetworkError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Lower case and with hex letters in it, so its upper-case form is a different string for the
// "upper-case id" row.
const QString userId = QStringLiteral("3f2b8c1e-9a4d-4e7b-8c21-5d6e7f809a1b");
// The message expected when the session answer arrives with status 200 but its content is not
// acceptable.
const QString unconfirmed = QStringLiteral("Web oturumu doğrulanamadı.");

// Its token is "csrf-2" while signedIn() uses "csrf-1", so a check can tell which answer the
// client's token came from.
QJsonObject validSession()
{
    return {{"csrf", "csrf-2"},
            {"user", QJsonObject{{"id", userId},
                                 {"username", "ayse"},
                                 {"email", "ayse@example.org"},
                                 {"gameAccount", "ayse01"},
                                 {"mfaEnabled", false}}}};
}

// validSession() with one key ("csrf", "user" or "user.<field>") replaced by a JSON value, or removed when
// json is empty.
QByteArray sessionWith(const QString &key, const QByteArray &json)
{
    QJsonObject session = validSession();
    // The value is wrapped in a list because a JSON document is parsed here from an array or
    // object: 12 becomes [12], and its first element is the number 12. Empty json gives Undefined,
    // which put() never inserts.
    const QJsonValue value =
        json.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonDocument::fromJson("[" + json + "]").array().first();
    // Decides by json, not by value, whether to remove the key, so the JSON value null can still
    // be inserted as a real value.
    auto put = [&](QJsonObject &object, const QString &name) {
        if (json.isEmpty())
            object.remove(name);
        else
            object.insert(name, value);
    };
    if (key.startsWith(QLatin1String("user."))) {
        // value() returns a copy, so the changed user object has to be inserted back into the
        // session. mid(5) drops the "user." part: "user.email" becomes "email".
        QJsonObject user = session.value(QLatin1String("user")).toObject();
        put(user, key.mid(5));
        session.insert(QLatin1String("user"), user);
    } else {
        put(session, key);
    }
    return QJsonDocument(session).toJson(QJsonDocument::Compact);
}

QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

class TestPlatformAccount : public TestNetworkCase
{
    Q_OBJECT

    std::shared_ptr<PlatformAPI> m_api;

    // Leaves the client signed in as validSession() describes, with a game session id.
    void signedIn()
    {
        // Signs in through the session check alone, without a login request, and leaves the token
        // "csrf-1".
        platform().answer("/api/session", ScriptedAnswer::json(200, sessionWith(QStringLiteral("csrf"), "\"csrf-1\"")));
        QVERIFY(TaskRunner::run(m_api->refreshAccount()).succeeded());
        // Set by hand because the session answer carries no game session id.
        m_api->setGameID(QStringLiteral("g-7"));
        // Forgets the request made here, so that first() and size() in the tests count from the
        // tested call.
        platform().reset();
    }

    void initNetworkTest() override
    {
        // The locale "ru" matters to the tests: it is expected again in the bodies of login and
        // registration.
        m_api =
            PlatformAPI::create(QStringLiteral("ru"), SessionConfiguration::ephemeral(),
                                QStringLiteral("https://platform.morvane.test"), QStringLiteral("cdn.morvane.test"));
    }

private slots:
    void sessionAccepted_data()
    {
        // A row changes one key of a valid session and names the mfaEnabled value that must come
        // out.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("mfaEnabled");
        QTest::newRow("as sent") << "csrf" << QByteArray("\"csrf-2\"") << false;
        QTest::newRow("mfaEnabled true") << "user.mfaEnabled" << QByteArray("true") << true;
        // The numbers 1 and 0 are taken as true and false. The refused rows set the limit: 2 and
        // the text "true" are not accepted.
        QTest::newRow("mfaEnabled 1") << "user.mfaEnabled" << QByteArray("1") << true;
        QTest::newRow("mfaEnabled 0") << "user.mfaEnabled" << QByteArray("0") << false;
        QTest::newRow("upper-case id") << "user.id" << ("\"" + userId.toUpper().toLatin1() + "\"") << false;
        QTest::newRow("extra keys ignored") << "user.extra" << QByteArray("[1]") << false;
    }

    void sessionAccepted()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, json);
        QFETCH(bool, mfaEnabled);
        platform().answer("/api/session", ScriptedAnswer::json(200, sessionWith(key, json)));
        const auto outcome = TaskRunner::run(m_api->refreshAccount());
        QVERIFY(outcome.succeeded());
        // The id must come back spelled as it was sent, with no change of case. json is the id in
        // quotes, 38 bytes, so mid(1, 36) cuts out the 36 characters of the UUID.
        const QString id = key == QLatin1String("user.id") ? QString::fromLatin1(json.mid(1, 36)) : userId;
        const PlatformAccount expected{id, "ayse", "ayse@example.org", "ayse01", mfaEnabled};
        QCOMPARE(*outcome.value, expected);
        // The returned account and the one kept by the client must agree, and the user id and
        // token must come from the same answer.
        QCOMPARE(m_api->account(), std::optional(expected));
        QCOMPARE(m_api->userID(), id);
        QCOMPARE(m_api->csrf(), QStringLiteral("csrf-2"));
        QCOMPARE(platform().requests().first().method, QByteArray("GET"));
    }

    void sessionRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("json"); // empty: key removed
        // An empty token is as bad as a missing one.
        QTest::newRow("csrf empty") << "csrf" << QByteArray("\"\"");
        QTest::newRow("csrf missing") << "csrf" << QByteArray();
        QTest::newRow("csrf a number") << "csrf" << QByteArray("12");
        QTest::newRow("user missing") << "user" << QByteArray();
        QTest::newRow("user a list") << "user" << QByteArray("[]");
        QTest::newRow("id a number") << "user.id" << QByteArray("42");
        QTest::newRow("id not a UUID") << "user.id" << QByteArray("\"ayse\"");
        // A UUID with braces is refused, as is one without hyphens in the next row. Only the plain
        // 36-character form with hyphens passes.
        QTest::newRow("id in braces") << "user.id" << ("\"{" + userId.toLatin1() + "}\"");
        QTest::newRow("id without hyphens") << "user.id" << QByteArray("\"3f2b8c1e9a4d4e7b8c215d6e7f809a1b\"");
        QTest::newRow("username missing") << "user.username" << QByteArray();
        QTest::newRow("email a number") << "user.email" << QByteArray("5");
        // The key is present but holds null, which is not accepted in place of a text.
        QTest::newRow("gameAccount null") << "user.gameAccount" << QByteArray("null");
        QTest::newRow("mfaEnabled text") << "user.mfaEnabled" << QByteArray("\"true\"");
        QTest::newRow("mfaEnabled 2") << "user.mfaEnabled" << QByteArray("2");
        QTest::newRow("mfaEnabled missing") << "user.mfaEnabled" << QByteArray();
    }

    void sessionRefused()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, json);
        // Starts from a signed-in client, because the checks that the state is cleared would prove
        // nothing on a new one.
        signedIn();
        platform().answer("/api/session", ScriptedAnswer::json(200, sessionWith(key, json)));
        const auto outcome = TaskRunner::run(m_api->refreshAccount());
        const auto error = outcome.errorAs<PlatformError>();
        QVERIFY(error);
        QCOMPARE(error->message(), unconfirmed);
        // The server answered 200; the 401 is set by the client, so callers see an unusable
        // session as one that is not signed in.
        QCOMPARE(error->statusCode(), std::optional(401));
        QVERIFY(!m_api->account());
        QVERIFY(m_api->csrf().isEmpty());
        QVERIFY(m_api->userID().isEmpty());
        // The game session id outlives the lost sign-in. Of the calls tested here, logout() is the
        // one that clears it.
        QCOMPARE(m_api->gameID(), QStringLiteral("g-7"));
    }

    // The counterpart of sessionRefused(): a server error says nothing about the session, so the
    // account, token and user id stay. The message is taken from the "error" key of the answer.
    void failedSessionRequestChangesNothing()
    {
        signedIn();
        platform().answer("/api/session", ScriptedAnswer::json(500, R"({"error":"Bakımdayız."})"));
        const auto error = TaskRunner::run(m_api->refreshAccount()).errorAs<PlatformError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Bakımdayız."));
        QCOMPARE(error->statusCode(), std::optional(500));
        QVERIFY(m_api->account());
        QCOMPARE(m_api->csrf(), QStringLiteral("csrf-1"));
        QCOMPARE(m_api->userID(), userId);
    }

    void signInReturnsTheSessionsAccount()
    {
        // The login answer names another user on purpose. The account must come from the session
        // check that follows, not from this body.
        ScriptedAnswer login = ScriptedAnswer::json(200, R"({"user":{"username":"someone-else"}})");
        // Browsers' rules for the __Host- prefix ask for Secure and Path=/, and the header has
        // both. The cookie must then be sent with the session request.
        login.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "__Host-gp_session=s1; Path=/; Secure"));
        platform().answer("/api/login", login);
        platform().answer("/api/session", ScriptedAnswer::json(200, sessionWith(QStringLiteral("csrf"), "\"c\"")));

        const auto outcome = TaskRunner::run(m_api->signIn(QStringLiteral("ayse"), QStringLiteral("pw"), QString()));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->username, QStringLiteral("ayse"));
        QCOMPARE(m_api->csrf(), QStringLiteral("c"));

        const auto &requests = platform().requests();
        // One signIn() call makes exactly two requests, login first and then the session check.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].target, QByteArray("/api/login"));
        // An empty code is still sent as "", and the locale is the one the client was created
        // with.
        QCOMPARE(bodyOf(requests[0]),
                 (QJsonObject{{"identity", "ayse"}, {"password", "pw"}, {"code", ""}, {"locale", "ru"}}));
        QCOMPARE(requests[1].target, QByteArray("/api/session"));
        QCOMPARE(requests[1].header("Cookie"), QByteArray("__Host-gp_session=s1"));
    }

    void failedSignInDoesNotCheckTheSession()
    {
        platform().answer("/api/login", ScriptedAnswer::json(401, R"({"error":"Kullanıcı adı veya parola hatalı."})"));
        const auto error =
            TaskRunner::run(m_api->signIn(QStringLiteral("ayse"), QStringLiteral("x"), QStringLiteral("123456")))
                .errorAs<PlatformError>();
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional(401));
        // A single request: after a refused login the client must not go on to /api/session. No
        // answer is scripted for that path either.
        QCOMPARE(platform().requests().size(), 1);
        QVERIFY(!m_api->account());
    }

    void registerSendsItsKeys()
    {
        // Status 201 counts as success just like 200. The token "r" differs from the session's "c"
        // so the last check can tell them apart.
        platform().answer("/api/register", ScriptedAnswer::json(201, R"({"csrf":"r"})"));
        platform().answer("/api/session", ScriptedAnswer::json(200, sessionWith(QStringLiteral("csrf"), "\"c\"")));
        const auto outcome = TaskRunner::run(
            m_api->registerAccount(QStringLiteral("ayse"), QStringLiteral("ayse@example.org"), QStringLiteral("pw")));
        QVERIFY(outcome.succeeded());
        QCOMPARE(
            bodyOf(platform().requests().first()),
            (QJsonObject{{"username", "ayse"}, {"email", "ayse@example.org"}, {"password", "pw"}, {"locale", "ru"}}));
        // The csrf of the register answer is used by the session check's own answer only.
        QCOMPARE(m_api->csrf(), QStringLiteral("c"));
    }

    void changePasswordSendsNoLocale()
    {
        signedIn();
        platform().answer("/api/password", ScriptedAnswer::json(200, "{}"));
        QVERIFY(TaskRunner::run(m_api->changePassword(QStringLiteral("old"), QStringLiteral("new"), QString()))
                    .succeeded());
        const RecordedRequest &seen = platform().requests().first();
        // The whole body is compared, so an added "locale" key would fail, and so would leaving
        // out the empty code.
        QCOMPARE(bodyOf(seen), (QJsonObject{{"currentPassword", "old"}, {"password", "new"}, {"code", ""}}));
        // The token stored by signedIn() goes out as a header, not in the body.
        QCOMPARE(seen.header("X-CSRF-Token"), QByteArray("csrf-1"));
    }

    void statusPath_data()
    {
        QTest::addColumn<QString>("gameID");
        QTest::addColumn<QByteArray>("target");
        // Without a game session id the request is still sent, with an empty path segment and
        // therefore two slashes.
        QTest::newRow("no game session") << "" << QByteArray("/api/play//status");
        QTest::newRow("game session") << "9d1c" << QByteArray("/api/play/9d1c/status");
    }

    void statusPath()
    {
        QFETCH(QString, gameID);
        QFETCH(QByteArray, target);
        m_api->setGameID(gameID);
        // Answers any request whatever its target, so a wrong path shows up in the comparison
        // below and not as a missing answer.
        platform().setScript(
            [](const RecordedRequest &) { return ScriptedAnswer::json(200, R"({"state":"ready","characters":[]})"); });
        const auto outcome = TaskRunner::run(m_api->status());
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->value(QLatin1String("state")).toString(), QStringLiteral("ready"));
        QCOMPARE(platform().requests().first().target, target);
        QCOMPARE(platform().requests().first().method, QByteArray("GET"));
    }

    // Without a CSRF token there is no session to end on the server, so logout() sends nothing but
    // still clears the game id and shuts the session down. The second call shows that repeating it
    // is harmless.
    void logoutWithoutTokenSendsNothing()
    {
        m_api->setGameID(QStringLiteral("g"));
        QVERIFY(TaskRunner::run(m_api->logout()).succeeded());
        QVERIFY(TaskRunner::run(m_api->logout()).succeeded());
        QVERIFY(platform().requests().isEmpty());
        QVERIFY(m_api->gameID().isEmpty());
        QVERIFY(m_api->session().isShutDown());
    }

    void logoutSignsOutAndCancelsWhatIsInFlight_data()
    {
        // The client must end up signed out in both rows, so the server's answer to the logout
        // does not decide the result.
        QTest::addColumn<int>("logoutStatus");
        QTest::newRow("server confirms") << 200;
        QTest::newRow("server fails, ignored") << 500;
    }

    void logoutSignsOutAndCancelsWhatIsInFlight()
    {
        QFETCH(int, logoutStatus);
        signedIn();
        // The status request gets no answer, which keeps it in flight until logout() cancels it.
        platform().answer("/api/play/g-7/status", ScriptedAnswer::silent());
        platform().answer("/api/logout", ScriptedAnswer::json(logoutStatus, "{}"));

        // Shared between the coroutine and the test, since the coroutine writes the result while
        // the test is waiting in logout().
        auto pending = std::make_shared<TaskRunner::Outcome<QJsonObject>>();
        // The client and outcome are parameters, not captures. Parameters are copied into the
        // coroutine's frame, while captures would live in the temporary lambda, which is gone
        // before the coroutine resumes.
        auto statusTask = [](std::shared_ptr<PlatformAPI> api, auto outcome) -> QCoro::Task<void> {
            try {
                co_await api->status();
            } catch (...) {
                outcome->error = std::current_exception();
            }
            // Set after success and after an error alike, so the wait below ends either way.
            outcome->finished = true;
        }(m_api, pending);
        // Waits until the server has seen the status request. Otherwise logout() could come first
        // and there would be nothing in flight to cancel.
        QTRY_COMPARE(platform().requests().size(), 1);

        QVERIFY(TaskRunner::run(m_api->logout(), 10s).succeeded());
        QTRY_VERIFY(pending->finished);
        // The waiting caller gets a NetworkError of kind Cancelled and is not left hanging.
        QCOMPARE(pending->errorAs<NetworkError>()->kind(), NetworkError::Kind::Cancelled);

        // The logout request comes last, after the pending status request.
        const RecordedRequest &logout = platform().requests().last();
        QCOMPARE(logout.target, QByteArray("/api/logout"));
        QCOMPARE(logout.method, QByteArray("POST"));
        // A POST without any data still carries an empty JSON object.
        QCOMPARE(logout.body, QByteArray("{}"));
        QCOMPARE(logout.header("X-CSRF-Token"), QByteArray("csrf-1"));
        QVERIFY(m_api->csrf().isEmpty() && m_api->userID().isEmpty() && m_api->gameID().isEmpty());
        QVERIFY(!m_api->account());
        QVERIFY(m_api->session().isShutDown());
    }
};

QTEST_GUILESS_MAIN(TestPlatformAccount)
#include "tst_platformaccount.moc"
