#include "DesktopProbe.h"

#include <QCoreApplication>

#include <cstdio>

QCoro::Task<> runDesktopProbe()
{
    // The probe drives the launcher model, which this build does not contain yet.
    std::fputs("Desktop probe failed: The desktop probe is not available in this build.\n", stderr);
    std::fflush(stderr);
    QCoreApplication::exit(1);
    co_return;
}
