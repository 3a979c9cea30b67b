#pragma once

#include <QString>

class GameData;
class PlatformState;

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// Game sessions: preparation, the manifest per language, opening a session, the desktop connection
// configuration, the session's status, and the game transport that the native client connects to.
class GameEndpoints
{
public:
    struct Settings
    {
        QString transportUrl;  // absolute address of the transport endpoint
        QString clientVersion; // the client version the shard expects
        QString shardId;
        // When not empty, reported as every game session's state instead of the real one (a game server that
        // never confirms, for testing launchers).
        QString reportedState;
    };

    GameEndpoints(PlatformState &state, const GameData &data, Settings settings);
    void install(httplib::Server &server);

    static constexpr const char *transportPath = "/transport";

private:
    void serveTransport(const httplib::Request &request, httplib::Response &response);

    PlatformState &m_state;
    const GameData &m_data;
    Settings m_settings;
};
