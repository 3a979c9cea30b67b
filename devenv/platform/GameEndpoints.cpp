#include "devenv/platform/GameEndpoints.h"

#include "devenv/platform/ApiError.h"
#include "devenv/platform/DevCrypto.h"
#include "devenv/platform/GameData.h"
#include "devenv/platform/JsonHttp.h"
#include "devenv/platform/PlatformState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <httplib.h>

#include <chrono>

namespace {

// The transport sends a keep-alive line this often, so a vanished client is noticed.
constexpr std::chrono::seconds keepAliveInterval(2);

QString stateText(GameSession::State state)
{
    switch (state) {
    case GameSession::State::waiting:
        return QStringLiteral("waiting");
    case GameSession::State::characters:
        return QStringLiteral("characters");
    case GameSession::State::closed:
        return QStringLiteral("closed");
    }
    return {};
}

std::string line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

const GameSession &requireGameSession(PlatformState &state, const httplib::Request &request, const WebSession &session)
{
    const QString token = JsonHttp::cookie(request, QLatin1String(PlatformState::gameCookie));
    for (const GameSession &game : state.gameSessions) {
        if (!token.isEmpty() && game.cookieToken == token && game.accountId == session.accountId &&
            game.state != GameSession::State::closed) {
            return game;
        }
    }
    throw ApiError(404, QStringLiteral("Açık bir oyun oturumu bulunamadı."));
}

} // namespace

GameEndpoints::GameEndpoints(PlatformState &state, const GameData &data, Settings settings)
    : m_state(state), m_data(data), m_settings(std::move(settings))
{
}

void GameEndpoints::install(httplib::Server &server)
{
    server.Post(
        "/api/play", JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard lock(m_state.mutex);
            const WebSession &session = m_state.requirePostSession(request);
            const QJsonObject body = JsonHttp::body(request);
            const QString locale = JsonHttp::text(body, QStringLiteral("locale"));
            const bool prepareOnly = JsonHttp::optionalBool(body, QStringLiteral("prepareOnly"));
            if (!m_data.hasLocale(locale))
                throw ApiError(400, QStringLiteral("Geçersiz dil seçimi."));
            if (prepareOnly) {
                JsonHttp::send(response, 200, {{QStringLiteral("ok"), true}, {QStringLiteral("locale"), locale}});
                return;
            }
            GameSession game;
            game.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            game.accountId = session.accountId;
            game.webSessionToken = m_state.sessionToken(request);
            game.cookieToken = DevCrypto::randomToken();
            game.transportKey = DevCrypto::randomToken();
            game.locale = locale;
            m_state.gameSessions.insert(game.id, game);
            response.set_header("Set-Cookie",
                                (QLatin1String(PlatformState::gameCookie) + QLatin1Char('=') + game.cookieToken +
                                 QStringLiteral("; Path=/; Secure; HttpOnly; SameSite=Strict"))
                                    .toStdString());
            JsonHttp::send(response, 200, {{QStringLiteral("id"), game.id}, {QStringLiteral("locale"), locale}});
        }));

    server.Get("/local/mobile-assets",
               JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                   const std::lock_guard lock(m_state.mutex);
                   m_state.requireSession(request);
                   const QString locale = QString::fromStdString(request.get_param_value("locale"));
                   if (!m_data.hasLocale(locale))
                       throw ApiError(400, QStringLiteral("Geçersiz dil seçimi."));
                   JsonHttp::send(response, 200, m_data.manifest(locale));
               }));

    server.Get(
        "/local/mobile-config", JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard lock(m_state.mutex);
            const WebSession &session = m_state.requireSession(request);
            const GameSession &game = requireGameSession(m_state, request, session);
            const QJsonObject manifest = m_data.manifest(game.locale);
            JsonHttp::send(
                response, 200,
                {
                    {QStringLiteral("gameSessionId"), game.id},
                    {QStringLiteral("locale"), game.locale},
                    {QStringLiteral("transport"), QJsonObject{{QStringLiteral("url"), m_settings.transportUrl},
                                                              {QStringLiteral("key"), game.transportKey}}},
                    {QStringLiteral("shard"), QJsonObject{{QStringLiteral("clientVersion"), m_settings.clientVersion},
                                                          {QStringLiteral("encryption"), 0}}},
                    {QStringLiteral("localeVersion"), manifest.value(QStringLiteral("localeVersion"))},
                    {QStringLiteral("manifest"), manifest},
                    {QStringLiteral("macroSync"),
                     QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("shardId"), m_settings.shardId}}},
                });
        }));

    server.Get(R"(/api/play/([^/]+)/status)",
               JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                   const std::lock_guard lock(m_state.mutex);
                   const WebSession &session = m_state.requireSession(request);
                   const QString id = QString::fromStdString(request.matches[1]);
                   const auto game = m_state.gameSessions.constFind(id);
                   if (game == m_state.gameSessions.constEnd() || game->accountId != session.accountId)
                       throw ApiError(404, QStringLiteral("Oyun oturumu bulunamadı."));
                   JsonHttp::send(
                       response, 200,
                       {{QStringLiteral("id"), game->id},
                        {QStringLiteral("state"),
                         m_settings.reportedState.isEmpty() ? stateText(game->state) : m_settings.reportedState}});
               }));

    server.Get(transportPath, JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                   serveTransport(request, response);
               }));
}

// The game connection: the client presents its game session and transport key; the answer is a stream of
// JSON lines that starts with the character list and stays open until the game session ends.
void GameEndpoints::serveTransport(const httplib::Request &request, httplib::Response &response)
{
    const std::lock_guard lock(m_state.mutex);
    const QString id = JsonHttp::header(request, "X-Game-Session");
    const QString authorization = JsonHttp::header(request, "Authorization");
    const QString bearer = QStringLiteral("Bearer ");
    const auto game = m_state.gameSessions.find(id);
    if (game == m_state.gameSessions.end() || game->state == GameSession::State::closed ||
        !authorization.startsWith(bearer) ||
        !DevCrypto::equalConstantTime(authorization.mid(bearer.size()).toUtf8(), game->transportKey.toUtf8())) {
        throw ApiError(401, QStringLiteral("Oyun bağlantısı doğrulanamadı."));
    }
    game->state = GameSession::State::characters;
    const QString gameAccount = m_state.accounts.value(game->accountId).username.toLower();
    const QJsonObject greeting{
        {QStringLiteral("event"), QStringLiteral("characters")},
        {QStringLiteral("gameAccount"), gameAccount},
        {QStringLiteral("characters"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), gameAccount}, {QStringLiteral("slot"), 0}}}},
    };
    // Registered while the platform's lock is held, so a sign-out cannot slip in between the check and here.
    TransportHub &hub = m_state.transports;
    const auto connection = hub.open(game->id);
    auto pending = std::make_shared<std::string>(line(greeting));
    response.set_header("Cache-Control", "no-store");
    response.set_chunked_content_provider(
        "application/x-ndjson",
        [connection, pending](size_t, httplib::DataSink &sink) {
            if (!pending->empty()) {
                const std::string text = std::exchange(*pending, std::string());
                return sink.write(text.data(), text.size());
            }
            std::unique_lock wait(connection->mutex);
            connection->changed.wait_for(wait, keepAliveInterval, [&] { return connection->closed; });
            const bool closed = connection->closed;
            wait.unlock();
            if (closed) {
                const std::string text = line({{QStringLiteral("event"), QStringLiteral("closed")}});
                sink.write(text.data(), text.size());
                sink.done();
                return true;
            }
            const std::string text = line({{QStringLiteral("event"), QStringLiteral("ping")}});
            return sink.write(text.data(), text.size());
        },
        [&hub, connection](bool) { hub.forget(connection); });
}
