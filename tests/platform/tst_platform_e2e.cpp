// The whole account life against the development platform: register, session check, password change,
// two-step set-up and switch-on, sign-in with a code, switch-off and logout.
#include "DevPlatformProcess.h"
#include "PlatformAPI.h"
#include "PlatformError.h"
#include "TaskRunner.h"

#include <QDateTime>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTest>

namespace {

QByteArray base32Decode(const QString &text)
{
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const qsizetype value = alphabet.indexOf(char(c.toUpper().toLatin1()));
        if (value < 0)
            continue; // padding
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((buffer >> bits) & 0xff));
        }
    }
    return bytes;
}

// The code an authenticator app shows now: HMAC-SHA-1, 30-second steps, six digits.
QString totp(const QString &secret)
{
    qint64 step = QDateTime::currentSecsSinceEpoch() / 30;
    QByteArray counter(8, '\0');
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, base32Decode(secret), QCryptographicHash::Sha1);
    const int offset = mac[19] & 0x0f;
    const quint32 value = (quint32(uchar(mac[offset]) & 0x7f) << 24) | (quint32(uchar(mac[offset + 1])) << 16) |
                          (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

// The description of an outcome's error, for the failure message of a check.
template <typename T> QString failure(const TaskRunner::Outcome<T> &outcome)
{
    const auto error = outcome.template errorAs<LauncherError>();
    return error ? error->description() : QStringLiteral("no launcher error");
}

std::shared_ptr<PlatformAPI> newClient()
{
    return PlatformAPI::create(QStringLiteral("tr"), SessionConfiguration::ephemeral(),
                               QStringLiteral("https://platform.morvane.test"));
}

} // namespace

class TestPlatformEndToEnd : public QObject
{
    Q_OBJECT

    DevPlatformProcess m_platform;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_platform.start(), qPrintable(m_platform.error()));
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_platform.proxyPort()));
        const QList<QSslCertificate> authority = QSslCertificate::fromPath(m_platform.caFile());
        QVERIFY(!authority.isEmpty());
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(authority);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    void accountLife()
    {
        const QString firstPassword = QStringLiteral("correct horse battery 1");
        const QString password = QStringLiteral("correct horse battery 2");
        auto api = newClient();

        const auto registered = TaskRunner::run(
            api->registerAccount(QStringLiteral("e2e_player"), QStringLiteral("e2e@example.org"), firstPassword));
        QVERIFY2(registered.succeeded(), qPrintable(failure(registered)));
        QCOMPARE(registered.value->username, QStringLiteral("e2e_player"));
        QCOMPARE(registered.value->email, QStringLiteral("e2e@example.org"));
        QVERIFY(!registered.value->mfaEnabled);
        QCOMPARE(api->userID(), registered.value->id);
        QVERIFY(!api->csrf().isEmpty());

        const auto refreshed = TaskRunner::run(api->refreshAccount());
        QVERIFY(refreshed.succeeded());
        QCOMPARE(*refreshed.value, *registered.value);

        QVERIFY(TaskRunner::run(api->changePassword(firstPassword, password, QString())).succeeded());

        const auto enrollment = TaskRunner::run(api->setupMFA(password));
        QVERIFY(enrollment.succeeded());
        QVERIFY(!QImage::fromData(enrollment.value->qr).isNull());
        const QString secret = enrollment.value->secret;

        const auto recoveryCodes = TaskRunner::run(api->enableMFA(totp(secret)));
        QVERIFY2(recoveryCodes.succeeded(), qPrintable(failure(recoveryCodes)));
        QVERIFY(!recoveryCodes.value->isEmpty());
        QVERIFY(api->account()->mfaEnabled);

        QVERIFY(TaskRunner::run(api->logout()).succeeded());
        QVERIFY(!api->account() && api->csrf().isEmpty());

        // A new client, as after a restart: the old password is gone and the code is now asked for.
        api = newClient();
        const auto oldPassword = TaskRunner::run(api->signIn(QStringLiteral("e2e_player"), firstPassword, QString()));
        QCOMPARE(oldPassword.errorAs<PlatformError>()->statusCode(), std::optional(401));
        const auto withoutCode = TaskRunner::run(api->signIn(QStringLiteral("e2e@example.org"), password, QString()));
        QCOMPARE(withoutCode.errorAs<PlatformError>()->statusCode(), std::optional(401));
        const auto signedIn = TaskRunner::run(api->signIn(QStringLiteral("e2e_player"), password, totp(secret)));
        QVERIFY2(signedIn.succeeded(), qPrintable(failure(signedIn)));
        QVERIFY(signedIn.value->mfaEnabled);
        QCOMPARE(signedIn.value->id, registered.value->id);

        QVERIFY(TaskRunner::run(api->disableMFA(password, totp(secret))).succeeded());
        QVERIFY(!api->account()->mfaEnabled);
        const auto afterDisable = TaskRunner::run(api->refreshAccount());
        QVERIFY(afterDisable.succeeded());
        QVERIFY(!afterDisable.value->mfaEnabled);

        QVERIFY(TaskRunner::run(api->logout()).succeeded());
        QVERIFY(!api->account() && api->userID().isEmpty() && api->csrf().isEmpty());
        QVERIFY(api->session().isShutDown());
    }
};

QTEST_GUILESS_MAIN(TestPlatformEndToEnd)
#include "tst_platform_e2e.moc"
