#pragma once

#include <QString>

// Process-wide network settings made once at start-up, before the first request.
namespace NetworkDefaults {

// Honours the system proxy configuration and, when extraCaFile names a readable PEM file with at least
// one certificate, trusts those roots in addition to the system store. TLS verification stays on.
// Threads started afterwards run Qt's own event loop rather than GLib's (QT_NO_THREADED_GLIB, which
// child processes inherit); the main thread's loop is unchanged.
// Returns false when extraCaFile is given but yields no certificate (the system store alone is then used).
bool install(const QString &extraCaFile);

// install(), except that the extra roots are added by the first prepareTrust(): reading the system store
// takes a tenth of a second that the window need not wait for.
void installLazily(const QString &extraCaFile);

// Adds the roots that installLazily() left for later, once; does nothing otherwise. Called before the first
// connection that verifies a certificate.
void prepareTrust();

} // namespace NetworkDefaults
