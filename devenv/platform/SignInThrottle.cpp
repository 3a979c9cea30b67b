#include "devenv/platform/SignInThrottle.h"

SignInThrottle::SignInThrottle(int maxFailures, std::chrono::seconds lockout)
    : m_maxFailures(maxFailures), m_lockout(lockout)
{
}

bool SignInThrottle::locked(const QString &key, Clock::time_point now) const
{
    const auto record = m_records.constFind(key);
    return record != m_records.constEnd() && record->failures >= m_maxFailures && now < record->lockedUntil;
}

void SignInThrottle::recordFailure(const QString &key, Clock::time_point now)
{
    Record &record = m_records[key];
    // A lockout that has run out gives a fresh series of attempts.
    if (record.failures >= m_maxFailures && now >= record.lockedUntil)
        record.failures = 0;
    ++record.failures;
    if (record.failures >= m_maxFailures)
        record.lockedUntil = now + m_lockout;
}

void SignInThrottle::reset(const QString &key)
{
    m_records.remove(key);
}
