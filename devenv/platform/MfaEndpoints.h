#pragma once

class PlatformState;

namespace httplib {
class Server;
} // namespace httplib

// Two-step verification: enrollment with a secret and its QR code, confirmation with a code (which hands
// out the recovery codes), and switching it off.
class MfaEndpoints
{
public:
    explicit MfaEndpoints(PlatformState &state);
    void install(httplib::Server &server);

private:
    PlatformState &m_state;
};
