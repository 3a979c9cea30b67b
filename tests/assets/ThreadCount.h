#pragma once

#include <QDir>

// The threads of the process, without the one ThreadSanitizer starts for itself at the first thread created.
inline int threadCount()
{
#ifdef __SANITIZE_THREAD__
    const int sanitizerThreads = 1;
#else
    const int sanitizerThreads = 0;
#endif
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) -
           sanitizerThreads;
}
