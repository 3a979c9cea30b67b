#pragma once

// What an HTTPS session is built from. The only configuration the launcher uses is the ephemeral one:
// cookies live in a fresh in-memory store that dies with the session, nothing is cached and no
// credentials are kept or offered. It is a value so that every session gets its own copy.
struct SessionConfiguration
{
    // Cookies the servers set are stored (in memory) and sent back on later requests to them.
    bool acceptsCookies = true;

    static SessionConfiguration ephemeral() { return {}; }
};
