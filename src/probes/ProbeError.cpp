/*
 * Hands the message to the base class, from which message() reads it back.
 */
#include "probes/ProbeError.h"

ProbeError::ProbeError(const QString &message) : LauncherError(message) {}
