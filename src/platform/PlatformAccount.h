#pragma once

#include <QString>

// The signed-in account as the server last confirmed it.
struct PlatformAccount
{
    QString id; // UUID text, as the server sent it
    QString username;
    QString email;
    QString gameAccount;
    bool mfaEnabled = false;

    friend bool operator==(const PlatformAccount &, const PlatformAccount &) = default;
};
