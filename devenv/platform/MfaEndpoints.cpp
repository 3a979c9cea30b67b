#include "devenv/platform/MfaEndpoints.h"

#include "devenv/platform/AccountEndpoints.h"
#include "devenv/platform/ApiError.h"
#include "devenv/platform/DevCrypto.h"
#include "devenv/platform/JsonHttp.h"
#include "devenv/platform/PlatformState.h"
#include "devenv/platform/QrImage.h"
#include "devenv/platform/Totp.h"

#include <QDateTime>
#include <QJsonArray>

#include <httplib.h>

namespace {

constexpr int recoveryCodeCount = 10;

// Ten characters of the base32 alphabet in two groups, e.g. "k3mfq-7xw2p": easy to copy, hard to guess.
QString newRecoveryCode()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    const QByteArray random = DevCrypto::randomBytes(10);
    QString code;
    for (int i = 0; i < random.size(); ++i) {
        if (i == 5)
            code += QLatin1Char('-');
        code += QLatin1Char(alphabet[quint8(random[i]) & 31]);
    }
    return code;
}

void requirePassword(const Account &account, const QJsonObject &body)
{
    if (!DevCrypto::verifyPassword(JsonHttp::text(body, QStringLiteral("password")), account.passwordHash))
        throw ApiError(400, QStringLiteral("Parola hatalı."));
}

} // namespace

MfaEndpoints::MfaEndpoints(PlatformState &state) : m_state(state) {}

void MfaEndpoints::install(httplib::Server &server)
{
    server.Post("/api/mfa/setup",
                JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                    const std::lock_guard lock(m_state.mutex);
                    const WebSession &session = m_state.requirePostSession(request);
                    const QJsonObject body = JsonHttp::body(request);
                    Account &account = m_state.accounts[session.accountId];
                    requirePassword(account, body);
                    if (!account.mfaSecret.isEmpty())
                        throw ApiError(409, QStringLiteral("İki aşamalı doğrulama zaten açık."));
                    account.pendingMfaSecret = Totp::newSecret();
                    const QString uri = Totp::provisioningUri(account.pendingMfaSecret, account.username);
                    JsonHttp::send(response, 200,
                                   {
                                       {QStringLiteral("secret"), Totp::base32(account.pendingMfaSecret)},
                                       {QStringLiteral("otpauthUrl"), uri},
                                       {QStringLiteral("qr"), QrImage::pngDataUri(uri)},
                                   });
                }));

    server.Post("/api/mfa/enable",
                JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                    const std::lock_guard lock(m_state.mutex);
                    const WebSession &session = m_state.requirePostSession(request);
                    const QJsonObject body = JsonHttp::body(request);
                    const QString code = JsonHttp::text(body, QStringLiteral("code"));
                    Account &account = m_state.accounts[session.accountId];
                    if (!account.mfaSecret.isEmpty())
                        throw ApiError(409, QStringLiteral("İki aşamalı doğrulama zaten açık."));
                    if (account.pendingMfaSecret.isEmpty())
                        throw ApiError(409, QStringLiteral("Önce iki aşamalı doğrulama kurulumunu başlatın."));
                    if (!Totp::verify(account.pendingMfaSecret, code, QDateTime::currentSecsSinceEpoch()))
                        throw ApiError(400, QStringLiteral("Doğrulama kodu hatalı."));
                    account.mfaSecret = account.pendingMfaSecret;
                    account.pendingMfaSecret.clear();
                    account.recoveryCodeDigests.clear();
                    QJsonArray codes;
                    for (int i = 0; i < recoveryCodeCount; ++i) {
                        const QString recoveryCode = newRecoveryCode();
                        account.recoveryCodeDigests << DevCrypto::sha256(recoveryCode.toUtf8());
                        codes.append(recoveryCode);
                    }
                    JsonHttp::send(response, 200,
                                   {{QStringLiteral("recoveryCodes"), codes}, {QStringLiteral("mfaEnabled"), true}});
                }));

    server.Post(
        "/api/mfa/disable", JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard lock(m_state.mutex);
            const WebSession &session = m_state.requirePostSession(request);
            const QJsonObject body = JsonHttp::body(request);
            const QString code = JsonHttp::text(body, QStringLiteral("code"));
            Account &account = m_state.accounts[session.accountId];
            requirePassword(account, body);
            if (account.mfaSecret.isEmpty())
                throw ApiError(409, QStringLiteral("İki aşamalı doğrulama zaten kapalı."));
            AccountEndpoints::requireSecondFactor(account, code);
            account.mfaSecret.clear();
            account.recoveryCodeDigests.clear();
            JsonHttp::send(response, 200, {{QStringLiteral("ok"), true}, {QStringLiteral("mfaEnabled"), false}});
        }));
}
