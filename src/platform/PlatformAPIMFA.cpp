// The two-step verification endpoints of PlatformAPI.
#include "platform/PlatformAPI.h"

#include "platform/PlatformError.h"
#include "platform/PlatformTexts.h"

#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

const QString pngDataPrefix = QStringLiteral("data:image/png;base64,");

// Standard base64 with padding and nothing else: no white space, no line breaks, no URL-safe letters.
std::optional<QByteArray> strictBase64(const QString &text)
{
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    if (text.size() % 4 != 0 || !alphabet.match(text).hasMatch())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<MFAEnrollment> enrollment(const QJsonObject &answer)
{
    const QJsonValue secret = answer.value(QLatin1String("secret"));
    if (!secret.isString() || secret.toString().isEmpty())
        return std::nullopt;
    const QJsonValue qr = answer.value(QLatin1String("qr"));
    if (!qr.isString() || !qr.toString().startsWith(pngDataPrefix))
        return std::nullopt;
    const std::optional<QByteArray> image = strictBase64(qr.toString().mid(pngDataPrefix.size()));
    // Decoded as what the data URI says it is: no other image plugin gets to read what the server sent.
    if (!image || QImage::fromData(*image, "PNG").isNull())
        return std::nullopt;
    return MFAEnrollment{secret.toString(), *image};
}

std::optional<QStringList> recoveryCodes(const QJsonObject &answer)
{
    const QJsonValue value = answer.value(QLatin1String("recoveryCodes"));
    if (!value.isArray() || value.toArray().isEmpty())
        return std::nullopt;
    QStringList codes;
    for (const QJsonValue &code : value.toArray()) {
        if (!code.isString())
            return std::nullopt;
        codes.append(code.toString());
    }
    return codes;
}

} // namespace

QCoro::Task<MFAEnrollment> PlatformAPI::setupMFA(QString password, std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    // Bodies are named first (GCC 12, see support/TaskSupport.h).
    const QJsonObject body{{"password", password}};
    const QJsonObject answer = co_await request(QStringLiteral("api/mfa/setup"), body, token);
    std::optional<MFAEnrollment> started = enrollment(answer);
    if (!started)
        throw PlatformError(PlatformTexts::invalidResponse);
    co_return *started;
}

QCoro::Task<QStringList> PlatformAPI::enableMFA(QString code, std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    const QJsonObject body{{"code", code}};
    const QJsonObject answer = co_await request(QStringLiteral("api/mfa/enable"), body, token);
    std::optional<QStringList> codes = recoveryCodes(answer);
    if (!codes)
        throw PlatformError(PlatformTexts::invalidResponse);
    if (m_account)
        m_account->mfaEnabled = true;
    co_return *codes;
}

QCoro::Task<void> PlatformAPI::disableMFA(QString password, QString code, std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    const QJsonObject body{{"password", password}, {"code", code}};
    co_await request(QStringLiteral("api/mfa/disable"), body, token);
    if (m_account)
        m_account->mfaEnabled = false;
}
