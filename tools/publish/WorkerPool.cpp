#include "publish/WorkerPool.h"

#include "publish/PublishError.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace WorkerPool {

void forEach(qsizetype count, int threads, RunStop &stop, const std::function<void(qsizetype index)> &work)
{
    std::atomic<qsizetype> next = 0;
    std::mutex mutex;
    std::exception_ptr failure;
    const auto take = [&] {
        while (!stop.requested()) {
            const qsizetype index = next++;
            if (index >= count)
                return;
            try {
                work(index);
            } catch (...) {
                const std::lock_guard lock(mutex);
                // What the others throw once halted is the halt's doing, not a failure of theirs.
                if (!failure && !stop.requested())
                    failure = std::current_exception();
                stop.halt();
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        const qsizetype started = std::clamp<qsizetype>(count, 1, std::max(1, threads));
        workers.reserve(size_t(started));
        for (qsizetype i = 0; i < started; ++i)
            workers.emplace_back(take);
    } // joined here
    if (stop.interrupted())
        throw PublishError(QStringLiteral("interrupted"));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace WorkerPool
