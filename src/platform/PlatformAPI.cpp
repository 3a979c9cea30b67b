/*
 * Sends JSON requests to a single platform origin and returns the object in the answer, or throws.
 * request() passes its path through confine() first, so nothing is sent to a URL that leaves the
 * origin. A request with a body becomes a POST. The CSRF token found in a successful answer is
 * kept in the client and goes out with later POSTs, which makes the order of requests matter.
 */
#include "platform/PlatformAPI.h"

#include "locale/LauncherLocale.h"
#include "platform/PlatformError.h"
#include "platform/PlatformTexts.h"
#include "support/NetworkDefaults.h"
#include "support/NetworkError.h"
#include "support/StrictJson.h"
#include "support/WrittenUrl.h"

namespace {

// The answer of the platform is read up to this many bytes; one byte more and it is refused.
constexpr qint64 largestBody = 8 * 1024 * 1024 - 1;

} // namespace

// The object needs a shared_ptr owner, because request() calls shared_from_this().
std::shared_ptr<PlatformAPI> PlatformAPI::create(const QString &locale, const SessionConfiguration &configuration,
                                                 const QString &origin, const QString &contentHost)
{
    return std::shared_ptr<PlatformAPI>(new PlatformAPI(locale, configuration, origin, contentHost));
}

PlatformAPI::PlatformAPI(QString locale, const SessionConfiguration &configuration, const QString &origin,
                         QString contentHost)
    : m_origin(origin, QUrl::StrictMode), m_originText(origin), m_contentHost(std::move(contentHost)),
      m_hasCookieStore(configuration.acceptsCookies)
{
    if (!LauncherLocale::names().contains(locale))
        throw PlatformError(QStringLiteral("Invalid display language"));
    m_locale = std::move(locale);
    // Every connection of the launcher, the game data's too, follows a platform client's first request.
    NetworkDefaults::prepareTrust();
    m_session = HttpsSession::create(configuration);
}

QUrl PlatformAPI::confine(const QString &path) const
{
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid())
        throw NetworkError(NetworkError::Kind::BadUrl);
    QUrl resolved = m_origin.resolved(reference);
    // A scheme or host spelled out in the path must also match the origin's as written, not just
    // after QUrl has normalised both.
    const std::optional<QString> referenceHost = WrittenUrl::host(path);
    const std::optional<QString> referenceScheme = WrittenUrl::scheme(path);
    const bool sameScheme = resolved.scheme() == m_origin.scheme() &&
                            (!referenceScheme || referenceScheme == WrittenUrl::scheme(m_originText));
    const bool sameHost = resolved.host(QUrl::FullyEncoded) == m_origin.host(QUrl::FullyEncoded) &&
                          (!referenceHost || referenceHost == WrittenUrl::host(m_originText));
    // port() is -1 when none is written, so an explicit 443 does not match an origin that omits
    // it.
    const bool samePort = resolved.port() == m_origin.port();
    const bool noUser = resolved.userName().isEmpty() && resolved.password().isEmpty() &&
                        !resolved.authority().contains(QLatin1Char('@'));
    if (!resolved.isValid() || !sameScheme || !sameHost || !samePort || !noUser)
        throw NetworkError(NetworkError::Kind::BadUrl);
    return resolved;
}

QCoro::Task<QJsonObject> PlatformAPI::request(QString path, std::optional<QJsonObject> body, std::stop_token token)
{
    // Held in the coroutine's frame, these keep the client and its session alive across the wait
    // even if the caller drops them.
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    const std::shared_ptr<HttpsSession> session = m_session;

    HttpsRequest request;
    request.url = confine(path);
    request.timeout = m_requestTimeout;
    request.headers.emplaceBack("X-Display-Language", m_locale.toUtf8());
    if (body) {
        request.method = "POST";
        request.headers.emplaceBack("Content-Type", "application/json");
        // An Origin header carries no path, so an origin configured with a closing slash loses it
        // here.
        QString originHeader = m_origin.toString(QUrl::FullyEncoded);
        while (originHeader.startsWith(QLatin1Char('/')))
            originHeader.remove(0, 1);
        while (originHeader.endsWith(QLatin1Char('/')))
            originHeader.chop(1);
        request.headers.emplaceBack("Origin", originHeader.toUtf8());
        // Empty until a successful answer has brought a token; the header is then left out.
        if (!m_csrf.isEmpty())
            request.headers.emplaceBack("X-CSRF-Token", m_csrf.toUtf8());
        request.body = StrictJson::write(*body);
    }

    const HttpsResponse response = co_await session->send(std::move(request), std::move(token), largestBody);

    // The body is judged before the status: a 500 whose body is a JSON array is reported as an
    // invalid response, not as a failed request.
    if (!response.statusCode || response.exceededLimit)
        throw PlatformError(PlatformTexts::invalidResponse);
    const QJsonDocument document = StrictJson::read(response.body);
    if (!document.isObject())
        throw PlatformError(PlatformTexts::invalidResponse);
    const QJsonObject object = document.object();
    const int status = *response.statusCode;
    if (status >= 200 && status <= 299) {
        // A success without a text token keeps the earlier one, and an error answer never changes
        // it.
        const QJsonValue csrf = object.value(QLatin1String("csrf"));
        if (csrf.isString())
            m_csrf = csrf.toString();
        co_return object;
    }
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isString())
        throw PlatformError(error.toString(), status);
    // With status 503 and no error text, "503" becomes the message's argument. The number is also
    // passed on as the status, which LauncherModel reads to recognise 401 and 403.
    throw PlatformError(PlatformTexts::requestFailed, {QString::number(status)}, status);
}
