#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

// The event loop of a benchmark's server process: runs until the measuring process closes our standard input.
inline int serveUntilInputCloses()
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, qApp, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
