#pragma once

#include <QString>

// One line per step on standard output (the launcher keeps it in client.log), failures on standard error.
// Callers never pass a cookie, a key or a token.
class ClientLog
{
public:
    static void step(const QString &text);
    static void error(const QString &text);
};
