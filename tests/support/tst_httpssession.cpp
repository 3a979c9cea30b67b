/*
 * Drives HttpsSession against the scripted servers and checks what an answer or a failure becomes:
 * a response with status, headers and body, or a NetworkError of a certain kind. A test scripts
 * the platform server, runs send() to its end through TaskRunner, then looks at the outcome and
 * often at what the server and the proxy recorded. The _data() functions fill the table for the
 * function they are named after; an expected error kind travels through it as an int.
 */
#include "TaskRunner.h"
#include "TestNetworkCase.h"
#include "support/HttpsSession.h"
#include "support/NetworkError.h"

#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <zlib.h>

using namespace std::chrono_literals;
using Kind = NetworkError::Kind;

// Lets a ScriptedAnswer travel through a data table, as transportFailures_data() needs.
Q_DECLARE_METATYPE(ScriptedAnswer)

// The gzip form of piece repeated times times, as a server sends it with Content-Encoding: gzip. Made a piece at a
// time, so that a body inflating to a gibibyte needs no gibibyte here.
static QByteArray gzipOf(const QByteArray &piece, int times = 1)
{
    // Zeroed allocator fields tell zlib to use its own allocation functions.
    z_stream stream{};
    // 15 asks for the largest window, 2^15 bytes; the added 16 asks for a gzip header and trailer
    // instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    char buffer[1 << 16];
    int result = Z_OK;
    for (int i = 0; i < times; ++i) {
        // Set again for each round, since deflate() moves the pointer on as it reads. It does not
        // write through it, so the const_cast leaves piece unchanged.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        // Only the last piece may finish the stream, which writes the trailer. With times 3 the
        // rounds pass Z_NO_FLUSH, Z_NO_FLUSH, Z_FINISH; with times 0 no round runs, result stays
        // Z_OK and the function returns an empty array.
        const int flush = i + 1 == times ? Z_FINISH : Z_NO_FLUSH;
        // A buffer filled to the end may mean more output is waiting, so deflate() is called until
        // it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

class TestHttpsSession : public TestNetworkCase
{
    Q_OBJECT

private:
    static HttpsRequest get(const char *url)
    {
        HttpsRequest request;
        request.url = QUrl(QString::fromLatin1(url));
        return request;
    }

    // Gives nullopt when the outcome holds no NetworkError, so a comparison with an expected kind
    // fails cleanly on an unexpected success.
    std::optional<Kind> failureKind(const TaskRunner::Outcome<HttpsResponse> &outcome)
    {
        const auto error = outcome.errorAs<NetworkError>();
        return error ? std::optional(error->kind()) : std::nullopt;
    }

    std::shared_ptr<HttpsSession> m_session;

    // Qt Test calls init() before each data row too, so each row gets a new session. Cookies or a
    // shutdown from an earlier test would otherwise reach into the next.
    void initNetworkTest() override { m_session = HttpsSession::create(SessionConfiguration::ephemeral()); }

private slots:
    void sendsMethodHeadersAndBody()
    {
        platform().answer("/api/echo", ScriptedAnswer::json(201, R"({"ok":true})"));
        HttpsRequest request = get("https://platform.morvane.test/api/echo");
        request.method = "POST";
        request.headers = {{"X-Display-Language", "tr"}, {"Content-Type", "application/json"}};
        request.body = "{}";
        const auto outcome = TaskRunner::run(m_session->send(request, {}, 1024));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->statusCode, 201);
        QCOMPARE(outcome.value->body, QByteArray(R"({"ok":true})"));
        QCOMPARE(outcome.value->header("content-type"), QByteArray("application/json"));

        QCOMPARE(platform().requests().size(), 1);
        const RecordedRequest &seen = platform().requests().first();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.target, QByteArray("/api/echo"));
        // Looked up in lower case although sent as X-Display-Language: header names do not depend
        // on case.
        QCOMPARE(seen.header("x-display-language"), QByteArray("tr"));
        QCOMPARE(seen.body, QByteArray("{}"));
        // One tunnel to the platform host shows that the request went through the proxy.
        QCOMPARE(network().proxy().targets(), QStringList{"platform.morvane.test:443"});
    }

    // Whatever error code Qt files a status under (400 and 418: invalid operation, 407: proxy authentication,
    // a 3xx without Location: unknown protocol), an answer with a status comes back with its status and body.
    void errorStatusIsAnAnswer_data()
    {
        QTest::addColumn<int>("status");
        for (const int status : {303, 307, 308, 400, 401, 403, 404, 407, 409, 418, 422, 429, 500, 503})
            QTest::addRow("%d", status) << status;
    }

    // A successful outcome thus says nothing about the HTTP status: callers have to read
    // statusCode.
    void errorStatusIsAnAnswer()
    {
        QFETCH(int, status);
        platform().answer("/missing", ScriptedAnswer::json(status, R"({"error":"yok"})"));
        const auto outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/missing"), {}, 1024));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->statusCode, status);
        QCOMPARE(outcome.value->body, QByteArray(R"({"error":"yok"})"));
    }

    void transportFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("kind");

        // One body of 4096 bytes, broken off after 1000 in two ways: with Stall the time-out has
        // to end the wait, with Drop the lost connection does.
        ScriptedAnswer stalled;
        stalled.generatedBodySize = 4096;
        stalled.cut = ScriptedAnswer::Cut::Stall;
        stalled.cutAfterBytes = 1000;
        ScriptedAnswer cut = stalled;
        cut.cut = ScriptedAnswer::Cut::Drop;

        const QString platform = QStringLiteral("https://platform.morvane.test/x");
        // The rows that wait for a time-out use 300 ms to stay short. The others get 20 s, so that
        // the failure they expect comes well before a time-out could take its place.
        QTest::newRow("silent server") << platform << ScriptedAnswer::silent() << 300 << int(Kind::TimedOut);
        QTest::newRow("stalls mid body") << platform << stalled << 300 << int(Kind::TimedOut);
        QTest::newRow("drops mid body") << platform << cut << 20000 << int(Kind::ConnectionLost);
        QTest::newRow("drops without answer")
            << platform << ScriptedAnswer::dropConnection() << 20000 << int(Kind::ConnectionLost);
        // The proxy has no route for this name and answers 502, so no server is reached.
        QTest::newRow("host the proxy refuses") << QStringLiteral("https://elsewhere.morvane.test/x")
                                                << ScriptedAnswer() << 20000 << int(Kind::CannotConnectToHost);
        // The test function routes this name to the platform server, whose certificate names only
        // the platform and cdn hosts: the authority is trusted, the name does not match.
        QTest::newRow("certificate for another name") << QStringLiteral("https://wrong.morvane.test/x")
                                                      << ScriptedAnswer() << 20000 << int(Kind::SecureConnectionFailed);
        QTest::newRow("relative URL") << QStringLiteral("/x") << ScriptedAnswer() << 20000 << int(Kind::BadUrl);
    }

    void transportFailures()
    {
        QFETCH(QString, url);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(int, timeoutMs);
        QFETCH(int, kind);
        // Only the row with the wrong name uses this route. Without it the proxy would refuse the
        // host, and the row would end in CannotConnectToHost before any certificate was seen.
        network().proxy().route(QStringLiteral("wrong.morvane.test"), 443, platform().port());
        // Captured by value, because the script stays with the server after this function returns,
        // until the next reset.
        platform().setScript([answer](const RecordedRequest &) { return answer; });
        HttpsRequest request;
        request.url = QUrl(url);
        request.timeout = std::chrono::milliseconds(timeoutMs);
        const auto outcome = TaskRunner::run(m_session->send(request, {}, 1 << 20));
        QVERIFY(outcome.finished);
        QCOMPARE(failureKind(outcome), std::optional(Kind(kind)));
    }

    void redirectIsRefusedAndItsTargetNeverContacted_data()
    {
        QTest::addColumn<int>("status");
        for (const int status : {301, 302, 303, 307, 308})
            QTest::addRow("%d", status) << status;
    }

    void redirectIsRefusedAndItsTargetNeverContacted()
    {
        QFETCH(int, status);
        platform().answer("/from", ScriptedAnswer::redirect(status, "https://cdn.morvane.test/to"));
        platform().answer("/to", ScriptedAnswer::json(200, "{}"));
        // A target on the same host shows that the refusal does not depend on changing hosts.
        platform().answer("/same-host", ScriptedAnswer::redirect(status, "https://platform.morvane.test/to"));

        auto outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/from"), {}, 1024));
        // A refused redirect has the same kind as a stopped request, so the kind alone does not
        // tell them apart.
        QCOMPARE(failureKind(outcome), std::optional(Kind::Cancelled));
        outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/same-host"), {}, 1024));
        QCOMPARE(failureKind(outcome), std::optional(Kind::Cancelled));

        QVERIFY(cdn().requests().isEmpty());
        // Stricter than the empty request list: it also rules out a tunnel that was opened but
        // never used.
        QVERIFY(!network().proxy().targets().contains(QStringLiteral("cdn.morvane.test:443")));
        // Following the redirect on the same host would have added a third request, for /to.
        QCOMPARE(platform().requests().size(), 2);
        QCOMPARE(platform().requests().last().target, QByteArray("/same-host"));
    }

    void byteLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("exceeded");
        QTest::newRow("empty") << qint64(0) << qint64(0) << false;
        // The limit is inclusive: 300000 bytes against 300000 arrive whole, while 300001 come back
        // as the first 300000 with exceededLimit set.
        QTest::newRow("exactly the limit") << qint64(300000) << qint64(300000) << false;
        QTest::newRow("one byte more") << qint64(300001) << qint64(300000) << true;
        QTest::newRow("100 MiB against 8 MiB") << qint64(100) * 1024 * 1024 << qint64(8 * 1024 * 1024 - 1) << true;
    }

    // The 16 MiB allowance in the last check covers data already under way in buffers when reading
    // stops. In the 100 MiB row the server must have sent fewer than 8388607 + 16777216 = 25165823
    // bytes; in the smaller rows the whole body fits in the allowance.
    void byteLimit()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(bool, exceeded);
        ScriptedAnswer answer;
        answer.generatedBodySize = size;
        platform().answer("/big", answer);
        const auto outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/big"), {}, limit));
        // Passing the limit is no failure: the outcome succeeds with a shortened body, so callers
        // have to check exceededLimit before they use it.
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->exceededLimit, exceeded);
        QCOMPARE(outcome.value->body.size(), qMin(size, limit));
        QCOMPARE(outcome.value->body, ScriptedAnswer::generatedBytes(0, qMin(size, limit)));
        // Reading stopped at the limit: the server could not push the rest through.
        QVERIFY(platform().bodyBytesSent() < limit + 16 * 1024 * 1024);
    }

    // Qt decodes a gzip body itself and files a failure under the code it also gives statuses it has no name for
    // (422, 429): a broken body must fail the request whatever its status, a sound one stays an answer.
    void compressedAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind"); // -1: an answer whose body decodes to {"ok":true}

        const QByteArray json = R"({"ok":true})";
        // A gzip stream ends in four bytes of CRC-32 and four of length, so the checksum starts at
        // size() - 8. One flipped bit there leaves the compressed data readable, and only the
        // check at the end can fail.
        QByteArray badChecksum = gzipOf(json);
        badChecksum[badChecksum.size() - 8] ^= 0x01; // the first byte of the CRC-32 trailer
        for (const int status : {200, 404, 422, 429}) {
            QTest::addRow("%d sound", status) << status << gzipOf(json) << -1;
            QTest::addRow("%d bad checksum", status) << status << badChecksum << int(Kind::CannotDecodeContent);
        }
        // The test function adds Content-Encoding: gzip to each row, so here plain JSON is
        // announced as gzip.
        QTest::newRow("200 not gzip") << 200 << json << int(Kind::CannotDecodeContent);
    }

    void compressedAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        ScriptedAnswer answer = ScriptedAnswer::json(status, body);
        answer.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        platform().answer("/packed", answer);
        const auto outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/packed"), {}, 1024));
        QVERIFY(outcome.finished);
        // The sign tells the two cases apart, so -1 must stay outside the values of Kind.
        if (kind >= 0) {
            QCOMPARE(failureKind(outcome), std::optional(Kind(kind)));
            return;
        }
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->statusCode, status);
        QCOMPARE(outcome.value->body, QByteArray(R"({"ok":true})"));
    }

    // The limit counts decoded bytes: a small compressed answer that inflates past it ends like a large plain one.
    void compressedBodyAgainstTheLimit_data()
    {
        QTest::addColumn<int>("mebibytes"); // of zeros, compressed to about 1 KiB each
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("exceeded");
        const qint64 eightMiB = 8 * 1024 * 1024;
        QTest::newRow("1 MiB against 8 MiB") << 1 << eightMiB - 1 << false;
        QTest::newRow("8 MiB, exactly the limit") << 8 << eightMiB << false;
        QTest::newRow("9 MiB against 8 MiB") << 9 << eightMiB - 1 << true;
        // About 64 KiB on the wire, far under the limit of 8388607, yet it has to count as
        // exceeded once inflated.
        QTest::newRow("64 MiB against 8 MiB") << 64 << eightMiB - 1 << true;
    }

    void compressedBodyAgainstTheLimit()
    {
        QFETCH(int, mebibytes);
        QFETCH(qint64, limit);
        QFETCH(bool, exceeded);
        ScriptedAnswer answer = ScriptedAnswer::json(200, gzipOf(QByteArray(1 << 20, '\0'), mebibytes));
        answer.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        platform().answer("/packed", answer);
        const auto outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/packed"), {}, limit));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->statusCode, 200);
        QCOMPARE(outcome.value->exceededLimit, exceeded);
        // Widened before the shift, to match the type of limit. For 9 MiB this is the smaller of
        // 9437184 and 8388607, so 8388607; for 8 MiB both are 8388608 and nothing is cut.
        const qint64 kept = qMin(qint64(mebibytes) << 20, limit);
        QCOMPARE(outcome.value->body.size(), kept);
        QCOMPARE(outcome.value->body, QByteArray(kept, '\0'));
    }

    // A proxy that asks for Digest gets it, with the credentials of the proxy setting (the download session does the
    // same, see the object download test).
    void proxyAskingForDigest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kind"); // -1: the answer arrives
        QTest::newRow("right credentials") << QStringLiteral("pa:ss@w%41rd") << -1;
        // %41 is the percent-encoded form of A, so this is what the right password would become if
        // it were decoded on the way.
        QTest::newRow("wrong password") << QStringLiteral("pa:ss@wArd") << int(Kind::CannotConnectToHost);
    }

    void proxyAskingForDigest()
    {
        QFETCH(QString, password);
        QFETCH(int, kind);
        // The guard needs a name: a discarded one would take the credentials back before the
        // request. The session already exists at this point, so the test also relies on it picking
        // up a proxy setting made after its creation.
        const auto restore = network().requireProxyDigest(password);
        platform().answer("/x", ScriptedAnswer::json(200, "{}"));

        const auto outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/x"), {}, 1024));
        QVERIFY(outcome.finished);
        QVERIFY(network().proxy().schemes().contains(QStringLiteral("Digest")));
        // Basic would hand the password over in readable form, so its absence matters as much as
        // the presence of Digest.
        QVERIFY(!network().proxy().schemes().contains(QStringLiteral("Basic")));
        if (kind < 0) {
            QVERIFY(outcome.succeeded());
            QCOMPARE(outcome.value->statusCode, 200);
        } else {
            QCOMPARE(failureKind(outcome), std::optional(Kind(kind)));
            // Without accepted credentials there is no tunnel, so nothing may reach the server
            // behind the proxy.
            QVERIFY(platform().requests().isEmpty());
        }
    }

    void cancellingEndsTheWaitAtOnce()
    {
        platform().answer("/slow", ScriptedAnswer::silent());
        std::stop_source stop;
        // The delay lets the request get under way, so this covers a stop during the wait;
        // stoppedTokenSendsNothing() covers one before the start.
        QTimer::singleShot(50ms, [&stop] { stop.request_stop(); });
        // The request's own time-out is far beyond the runner's deadline: only the stop can end it in time.
        const auto outcome =
            TaskRunner::run(m_session->send(get("https://platform.morvane.test/slow"), stop.get_token(), 1024), 10s);
        QVERIFY(outcome.finished);
        QCOMPARE(failureKind(outcome), std::optional(Kind::Cancelled));
    }

    void stoppedTokenSendsNothing()
    {
        std::stop_source stop;
        stop.request_stop();
        const auto outcome =
            TaskRunner::run(m_session->send(get("https://platform.morvane.test/x"), stop.get_token(), 1024));
        QCOMPARE(failureKind(outcome), std::optional(Kind::Cancelled));
        // The Cancelled kind alone would not show that the token was looked at before anything
        // went out.
        QVERIFY(platform().requests().isEmpty());
    }

    void shutdownCancelsInFlightAndLaterRequests()
    {
        platform().answer("/slow", ScriptedAnswer::silent());
        // Shutting down when the server reports the request makes sure it is in flight, with no
        // guessed delay. The connection must be single-shot: the server outlives this function and
        // the lambda reads m_session when called, so a lasting one would shut down the sessions of
        // later tests.
        connect(
            &platform(), &ScriptedServer::requestReceived, this, [this] { m_session->shutdown(); },
            Qt::SingleShotConnection);
        auto outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/slow"), {}, 1024), 10s);
        QVERIFY(outcome.finished);
        QCOMPARE(failureKind(outcome), std::optional(Kind::Cancelled));

        outcome = TaskRunner::run(m_session->send(get("https://platform.morvane.test/other"), {}, 1024));
        QCOMPARE(failureKind(outcome), std::optional(Kind::Cancelled));
        // Still one: the request made after the shutdown never reached the server.
        QCOMPARE(platform().requests().size(), 1);
    }

    void cookiesStayWithTheirSession()
    {
        ScriptedAnswer setCookie = ScriptedAnswer::json(200, "{}");
        // The __Host- prefix requires Secure, Path=/ and no Domain attribute. Without a Domain the
        // cookie belongs to platform.morvane.test alone, not to other hosts under morvane.test.
        setCookie.headers.append(
            std::pair<QByteArray, QByteArray>("Set-Cookie", "__Host-gp_session=abc; Path=/; Secure; HttpOnly"));
        platform().answer("/login", setCookie);
        platform().answer("/next", ScriptedAnswer::json(200, "{}"));

        QVERIFY(TaskRunner::run(m_session->send(get("https://platform.morvane.test/login"), {}, 1024)).succeeded());
        QVERIFY(TaskRunner::run(m_session->send(get("https://platform.morvane.test/next"), {}, 1024)).succeeded());
        // Made with the same configuration, so a cookie showing up here could only come from
        // storage shared between sessions.
        const auto other = HttpsSession::create(SessionConfiguration::ephemeral());
        QVERIFY(TaskRunner::run(other->send(get("https://platform.morvane.test/next"), {}, 1024)).succeeded());

        const auto &requests = platform().requests();
        QCOMPARE(requests.size(), 3);
        // In order of arrival: the login, before a cookie existed; the next request of the same
        // session; the request of the other session.
        QVERIFY(!requests[0].hasHeader("Cookie"));
        QCOMPARE(requests[1].header("Cookie"), QByteArray("__Host-gp_session=abc"));
        QVERIFY(!requests[2].hasHeader("Cookie"));

        // The cookie was set by /login, but its Path=/ covers /api as well.
        const auto cookies = m_session->cookiesFor(QUrl(QStringLiteral("https://platform.morvane.test/api")));
        QCOMPARE(cookies.size(), 1);
        QCOMPARE(cookies.first().name(), QByteArray("__Host-gp_session"));
        QVERIFY(m_session->cookiesFor(QUrl(QStringLiteral("https://cdn.morvane.test/"))).isEmpty());
        QVERIFY(other->cookiesFor(QUrl(QStringLiteral("https://platform.morvane.test/api"))).isEmpty());
    }
};

// Creates the QCoreApplication that TestNetwork needs, without a GUI. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestHttpsSession)
#include "tst_httpssession.moc"
