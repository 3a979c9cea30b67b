#pragma once

#include "devenv/platform/DevPlatformOptions.h"

#include <memory>

// Wires the development platform together: CA and certificate, demo data, the two TLS servers and the
// CONNECT proxy in front of them. run() returns when SIGINT or SIGTERM arrives.
class DevPlatform
{
public:
    explicit DevPlatform(DevPlatformOptions options);
    ~DevPlatform();

    int run();

private:
    struct Parts;

    DevPlatformOptions m_options;
    std::unique_ptr<Parts> m_parts;
};
