#pragma once

class GameData;

namespace httplib {
class Server;
} // namespace httplib

// The content host: GET "/objects/<sha256>" answers 200 with the object's exact bytes.
class ContentHost
{
public:
    explicit ContentHost(const GameData &data);
    void install(httplib::Server &server);

private:
    const GameData &m_data;
};
