#pragma once

#include <QHash>
#include <QString>

#include <chrono>

// Limits repeated failed sign-ins: after `maxFailures` failures in a row for one account (or one unknown
// identity) further attempts are refused until `lockout` has passed. Used under the platform's lock.
class SignInThrottle
{
public:
    using Clock = std::chrono::steady_clock;

    SignInThrottle(int maxFailures, std::chrono::seconds lockout);

    bool locked(const QString &key, Clock::time_point now) const;
    void recordFailure(const QString &key, Clock::time_point now);
    void reset(const QString &key);

private:
    struct Record
    {
        int failures = 0;
        Clock::time_point lockedUntil;
    };

    int m_maxFailures;
    std::chrono::seconds m_lockout;
    QHash<QString, Record> m_records;
};
