#include "app/LauncherRunMode.h"

#include "app/CommandLine.h"

#include <QMutex>

namespace LauncherRunMode {
namespace {

QMutex argumentsMutex;
QStringList recordedArguments;

} // namespace

void recordArguments(const QStringList &arguments)
{
    const QMutexLocker lock(&argumentsMutex);
    recordedArguments = arguments;
}

bool isProbe()
{
    // A function-local static is initialised exactly once, even on concurrent first reads.
    static const bool value = [] {
        const QMutexLocker lock(&argumentsMutex);
        return argumentsAskForProbe(recordedArguments);
    }();
    return value;
}

} // namespace LauncherRunMode
