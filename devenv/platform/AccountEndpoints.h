#pragma once

#include <QString>

class PlatformState;
struct Account;

namespace httplib {
class Server;
} // namespace httplib

// Registration, sign-in, the session answer, password change and sign-out.
class AccountEndpoints
{
public:
    explicit AccountEndpoints(PlatformState &state);
    void install(httplib::Server &server);

    // Checks a second factor when the account has one: a TOTP code or an unused recovery code, which is
    // used up. Throws 401 when the code is missing or wrong. Called under the platform's lock.
    static void requireSecondFactor(Account &account, const QString &code);

private:
    PlatformState &m_state;
};
