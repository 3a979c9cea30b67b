// Accounts, sessions and two-step verification of the development platform, tried through its proxy
// with curl as a new user would, and with bad input that must get a JSON error instead of a crash.
#include "CurlClient.h"
#include "DevPlatformProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Used for the demo account and for every account registered() makes. Its 22 characters lie within
// the length limits that registrationRules tries.
const QString demoPassword = QStringLiteral("a-long-test-password-1");

// Returns standard output only. A program that is not installed gives an empty text, so the
// caller's comparison fails instead of the run hanging.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The code comes from oathtool, so the platform's own arithmetic is checked against a separate
// implementation. It holds for the current time step only, which is why callers ask for a new one
// just before each use.
QString totpCode(const QString &base32Secret)
{
    return runTool(QStringLiteral("oathtool"), {QStringLiteral("--totp"), QStringLiteral("-b"), base32Secret});
}

} // namespace

// Drives one platform process, started in initTestCase(), with a curl client per pretended
// browser. Accounts stay in that process from one test to the next, so each test registers names
// of its own; a name used twice would be refused as a duplicate. Cookies are kept apart by the jar
// name passed to client(), and a new name means a browser without a session.
class TestDevPlatformAccounts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and skips them when it fails, so the tests can
    // rely on a running platform.
    void initTestCase();
    void registrationStartsASession();
    void registrationRules_data();
    void registrationRules();
    void badInputGetsAJsonError_data();
    void badInputGetsAJsonError();
    void errorsAreInTheDisplayLanguage_data();
    void errorsAreInTheDisplayLanguage();
    void twoStepVerification();
    void passwordChangeEndsOtherSessions();
    void repeatedFailedSignInsAreLimited();
    void developmentCaIsKeptAcrossRestarts();

private:
    // The client keeps a reference to m_platform and only the path of its jar. Asking again for
    // the same name finds the old cookies but starts without a CSRF token, as that lives in the
    // object.
    CurlClient client(const QString &name) { return CurlClient(m_platform, m_jars.filePath(name)); }
    // Registers a fresh account and returns its client, signed in.
    CurlClient registered(const QString &username);

    DevPlatformProcess m_platform;
    // Holds the jars and, next to each, the .body and .request files of its client.
    QTemporaryDir m_jars;
};

void TestDevPlatformAccounts::initTestCase()
{
    // The option sets the password of the "demo" account, which later tests sign in to without
    // registering it.
    QVERIFY2(m_platform.start({QStringLiteral("--demo-password"), demoPassword}), qPrintable(m_platform.error()));
}

CurlClient TestDevPlatformAccounts::registered(const QString &username)
{
    // The user name doubles as the jar name, so client(username) would later open the same
    // cookies.
    CurlClient browser = client(username);
    const auto answer = browser.post(QStringLiteral("/api/register"),
                                     QJsonObject{{QStringLiteral("username"), username},
                                                 {QStringLiteral("email"), username + QStringLiteral("@example.test")},
                                                 {QStringLiteral("password"), demoPassword},
                                                 {QStringLiteral("locale"), QStringLiteral("tr")}});
    // The QCOMPARE family returns from the function without a value and cannot be used here. A
    // failed registration is only logged; the caller notices it by the missing session or token.
    if (answer.status != 201)
        qWarning() << "registration failed" << answer.status << answer.body;
    return browser;
}

void TestDevPlatformAccounts::registrationStartsASession()
{
    CurlClient browser = registered(QStringLiteral("Ayla_1"));
    // The cookie is read from the jar file, so this shows that the answer to the registration
    // itself set it.
    QVERIFY(!browser.cookie(QStringLiteral("__Host-gp_session")).isEmpty());
    const auto session = browser.get(QStringLiteral("/api/session"));
    QCOMPARE(session.status, 200);
    QVERIFY(!session.json.value(QStringLiteral("csrf")).toString().isEmpty());
    const QJsonObject user = session.json.value(QStringLiteral("user")).toObject();
    // QUuid::fromString() gives the null id for malformed text, so this checks the form as well as
    // the presence.
    QVERIFY(!QUuid::fromString(user.value(QStringLiteral("id")).toString()).isNull());
    QCOMPARE(user.value(QStringLiteral("username")).toString(), QStringLiteral("Ayla_1"));
    QCOMPARE(user.value(QStringLiteral("email")).toString(), QStringLiteral("Ayla_1@example.test"));
    QVERIFY(user.value(QStringLiteral("gameAccount")).isString());
    QCOMPARE(user.value(QStringLiteral("mfaEnabled")), QJsonValue(false));

    // The user name and the e-mail address are unique regardless of letter case.
    CurlClient other = client(QStringLiteral("other"));
    // Each pair clashes in one field only: the first has a taken name with a new address, the
    // second a new name with a taken address. A 409 thus proves each uniqueness check by itself.
    for (const auto &[username, email] : {std::pair{QStringLiteral("AYLA_1"), QStringLiteral("new@example.test")},
                                          std::pair{QStringLiteral("Ayla_2"), QStringLiteral("ayla_1@EXAMPLE.test")}}) {
        const auto duplicate =
            other.post(QStringLiteral("/api/register"), QJsonObject{{QStringLiteral("username"), username},
                                                                    {QStringLiteral("email"), email},
                                                                    {QStringLiteral("password"), demoPassword}});
        QCOMPARE(duplicate.status, 409);
        QVERIFY(!duplicate.error().isEmpty());
    }

    // Sign-in by e-mail, and by user name in another letter case.
    for (const QString &identity : {QStringLiteral("ayla_1@example.test"), QStringLiteral("aYLA_1")}) {
        // A jar per identity, so that the session read below can only come from this sign-in.
        CurlClient fresh = client(QStringLiteral("fresh-") + identity);
        QCOMPARE(fresh.signIn(identity, demoPassword).status, 200);
        QCOMPARE(fresh.get(QStringLiteral("/api/session")).status, 200);
    }
    // No registration through this client succeeded, so it has no session that could influence the
    // answer.
    const auto wrong = other.signIn(QStringLiteral("Ayla_1"), QStringLiteral("not-the-password-at-all"));
    QCOMPARE(wrong.status, 401);
    QCOMPARE(wrong.error(), QStringLiteral("Kullanıcı adı veya parola hatalı."));
}

void TestDevPlatformAccounts::registrationRules_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");

    // Exactly 15 characters, the shortest password accepted; good.left(14) below is the same text
    // one character short.
    const QString good = QStringLiteral("fifteen-chars-x");
    QTest::newRow("shortest name and password") << QStringLiteral("abc") << QStringLiteral("a@b.c") << good << 201;
    QTest::newRow("name of two letters") << QStringLiteral("ab") << QStringLiteral("x@y.z") << good << 400;
    QTest::newRow("name starting with a digit") << QStringLiteral("1abc") << QStringLiteral("x@y.z") << good << 400;
    QTest::newRow("name with a hyphen") << QStringLiteral("ab-c") << QStringLiteral("x@y.z") << good << 400;
    QTest::newRow("name of 25 characters")
        << QStringLiteral("a").repeated(25) << QStringLiteral("x@y.z") << good << 400;
    QTest::newRow("e-mail without a dot") << QStringLiteral("abcd") << QStringLiteral("x@yz") << good << 400;
    QTest::newRow("e-mail with a space") << QStringLiteral("abcd") << QStringLiteral("x @y.z") << good << 400;
    // 250 letters and the five characters of "@b.cd" make 255.
    QTest::newRow("e-mail of 255 characters")
        << QStringLiteral("abcd") << QStringLiteral("a").repeated(250) + QStringLiteral("@b.cd") << good << 400;
    QTest::newRow("password of 14") << QStringLiteral("abcd") << QStringLiteral("x@y.z") << good.left(14) << 400;
    QTest::newRow("password of 129") << QStringLiteral("abcd") << QStringLiteral("x@y.z")
                                     << QStringLiteral("p").repeated(129) << 400;
}

void TestDevPlatformAccounts::registrationRules()
{
    QFETCH(QString, username);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    // The row's tag names the jar, so the accepted first row leaves no session behind for the
    // others.
    CurlClient browser = client(QStringLiteral("rules-") + QString::fromLatin1(QTest::currentDataTag()));
    const auto answer =
        browser.post(QStringLiteral("/api/register"), QJsonObject{{QStringLiteral("username"), username},
                                                                  {QStringLiteral("email"), email},
                                                                  {QStringLiteral("password"), password}});
    QCOMPARE(answer.status, status);
    // Only a refusal has to explain itself with an error text.
    if (status != 201)
        QVERIFY(!answer.error().isEmpty());
}

void TestDevPlatformAccounts::badInputGetsAJsonError_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("headers");
    // These two columns are passed on to post(): false leaves out the header it would add by
    // itself, so a row can omit it or send its own through the headers column.
    QTest::addColumn<bool>("origin");
    QTest::addColumn<bool>("csrf");
    QTest::addColumn<int>("status");

    // A valid body for /api/play, so the rows that use it are refused for their headers or their
    // path and not for what they send.
    const QByteArray play = R"({"locale":"tr"})";
    QTest::newRow("malformed JSON") << "/api/login" << QByteArray(R"({"identity": "demo",)") << QStringList() << true
                                    << true << 400;
    QTest::newRow("array instead of object")
        << "/api/login" << QByteArray("[1,2]") << QStringList() << true << true << 400;
    QTest::newRow("empty body") << "/api/register" << QByteArray() << QStringList() << true << true << 400;
    // Valid JSON with a wrong type: the number must be refused as bad input, not converted to
    // text.
    QTest::newRow("number as identity") << "/api/login" << QByteArray(R"({"identity":5,"password":"x"})")
                                        << QStringList() << true << true << 400;
    QTest::newRow("missing password") << "/api/login" << QByteArray(R"({"identity":"demo"})") << QStringList() << true
                                      << true << 400;
    QTest::newRow("prepareOnly as text") << "/api/play" << QByteArray(R"({"locale":"tr","prepareOnly":"yes"})")
                                         << QStringList() << true << true << 400;
    QTest::newRow("unknown locale") << "/api/play" << QByteArray(R"({"locale":"de"})") << QStringList() << true << true
                                    << 400;
    QTest::newRow("missing CSRF token") << "/api/play" << play << QStringList() << true << false << 403;
    // The real token is switched off, otherwise the request would carry both.
    QTest::newRow("wrong CSRF token") << "/api/play" << play << QStringList{QStringLiteral("X-CSRF-Token: forged")}
                                      << true << false << 403;
    QTest::newRow("missing Origin") << "/api/play" << play << QStringList() << false << true << 403;
    // The password is wrong too, yet 403 and not 401 is expected: the Origin has to be judged
    // before the credentials.
    QTest::newRow("foreign Origin") << "/api/login" << QByteArray(R"({"identity":"demo","password":"x"})")
                                    << QStringList{QStringLiteral("Origin: https://evil.example")} << false << true
                                    << 403;
    // These 4,194,304 bytes are not JSON either, so 413 instead of 400 shows that the size is
    // checked before the body is parsed.
    QTest::newRow("huge body") << "/api/login" << QByteArray(4 * 1024 * 1024, 'x') << QStringList() << true << true
                               << 413;
    // Origin and token are both sent, which leaves the path as the only reason for a refusal.
    QTest::newRow("unknown path") << "/api/nothing" << play << QStringList() << true << true << 404;
}

void TestDevPlatformAccounts::badInputGetsAJsonError()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, headers);
    QFETCH(bool, origin);
    QFETCH(bool, csrf);
    QFETCH(int, status);
    CurlClient browser = client(QStringLiteral("bad-input"));
    // The jar is shared by the rows but the token is not: each row's client is new, so it signs in
    // to learn one.
    if (browser.csrf().isEmpty())
        QCOMPARE(browser.signIn(QStringLiteral("demo"), demoPassword).status, 200);
    const auto answer = browser.post(path, body, headers, origin, csrf);
    QCOMPARE(answer.status, status);
    // When there is no JSON error text, the start of the raw body is shown to tell what came
    // instead.
    QVERIFY2(!answer.error().isEmpty(), answer.body.left(200).constData());
    // The platform must outlive the bad request, and the session that sent it must still be valid
    // afterwards.
    QVERIFY(m_platform.isRunning());
    QCOMPARE(browser.get(QStringLiteral("/api/session")).status, 200);
}

void TestDevPlatformAccounts::errorsAreInTheDisplayLanguage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QString login = QStringLiteral("/api/login");
    // The body names no locale, so the language of the answer depends on the header alone.
    const auto wrongPassword = [](const char *identity) {
        return QJsonObject{{QStringLiteral("identity"), QString::fromLatin1(identity)},
                           {QStringLiteral("password"), QStringLiteral("not-the-password-at-all")}};
    };
    // An empty list instead of this header stands for a client that states no language.
    const auto language = [](const char *code) { return QStringList{QStringLiteral("X-Display-Language: ") + code}; };
    const QString turkish = QStringLiteral("Kullanıcı adı veya parola hatalı.");
    QTest::newRow("tr") << login << wrongPassword("speaker_tr") << language("tr") << 401 << turkish;
    QTest::newRow("en") << login << wrongPassword("speaker_en") << language("en") << 401
                        << QStringLiteral("Incorrect username or password.");
    QTest::newRow("ru") << login << wrongPassword("speaker_ru") << language("ru") << 401
                        << QStringLiteral("Неверное имя пользователя или пароль.");
    // Without a language, and with one the platform has no texts for, the answer falls back to
    // Turkish.
    QTest::newRow("no language") << login << wrongPassword("speaker_none") << QStringList() << 401 << turkish;
    QTest::newRow("unknown language") << login << wrongPassword("speaker_de") << language("de") << 401 << turkish;

    // A text with a field name is translated before the name is put in.
    const QJsonObject withoutPassword{{QStringLiteral("identity"), QStringLiteral("speaker_tr")}};
    // These rows reuse the name speaker_tr but send no password, so the test registers no account
    // for them.
    QTest::newRow("missing field, en") << login << withoutPassword << language("en") << 400
                                       << QStringLiteral("The \"password\" field is missing or is not text.");
    QTest::newRow("missing field, ru") << login << withoutPassword << language("ru") << 400
                                       << QStringLiteral("Поле «password» отсутствует или не является строкой.");
    QTest::newRow("missing field, tr") << login << withoutPassword << language("tr") << 400
                                       << QStringLiteral("\"password\" alanı eksik veya metin değil.");
    // So do the refusals of the HTTP server itself.
    QTest::newRow("unknown path, en") << QStringLiteral("/api/nothing") << QJsonObject() << language("en") << 404
                                      << QStringLiteral("The requested address was not found.");
}

void TestDevPlatformAccounts::errorsAreInTheDisplayLanguage()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QStringList, headers);
    QFETCH(int, status);
    QFETCH(QString, error);
    // Each wrong password is tried on an account of its own, so that no row brings on the sign-in limit.
    const QString identity = body.value(QStringLiteral("identity")).toString();
    // A token is learnt only from a successful answer, so a non-empty one proves that the
    // registration worked. Rows without a password must skip this: registering speaker_tr a second
    // time would be refused.
    if (body.contains(QStringLiteral("password")))
        QVERIFY(!registered(identity).csrf().isEmpty());
    // This client has a jar of its own and is not signed in by the registration above. The body is
    // serialised here because only the QByteArray overload of post() takes headers.
    const auto answer = client(QStringLiteral("language")).post(path, CurlClient::toJson(body), headers);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.error(), error);
}

void TestDevPlatformAccounts::twoStepVerification()
{
    // This client stays signed in throughout and changes the settings; the sign-ins are tried from
    // other jars.
    CurlClient browser = registered(QStringLiteral("mfa_user"));
    QCOMPARE(browser
                 .post(QStringLiteral("/api/mfa/setup"),
                       QJsonObject{{QStringLiteral("password"), QStringLiteral("wrong-password-123")}})
                 .status,
             400);
    const auto setup =
        browser.post(QStringLiteral("/api/mfa/setup"), QJsonObject{{QStringLiteral("password"), demoPassword}});
    QCOMPARE(setup.status, 200);
    const QString secret = setup.json.value(QStringLiteral("secret")).toString();
    // 32 base32 characters of 5 bits each are 160 bits, a 20-byte key.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Z2-7]{32}$")).match(secret).hasMatch());

    // The QR image decodes, with an independent tool, to the otpauth address of that secret.
    const QString qr = setup.json.value(QStringLiteral("qr")).toString();
    const QString prefix = QStringLiteral("data:image/png;base64,");
    QVERIFY(qr.startsWith(prefix));
    const QString png = m_jars.filePath(QStringLiteral("qr.png"));
    QFile image(png);
    QVERIFY(image.open(QIODevice::WriteOnly));
    // With this option malformed base64 yields an empty array instead of skipping the bad
    // characters, so a damaged image cannot pass by accident.
    image.write(QByteArray::fromBase64(qr.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
    // Closing writes out the buffered bytes, which zbarimg needs in the file before it starts.
    image.close();
    const QString decoded = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    QCOMPARE(decoded, QStringLiteral("otpauth://totp/Morvane:mfa_user?secret=%1&issuer=Morvane&algorithm=SHA1"
                                     "&digits=6&period=30")
                          .arg(secret));

    // Five digits can never equal a six-digit code, so this refusal does not depend on the time.
    QCOMPARE(
        browser.post(QStringLiteral("/api/mfa/enable"), QJsonObject{{QStringLiteral("code"), QStringLiteral("12345")}})
            .status,
        400);
    // Setup alone does not switch verification on; a code made from the new secret has to confirm
    // it first.
    const auto enabled =
        browser.post(QStringLiteral("/api/mfa/enable"), QJsonObject{{QStringLiteral("code"), totpCode(secret)}});
    QCOMPARE(enabled.status, 200);
    const QJsonArray recoveryCodes = enabled.json.value(QStringLiteral("recoveryCodes")).toArray();
    QCOMPARE(recoveryCodes.size(), 10);
    // Read back through the session, to show that the change was stored and not just answered.
    QCOMPARE(browser.get(QStringLiteral("/api/session")).json[QStringLiteral("user")][QStringLiteral("mfaEnabled")],
             QJsonValue(true));

    // The password alone is right here, so the refusal below is about the missing code, and its
    // text says so.
    CurlClient other = client(QStringLiteral("mfa-other"));
    const auto withoutCode = other.signIn(QStringLiteral("mfa_user"), demoPassword);
    QCOMPARE(withoutCode.status, 401);
    QCOMPARE(withoutCode.error(), QStringLiteral("Doğrulama kodu gerekli."));
    // The letter and the seventh character rule out a chance match with the current code.
    QCOMPARE(other.signIn(QStringLiteral("mfa_user"), demoPassword, QStringLiteral("000000x")).status, 401);
    // This can fall in the same 30-second step as the code that enabled verification, so the
    // platform has to accept that code again here.
    QCOMPARE(other.signIn(QStringLiteral("mfa_user"), demoPassword, totpCode(secret)).status, 200);

    // A recovery code works once, then never again.
    const QString recovery = recoveryCodes.at(3).toString();
    // The fourth code is taken, which shows that the codes need not be used in order.
    QCOMPARE(client(QStringLiteral("r1")).signIn(QStringLiteral("mfa_user"), demoPassword, recovery).status, 200);
    // With the two refusals above, these make four failed sign-ins for this account.
    // repeatedFailedSignInsAreLimited() gets its 429 after five, so adding more failures here can
    // turn the expected 401 into a 429.
    for (const char *jar : {"r2", "r3"}) {
        const auto reused = client(QString::fromLatin1(jar)).signIn(QStringLiteral("mfa_user"), demoPassword, recovery);
        QCOMPARE(reused.status, 401);
        QCOMPARE(reused.error(), QStringLiteral("Doğrulama kodu hatalı."));
    }

    // Changing the password needs a code too.
    const auto withoutSecondFactor =
        browser.post(QStringLiteral("/api/password"), QJsonObject{{QStringLiteral("currentPassword"), demoPassword},
                                                                  {QStringLiteral("password"), demoPassword},
                                                                  {QStringLiteral("code"), QString()}});
    // The current password was right, so only the empty code can be the reason.
    QCOMPARE(withoutSecondFactor.status, 401);
    QCOMPARE(withoutSecondFactor.error(), QStringLiteral("Doğrulama kodu gerekli."));

    // Switching off needs the password and a code.
    QCOMPARE(browser
                 .post(QStringLiteral("/api/mfa/disable"),
                       QJsonObject{{QStringLiteral("password"), demoPassword}, {QStringLiteral("code"), QString()}})
                 .status,
             401);
    // The same request as before with a valid code, so the code alone makes the difference.
    QCOMPARE(browser
                 .post(QStringLiteral("/api/mfa/disable"), QJsonObject{{QStringLiteral("password"), demoPassword},
                                                                       {QStringLiteral("code"), totpCode(secret)}})
                 .status,
             200);
    // Password only, the same sign-in that was refused with 401 while verification was on.
    QCOMPARE(client(QStringLiteral("r4")).signIn(QStringLiteral("mfa_user"), demoPassword).status, 200);
}

void TestDevPlatformAccounts::passwordChangeEndsOtherSessions()
{
    CurlClient first = registered(QStringLiteral("changer"));
    // A second jar gives the same account a second session, the one the password change has to
    // end.
    CurlClient second = client(QStringLiteral("changer-second"));
    QCOMPARE(second.signIn(QStringLiteral("changer"), demoPassword).status, 200);
    const QString newPassword = QStringLiteral("another-long-password-2");
    // The new password is sent as the current one, which is wrong at this point. The refusal must
    // leave the other session alone, as the check after it shows.
    const auto wrongCurrent =
        first.post(QStringLiteral("/api/password"), QJsonObject{{QStringLiteral("currentPassword"), newPassword},
                                                                {QStringLiteral("password"), newPassword},
                                                                {QStringLiteral("code"), QString()}});
    QCOMPARE(wrongCurrent.status, 400);
    QCOMPARE(second.get(QStringLiteral("/api/session")).status, 200);

    QCOMPARE(first
                 .post(QStringLiteral("/api/password"), QJsonObject{{QStringLiteral("currentPassword"), demoPassword},
                                                                    {QStringLiteral("password"), newPassword},
                                                                    {QStringLiteral("code"), QString()}})
                 .status,
             200);
    // The session that made the change survives it; only the other one is ended.
    QCOMPARE(first.get(QStringLiteral("/api/session")).status, 200);
    const auto ended = second.get(QStringLiteral("/api/session"));
    QCOMPARE(ended.status, 401);
    QVERIFY(!ended.error().isEmpty());
    // Both sign-ins use new jars, so the result depends on the password alone: the old one must
    // fail and the new one work.
    QCOMPARE(client(QStringLiteral("changer-old")).signIn(QStringLiteral("changer"), demoPassword).status, 401);
    QCOMPARE(client(QStringLiteral("changer-new")).signIn(QStringLiteral("changer"), newPassword).status, 200);

    // Signing out ends the session for good.
    QCOMPARE(first.post(QStringLiteral("/api/logout"), QByteArray("{}")).status, 200);
    // Asked with the same client and jar that still had a valid session before the sign-out.
    QCOMPARE(first.get(QStringLiteral("/api/session")).status, 401);
}

void TestDevPlatformAccounts::repeatedFailedSignInsAreLimited()
{
    // Only the account is needed, so the signed-in client is dropped. The guesses come from
    // another jar.
    registered(QStringLiteral("guessed"));
    CurlClient attacker = client(QStringLiteral("attacker"));
    // All five are answered with an ordinary 401; the limit shows from the sixth attempt on.
    for (int attempt = 0; attempt < 5; ++attempt)
        QCOMPARE(attacker.signIn(QStringLiteral("guessed"), QStringLiteral("wrong-guess-number-x")).status, 401);
    // The right password, and the e-mail address instead of the user name: a 429 shows that the
    // failures count for the account, however it is named, and that a correct password does not
    // lift the limit.
    const auto locked = attacker.signIn(QStringLiteral("guessed@example.test"), demoPassword);
    QCOMPARE(locked.status, 429);
    QVERIFY(!locked.error().isEmpty());
    // Other accounts are not affected.
    QCOMPARE(attacker.signIn(QStringLiteral("demo"), demoPassword).status, 200);
}

void TestDevPlatformAccounts::developmentCaIsKeptAcrossRestarts()
{
    // A platform of its own, since this test stops and restarts it while m_platform keeps running.
    // No --ca-dir is given, so the CA lies in the temporary state folder, which lasts as long as
    // this object; the restart must therefore use the same one.
    DevPlatformProcess platform;
    QVERIFY2(platform.start(), qPrintable(platform.error()));
    QFile first(platform.caFile());
    QVERIFY(first.open(QIODevice::ReadOnly));
    // Read before the stop, so that it can be compared with what the second start leaves in the
    // folder.
    const QByteArray certificate = first.readAll();
    QVERIFY(certificate.startsWith("-----BEGIN CERTIFICATE-----"));
    platform.stop();
    QVERIFY2(platform.start(), qPrintable(platform.error()));
    QFile second(platform.caFile());
    QVERIFY(second.open(QIODevice::ReadOnly));
    // Equal bytes mean the second start reused the certificate and did not generate a new one.
    QCOMPARE(second.readAll(), certificate);
    QTemporaryDir jar;
    // 401 is the proper answer without a session. It also proves that the HTTPS connection works
    // with the kept CA, because a failed handshake would give status 0.
    QCOMPARE(CurlClient(platform, jar.filePath(QStringLiteral("jar"))).get(QStringLiteral("/api/session")).status, 401);
}

// The tests use only processes, files and curl, so an application object without a GUI is enough
// and no display is needed.
QTEST_GUILESS_MAIN(TestDevPlatformAccounts)
#include "tst_devplatform_accounts.moc"
