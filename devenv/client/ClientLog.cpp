#include "devenv/client/ClientLog.h"

#include <cstdio>

void ClientLog::step(const QString &text)
{
    std::fprintf(stdout, "cuo: %s\n", qPrintable(text));
    std::fflush(stdout);
}

void ClientLog::error(const QString &text)
{
    std::fprintf(stderr, "cuo: error: %s\n", qPrintable(text));
    std::fflush(stderr);
}
