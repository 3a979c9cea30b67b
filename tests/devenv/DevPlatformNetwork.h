#pragma once

#include <QProcessEnvironment>

class DevPlatformProcess;

// The way from a test process to a running development platform, as a development build of the launcher has it:
// HTTPS through the platform's CONNECT proxy, with its development CA trusted.
namespace DevPlatformNetwork {

// Routes this process's requests through the proxy and trusts the development CA alone; false when the CA file
// holds no certificate.
bool useInThisProcess(const DevPlatformProcess &platform);

// Hands the same way on to the programs this process starts (the stand-in client): https_proxy and
// MORVANE_DEV_CA_FILE.
void handToChildren(const DevPlatformProcess &platform);

// The clean environment of a program the test starts itself (the stand-in client, the launcher), with the same
// way in it.
QProcessEnvironment childEnvironment(const DevPlatformProcess &platform);

} // namespace DevPlatformNetwork
