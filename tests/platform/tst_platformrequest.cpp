#include "TaskRunner.h"
#include "TestNetworkCase.h"
#include "UntrustworthyCertificates.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"
#include "support/HttpsRequest.h"
#include "support/HttpsSession.h"
#include "support/JsonReadError.h"
#include "support/NetworkError.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using Kind = NetworkError::Kind;

Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString invalidResponse = QStringLiteral("Sunucudan geçerli bir yanıt alınamadı.");

// A JSON object of exactly size bytes.
QByteArray objectOfSize(qsizetype size)
{
    return "{\"a\":\"" + QByteArray(size - 8, 'x') + "\"}";
}

} // namespace

class TestPlatformRequest : public TestNetworkCase
{
    Q_OBJECT

    using Outcome = TaskRunner::Outcome<QJsonObject>;

    std::shared_ptr<PlatformAPI> m_api;

    Outcome get(const QString &path) { return TaskRunner::run(m_api->request(path)); }
    Outcome post(const QString &path, const QJsonObject &body) { return TaskRunner::run(m_api->request(path, body)); }

    static std::optional<Kind> networkFailure(const Outcome &outcome)
    {
        const auto error = outcome.errorAs<NetworkError>();
        return error ? std::optional(error->kind()) : std::nullopt;
    }

    void initNetworkTest() override
    {
        m_api =
            PlatformAPI::create(QStringLiteral("en"), SessionConfiguration::ephemeral(),
                                QStringLiteral("https://platform.morvane.test"), QStringLiteral("cdn.morvane.test"));
    }

private slots:
    void construction_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("valid");
        QTest::newRow("tr") << "tr" << true;
        QTest::newRow("en") << "en" << true;
        QTest::newRow("ru") << "ru" << true;
        QTest::newRow("upper case") << "TR" << false;
        QTest::newRow("unknown") << "de" << false;
        QTest::newRow("empty") << "" << false;
    }

    void construction()
    {
        QFETCH(QString, locale);
        QFETCH(bool, valid);
        try {
            const auto api = PlatformAPI::create(locale, SessionConfiguration::ephemeral(),
                                                 QStringLiteral("https://play.example"), QStringLiteral("cdn.example"));
            QVERIFY(valid);
            QCOMPARE(api->locale(), locale);
            QCOMPARE(api->origin(), QUrl(QStringLiteral("https://play.example")));
            QCOMPARE(api->contentHost(), QStringLiteral("cdn.example"));
            QVERIFY(api->csrf().isEmpty() && api->gameID().isEmpty() && api->userID().isEmpty());
            QVERIFY(!api->account());
        } catch (const PlatformError &error) {
            QVERIFY(!valid);
            QCOMPARE(error.message(), QStringLiteral("Invalid display language"));
            QCOMPARE(error.description(), QStringLiteral("Invalid display language"));
            QCOMPARE(error.statusCode(), std::nullopt);
        }
    }

    void resolvesAgainstOrigin_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("origin without /") << "https://platform.morvane.test"
                                          << "api/login" << QByteArray("/api/login");
        QTest::newRow("origin with /") << "https://platform.morvane.test/"
                                       << "api/login" << QByteArray("/api/login");
        QTest::newRow("absolute path") << "https://platform.morvane.test"
                                       << "/api/session" << QByteArray("/api/session");
        QTest::newRow("same origin written out") << "https://platform.morvane.test"
                                                 << "https://platform.morvane.test/api/x" << QByteArray("/api/x");
        QTest::newRow("empty segment kept") << "https://platform.morvane.test"
                                            << "api/play//status" << QByteArray("/api/play//status");
        QTest::newRow("query") << "https://platform.morvane.test"
                               << "local/mobile-assets?locale=tr" << QByteArray("/local/mobile-assets?locale=tr");
    }

    void resolvesAgainstOrigin()
    {
        QFETCH(QString, origin);
        QFETCH(QString, path);
        QFETCH(QByteArray, target);
        m_api = PlatformAPI::create(QStringLiteral("tr"), SessionConfiguration::ephemeral(), origin,
                                    QStringLiteral("cdn.morvane.test"));
        platform().setScript([](const RecordedRequest &) { return ScriptedAnswer::json(200, "{}"); });
        QVERIFY(post(path, {}).succeeded());
        QCOMPARE(platform().requests().size(), 1);
        QCOMPARE(platform().requests().first().target, target);
        QCOMPARE(platform().requests().first().header("Origin"), QByteArray("https://platform.morvane.test"));
        QCOMPARE(network().proxy().targets(), QStringList{"platform.morvane.test:443"});
    }

    void leavingTheOriginSendsNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("foreign host") << "https://cdn.morvane.test/api/login";
        QTest::newRow("network-path reference") << "//cdn.morvane.test/api/login";
        QTest::newRow("other port") << "https://platform.morvane.test:8443/api/login";
        QTest::newRow("explicit default port") << "https://platform.morvane.test:443/api/login";
        QTest::newRow("other scheme") << "http://platform.morvane.test/api/login";
        QTest::newRow("user name") << "https://player@platform.morvane.test/api/login";
        QTest::newRow("user and password") << "https://player:secret@platform.morvane.test/api/login";
        QTest::newRow("host in other letter case") << "https://PLATFORM.morvane.test/api/login";
        QTest::newRow("scheme in other letter case") << "HTTPS://platform.morvane.test/api/login";
        QTest::newRow("unparsable") << "https://platform.morvane.test:port/x";
        QTest::newRow("space") << "api/lo gin";
    }

    void leavingTheOriginSendsNothing()
    {
        QFETCH(QString, path);
        const Outcome outcome = post(path, {});
        QCOMPARE(networkFailure(outcome), std::optional(Kind::BadUrl));
        QVERIFY(platform().requests().isEmpty());
        QVERIFY(cdn().requests().isEmpty());
        QVERIFY(network().proxy().targets().isEmpty());
    }

    void getCarriesOnlyTheLanguage()
    {
        m_api->setCsrf(QStringLiteral("token"));
        platform().answer("/api/session", ScriptedAnswer::json(200, R"({"ok":1})"));
        const Outcome outcome = get(QStringLiteral("api/session"));
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, (QJsonObject{{"ok", 1}}));
        const RecordedRequest &seen = platform().requests().first();
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.header("X-Display-Language"), QByteArray("en"));
        QVERIFY(!seen.hasHeader("Origin"));
        QVERIFY(!seen.hasHeader("Content-Type"));
        QVERIFY(!seen.hasHeader("X-CSRF-Token"));
        QVERIFY(seen.body.isEmpty());
    }

    void postFraming_data()
    {
        QTest::addColumn<QString>("csrf");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("empty map, no token") << "" << QJsonObject{} << QByteArray("{}");
        QTest::newRow("token") << "tok-1" << QJsonObject{} << QByteArray("{}");
        QTest::newRow("compact body") << "" << QJsonObject{{"identity", "ayşe"}}
                                      << QByteArray("{\"identity\":\"ay\xc5\x9f"
                                                    "e\"}");
    }

    void postFraming()
    {
        QFETCH(QString, csrf);
        QFETCH(QJsonObject, body);
        QFETCH(QByteArray, sent);
        m_api->setCsrf(csrf);
        platform().answer("/api/login", ScriptedAnswer::json(200, "{}"));
        QVERIFY(post(QStringLiteral("api/login"), body).succeeded());
        const RecordedRequest &seen = platform().requests().first();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.body, sent);
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(seen.header("X-Display-Language"), QByteArray("en"));
        QCOMPARE(seen.header("Origin"), QByteArray("https://platform.morvane.test"));
        // No token known: no header at all, not an empty one.
        QCOMPARE(seen.hasHeader("X-CSRF-Token"), !csrf.isEmpty());
        QCOMPARE(seen.header("X-CSRF-Token"), csrf.isEmpty() ? QByteArray() : csrf.toUtf8());
    }

    void csrfIsLearntFromSuccessfulTextOnly_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("csrf");
        QTest::newRow("new text") << 200 << QByteArray(R"({"csrf":"new"})") << "new";
        QTest::newRow("empty text empties it") << 201 << QByteArray(R"({"csrf":""})") << "";
        QTest::newRow("number leaves it") << 200 << QByteArray(R"({"csrf":5})") << "old";
        QTest::newRow("null leaves it") << 200 << QByteArray(R"({"csrf":null})") << "old";
        QTest::newRow("absent leaves it") << 204 << QByteArray("{}") << "old";
        QTest::newRow("error answer leaves it") << 403 << QByteArray(R"({"csrf":"new","error":"x"})") << "old";
    }

    void csrfIsLearntFromSuccessfulTextOnly()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, csrf);
        m_api->setCsrf(QStringLiteral("old"));
        platform().answer("/api/x", ScriptedAnswer::json(status, answer));
        TaskRunner::run(m_api->request(QStringLiteral("api/x"), QJsonObject{}));
        QCOMPARE(m_api->csrf(), csrf);
    }

    void answerChecks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("readerError");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode"); // -1: none

        QTest::newRow("404 with error text")
            << 404 << QByteArray(R"({"error":"Hesap bulunamadı."})") << false << "Hesap bulunamadı." << 404;
        QTest::newRow("401 with empty error text") << 401 << QByteArray(R"({"error":""})") << false << "" << 401;
        QTest::newRow("404 with {}") << 404 << QByteArray("{}") << false << "İşlem tamamlanamadı (404)." << 404;
        QTest::newRow("500 with numeric error")
            << 500 << QByteArray(R"({"error":7})") << false << "İşlem tamamlanamadı (500)." << 500;
        QTest::newRow("404 with empty body") << 404 << QByteArray() << true << "" << -1;
        QTest::newRow("502 with HTML") << 502 << QByteArray("<html>Bad gateway</html>") << true << "" << -1;
        QTest::newRow("200 with array") << 200 << QByteArray("[1,2]") << false << invalidResponse << -1;
        QTest::newRow("404 with array") << 404 << QByteArray("[]") << false << invalidResponse << -1;
        QTest::newRow("200 with bare value") << 200 << QByteArray("true") << true << "" << -1;
        QTest::newRow("8 MiB error answer") << 404 << objectOfSize(8 * 1024 * 1024) << false << invalidResponse << -1;
    }

    void answerChecks()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, readerError);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        platform().answer("/api/x", ScriptedAnswer::json(status, answer));
        const Outcome outcome = get(QStringLiteral("api/x"));
        QVERIFY(outcome.finished && !outcome.succeeded());
        if (readerError) {
            QVERIFY(outcome.errorAs<JsonReadError>());
            return;
        }
        const auto error = outcome.errorAs<PlatformError>();
        QVERIFY(error);
        QCOMPARE(error->message(), message);
        QCOMPARE(error->description(), message);
        QCOMPARE(error->statusCode(), statusCode < 0 ? std::nullopt : std::optional(statusCode));
    }

    // Qt files some statuses under error codes outside its HTTP ranges (400 and 418 as an invalid operation,
    // 407 as a proxy failure, a 3xx without Location as an unknown protocol); every one is still an answer.
    void everyStatusIsAnAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");

        for (const int status : {400, 401, 403, 404, 407, 409, 418, 422, 429, 500, 503}) {
            const QString text = QStringLiteral("Sunucunun metni %1").arg(status);
            QTest::addRow("%d with error text", status)
                << status << QJsonDocument(QJsonObject{{"error", text}}).toJson(QJsonDocument::Compact) << text;
        }
        for (const int status : {303, 307, 308}) {
            QTest::addRow("%d without Location", status)
                << status << QByteArray("{}") << QStringLiteral("İşlem tamamlanamadı (%1).").arg(status);
            QTest::addRow("%d without Location, with error text", status)
                << status << QByteArray(R"({"error":"Yönlendirme yok"})") << QStringLiteral("Yönlendirme yok");
        }
    }

    void everyStatusIsAnAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        platform().answer("/api/x", ScriptedAnswer::json(status, answer));
        for (const bool isPost : {false, true}) {
            const Outcome outcome =
                isPost ? post(QStringLiteral("api/x"), {{"password", "secret"}}) : get(QStringLiteral("api/x"));
            const auto error = outcome.errorAs<PlatformError>();
            const auto other = outcome.errorAs<LauncherError>();
            QVERIFY2(error, other ? qPrintable(other->description()) : "no launcher error");
            QCOMPARE(error->message(), message);
            QCOMPARE(error->statusCode(), std::optional(status));
        }
    }

    void bodySizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("8,388,607 bytes") << qint64(8 * 1024 * 1024 - 1) << true;
        QTest::newRow("8,388,608 bytes") << qint64(8 * 1024 * 1024) << false;
    }

    void bodySizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        platform().answer("/api/big", ScriptedAnswer::json(200, objectOfSize(size)));
        const Outcome outcome = get(QStringLiteral("api/big"));
        QCOMPARE(outcome.succeeded(), accepted);
        if (accepted) {
            QCOMPARE(outcome.value->value(QLatin1String("a")).toString().size(), size - 8);
        } else {
            QCOMPARE(outcome.errorAs<PlatformError>()->message(), invalidResponse);
            QCOMPARE(outcome.errorAs<PlatformError>()->statusCode(), std::nullopt);
        }
    }

    void hugeAnswerIsRefusedWithoutReadingIt()
    {
        ScriptedAnswer huge;
        huge.generatedBodySize = qint64(100) * 1024 * 1024;
        platform().answer("/api/huge", huge);
        const Outcome outcome = get(QStringLiteral("api/huge"));
        QVERIFY(outcome.errorAs<PlatformError>());
        QCOMPARE(outcome.errorAs<PlatformError>()->message(), invalidResponse);
        // The client stopped reading at 8 MiB: most of the 100 MiB were never even sent.
        QVERIFY(platform().bodyBytesSent() < qint64(32) * 1024 * 1024);
    }

    void redirectIsRefused_data()
    {
        QTest::addColumn<int>("status");
        for (const int status : {301, 302, 303, 307, 308})
            QTest::addRow("%d", status) << status;
    }

    void redirectIsRefused()
    {
        QFETCH(int, status);
        platform().answer("/api/login", ScriptedAnswer::redirect(status, "https://cdn.morvane.test/catch"));
        const Outcome outcome = post(QStringLiteral("api/login"), {{"password", "secret"}});
        QCOMPARE(networkFailure(outcome), std::optional(Kind::Cancelled));
        QVERIFY(cdn().requests().isEmpty());
        QVERIFY(!network().proxy().targets().contains(QStringLiteral("cdn.morvane.test:443")));
    }

    void silentServerTimesOutAfterTwentySeconds()
    {
        platform().answer("/api/session", ScriptedAnswer::silent());
        const Outcome outcome = TaskRunner::run(m_api->request(QStringLiteral("api/session")), 60s);
        QVERIFY(outcome.finished);
        QCOMPARE(networkFailure(outcome), std::optional(Kind::TimedOut));
    }

    void cancellingInFlight_data()
    {
        QTest::addColumn<bool>("byShutdown");
        QTest::newRow("stop token") << false;
        QTest::newRow("session shut down") << true;
    }

    void cancellingInFlight()
    {
        QFETCH(bool, byShutdown);
        platform().answer("/api/session", ScriptedAnswer::silent());
        std::stop_source stop;
        connect(
            &platform(), &ScriptedServer::requestReceived, this,
            [&] {
                if (byShutdown)
                    m_api->session().shutdown();
                else
                    stop.request_stop();
            },
            Qt::SingleShotConnection);
        // The deadline is half the request's own time-out: only the cancellation can end it in time.
        const Outcome outcome =
            TaskRunner::run(m_api->request(QStringLiteral("api/session"), std::nullopt, stop.get_token()), 10s);
        QVERIFY(outcome.finished);
        QCOMPARE(networkFailure(outcome), std::optional(Kind::Cancelled));
    }

    // A platform whose certificate does not prove its name is refused before any request reaches it.
    void untrustworthyCertificateIsRefused_data() { UntrustworthyCertificates::addRows(); }

    void untrustworthyCertificateIsRefused()
    {
        QFETCH(UntrustworthyCertificates::Fault, fault);
        const auto identity = UntrustworthyCertificates::make(fault, network().authority(),
                                                              QString::fromLatin1(TestNetwork::platformHost));
        QVERIFY(!identity.certificate.isNull() && !identity.key.isNull());
        platform().setCertificate(identity.certificate, identity.key);
        const auto restore = qScopeGuard([this] {
            platform().setCertificate(network().authority().serverCertificate(), network().authority().serverKey());
        });

        platform().answer("/api/session", ScriptedAnswer::json(200, "{}"));
        const Outcome outcome = get(QStringLiteral("api/session"));
        QCOMPARE(networkFailure(outcome), std::optional(Kind::SecureConnectionFailed));
        QVERIFY(platform().requests().isEmpty());
    }

    void cookiesGoBackToTheOriginOfTheSameClientOnly()
    {
        ScriptedAnswer login = ScriptedAnswer::json(200, R"({"csrf":"c1"})");
        login.headers.append(std::pair<QByteArray, QByteArray>(
            "Set-Cookie", "__Host-gp_session=s3cr3t; Path=/; Secure; HttpOnly; SameSite=Lax"));
        platform().answer("/api/login", login);
        platform().answer("/api/session", ScriptedAnswer::json(200, "{}"));

        QVERIFY(post(QStringLiteral("api/login"), {}).succeeded());
        QVERIFY(get(QStringLiteral("api/session")).succeeded());
        const auto other =
            PlatformAPI::create(QStringLiteral("en"), SessionConfiguration::ephemeral(),
                                QStringLiteral("https://platform.morvane.test"), QStringLiteral("cdn.morvane.test"));
        QVERIFY(TaskRunner::run(other->request(QStringLiteral("api/session"))).succeeded());
        // The same client asking another host: the content host's name shares the origin's parent domain.
        cdn().answer("/api/session", ScriptedAnswer::json(200, "{}"));
        HttpsRequest elsewhere;
        elsewhere.url = QUrl(QStringLiteral("https://cdn.morvane.test/api/session"));
        QVERIFY(TaskRunner::run(m_api->session().send(elsewhere, {}, 1024)).succeeded());

        const auto &requests = platform().requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[1].header("Cookie"), QByteArray("__Host-gp_session=s3cr3t"));
        QVERIFY(!requests[2].hasHeader("Cookie"));
        QCOMPARE(cdn().requests().size(), 1);
        QVERIFY(!cdn().requests().constFirst().hasHeader("Cookie"));
    }
};

QTEST_GUILESS_MAIN(TestPlatformRequest)
#include "tst_platformrequest.moc"
