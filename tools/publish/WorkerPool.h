#pragma once

#include "publish/RunStop.h"

#include <QtGlobal>

#include <functional>

// The threads of a run that read files at once (see src/assets/README.md): a few std::jthreads, each taking the
// next item as soon as it is free, so a thread that drew a large file never holds up the small ones.
namespace WorkerPool {

// Calls work(index) for every index below count, on up to threads threads, and returns once all have ended. The
// first exception thrown by work halts stop, so the others end at their next chunk, and is thrown here; an
// interruption of stop is thrown instead as PublishError "interrupted".
void forEach(qsizetype count, int threads, RunStop &stop, const std::function<void(qsizetype index)> &work);

} // namespace WorkerPool
